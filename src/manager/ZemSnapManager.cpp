#include "ZemSnapMng/core/ZemSnapManager.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"
#include "ZemSnapMng/tools/ZemCurveSnapTool.h"
#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"
#include "model/ZemSpatialIndex.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemToolSets.h"

namespace {

// Tools have protected destructors; the manager deletes them through the
// public virtual destructor of CObject.
void DeleteTool(CZemBaseSnapTool* pTool) { delete static_cast<CObject*>(pTool); }

template <class T>
bool Contains(T* const* pp, int n, const T* p) {
    return p != nullptr && pp != nullptr && std::find(pp, pp + n, p) != pp + n;
}

// The entities a removal is about to destroy.
struct DoomedEntities {
    CZemSnapBasePoint* const* ppPoints;
    int nPoints;
    CZemSnapBaseLine* const* ppLines;
    int nLines;
    CZemSnapBaseArc* const* ppArcs;
    int nArcs;
};

// Whether the result borrows any of the doomed entities: names one, or names
// the part line of a doomed arc (which dies with it).
bool NamesEntity(const CZemSnapResult& result, const DoomedEntities& doomed) {
    for (int i = 0; i < result.GetPointCount(); ++i)
        if (Contains(doomed.ppPoints, doomed.nPoints, result.GetSnapPoint(i))) return true;
    for (int i = 0; i < result.GetLineCount(); ++i) {
        CZemSnapBaseLine* pLine = result.GetSnapLine(i);
        if (Contains(doomed.ppLines, doomed.nLines, pLine)) return true;
        if (Contains(doomed.ppArcs, doomed.nArcs, CZemSnapBaseArc::FromPartLine(pLine))) return true;
    }
    for (int i = 0; i < result.GetArcCount(); ++i)
        if (Contains(doomed.ppArcs, doomed.nArcs, result.GetSnapArc(i))) return true;
    return false;
}

// One tool's snap: a curve tool sees the candidate arcs and the base point
// (null: none) too.
int OfferSnap(CZemBaseSnapTool* pTool, D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList,
              CZemSnapLineList* pLineList, CZemSnapArcList* pArcList, CZemTracePointList* pTraceList,
              const D_DOT* pBase, CZemSnapResult* pResult) {
    if (pTool->IsKindOf(RUNTIME_CLASS(CZemCurveSnapTool))) {
        CZemCurveSnapTool* pCurveTool = static_cast<CZemCurveSnapTool*>(pTool);
        pCurveTool->SetSnapBasePoint(pBase);
        return pCurveTool->OnSnapCurves(pCursor, dAperture, pPointList, pLineList, pArcList, pTraceList, pResult);
    }
    return pTool->OnSnap(pCursor, dAperture, pPointList, pLineList, pTraceList, pResult);
}

}  // namespace

