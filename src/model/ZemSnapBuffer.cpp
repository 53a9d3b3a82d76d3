#include "ZemSnapMng/core/ZemSnapBuffer.h"

#include <vector>

#include "model/ZemSegmentBlocks.h"
#include "model/ZemSpatialIndex.h"

namespace {

// Entities have protected destructors; the buffer destroys them through the
// public virtual destructor of CObject.
void DestroyEntity(CObject* pEntity) { delete pEntity; }

template <class Entity>
int AppendEntity(CTypedPtrArray<CObArray, Entity*>& arr, CRuntimeClass* pClass, CRuntimeClass* pRequiredBase) {
    if (pClass == nullptr || !pClass->IsDerivedFrom(pRequiredBase)) return 0;
    CObject* pObject = pClass->CreateObject();
    if (pObject == nullptr) return 0;
    // IsDerivedFrom vouches for the C++ type only as far as the host's
    // records tell the truth about their classes.
    Entity* pEntity = static_cast<Entity*>(pObject);
    try {
        return arr.Add(pEntity);
    } catch (...) {
        DestroyEntity(pObject);
        throw;
    }
}

template <class Entity>
int FindEntity(const CTypedPtrArray<CObArray, Entity*>& arr, void* pKey, CRuntimeClass* pClass) {
    const int nCount = arr.GetSize();
    for (int i = 0; i < nCount; ++i) {
        Entity* pEntity = arr.GetAt(i);  // raises if a Compare shrank the array
        if (pEntity->GetRuntimeClass() == pClass && pEntity->Compare(pKey) != 0) return i;
    }
    return -1;
}

// Destroys entities nIndex .. nIndex + nCount - 1 in index order. They are
// announced and unlinked (unlinked() is told, for the index) first, so no
// destructor sees a half-removed array. The announcement gets a copy of the
// doomed pointers: host code it calls may append entities, which can move the
// array's storage. Appends go to the end and removals are refused meanwhile,
// so the range still holds exactly the doomed entities afterwards.
template <class Entity, class Announce, class Unlinked>
void RemoveRange(CTypedPtrArray<CObArray, Entity*>& arr, int nIndex, int nCount, Announce announce, Unlinked unlinked) {
    // Compared in 64 bits so that a huge index and count cannot wrap around.
    if (static_cast<long long>(nIndex) + nCount > arr.GetSize()) return;
    if (nIndex < 0 || nCount < 0) throw CInvalidArgException("CZemSnapBuffer: negative index or count");
    if (nCount == 0) return;
    std::vector<Entity*> doomed(arr.GetData() + nIndex, arr.GetData() + nIndex + nCount);
    announce(doomed.data(), nCount);
    arr.RemoveAt(nIndex, nCount);
    unlinked(nIndex, nCount);
    for (Entity* p : doomed) DestroyEntity(p);
}

// The entities of arr from index nFrom on, appended to *pDoomed; none when
// the half is not chosen.
template <class Entity>
void CollectFrom(bool bChosen, const CTypedPtrArray<CObArray, Entity*>& arr, std::size_t nFrom,
                 std::vector<Entity*>* pDoomed) {
    if (!bChosen) return;
    for (int i = static_cast<int>(nFrom); i < arr.GetSize(); ++i) pDoomed->push_back(arr.GetAt(i));
}

}  // namespace

CZemSnapBuffer::CZemSnapBuffer() {
    if (zem::SpatialIndexBuilt()) m_pIndex = std::make_unique<zem::SnapBufferIndex>();
}

CZemSnapBuffer::~CZemSnapBuffer() {
    // The listener is the owner being destroyed; it needs no more news.
    m_pListener = nullptr;
    RemoveAll(true, true, true);
}

int CZemSnapBuffer::AppendPoint(CRuntimeClass* pClass) {
    if (m_pIndex != nullptr) m_pIndex->points.ReserveOne();
    const int nBefore = m_arrPoint.GetSize();
    const int nIndex = AppendEntity(m_arrPoint, pClass, RUNTIME_CLASS(CZemSnapBasePoint));
    if (m_pIndex != nullptr && m_arrPoint.GetSize() > nBefore) m_pIndex->points.Append();
    return nIndex;
}

