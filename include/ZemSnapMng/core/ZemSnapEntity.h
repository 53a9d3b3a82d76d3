// The two entity classes a host derives its snappable objects from.
//
// Entities are created and destroyed only by CZemSnapBuffer, through the
// runtime class the host names; constructors and destructors are protected.
// The defaults report no geometry, accept no rectangle and match no key, so
// an entity of a base class itself takes part in nothing.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/object.h"

class ZEMSNAP_API CZemSnapBasePoint : public zem::CObject {
    ZEMSNAP_DECLARE_DYNCREATE(CZemSnapBasePoint)

public:
    // Writes the point's snapping position; non-zero when it was written.
    virtual int GetPointPosition(D_DOT* pDot);
    // Non-zero when the point lies in the rectangle.
    virtual int IsInsideRect(D_RECT* pRect);
    // Non-zero when this entity matches the host's key.
    virtual int Compare(void* pKey);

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

protected:
    CZemSnapBaseLine();
    ~CZemSnapBaseLine() override;
};
