#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"
#include "model/ZemSpatialIndex.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "tracking/ZemPolarLineView.h"
#include "tracking/ZemTracePointLines.h"

double CZemSnapTracePoint::s_dAngleStep = 90.0;

namespace {

// Appends the pointers of rSource, in order, to the tail of *pList; 0 and
// nothing appended when rSource is empty. Out of memory takes back what was
// appended, then raises.
int AppendBorrowed(const CZemAnalyzeLineList& rSource, CZemAnalyzeLineList* pList) {
    if (rSource.IsEmpty()) return 0;
    const int nBefore = pList->GetCount();
    try {
        for (POSITION pos = rSource.GetHeadPosition(); pos != nullptr;) pList->AddTail(rSource.GetNext(pos));
    } catch (...) {
        while (pList->GetCount() > nBefore) pList->RemoveTail();
        throw;
    }
    return 1;
}

void DeleteAll(CZemAnalyzeLineList& rList) {
    while (!rList.IsEmpty()) delete rList.RemoveHead();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Deletes the records linked to rList after it held nCount, newest first.
void DeleteLinkedSince(CZemAnalyzeLineList& rList, int nCount) {
    while (rList.GetCount() > nCount) delete rList.RemoveTail();
}

}  // namespace

CZemSnapTracePoint::CZemSnapTracePoint() : m_pPoleView(std::make_unique<zem::PolarLineView>()) {}

CZemSnapTracePoint::~CZemSnapTracePoint() { RemoveAllAnalyzeLine(); }

int CZemSnapTracePoint::SetSnapResult(const CZemSnapResult& result) {
    m_snapResult = result;
    return 1;
}

CZemSnapResult& CZemSnapTracePoint::GetSnapResult() { return m_snapResult; }
const CZemSnapResult& CZemSnapTracePoint::GetSnapResult() const { return m_snapResult; }

int CZemSnapTracePoint::ExportExtension(CZemAnalyzeLineList* pList) {
    if (m_bVerifyExtension) {
        m_bVerifyExtension = false;
        if (!m_bKeepExtension || !ExtensionCurrent()) DeleteAll(m_listExtension);
    }
    if (m_listExtension.IsEmpty()) GenerateExtension();
    return AppendBorrowed(m_listExtension, pList);
}

int CZemSnapTracePoint::ExportPoleLine(CZemAnalyzeLineList* pList) {
    PreparePoleLines();
    return AppendBorrowed(m_listPoleLine, pList);
}

void CZemSnapTracePoint::PreparePoleLines() {
    if (m_bVerifyPole) {
        m_bVerifyPole = false;
        if (!PoleLinesCurrent()) DeletePoleLines();
    }
    if (m_listPoleLine.IsEmpty()) GeneratePoleLine();
}

void CZemSnapTracePoint::DeletePoleLines() {
    m_pPoleView->Clear();
    DeleteAll(m_listPoleLine);
}

void CZemSnapTracePoint::RefreshAnalyzeLine(BOOL bKeepExtension) {
    m_bKeepExtension = bKeepExtension != FALSE;
    DropStaleLines();
    m_bVerifyExtension = true;
    m_bVerifyPole = true;
}

void CZemSnapTracePoint::DropStaleLines() {
    if (!m_bKeepExtension || !ExtensionCurrent()) DeleteAll(m_listExtension);
    if (!PoleLinesCurrent()) DeletePoleLines();
}

CZemSnapTracePoint::PoleSource CZemSnapTracePoint::CurrentPoleSource(const CZemSnapResult& result, double dStep) {
    PoleSource source;
    source.dStep = dStep;
    source.position = *result.GetPosition();
    source.pLine = result.GetSnapLine(0);
    source.lSection = result.GetSnapLineSection(0);
    if (result.GetLineCount() == 0) {
        source.pArc = result.GetSnapArc(0);
        source.lPart = result.GetSnapArcPart(0);
    }
    return source;
}

// Compared by their bits: the lines are a function of exactly these values.
bool CZemSnapTracePoint::PoleLinesCurrent() const {
    const PoleSource now = CurrentPoleSource(m_snapResult, s_dAngleStep);
    return SameBits(now.dStep, m_poleSource.dStep) && SameBits(now.position.x, m_poleSource.position.x) &&
           SameBits(now.position.y, m_poleSource.position.y) && now.pLine == m_poleSource.pLine &&
           now.lSection == m_poleSource.lSection && now.pArc == m_poleSource.pArc && now.lPart == m_poleSource.lPart;
}

bool CZemSnapTracePoint::ExtensionCurrent() const {
    const ExtensionSource& source = m_extensionSource;
    if (source.pTool != m_snapResult.GetBaseSnapTool() || source.nVersion != zem::PolylineChangeVersion() ||
        static_cast<int>(source.lines.size()) != m_snapResult.GetLineCount())
        return false;
    for (int i = 0; i < m_snapResult.GetLineCount(); ++i) {
        const auto& line = source.lines[static_cast<std::size_t>(i)];
        if (line.first != m_snapResult.GetSnapLine(i) || line.second != m_snapResult.GetSnapLineSection(i))
            return false;
    }
    return true;
}

void CZemSnapTracePoint::RemoveAllAnalyzeLine() {
    DeleteAll(m_listExtension);
    DeletePoleLines();
}

// The records stay owned by a local vector until the tool has filled them, so
// a host that throws from GetLinePosition leaks nothing and leaves the list
// empty, and a tool that drops pointers from the array (it fills fewer records
// than it counted) cannot orphan a record. Records the filling call left as
// constructed (the host's geometry changed between the two calls) are deleted
// rather than kept as lines without kind or source. Out of memory while they
// are linked deletes those already linked: the list is as it was.
int CZemSnapTracePoint::GenerateExtension() {
    CZemBaseSnapTool* pTool = m_snapResult.GetBaseSnapTool();
    if (pTool == nullptr) return 0;
    // Noted only where the lines may be kept, and before the host is asked:
    // a change reported meanwhile makes them stale at the next check.
    m_extensionSource.pTool = nullptr;
    ExtensionSource source;
    if (m_bKeepExtension) {
        source.pTool = pTool;
        source.nVersion = zem::PolylineChangeVersion();
        for (int i = 0; i < m_snapResult.GetLineCount(); ++i)
            source.lines.emplace_back(m_snapResult.GetSnapLine(i), m_snapResult.GetSnapLineSection(i));
    }
    const int nCount = pTool->ExportAnalyzeLine(&m_snapResult, nullptr);
    if (nCount < 1) return 0;

    std::vector<std::unique_ptr<CZemAnalyzeLine>> records;
    records.reserve(static_cast<std::size_t>(nCount));
    CZemAnalyzeLineArray array;
    array.Reserve(nCount);
    for (int i = 0; i < nCount; ++i) {
        records.push_back(std::make_unique<CZemAnalyzeLine>());
        array.Add(records.back().get());
    }
    pTool->ExportAnalyzeLine(&m_snapResult, &array);

    const int nBefore = m_listExtension.GetCount();
    try {
        for (auto& pRecord : records) {
            if (pRecord->m_nKind == ANALYZELINE_NONE || pRecord->m_pSnapLine == nullptr) continue;
            m_listExtension.AddTail(pRecord.get());
            pRecord.release();
        }
    } catch (...) {
        DeleteLinkedSince(m_listExtension, nBefore);
        throw;
    }
    if (m_listExtension.IsEmpty()) return 0;
    if (source.pTool != nullptr) m_extensionSource = std::move(source);
    return 1;
}

// The source polar lines name: the result's first polyline with its section;
// for a result without polylines, a point of an arc (its first arc), whose
// part line stands in for the vertex.
bool CZemSnapTracePoint::PoleLineSource(CZemSnapBaseLine** ppLine, long* pSection) {
    if (m_snapResult.GetLineCount() > 0) {
        *ppLine = m_snapResult.GetSnapLine(0);
        *pSection = m_snapResult.GetSnapLineSection(0);
    } else {
        CZemSnapBaseArc* pArc = m_snapResult.GetSnapArc(0);
        *ppLine = pArc != nullptr ? pArc->GetPartLine(m_snapResult.GetSnapArcPart(0)) : nullptr;
        *pSection = 0;
    }
    return *ppLine != nullptr && *pSection >= 0;
}

// The step is read once. One that is not a finite number above 0 gives the
// 0-degree line only; a positive step below kMinAngleStepDegrees counts as
// that, which bounds the lines of one point to about 3,600. Every other step
// is used as it stands, the angle accumulated by repeated addition. Out of
// memory deletes the lines generated so far: the list is as it was.
int CZemSnapTracePoint::GeneratePoleLine() {
    double dStep = s_dAngleStep;
    const PoleSource source = CurrentPoleSource(m_snapResult, dStep);
    const bool bUsableStep = std::isfinite(dStep) && dStep > 0.0;
    if (bUsableStep && dStep < zem::kMinAngleStepDegrees) dStep = zem::kMinAngleStepDegrees;

    CZemSnapBaseLine* pLine = nullptr;
    long lSection = -1;
    if (!PoleLineSource(&pLine, &lSection)) return 0;

    const D_DOT* pOrigin = m_snapResult.GetPosition();
    const int nBefore = m_listPoleLine.GetCount();
    try {
        double dAngle = 0.0;
        do {
            auto pRecord = std::make_unique<CZemAnalyzeLine>();
            pRecord->m_pSnapLine = pLine;
            pRecord->m_lSection = lSection;
            zem::SetPoleLine(pOrigin, ANALYZELINE_LINE, dAngle, pRecord.get());
            m_listPoleLine.AddTail(pRecord.get());
            pRecord.release();
            if (!bUsableStep) break;
            dAngle = dAngle + dStep;
        } while (dAngle < zem::kFullTurnDegrees);
    } catch (...) {
        DeleteLinkedSince(m_listPoleLine, nBefore);
        throw;
    }
    m_poleSource = source;
    return 1;
}

namespace zem {

const PolarLineView& TracePointLines::PoleLines(CZemSnapTracePoint* pPoint) {
    pPoint->PreparePoleLines();
    PolarLineView& view = *pPoint->m_pPoleView;
    const D_DOT& origin = *pPoint->m_snapResult.GetPosition();
    if (!view.IsBuiltFrom(pPoint->m_listPoleLine, origin)) view.Build(pPoint->m_listPoleLine, origin);
    return view;
}

}  // namespace zem
