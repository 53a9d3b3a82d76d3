// The painting interface the host implements.
//
// The library calls it after a successful snap (when a proxy is set) and from
// CZemSnapResult::Paint. Positions point into the result being painted, "from"
// points into a polyline's vertex array; both are valid only for the call. The
// library never inspects a return value beyond passing it back from Paint.
//
// A host implements the eight operations every tool set calls. The markers of
// the curve tools and of the base-point tools (the set of all tools) have
// bodies that answer 0 and draw nothing; a host that draws those markers
// overrides them.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/export.h"

class ZEMSNAP_API CZemPaintProxy {
public:
    CZemPaintProxy() = default;
    CZemPaintProxy(const CZemPaintProxy&) = default;
    CZemPaintProxy& operator=(const CZemPaintProxy&) = default;

    virtual int PaintPortPnt(D_DOT* pPos) = 0;                  // vertex marker
    virtual int PaintArcEndPnt(D_DOT*) { return 0; }            // arc end marker
    virtual int PaintExtendLine(D_DOT* pFrom, D_DOT* pTo) = 0;  // extension tracking line
    virtual int PaintPoleLine(D_DOT* pFrom, D_DOT* pTo) = 0;    // polar tracking line
    virtual int PaintIntersectPnt(D_DOT* pPos) = 0;             // crossing marker
    virtual int PaintTracePnt(D_DOT* pPos) = 0;                 // point on a tracking line
    virtual int PaintMidPnt(D_DOT* pPos) = 0;                   // midpoint marker
    virtual int PaintFootPnt(D_DOT* pPos) = 0;                  // perpendicular foot marker
    virtual int PaintPoint(D_DOT* pPos) = 0;                    // point entity marker
    virtual int PaintCenterPnt(D_DOT*) { return 0; }            // arc or circle center marker
    virtual int PaintQuadrantPnt(D_DOT*) { return 0; }          // quadrant point marker
    virtual int PaintArcMidPnt(D_DOT*) { return 0; }            // arc midpoint marker
    virtual int PaintNearCurvePnt(D_DOT*) { return 0; }         // nearest point on a curve marker
    virtual int PaintTangentPnt(D_DOT*) { return 0; }           // tangent point marker (from the base point)
    virtual int PaintPerpendicularPnt(D_DOT*) { return 0; }     // perpendicular point marker (from the base point)

protected:
    // The library never deletes a proxy, and a host must not delete one
    // through this base. Virtual all the same, so that a host's proxy class
    // has a virtual destructor of its own; declared last, after the fifteen
    // operations whose order is part of the interface.
    virtual ~CZemPaintProxy() = default;
};