// Marks the manager busy for the extent of one of its own walks.
class CZemSnapManager::BusyScope {
public:
    explicit BusyScope(CZemSnapManager& manager) : m_manager(manager) { ++m_manager.m_nBusy; }
    ~BusyScope() { --m_manager.m_nBusy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CZemSnapManager& m_manager;
};

// Keeps the trace list as it is while the tools read its points.
class CZemSnapManager::TraceListGuard {
public:
    explicit TraceListGuard(CZemSnapTraceBuffer& buffer) : m_buffer(buffer) { ++m_buffer.m_nGuard; }
    ~TraceListGuard() { --m_buffer.m_nGuard; }
    TraceListGuard(const TraceListGuard&) = delete;
    TraceListGuard& operator=(const TraceListGuard&) = delete;

private:
    CZemSnapTraceBuffer& m_buffer;
};

CZemSnapManager::CZemSnapManager() : m_pPaintProxy(nullptr), m_bSnapped(FALSE), m_nDwellCount(0) {
    m_snapBuffer.SetListener(this);
    SetFullSnapTool();
}

// Tears everything down without telling the host: the tools go first, and the
// tracking points that may name them are deleted unannounced right after, as
// the trace buffer's own destruction would.
CZemSnapManager::~CZemSnapManager() {
    DeleteAllToolsUnannounced();
    m_snapResult.SetNull();
    m_bSnapped = FALSE;
    m_tipCtrl.Destroy();
    m_snapTraceBuffer.RemoveAllTracePoint();
    m_snapBuffer.SetListener(nullptr);
}

enum_ZemSnapType CZemSnapManager::Snap(D_DOT* pCursor, double dAperture, CZemBaseSnapTool** ppTool) {
    CZemSnapPointList listPoint(10);
    CZemSnapLineList listLine(10);
    CZemSnapArcList listArc(10);
    CZemSnapResult result;

    // A nested Snap would drop analysis lines the running tools still hold.
    if (pCursor == nullptr || m_nBusy > 0) return SNAPTYPE_NONE;
    BusyScope busy(*this);
    TraceListGuard traceGuard(m_snapTraceBuffer);
    // The base point as the call found it: host code run from here on (an
    // entity's IsInsideRect, a tool's callbacks) may set or clear it for the
    // next Snap.
    const D_DOT base = m_dotBase;
    const D_DOT* pBase = m_bHasBase ? &base : nullptr;

    m_bSnapped = FALSE;
    m_nDwellCount = 0;

    const double x = pCursor->x;
    const double y = pCursor->y;
    D_RECT rect{x - dAperture, y - dAperture, x + dAperture, y + dAperture};

    // Through the buffer's index; every list in buffer order.
    m_snapBuffer.CollectPoints(&rect, &listPoint);
    m_snapBuffer.CollectLines(&rect, &listLine);
    m_snapBuffer.CollectArcs(&rect, &listArc);

    CZemTracePointList* pTraceList = m_snapTraceBuffer.GetTracePointList();
    if (listPoint.IsEmpty() && listLine.IsEmpty() && listArc.IsEmpty() && pTraceList->IsEmpty()) return SNAPTYPE_NONE;

    PrepareTrackingLines(pTraceList);

    CZemBaseSnapTool* pWinner = nullptr;
    const int nTools = m_arrSnapTool.GetSize();
    for (int i = 0; i < nTools && pWinner == nullptr; ++i) {
        CZemBaseSnapTool* pTool = m_arrSnapTool.GetAt(i);  // raises if the list shrank
        if (OfferSnap(pTool, pCursor, dAperture, &listPoint, &listLine, &listArc, pTraceList, pBase, &result) != 0)
            pWinner = pTool;
    }
    if (pWinner == nullptr) return SNAPTYPE_NONE;

    // *ppTool is written once painting has succeeded: a Snap that raises
    // writes nothing, and the host's variable is never read.
    CZemBaseSnapTool* pResultTool = result.GetBaseSnapTool();
    if (m_pPaintProxy != nullptr && pResultTool != nullptr) pResultTool->OnPaintResult(m_pPaintProxy, &result);
    if (ppTool != nullptr) *ppTool = pWinner;
    m_snapResult = result;
    m_bSnapped = TRUE;
    return result.GetSnapType();
}

int CZemSnapManager::AppendTool(CRuntimeClass* pClass) {
    if (pClass == nullptr || !pClass->IsDerivedFrom(RUNTIME_CLASS(CZemBaseSnapTool))) return -1;
    CObject* pObject = pClass->CreateObject();
    if (pObject == nullptr) return -1;
    // IsDerivedFrom vouches for the C++ type as far as the records tell the truth.
    CZemBaseSnapTool* pTool = static_cast<CZemBaseSnapTool*>(pObject);
    try {
        return m_arrSnapTool.Add(pTool);
    } catch (...) {
        DeleteTool(pTool);
        throw;
    }
}

void CZemSnapManager::RemoveTool(int nIndex) {
    CZemBaseSnapTool* pTool = m_arrSnapTool.GetAt(nIndex);  // a bad index raises, nothing changes
    RefuseWhileBusy("CZemSnapManager::RemoveTool");
    ReleaseTools(&pTool, 1);
    // The release may have called the host, which may only append tools
    // meanwhile, so the tool is still at nIndex.
    m_arrSnapTool.RemoveAt(nIndex);
    DeleteTool(pTool);
}

void CZemSnapManager::RemoveTool(CRuntimeClass* pClass) {
    const int nCount = m_arrSnapTool.GetSize();
    for (int i = 0; i < nCount; ++i) {
        if (m_arrSnapTool.GetAt(i)->GetRuntimeClass() == pClass) {
            RemoveTool(i);
            return;
        }
    }
}

void CZemSnapManager::RemoveAllTool() {
    RefuseWhileBusy("CZemSnapManager::RemoveAllTool");
    // The host's procedure, called by the release, may append tools (nothing
    // else); those are released too before anything is deleted.
    int nReleased = 0;
    while (nReleased < m_arrSnapTool.GetSize()) {
        nReleased = m_arrSnapTool.GetSize();
        std::vector<CZemBaseSnapTool*> tools(m_arrSnapTool.GetData(), m_arrSnapTool.GetData() + nReleased);
        ReleaseTools(tools.data(), nReleased);
    }
    DeleteAllToolsUnannounced();
}

void CZemSnapManager::SetFullSnapTool() {
    RemoveAllTool();
    std::size_t nClasses = 0;
    CRuntimeClass* const* ppClasses = zem::FullSnapToolClasses(&nClasses);
    // A class whose creation fails is skipped.
    for (std::size_t i = 0; i < nClasses; ++i) AppendTool(ppClasses[i]);
}

void CZemSnapManager::SetSimpleSnapTool() {
    RemoveAllTool();
    std::size_t nClasses = 0;
    CRuntimeClass* const* ppClasses = zem::SimpleSnapToolClasses(&nClasses);
    for (std::size_t i = 0; i < nClasses; ++i) AppendTool(ppClasses[i]);
}

void CZemSnapManager::SetAllSnapTool() {
    RemoveAllTool();
    std::size_t nClasses = 0;
    CRuntimeClass* const* ppClasses = zem::AllSnapToolClasses(&nClasses);
    for (std::size_t i = 0; i < nClasses; ++i) AppendTool(ppClasses[i]);
}

void CZemSnapManager::SetBasePoint(const D_DOT* pBase) {
    m_bHasBase = pBase != nullptr;
    m_dotBase = pBase != nullptr ? *pBase : D_DOT{0.0, 0.0};
}

void CZemSnapManager::ClearBasePoint() { SetBasePoint(nullptr); }

int CZemSnapManager::GetBasePoint(D_DOT* pBase) const {
    if (!m_bHasBase || pBase == nullptr) return 0;
    *pBase = m_dotBase;
    return 1;
}

int CZemSnapManager::GetToolCount() const { return m_arrSnapTool.GetSize(); }
CZemBaseSnapTool* CZemSnapManager::GetToolAt(int nIndex) const { return m_arrSnapTool.GetAt(nIndex); }

void CZemSnapManager::SetTracePoint() {
    // A dwell step from host code called inside the manager's own walks could
    // release the very tracking point a release is announcing.
    if (m_nBusy > 0 || !m_bSnapped || m_snapResult.IsNull()) return;
    ++m_nDwellCount;
    if (m_nDwellCount == 2) {
        BusyScope busy(*this);
        m_snapTraceBuffer.SetTracePoint(m_snapResult);
    }
}

int CZemSnapManager::CreateToolTip(HWND hWnd) { return m_tipCtrl.Create(hWnd, this); }
void CZemSnapManager::DestroyToolTip() { m_tipCtrl.Destroy(); }

int CZemSnapManager::SetDrawTraceProc(HWND hWnd, DrawTraceProc pfnProc, long lUser) {
    m_snapTraceBuffer.SetDrawTraceProc(hWnd, pfnProc, lUser);
    return 1;
}

int CZemSnapManager::SetExternalPaint(CZemPaintProxy* pProxy) {
    m_pPaintProxy = pProxy;
    return 1;
}

CZemPaintProxy* CZemSnapManager::GetPaintProxy() const { return m_pPaintProxy; }
CZemSnapBuffer* CZemSnapManager::GetSnapBuffer() { return &m_snapBuffer; }
CZemSnapResult* CZemSnapManager::GetSnapResult() { return &m_snapResult; }
CZemSnapTraceBuffer* CZemSnapManager::GetSnapTraceBuffer() { return &m_snapTraceBuffer; }
CZemSnapTipCtrl* CZemSnapManager::GetToolTip() { return &m_tipCtrl; }

// Releases, oldest first and each once, every tracking point whose result
// satisfies names(), announcing each as RemoveTracePoint does; then a current
// result that satisfies names() becomes null and the manager unsnapped. No
// list position is kept across an announcement, so whatever the host's
// procedure does to the trace list, nothing stale is followed: the search
// starts again at the head after each release (released points are gone, so
// the next match is the next oldest).
template <class Names>
void CZemSnapManager::ReleaseWhere(Names names) {
    BusyScope busy(*this);
    CZemTracePointList* pList = m_snapTraceBuffer.GetTracePointList();
    for (;;) {
        POSITION found = nullptr;
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr && found == nullptr;) {
            POSITION at = pos;
            CZemSnapTracePoint* pTracePoint = pList->GetNext(pos);
            if (pTracePoint != nullptr && names(pTracePoint->GetSnapResult())) found = at;
        }
        if (found == nullptr) break;
        m_snapTraceBuffer.RemoveTracePoint(found);
    }
    if (names(m_snapResult)) {
        m_snapResult.SetNull();
        m_bSnapped = FALSE;
    }
}