int CZemSnapBuffer::AppendLine(CRuntimeClass* pClass) {
    if (m_pIndex != nullptr) m_pIndex->lines.ReserveOne();
    const int nBefore = m_arrLine.GetSize();
    const int nIndex = AppendEntity(m_arrLine, pClass, RUNTIME_CLASS(CZemSnapBaseLine));
    if (m_pIndex != nullptr && m_arrLine.GetSize() > nBefore) m_pIndex->lines.Append();
    return nIndex;
}

int CZemSnapBuffer::AppendArc(CRuntimeClass* pClass) {
    if (m_pIndex != nullptr) m_pIndex->arcs.ReserveOne();
    const int nBefore = m_arrArc.GetSize();
    const int nIndex = AppendEntity(m_arrArc, pClass, RUNTIME_CLASS(CZemSnapBaseArc));
    if (m_pIndex != nullptr && m_arrArc.GetSize() > nBefore) m_pIndex->arcs.Append();
    return nIndex;
}

CZemSnapBasePoint* CZemSnapBuffer::GetPointAt(int nIndex) const { return m_arrPoint.GetAt(nIndex); }
CZemSnapBaseLine* CZemSnapBuffer::GetLineAt(int nIndex) const { return m_arrLine.GetAt(nIndex); }
CZemSnapBaseArc* CZemSnapBuffer::GetArcAt(int nIndex) const { return m_arrArc.GetAt(nIndex); }
int CZemSnapBuffer::GetPointCount() const { return m_arrPoint.GetSize(); }
int CZemSnapBuffer::GetLineCount() const { return m_arrLine.GetSize(); }
int CZemSnapBuffer::GetArcCount() const { return m_arrArc.GetSize(); }

void CZemSnapBuffer::RemovePointAt(int nIndex, int nCount) {
    RefuseWhileCollecting("CZemSnapBuffer::RemovePointAt");
    RemoveRange(
        m_arrPoint, nIndex, nCount,
        [this](CZemSnapBasePoint* const* pp, int n) {
            if (m_pListener != nullptr) m_pListener->OnEntitiesRemoving(pp, n, nullptr, 0, nullptr, 0);
        },
        [this](int i, int n) {
            if (m_pIndex != nullptr) m_pIndex->points.Remove(i, n);
        });
}

void CZemSnapBuffer::RemoveLineAt(int nIndex, int nCount) {
    RefuseWhileCollecting("CZemSnapBuffer::RemoveLineAt");
    RemoveRange(
        m_arrLine, nIndex, nCount,
        [this](CZemSnapBaseLine* const* pp, int n) {
            if (m_pListener != nullptr) m_pListener->OnEntitiesRemoving(nullptr, 0, pp, n, nullptr, 0);
        },
        [this](int i, int n) {
            if (m_pIndex != nullptr) m_pIndex->lines.Remove(i, n);
        });
}

void CZemSnapBuffer::RemoveArcAt(int nIndex, int nCount) {
    RefuseWhileCollecting("CZemSnapBuffer::RemoveArcAt");
    RemoveRange(
        m_arrArc, nIndex, nCount,
        [this](CZemSnapBaseArc* const* pp, int n) {
            if (m_pListener != nullptr) m_pListener->OnEntitiesRemoving(nullptr, 0, nullptr, 0, pp, n);
        },
        [this](int i, int n) {
            if (m_pIndex != nullptr) m_pIndex->arcs.Remove(i, n);
        });
}

void CZemSnapBuffer::RemoveAllPoint() { RemoveAll(true, false, false); }
void CZemSnapBuffer::RemoveAllLine() { RemoveAll(false, true, false); }
void CZemSnapBuffer::RemoveAllArc() { RemoveAll(false, false, true); }
void CZemSnapBuffer::Clear() { RemoveAll(true, true, true); }

