#include "ZemSnapMng/core/ZemSnapResult.h"

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"
#include "tools/ZemLineFootTool.h"
#include "tools/ZemLineIntersectTool.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemTraceFollowToolsInternal.h"
#include "tools/ZemTraceIntersectToolsInternal.h"
#include "tools/ZemTraceLineIntersectToolsInternal.h"

CZemSnapResult::CZemSnapResult() : m_pSnapTool(nullptr), m_dotPosition{0.0, 0.0} {}

CZemSnapResult::~CZemSnapResult() = default;

CZemSnapResult& CZemSnapResult::operator=(const CZemSnapResult& other) {
    if (this == &other) return *this;
    m_pSnapTool = other.m_pSnapTool;
    m_arrSnapPoint.Copy(other.m_arrSnapPoint);
    m_arrSnapLine.Copy(other.m_arrSnapLine);
    m_arrLineSection.Copy(other.m_arrLineSection);
    m_dotPosition = other.m_dotPosition;
    return *this;
}

int CZemSnapResult::SetBaseSnapTool(CZemBaseSnapTool* pTool) {
    m_pSnapTool = pTool;
    return 1;
}

CZemBaseSnapTool* CZemSnapResult::GetBaseSnapTool() const { return m_pSnapTool; }

int CZemSnapResult::AppendPoint(CZemSnapBasePoint* pPoint) { return m_arrSnapPoint.Add(pPoint); }

int CZemSnapResult::AppendLine(CZemSnapBaseLine* pLine, long lSection) {
    m_arrSnapLine.Add(pLine);
    try {
        return m_arrLineSection.Add(lSection);
    } catch (...) {
        m_arrSnapLine.RemoveAt(m_arrSnapLine.GetSize() - 1);  // keep lines and sections in step
        throw;
    }
}

int CZemSnapResult::GetPointCount() const { return m_arrSnapPoint.GetSize(); }
int CZemSnapResult::GetLineCount() const { return m_arrSnapLine.GetSize(); }

CZemSnapBasePoint* CZemSnapResult::GetSnapPoint(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrSnapPoint.GetSize() ? m_arrSnapPoint.GetAt(nIndex) : nullptr;
}

CZemSnapBaseLine* CZemSnapResult::GetSnapLine(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrSnapLine.GetSize() ? m_arrSnapLine.GetAt(nIndex) : nullptr;
}

long CZemSnapResult::GetSnapLineSection(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrLineSection.GetSize() ? m_arrLineSection.GetAt(nIndex) : -1;
}

int CZemSnapResult::SetPosition(const D_DOT* pDot) {
    if (pDot == nullptr) return 0;
    m_dotPosition = *pDot;
    return 1;
}

D_DOT* CZemSnapResult::GetPosition() { return &m_dotPosition; }
const D_DOT* CZemSnapResult::GetPosition() const { return &m_dotPosition; }

void CZemSnapResult::SetNull() {
    m_pSnapTool = nullptr;
    m_arrSnapPoint.RemoveAll();
    m_arrSnapLine.RemoveAll();
    m_arrLineSection.RemoveAll();
    m_dotPosition = D_DOT{0.0, 0.0};
}

int CZemSnapResult::IsNull() const { return m_pSnapTool == nullptr ? 1 : 0; }

enum_ZemSnapType CZemSnapResult::GetSnapType() const {
    if (m_pSnapTool == nullptr) return SNAPTYPE_NONE;
    struct Entry {
        const CRuntimeClass* pClass;
        enum_ZemSnapType type;
    };
    static const Entry kTypes[] = {
        {RUNTIME_CLASS(CZemPointSnapTool), SNAPTYPE_POINT},
        {RUNTIME_CLASS(CZemPortPntSnapTool), SNAPTYPE_PORTPNT},
        {RUNTIME_CLASS(CZemMidPntSnapTool), SNAPTYPE_MIDPNT},
        {RUNTIME_CLASS(CZemLineIntersectSnapTool), SNAPTYPE_LINEINTERSECT},
        {RUNTIME_CLASS(CZemNearLineFootSnapTool), SNAPTYPE_NEARLINEFOOT},
        {RUNTIME_CLASS(CZemExtendTraceSnapTool), SNAPTYPE_EXTENDTRACE},
        {RUNTIME_CLASS(CZemExtIntersectSnapTool), SNAPTYPE_TRACEINTERSECT},
        {RUNTIME_CLASS(CZemPoleIntersectSnapTool), SNAPTYPE_TRACEINTERSECT},
        {RUNTIME_CLASS(CZemExtendLineIntersectSnapTool), SNAPTYPE_EXTENDLINEINTERSECT},
        {RUNTIME_CLASS(CZemPoleLineIntersectSnapTool), SNAPTYPE_POLELINEINTERSECT},
        {RUNTIME_CLASS(CZemPoleExtIntersectSnapTool), SNAPTYPE_POLEEXTINTERSECT},
        // A polar-trace snap moved the cursor and painted its marker; it is not
        // "nothing snapped".
        {RUNTIME_CLASS(CZemPoleTraceSnapTool), SNAPTYPE_POLETRACE},
    };
    const CRuntimeClass* pClass = m_pSnapTool->GetRuntimeClass();
    for (const Entry& entry : kTypes)
        if (entry.pClass == pClass) return entry.type;
    return SNAPTYPE_NONE;
}

int CZemSnapResult::Paint(CZemPaintProxy* pProxy) {
    if (m_pSnapTool == nullptr || pProxy == nullptr) return 0;
    return m_pSnapTool->OnPaintResult(pProxy, this);
}
