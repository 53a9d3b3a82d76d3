// Reading a candidate polyline's vertices safely, for the entity snap tools.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "model/ZemSegmentBlocks.h"

namespace zem {

// The polyline's vertex array and count, or false: a null polyline, a failing
// GetLinePosition, a null array or a count below nMinCount (a negative count
// included) offers nothing. On true, indices in [0, *pCount) are safe to read
// as far as the host's count is truthful.
inline bool GetVertices(CZemSnapBaseLine* pLine, long nMinCount, D_DOT** ppDots, long* pCount) {
    if (pLine == nullptr) return false;
    D_DOT* pDots = nullptr;
    long nCount = 0;
    if (pLine->GetLinePosition(&pDots, &nCount) == 0) return false;
    if (pDots == nullptr || nCount < nMinCount || nCount < 1) return false;
    *ppDots = pDots;
    *pCount = nCount;
    return true;
}

// Vertex counts that offer something: one vertex for the vertex tools, one
// segment (two vertices) for the segment tools.
constexpr long kMinVertexCount = 1;
constexpr long kMinSegmentCount = 2;

// Calls visit(pLine, pDots, nCount) for every candidate polyline in list
// order whose vertex array GetVertices accepts with nMinCount.
template <class Visit>
void ForEachVertexArray(CZemSnapLineList* pLineList, long nMinCount, Visit visit) {
    if (pLineList == nullptr) return;
    for (POSITION pos = pLineList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseLine* pLine = pLineList->GetNext(pos);
        D_DOT* pDots = nullptr;
        long nCount = 0;
        if (GetVertices(pLine, nMinCount, &pDots, &nCount)) visit(pLine, pDots, nCount);
    }
}

// Calls visit(nFirst, nLast) for runs of segments nFirst .. nLast - 1 of the
// polyline, ascending: with its segment index, the runs whose bounds pass
// test (see SegmentBlocks::ForEachRun); without, the whole array at once
// (0, nCount - 1). A tool that visits vertices takes vertices nFirst to
// nLast - 1 of each run, and vertex nLast as well when it is the last one.
template <class Test, class Visit>
void ForEachNearRun(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount, Test test, Visit visit) {
    // Short arrays never get an index; they skip the call.
    const SegmentBlocks* pBlocks =
        nCount < SegmentBlocks::kMinVertices ? nullptr : SegmentBlocksOf(pLine, pDots, nCount);
    if (pBlocks == nullptr) {
        visit(0L, nCount - 1);
        return;
    }
    pBlocks->ForEachRun(test, visit);
}

// The least |fl(c - v)| over the values v of the interval: 0 when c lies in
// it (or is NaN), else the rounded distance to its nearer end. Rounding is
// monotone, so fl(c - v) for any v of the interval is at least this far from
// 0, and the squares and sums the tools take of such differences are at
// least the same expressions of these gaps.
inline double GapTo(const Interval& interval, double c) {
    if (interval.hi < c) return c - interval.hi;
    if (interval.lo > c) return interval.lo - c;
    return 0.0;
}

// Whether the vertices (or midpoints) of bounds can pass the tools' squared
// prefilter, dx * dx + dy * dy > dReach skipping: false only when every one
// of them would be skipped.
inline bool MayReachSquared(const SegmentBounds& bounds, const D_DOT& cursor, double dReach) {
    if (bounds.x.lo > bounds.x.hi) return false;  // no finite vertex: none can win
    const double gx = GapTo(bounds.x, cursor.x);
    const double gy = GapTo(bounds.y, cursor.y);
    return !(gx * gx + gy * gy > dReach);
}

}  // namespace zem