void CZemSnapManager::ReleaseTools(CZemBaseSnapTool* const* ppTools, int nTools) {
    ReleaseWhere([ppTools, nTools](const CZemSnapResult& result) {
        return Contains(ppTools, nTools, result.GetBaseSnapTool());
    });
}

void CZemSnapManager::RefuseWhileBusy(const char* what) const {
    if (m_nBusy > 0) throw CInvalidArgException(what);
}

void CZemSnapManager::DeleteAllToolsUnannounced() {
    // Emptied before the deletions, so no destructor sees a half-deleted list.
    std::vector<CZemBaseSnapTool*> tools(m_arrSnapTool.GetData(), m_arrSnapTool.GetData() + m_arrSnapTool.GetSize());
    m_arrSnapTool.RemoveAll();
    for (CZemBaseSnapTool* pTool : tools) DeleteTool(pTool);
}

// The buffer is about to destroy these entities. Raising here makes the
// buffer remove nothing.
void CZemSnapManager::OnEntitiesRemoving(CZemSnapBasePoint* const* ppPoints, int nPoints,
                                         CZemSnapBaseLine* const* ppLines, int nLines, CZemSnapBaseArc* const* ppArcs,
                                         int nArcs) {
    RefuseWhileBusy("CZemSnapBuffer: entities cannot be removed while the snap manager uses them");
    const DoomedEntities doomed{ppPoints, nPoints, ppLines, nLines, ppArcs, nArcs};
    ReleaseWhere([&doomed](const CZemSnapResult& result) { return NamesEntity(result, doomed); });
}

