// The planar geometry kernel: stateless functions over D_DOT coordinates with
// the fixed absolute tolerances of ZemTolerance.h. Nothing allocates, keeps
// state or raises. An output point is written only when the function reports
// a point (CalcLineFoot writes its foot for both -1 and 1). The crossing of
// analysis-line records and the projection onto one, which dispatch on the
// records' kinds, are model/ZemAnalyzeLineGeometry.h.
#pragma once

#include <cstdint>

#include "ZemSnapMng/core/ZemTypes.h"

namespace zem {

// Side of P2 relative to the directed line P0 -> P1: 0 when the cross product
// (P1 - P0) x (P2 - P0) is within kSideTolerance (inclusive), -1 when P2 lies
// counter-clockwise (left, y up), 1 when clockwise.
int CalcPointSide(double x0, double y0, double x1, double y1, double x2, double y2);

// 1 when E and G lie strictly on one side of the line AB, 0 when on opposite
// sides, 2 when at least one of them lies on the line.
std::int16_t CheckSameSide(double ax, double ay, double bx, double by, double ex, double ey, double gx, double gy);

// The crossing of the carriers of two segments (each a pointer to two
// D_DOTs). 1 with *pOut written; 0 for a degenerate segment, two vertical
// carriers, or parallel slopes.
std::int16_t IntersectLine(const D_DOT* pSeg1, const D_DOT* pSeg2, D_DOT* pOut);

// Foot of the perpendicular from (x, y) on the carrier of the segment:
// 1 foot on the segment (end points included), -1 outside (foot written in
// both cases), 0 no foot (null pointer or degenerate segment; nothing written).
std::int16_t CalcLineFoot(const D_DOT* pSeg, double x, double y, D_DOT* pFoot);

// Crossing of the carrier of pLine with the segment pSeg: 0 when pSeg lies
// strictly on one side; otherwise as IntersectLine(pLine, pSeg).
std::int16_t IntersectLineSeg(const D_DOT* pLine, const D_DOT* pSeg, D_DOT* pOut);

// Euclidean distance between two points.
double CalcDotDistance(const D_DOT* pA, const D_DOT* pB);

}  // namespace zem