// One announcement for everything chosen, then the destruction: points, then
// polylines, then arcs, each half in index order. Entities that host code
// appends during an announcement are announced in turn and removed too, so
// the chosen halves end up empty.
void CZemSnapBuffer::RemoveAll(bool bPoints, bool bLines, bool bArcs) {
    RefuseWhileCollecting("CZemSnapBuffer: removing every entity of a kind");
    std::vector<CZemSnapBasePoint*> points;
    std::vector<CZemSnapBaseLine*> lines;
    std::vector<CZemSnapBaseArc*> arcs;
    for (;;) {
        const std::size_t nAnnouncedPoints = points.size();
        const std::size_t nAnnouncedLines = lines.size();
        const std::size_t nAnnouncedArcs = arcs.size();
        CollectFrom(bPoints, m_arrPoint, nAnnouncedPoints, &points);
        CollectFrom(bLines, m_arrLine, nAnnouncedLines, &lines);
        CollectFrom(bArcs, m_arrArc, nAnnouncedArcs, &arcs);
        const int nNewPoints = static_cast<int>(points.size() - nAnnouncedPoints);
        const int nNewLines = static_cast<int>(lines.size() - nAnnouncedLines);
        const int nNewArcs = static_cast<int>(arcs.size() - nAnnouncedArcs);
        if (nNewPoints == 0 && nNewLines == 0 && nNewArcs == 0) break;
        if (m_pListener != nullptr)
            m_pListener->OnEntitiesRemoving(points.data() + nAnnouncedPoints, nNewPoints,
                                            lines.data() + nAnnouncedLines, nNewLines, arcs.data() + nAnnouncedArcs,
                                            nNewArcs);
    }
    // The index holds a slot for every entity, announced late ones included.
    if (bPoints) {
        m_arrPoint.RemoveAll();
        if (m_pIndex != nullptr) m_pIndex->points.Clear();
    }
    if (bLines) {
        m_arrLine.RemoveAll();
        if (m_pIndex != nullptr) m_pIndex->lines.Clear();
    }
    if (bArcs) {
        m_arrArc.RemoveAll();
        if (m_pIndex != nullptr) m_pIndex->arcs.Clear();
    }
    for (CZemSnapBasePoint* p : points) DestroyEntity(p);
    for (CZemSnapBaseLine* p : lines) DestroyEntity(p);
    for (CZemSnapBaseArc* p : arcs) DestroyEntity(p);
}

int CZemSnapBuffer::FindPoint(void* pKey, CRuntimeClass* pClass) const { return FindEntity(m_arrPoint, pKey, pClass); }
int CZemSnapBuffer::FindLine(void* pKey, CRuntimeClass* pClass) const { return FindEntity(m_arrLine, pKey, pClass); }
int CZemSnapBuffer::FindArc(void* pKey, CRuntimeClass* pClass) const { return FindEntity(m_arrArc, pKey, pClass); }

// ---------------------------------------------------------------------------
// The spatial index.

namespace {

template <class Entity>
int ReadBounds(void* pContext, int nIndex, D_RECT* pBounds) {
    auto* pArray = static_cast<CTypedPtrArray<CObArray, Entity*>*>(pContext);
    Entity* pEntity = pArray->GetAt(nIndex);
    return pEntity != nullptr ? pEntity->GetBoundRect(pBounds) : 0;
}

// A polyline that answers its bounds promises to report its changes, which
// lets it keep an index over its own segments.
template <>
int ReadBounds<CZemSnapBaseLine>(void* pContext, int nIndex, D_RECT* pBounds) {
    auto* pArray = static_cast<CTypedPtrArray<CObArray, CZemSnapBaseLine*>*>(pContext);
    CZemSnapBaseLine* pLine = pArray->GetAt(nIndex);
    if (pLine == nullptr) return 0;
    const int nAnswer = pLine->GetBoundRect(pBounds);
    zem::SetAnswersBounds(pLine, nAnswer != 0);
    return nAnswer;
}

class IndexBusyScope {
public:
    explicit IndexBusyScope(zem::EntityIndex& index) : m_index(index) { m_index.EnterBusy(); }
    ~IndexBusyScope() { m_index.LeaveBusy(); }
    IndexBusyScope(const IndexBusyScope&) = delete;
    IndexBusyScope& operator=(const IndexBusyScope&) = delete;

private:
    zem::EntityIndex& m_index;
};

template <class Entity, class List>
void CollectInside(CTypedPtrArray<CObArray, Entity*>& arr, zem::EntityIndex* pIndex, D_RECT* pRect, List* pList) {
    const int nCount = arr.GetSize();
    if (nCount == 0) return;  // an empty half costs no walk (most drawings have no arcs)
    auto ask = [&](int i) {
        Entity* pEntity = arr.GetAt(i);  // raises if the array shrank
        if (pEntity != nullptr && pEntity->IsInsideRect(pRect) != 0) pList->AddTail(pEntity);
    };
    auto scanFrom = [&](int nFirst) {
        for (int i = nFirst; i < nCount; ++i) ask(i);
    };
    if (pIndex == nullptr || pIndex->IsBusy()) return scanFrom(0);

    IndexBusyScope busy(*pIndex);
    pIndex->Refresh(&ReadBounds<Entity>, &arr);
    const std::vector<int>* pCandidates = pIndex->Query(*pRect, nCount);
    if (pCandidates == nullptr) return scanFrom(0);
    // Host code may report a change while it is asked; the bounds the
    // candidates came from may then be stale, so the rest is asked in full.
    const std::uint64_t nChanges = pIndex->GetChangeCount();
    const std::size_t nCandidates = pCandidates->size();
    for (std::size_t k = 0; k < nCandidates; ++k) {
        const int i = (*pCandidates)[k];
        ask(i);
        if (pIndex->GetChangeCount() != nChanges) return scanFrom(i + 1);
    }
}

}  // namespace

