// The nearest crossing involving arcs: segment with arc and arc with arc,
// after the segment pairs of zem::CrossingSearch, and tracking line with arc.
// The crossing tools of the set of all tools collect their entities here and
// get the winner back; the kernel is ZemArcGeometry.h.
//
// The enumeration order, which fixes the tie rule (the first candidate at
// the strictly smallest CalcDotDistance to the cursor wins, and only
// strictly inside the aperture):
// - CurveCrossingSearch: the segment pairs first (the winner of the
//   segment crossing tool's search, which stands for all of them), then
//   every segment (candidate polylines in list order, segments in index
//   order) with every arc (list order), then every pair i < j of arcs; within
//   a pair the kernel's points in its own order (IntersectArcSegment,
//   IntersectArcArc with the earlier arc first).
// - TrackingArcSearch: every arc (outer) with every usable tracking record
//   (inner: tracking point, oldest first, then the point's own order); a
//   line record through IntersectArcLine, a segment record through
//   IntersectArcSegment.
//
// Why pairs can be skipped (the proof the skipping rests on)
// -----------------------------------------------------------
// Let u = 2^-53 and M the largest magnitude among the cursor's coordinates
// and every coordinate and radius the search was given. If a pair's computed
// distance d is at most a bound B, the reported point p lies within rho(B) =
// B (1 + 2^-40) + 1e-150 of the cursor (the crossing search's (1)). The
// kernel puts p within kArcCrossingResidualUlps * u * M of each circle and
// line it crossed, plus the touching allowance A = kArcTouchTolerance +
// kArcGapErrorUlps * u * M of a circle for a touching point. So the exact
// gap of the cursor to each circle (| |cursor - center| - radius |) and to
// each line (its distance to the carrier) is at most rho(B) + 32 u M + A.
// The gaps computed here (hypot, one subtraction; a cross product over a
// hypot) are within 8 u M of the exact ones. An entity whose computed gap
// exceeds rho(B) + kArcTouchTolerance + kCurveReachMarginUlps * u * M can
// therefore be in no pair at a computed distance of B or less.
// Beyond the gaps, such a point lies where its entity passes near the
// cursor: with R = rho(B) + the margin and g the gap, within
// sqrt(R^2 - g^2) of the cursor's foot on a line, and within
// sqrt((r / D) (R^2 - g^2)) of the circle's point nearest the cursor, D the
// distance of the cursor from the center (|q - n|^2 = (r / D) (|q - c|^2 -
// g^2) for every point q of the circle and n its point nearest c). Each
// entity in reach gets a box holding that piece, widened by twice the
// margin (the roundings of the foot and of the nearest point are far
// inside it); two entities whose boxes are apart have no crossing within B.
// The pairs are tested in an order of their own, and the winner is kept by
// distance first and its place in the enumeration second, which gives the
// enumeration's winner whatever the order. The bound B
// is the smallest of the aperture (nothing at or beyond it succeeds), the
// best so far and the distance of some real pair (the seeds), so every pair
// skipped is strictly farther than the winner, as in the crossing search,
// and the winner and its tie rule are those of testing every pair. The
// seeds' pairs are pairs of the enumeration (the same kernel call, the
// earlier arc first): they are offered as they set the bound and not tested
// again. A gap that cannot be computed (an overflow) skips nothing.
#pragma once

#include <vector>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"
#include "geometry/ZemArcGeometry.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemTrackingLines.h"

class CZemBaseSnapTool;
class CZemSnapResult;

namespace zem {

// The margin of the reach of an entity, in u * M, beside kArcTouchTolerance:
// twice the kernel's residual and gap bounds and the gaps' own rounding
// (32 + 64 + 8 in all), with room.
constexpr double kCurveReachMarginUlps = 128.0;

// How far a search's entities may lie from the cursor and still take part
// in a pair whose computed distance is at most a bound.
class CurveReach {
public:
    // dMagnitude: M of the proof above.
    explicit CurveReach(double dMagnitude)
        : m_dMargin(kArcTouchTolerance + kCurveReachMarginUlps * kArcErrorUnit * dMagnitude) {}

