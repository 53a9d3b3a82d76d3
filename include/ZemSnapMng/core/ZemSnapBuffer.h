// The candidate buffer: every point, polyline and arc entity the host offers
// for snapping, each kind in its own half (the arcs' half is the third), kept
// in registration order. The buffer creates every entity from a runtime class
// and destroys each exactly once.
#pragma once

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

    void RemoveAll(bool bPoints, bool bLines, bool bArcs);

    IZemSnapBufferListener* m_pListener = nullptr;  // not owned; null for none
};
