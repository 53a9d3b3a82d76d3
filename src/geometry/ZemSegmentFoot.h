// The foot of a base point on a segment, for the perpendicular snap from a
// base point: the straight companion of CalcArcPerpendiculars
// (ZemArcGeometry.h), stated and bounded the same way. The perpendicular
// foot tool's CalcLineFoot (ZemGeometry.h) measures the cursor and keeps its
// own formula; this one carries a bound at every slope.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"

namespace zem {

// The foot of base on the segment pSeg (two points): with d = pSeg[1] -
// pSeg[0] and t = ((base - pSeg[0]) . d) / (d . d), the point pSeg[0] + t *
// d, reported only for t in [0, 1] (the ends included). False for points
// closer than kMinLineLength, anything not finite (the inputs, t, the foot:
// squares of magnitudes above about 1e150 overflow) and a null pointer.
// Bound: within kSegmentFootErrorUlps * 2^-53 * M of the exact foot on each
// coordinate, M the largest absolute value among the six coordinates. Near
// either end the decision t in [0, 1] is that of the computed t.
bool CalcSegmentPerpendicular(const D_DOT* pSeg, const D_DOT& base, D_DOT* pOut);
constexpr double kSegmentFootErrorUlps = 32.0;

}  // namespace zem
