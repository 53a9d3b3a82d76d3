// The two entity classes a host derives its snappable objects from.
//
// Entities are created and destroyed only by CZemSnapBuffer, through the
// runtime class the host names; constructors and destructors are protected.
// The defaults report no geometry, accept no rectangle, match no key and know
// no bounds, so an entity of a base class itself takes part in nothing. The
// order of the virtual operations is part of the interface with the host.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/object.h"

namespace zem {
class SegmentBlocks;
struct SegmentBlocksAccess;
}  // namespace zem

class ZEMSNAP_API CZemSnapBasePoint : public zem::CObject {
    ZEMSNAP_DECLARE_DYNCREATE(CZemSnapBasePoint)

public:
    // Writes the point's snapping position; non-zero when it was written.
    virtual int GetPointPosition(D_DOT* pDot);
    // Non-zero when the point lies in the rectangle.
    virtual int IsInsideRect(D_RECT* pRect);
    // Non-zero when this entity matches the host's key.
    virtual int Compare(void* pKey);

    // Optional: writes a rectangle that holds the point and returns non-zero;
    // the default answers 0, "unknown". Bounds must hold whatever IsInsideRect
    // accepts: a rectangle that does not meet them (borders included) is one
    // IsInsideRect would refuse. An entity that answers promises to tell its
    // buffer whenever its geometry or its answer changes, through
    // CZemSnapBuffer::UpdatePointAt. The buffer then asks IsInsideRect only
    // when the aperture meets the bounds; a missed update can at worst miss
    // a snap. Bounds that are NaN or inverted count as unknown.
    virtual int GetBoundRect(D_RECT* pRect);

protected:
    CZemSnapBasePoint();
    ~CZemSnapBasePoint() override;
};

class ZEMSNAP_API CZemSnapBaseLine : public zem::CObject {
    ZEMSNAP_DECLARE_DYNCREATE(CZemSnapBaseLine)

public:
    // Hands out the vertex array (which stays the entity's and must stay valid
    // until the entity changes) and its vertex count; non-zero when both
    // outputs were written. Segment i runs from vertex i to vertex i + 1; a
    // closed figure repeats its first vertex at the end.
    virtual int GetLinePosition(D_DOT** ppDots, long* pCount);
    // Non-zero when the polyline lies in or crosses the rectangle.
    virtual int IsInsideRect(D_RECT* pRect);
    // Non-zero when this entity matches the host's key.
    virtual int Compare(void* pKey);

    // Optional: writes a rectangle that holds every vertex and returns
    // non-zero; the default answers 0, "unknown". The contract is the point
    // entity's: bounds hold whatever IsInsideRect accepts, and an entity that
    // answers tells its buffer of every change of its vertices or of its
    // answer through CZemSnapBuffer::UpdateLineAt.
    virtual int GetBoundRect(D_RECT* pRect);

protected:
    CZemSnapBaseLine();
    ~CZemSnapBaseLine() override;

private:
    // The library's index over the segments (owned), kept while the bounds
    // the buffer read promise that every change is reported.
    friend struct zem::SegmentBlocksAccess;
    zem::SegmentBlocks* m_pSegmentBlocks = nullptr;
    bool m_bAnswersBounds = false;
};
