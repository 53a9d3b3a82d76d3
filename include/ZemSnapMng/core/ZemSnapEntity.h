// The three entity classes a host derives its snappable objects from: points,
// polylines and arcs (circles included).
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
struct ArcPartLines;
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

// A circular arc or a full circle.
//
// Polylines are straight from vertex to vertex: a host with bulged polylines
// registers each bulged segment as an arc (and the straight runs between
// them as polylines), so that every tool of the set of all tools sees the
// curve and none its chord; the other sets see what the host registers.
//
// Everything the library snaps to on an arc comes from GetArcGeometry, asked
// afresh each time. The center is reported as given; a quadrant point is the
// center plus or minus the radius on one axis, one rounding; an end, the
// midpoint and the foot of the cursor on the curve lie within 8 * 2^-53 * M
// of the exact point on each coordinate (about four units in the last place),
// M the largest magnitude among the center's coordinates and the radius (and
// the cursor's, for the foot).
class ZEMSNAP_API CZemSnapBaseArc : public zem::CObject {
    ZEMSNAP_DECLARE_DYNCREATE(CZemSnapBaseArc)

public:
    // Writes the center, the radius, and the start angle and the sweep in
    // degrees; non-zero when all four were written. Angles run
    // counterclockwise from +x (y up); the arc runs from the start angle
    // through the sweep, counterclockwise for a positive sweep and clockwise
    // for a negative one, its end 0 at the start angle and its end 1 at the
    // start plus the sweep. |sweep| >= 360 is the full circle, which has no
    // ends and no midpoint. Any finite start angle is taken modulo 360.
    // Refused, so that the arc offers nothing to any tool: a radius that is
    // not finite or is <= 0, a center or an angle that is not finite, a
    // sweep of 0. The base answers 0.
    virtual int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg);
    // Non-zero when the arc lies in or crosses the closed rectangle, or its
    // center lies in it: the center is one of the arc's snap points, and it
    // can be found only from arcs this test accepts.
    virtual int IsInsideRect(D_RECT* pRect);
    // Non-zero when this entity matches the host's key.
    virtual int Compare(void* pKey);

    // Optional: writes a rectangle that holds everything IsInsideRect can
    // accept, the center included, and returns non-zero; the default answers
    // 0, "unknown". The contract is the point entity's: a rectangle that
    // does not meet the bounds (borders included) is one IsInsideRect
    // refuses, and an entity that answers tells its buffer of every change
    // of its geometry or of its answer through CZemSnapBuffer::UpdateArcAt.
    // For a rule that accepts only the rectangles that meet the closed arc or
    // hold its center, the box of the whole circle is a sound answer; a rule
    // with some slack needs the box widened by at least as much.
    virtual int GetBoundRect(D_RECT* pRect);

    // The stand-in polyline of one of the arc's points, ARCPART_START to
    // ARCPART_QUADRANT3 (null for any other number). The tracking lines of a
    // tracking point acquired at that point name it as their source, with
    // section 0, and so do the results of the tracking tools that follow or
    // cross them; CZemSnapBaseArc::FromPartLine leads back to the arc. Its
    // GetLinePosition hands out one vertex, the point as GetArcGeometry gives
    // it at that moment, and answers 0 while the arc has no such point. It
    // belongs to the arc, dies with it, and is never in the buffer. The first
    // call may raise std::bad_alloc.
    CZemSnapBaseLine* GetPartLine(long lPart);
    // The arc whose part line pLine is, with the part through pPart when it
    // is not null; null (and *pPart untouched) for any other polyline.
    static CZemSnapBaseArc* FromPartLine(const CZemSnapBaseLine* pLine, long* pPart = nullptr);

    CZemSnapBaseArc(const CZemSnapBaseArc&) = delete;
    CZemSnapBaseArc& operator=(const CZemSnapBaseArc&) = delete;

protected:
    CZemSnapBaseArc();
    ~CZemSnapBaseArc() override;

private:
    zem::ArcPartLines* m_pPartLines = nullptr;  // owned; made at the first GetPartLine
};