// Whether the extension lines of the tracking point, once generated, are
// what generating them again would give as long as no polyline reports a
// change: the tool is one of the library's two tracing tools, which fill
// them from the result's polylines alone, and every one of those polylines
// answers bounds, and so promises to report each change of its vertices.
// With the index switched off nothing is kept.
bool CZemSnapManager::MayKeepExtension(const CZemSnapResult& result) const {
    if (!m_snapBuffer.IsSpatialIndexEnabled()) return false;
    const CZemBaseSnapTool* pTool = result.GetBaseSnapTool();
    if (pTool == nullptr ||
        (typeid(*pTool) != typeid(CZemPortPntSnapTool) && typeid(*pTool) != typeid(CZemPointSnapTool)))
        return false;
    for (int i = 0; i < result.GetLineCount(); ++i) {
        CZemSnapBaseLine* pLine = result.GetSnapLine(i);
        D_RECT bounds{0.0, 0.0, 0.0, 0.0};
        zem::IndexBox box{};
        if (pLine == nullptr || pLine->GetBoundRect(&bounds) == 0 || !zem::ToIndexBox(bounds, &box)) return false;
    }
    return true;
}

// Where the tracking points' lines used to be dropped at every snap: each
// point drops only what it would now generate differently (see
// CZemSnapTracePoint::RefreshAnalyzeLine).
void CZemSnapManager::PrepareTrackingLines(CZemTracePointList* pTraceList) {
    for (POSITION pos = pTraceList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapTracePoint* pTracePoint = pTraceList->GetNext(pos);
        if (pTracePoint != nullptr)
            pTracePoint->RefreshAnalyzeLine(MayKeepExtension(pTracePoint->GetSnapResult()) ? TRUE : FALSE);
    }
}
