// The candidate buffer: every point, polyline and arc entity the host offers
// for snapping, each kind in its own half (the arcs' half is the third), kept
// in registration order. The buffer creates every entity from a runtime class
// and destroys each exactly once.
//
// It also keeps a spatial index of the point, polyline and arc entities
// that answer GetBoundRect, so that a snap asks IsInsideRect only of the
// entities near the cursor (and of every entity without bounds), with the
// same candidates, in the same order, as asking them all. The index is on by
// default.
#pragma once

#include <memory>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/collections.h"

// Told by a buffer, just before it destroys entities, which ones are going, so
// that its owner can let go of every reference to them first. The arrays are
// valid only for the call.
class ZEMSNAP_API IZemSnapBufferListener {
public:
    virtual void OnEntitiesRemoving(CZemSnapBasePoint* const* ppPoints, int nPoints, CZemSnapBaseLine* const* ppLines,
                                    int nLines, CZemSnapBaseArc* const* ppArcs, int nArcs) = 0;

protected:
    ~IZemSnapBufferListener() = default;
};

namespace zem {
struct SnapBufferIndex;
}
class CZemSnapManager;

class ZEMSNAP_API CZemSnapBuffer {
public:
    CZemSnapBuffer();
    virtual ~CZemSnapBuffer();
    CZemSnapBuffer(const CZemSnapBuffer&) = delete;
    CZemSnapBuffer& operator=(const CZemSnapBuffer&) = delete;

    // Creates an entity of pClass (CZemSnapBasePoint, CZemSnapBaseLine or
    // CZemSnapBaseArc, or derived from it) and appends it; returns its index,
    // the count before the call. A null class, a class of the wrong base, or a
    // creation that yields nothing returns 0 and changes nothing, so only the
    // count tells a refusal from a first append.
    int AppendPoint(zem::CRuntimeClass* pClass);
    int AppendLine(zem::CRuntimeClass* pClass);
    int AppendArc(zem::CRuntimeClass* pClass);

    // The entity at nIndex; an index outside 0..count-1 raises
    // CInvalidArgException.
    CZemSnapBasePoint* GetPointAt(int nIndex) const;
    CZemSnapBaseLine* GetLineAt(int nIndex) const;
    CZemSnapBaseArc* GetArcAt(int nIndex) const;

    int GetPointCount() const;
    int GetLineCount() const;
    int GetArcCount() const;

    // Destroys and removes nCount entities from nIndex; later ones move down.
    // When nIndex + nCount exceeds the count nothing happens; otherwise a
    // negative nIndex or nCount raises CInvalidArgException before anything
    // is destroyed, and the listener hears of them all in one call first.
    // Entities that host code appends meanwhile (a draw-trace procedure
    // hearing of the release of a tracking point) stay.
    void RemovePointAt(int nIndex, int nCount);
    void RemoveLineAt(int nIndex, int nCount);
    void RemoveArcAt(int nIndex, int nCount);

    // Destroy every point (line, arc) entity in index order and release the
    // storage; entities that host code appends meanwhile go too.
    void RemoveAllPoint();
    void RemoveAllLine();
    void RemoveAllArc();
    // Every point, polyline and arc: the listener hears of them all in one
    // call before any of them is destroyed.
    void Clear();

    // The index of the first entity whose class is exactly pClass (derived
    // classes do not count) and whose Compare(pKey) is non-zero; -1 when none.
    // Compare is called only on entities of that exact class.
    int FindPoint(void* pKey, zem::CRuntimeClass* pClass) const;
    int FindLine(void* pKey, zem::CRuntimeClass* pClass) const;
    int FindArc(void* pKey, zem::CRuntimeClass* pClass) const;

    // Tells the buffer that the entity at nIndex changed its geometry (or its
    // bounds): what an entity that answers GetBoundRect promises to do after
    // every change except the first filling of a newly appended entity,
    // which the buffer reads before the next snap anyway. A bad index raises
    // CInvalidArgException. Calling it for an entity without bounds is
    // harmless.
    void UpdatePointAt(int nIndex);
    void UpdateLineAt(int nIndex);
    void UpdateArcAt(int nIndex);

    // Switches the spatial index on (the default) or off. Off, every snap
    // asks every entity's IsInsideRect, the tools walk every segment of
    // long polylines (which keep no index over their own segments), and
    // tracking points regenerate the extension lines of polylines at every
    // snap. Switching it from host code that a snap calls while it collects
    // candidates raises CInvalidArgException and changes nothing. A library
    // built without the index (see its README) never makes one: switching it
    // on changes nothing, and IsSpatialIndexEnabled answers FALSE.
    void SetSpatialIndex(zem::BOOL bEnable);
    zem::BOOL IsSpatialIndexEnabled() const;

protected:
    zem::CTypedPtrArray<zem::CObArray, CZemSnapBasePoint*> m_arrPoint;  // owned
    zem::CTypedPtrArray<zem::CObArray, CZemSnapBaseLine*> m_arrLine;    // owned
    zem::CTypedPtrArray<zem::CObArray, CZemSnapBaseArc*> m_arrArc;      // owned

private:
    // The owner is told before entities are destroyed, and is the only one
    // who may set itself as the listener: a host that could detach it would
    // void the owner's promise that nothing uses a deleted entity.
    friend class CZemSnapManager;
    void SetListener(IZemSnapBufferListener* pListener) { m_pListener = pListener; }

    // Appends to *pList, in buffer order, every entity among the first
    // count (taken once at the start) whose IsInsideRect accepts pRect: with
    // the index, only those whose bounds meet it and those without bounds
    // are asked. Removing entities from host code called meanwhile raises
    // CInvalidArgException; an entity reported changed meanwhile makes the
    // rest of the walk ask every entity.
    void CollectPoints(D_RECT* pRect, CZemSnapPointList* pList);
    void CollectLines(D_RECT* pRect, CZemSnapLineList* pList);
    void CollectArcs(D_RECT* pRect, CZemSnapArcList* pList);
    void RefuseWhileCollecting(const char* what) const;

    void RemoveAll(bool bPoints, bool bLines, bool bArcs);

    IZemSnapBufferListener* m_pListener = nullptr;   // not owned; null for none
    std::unique_ptr<zem::SnapBufferIndex> m_pIndex;  // null while switched off
};
