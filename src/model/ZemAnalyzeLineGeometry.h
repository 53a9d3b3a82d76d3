// The geometry of analysis-line records: the crossing of two records,
// dispatched by their kinds to the planar kernel (geometry/ZemGeometry.h),
// and the projection onto one. Like the kernel, nothing allocates, keeps
// state or raises; an output point is written only when one is reported.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/platform/types.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"

namespace zem {

// Crossing of two analysis-line records, dispatched by their kinds. A pair
// whose directions d = end - start are parallel, the same way or opposite
// (|d1 x d2| < kSineTolerance * |d1| * |d2|, strict; a record whose points
// coincide refuses the pair), gives 0 before anything else. Then: segment and
// segment, IntersectLineSeg(first, second); segment and line,
// IntersectLineSeg(second, first); line and segment, IntersectLineSeg(first,
// second); line and line, IntersectLine(first, second); any other kind, 0.
// A segment-and-segment crossing lies on the second segment but may lie
// beyond the ends of the first.
BOOL IntersectAnalyzeLine(const CZemAnalyzeLine* pFirst, const CZemAnalyzeLine* pSecond, D_DOT* pOut);

// Distance from *pPoint to its foot on the unbounded line through the
// record's two points; the foot goes to *pFoot. A record with no foot (its
// points coincide, or it was never filled) gives +infinity and leaves *pFoot
// untouched.
double ProjectToAnalyzeLine(const CZemAnalyzeLine* pLine, const D_DOT* pPoint, D_DOT* pFoot);

}  // namespace zem
