#include "ZemSnapMng/core/ZemSnapBuffer.h"

#include <vector>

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
// announced and unlinked first, so no destructor sees a half-removed array.
// The announcement gets a copy of the doomed pointers: host code it calls may
// append entities, which can move the array's storage. Appends go to the end
// and removals are refused meanwhile, so the range still holds exactly the
// doomed entities afterwards.
template <class Entity, class Announce>
void RemoveRange(CTypedPtrArray<CObArray, Entity*>& arr, int nIndex, int nCount, Announce announce) {
    // Compared in 64 bits so that a huge index and count cannot wrap around.
    if (static_cast<long long>(nIndex) + nCount > arr.GetSize()) return;
    if (nIndex < 0 || nCount < 0) throw CInvalidArgException("CZemSnapBuffer: negative index or count");
    if (nCount == 0) return;
    std::vector<Entity*> doomed(arr.GetData() + nIndex, arr.GetData() + nIndex + nCount);
    announce(doomed.data(), nCount);
    arr.RemoveAt(nIndex, nCount);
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

CZemSnapBuffer::CZemSnapBuffer() = default;

CZemSnapBuffer::~CZemSnapBuffer() {
    // The listener is the owner being destroyed; it needs no more news.
    m_pListener = nullptr;
    RemoveAll(true, true, true);
}

int CZemSnapBuffer::AppendPoint(CRuntimeClass* pClass) {
    return AppendEntity(m_arrPoint, pClass, RUNTIME_CLASS(CZemSnapBasePoint));
}

int CZemSnapBuffer::AppendLine(CRuntimeClass* pClass) {
    return AppendEntity(m_arrLine, pClass, RUNTIME_CLASS(CZemSnapBaseLine));
}

int CZemSnapBuffer::AppendArc(CRuntimeClass* pClass) {
    return AppendEntity(m_arrArc, pClass, RUNTIME_CLASS(CZemSnapBaseArc));
}

CZemSnapBasePoint* CZemSnapBuffer::GetPointAt(int nIndex) const { return m_arrPoint.GetAt(nIndex); }
CZemSnapBaseLine* CZemSnapBuffer::GetLineAt(int nIndex) const { return m_arrLine.GetAt(nIndex); }
CZemSnapBaseArc* CZemSnapBuffer::GetArcAt(int nIndex) const { return m_arrArc.GetAt(nIndex); }
int CZemSnapBuffer::GetPointCount() const { return m_arrPoint.GetSize(); }
int CZemSnapBuffer::GetLineCount() const { return m_arrLine.GetSize(); }
int CZemSnapBuffer::GetArcCount() const { return m_arrArc.GetSize(); }

void CZemSnapBuffer::RemovePointAt(int nIndex, int nCount) {
    RemoveRange(m_arrPoint, nIndex, nCount, [this](CZemSnapBasePoint* const* pp, int n) {
        if (m_pListener != nullptr) m_pListener->OnEntitiesRemoving(pp, n, nullptr, 0, nullptr, 0);
    });
}

void CZemSnapBuffer::RemoveLineAt(int nIndex, int nCount) {
    RemoveRange(m_arrLine, nIndex, nCount, [this](CZemSnapBaseLine* const* pp, int n) {
        if (m_pListener != nullptr) m_pListener->OnEntitiesRemoving(nullptr, 0, pp, n, nullptr, 0);
    });
}

void CZemSnapBuffer::RemoveArcAt(int nIndex, int nCount) {
    RemoveRange(m_arrArc, nIndex, nCount, [this](CZemSnapBaseArc* const* pp, int n) {
        if (m_pListener != nullptr) m_pListener->OnEntitiesRemoving(nullptr, 0, nullptr, 0, pp, n);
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
    if (bPoints) m_arrPoint.RemoveAll();
    if (bLines) m_arrLine.RemoveAll();
    if (bArcs) m_arrArc.RemoveAll();
    for (CZemSnapBasePoint* p : points) DestroyEntity(p);
    for (CZemSnapBaseLine* p : lines) DestroyEntity(p);
    for (CZemSnapBaseArc* p : arcs) DestroyEntity(p);
}

int CZemSnapBuffer::FindPoint(void* pKey, CRuntimeClass* pClass) const { return FindEntity(m_arrPoint, pKey, pClass); }
int CZemSnapBuffer::FindLine(void* pKey, CRuntimeClass* pClass) const { return FindEntity(m_arrLine, pKey, pClass); }
int CZemSnapBuffer::FindArc(void* pKey, CRuntimeClass* pClass) const { return FindEntity(m_arrArc, pKey, pClass); }