    // True when an entity with this computed gap can be in a pair at a
    // computed distance of dBound or less; a NaN gap is always in reach.
    bool InReach(double dGap, double dBound) const { return !(dGap > Radius(dBound)); }

    // rho(dBound) widened by the margin: how far from the cursor a point of
    // an entity in such a pair can lie.
    double Radius(double dBound) const {
        return dBound * (1.0 + kDistanceRelativeSlack) + kDistanceAbsoluteSlack + m_dMargin;
    }
    double Margin() const { return m_dMargin; }

private:
    double m_dMargin;
};

// The computed gap from the cursor to an arc's circle and to a segment's
// carrier; NaN when it cannot be computed.
double CircleGap(const ZemArc& arc, const D_DOT& cursor);
double CarrierGap(const D_DOT& start, const D_DOT& end, const D_DOT& cursor);

// A crossing found by these searches: the segment or tracking record's
// source and section (a null line for arc with arc), the one or two arcs,
// the point.
struct CurveCrossing {
    bool bSegmentPair = false;  // the segment pairs' winner, held in segmentPair
    CrossingPair segmentPair;
    CZemSnapBaseLine* pLine = nullptr;
    long lSection = -1;
    CZemSnapBaseArc* pFirstArc = nullptr;
    CZemSnapBaseArc* pSecondArc = nullptr;
    D_DOT position{0.0, 0.0};
};

// A candidate arc as its GetArcGeometry gave it, once per search.
struct CurveArc {
    CZemSnapBaseArc* pArc;
    ZemArc arc;
    double dGap;
};

// A candidate segment, its two points copied.
struct CurveSegment {
    CZemSnapBaseLine* pLine;
    long lIndex;
    D_DOT points[2];
    double dGap;
};

// The candidate arcs the host describes now, in list order, with their gaps;
// the largest magnitude they hold joins *pMagnitude.
void CollectCurveArcs(CZemSnapArcList* pArcList, const D_DOT& cursor, std::vector<CurveArc>* pOut, double* pMagnitude);

// The crossing of segments and arcs nearest the cursor.
class CurveCrossingSearch {
public:
    // The nearest of the segment pairs' winner (pSegmentWinner, null when
    // the segment pairs gave nothing inside the aperture), every segment
    // with every arc and every pair of arcs, strictly inside the aperture.
    // The polylines are asked for their vertices once, in list order, after
    // the arcs for their geometry. Out of memory raises std::bad_alloc.
    bool FindNearest(const D_DOT& cursor, double dAperture, CZemSnapLineList* pLineList, CZemSnapArcList* pArcList,
                     const CrossingPair* pSegmentWinner, CurveCrossing* pWinner);

    // A box holding every point of an entity that can take part in a pair
    // within the bound (see above), and the entity's index in its list.
    struct Window {
        double minX, minY, maxX, maxY;
        std::size_t nIndex;
    };

private:
    std::vector<CurveArc> m_arcs;
    std::vector<CurveSegment> m_segments;
    std::vector<const CurveArc*> m_arcSeeds;
    std::vector<const CurveSegment*> m_segmentSeeds;
    std::vector<char> m_arcIsSeed;  // per entry of m_arcs: its pairs with seeds are offered
    std::vector<char> m_segmentIsSeed;
    std::vector<Window> m_arcWindows;
    std::vector<Window> m_segmentWindows;
};

// The crossing of a tracking line with an arc nearest the cursor, strictly
// inside the aperture. False at a null entry of the trace list. Out of
// memory raises std::bad_alloc.
bool FindNearestTrackingArcCrossing(const D_DOT& cursor, double dAperture, CZemSnapArcList* pArcList,
                                    CZemTracePointList* pTraceList, ExportTrackingLines pfnExport,
                                    CurveCrossing* pWinner);

// Fills the result with a winner: a segment pair as FillCrossingResult does;
// otherwise the tool, the line and section when there is one, the arcs (part
// ARCPART_CURVE), the point. All or nothing.
void FillCurveCrossingResult(CZemBaseSnapTool* pTool, const CurveCrossing& winner, CZemSnapResult* pResult);

}  // namespace zem
