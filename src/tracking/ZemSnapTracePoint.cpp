#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"

// Placeholder: generation of tracking lines is built in its own change.

double CZemSnapTracePoint::s_dAngleStep = 90.0;

CZemSnapTracePoint::CZemSnapTracePoint() = default;
CZemSnapTracePoint::~CZemSnapTracePoint() { RemoveAllAnalyzeLine(); }
int CZemSnapTracePoint::SetSnapResult(const CZemSnapResult& result) {
    m_snapResult = result;
    return 1;
}
CZemSnapResult& CZemSnapTracePoint::GetSnapResult() { return m_snapResult; }
const CZemSnapResult& CZemSnapTracePoint::GetSnapResult() const { return m_snapResult; }
int CZemSnapTracePoint::ExportExtension(CZemAnalyzeLineList*) { return 0; }
int CZemSnapTracePoint::ExportPoleLine(CZemAnalyzeLineList*) { return 0; }
void CZemSnapTracePoint::RemoveAllAnalyzeLine() {
    while (!m_listExtension.IsEmpty()) delete m_listExtension.RemoveHead();
    while (!m_listPoleLine.IsEmpty()) delete m_listPoleLine.RemoveHead();
}
int CZemSnapTracePoint::GenerateExtension() { return 0; }
int CZemSnapTracePoint::GeneratePoleLine() { return 0; }