void CZemSnapBuffer::CollectPoints(D_RECT* pRect, CZemSnapPointList* pList) {
    CollectInside(m_arrPoint, m_pIndex != nullptr ? &m_pIndex->points : nullptr, pRect, pList);
}

void CZemSnapBuffer::CollectLines(D_RECT* pRect, CZemSnapLineList* pList) {
    CollectInside(m_arrLine, m_pIndex != nullptr ? &m_pIndex->lines : nullptr, pRect, pList);
}

void CZemSnapBuffer::CollectArcs(D_RECT* pRect, CZemSnapArcList* pList) {
    CollectInside(m_arrArc, m_pIndex != nullptr ? &m_pIndex->arcs : nullptr, pRect, pList);
}

void CZemSnapBuffer::UpdatePointAt(int nIndex) {
    m_arrPoint.GetAt(nIndex);  // a bad index raises
    if (m_pIndex != nullptr) m_pIndex->points.MarkChanged(nIndex);
}

void CZemSnapBuffer::UpdateLineAt(int nIndex) {
    zem::ForgetSegmentBlocks(m_arrLine.GetAt(nIndex));
    zem::NotePolylineChange();
    if (m_pIndex != nullptr) m_pIndex->lines.MarkChanged(nIndex);
}

// Nothing of the library keeps anything computed from an arc between snaps:
// the index's slot is all there is to refresh.
void CZemSnapBuffer::UpdateArcAt(int nIndex) {
    m_arrArc.GetAt(nIndex);  // a bad index raises
    if (m_pIndex != nullptr) m_pIndex->arcs.MarkChanged(nIndex);
}

void CZemSnapBuffer::SetSpatialIndex(BOOL bEnable) {
    if (bEnable != FALSE && !zem::SpatialIndexBuilt()) return;
    if ((bEnable != FALSE) == (m_pIndex != nullptr)) return;
    RefuseWhileCollecting("CZemSnapBuffer::SetSpatialIndex");
    zem::NotePolylineChange();
    if (bEnable == FALSE) {
        m_pIndex.reset();
        // Off, nothing reads the bounds: the tools walk every segment.
        for (int i = 0; i < m_arrLine.GetSize(); ++i) zem::SetAnswersBounds(m_arrLine.GetAt(i), false);
        return;
    }
    auto pIndex = std::make_unique<zem::SnapBufferIndex>();
    for (int i = 0; i < m_arrPoint.GetSize(); ++i) {
        pIndex->points.ReserveOne();
        pIndex->points.Append();
    }
    for (int i = 0; i < m_arrLine.GetSize(); ++i) {
        pIndex->lines.ReserveOne();
        pIndex->lines.Append();
    }
    for (int i = 0; i < m_arrArc.GetSize(); ++i) {
        pIndex->arcs.ReserveOne();
        pIndex->arcs.Append();
    }
    m_pIndex = std::move(pIndex);
}

BOOL CZemSnapBuffer::IsSpatialIndexEnabled() const { return m_pIndex != nullptr ? TRUE : FALSE; }

void CZemSnapBuffer::RefuseWhileCollecting(const char* what) const {
    if (m_pIndex != nullptr && (m_pIndex->points.IsBusy() || m_pIndex->lines.IsBusy() || m_pIndex->arcs.IsBusy()))
        throw CInvalidArgException(what);
}
