// What each tracking tool may leave out of a tracking point's polar lines:
// the reach it asks a point's window for (zem::PolarLineView, whose promise
// is that every record it leaves out has its stored line, and the line the
// crossing kernel derives from it, farther than the reach from the cursor),
// proved from the tool's kernel so that a record left out could not have
// been chosen by the walk over every record. The records visited are the
// walk's, less those, in the walk's order, so the first-visited tie rule
// sees the same sequence and every result is the walk's, bit for bit.
// Extension lines are few and always walked.
//
// Following a polar line (ProjectToAnalyzeLine, the trace-following tool)
// ----------------------------------------------------------------------
// u = 2^-53. CalcLineFoot projects the cursor C onto the line through the
// record's start P = (X0, Y0) with the direction of its computed s and c,
// which is within 2.01 u of the stored direction; the foot's numerator and
// m = s/c + c/s each round a few times, and dividing by m (|m| >= |s/c|,
// |c/s| and 2, both terms of one sign) keeps the error of each coordinate
// below 6 u (|X0| + |Y0| + |Cx| + |Cy|) + 3.1 u |foot|. With |foot| <=
// |P| + |PC| and the root's own rounding, the computed distance d satisfies
//   d >= D (1 - 2.1 u) - 32 u S - 1e-150,  S = |Px| + |Py| + |Cx| + |Cy|,
// D the exact distance from C to the stored line. A record whose stored
// line passes farther than
//   X = (A (1 + 2^-40) + kFollowMarginUlps u S + kDistanceAbsoluteSlack) (1 + 2^-40)
// (A the aperture) has d at or beyond the aperture: it cannot be the winner
// of a search that succeeds. The special cases (a unit component below the
// degeneracy threshold) use the foot (Cx, Y0) or (X0, Cy), within 2e-45 |PC|
// of the exact one; an overflow gives an infinite or NaN distance, which is
// never chosen.
//
// Crossing polar lines (zem::CrossingSearch)
// ------------------------------------------
// The search compacts away, before it pairs anything, every record whose
// reach in the roles it plays exceeds the radius R (the aperture, at most
// kNoCandidateDistance), and counts for its partners' term only the records
// whose first reach is at most R. A record left out here has a first reach
// above the tool's bound X_c (R for a polar line that is only ever the first
// line, R plus the second role's allowance 64 u P w (1 + 2^-30), w <= 2, for
// one that can be the second line against partners of term at most P): then
// it is out of every pair and out of every term, as the search would have
// made it. CrossingReach::Measure's first reach of a record with slope k and
// intercept b (|k| <= K) is at least
//   D (1 - lambda) - mu,  lambda = 2 m1 + 2^-37, m1 = 64 u (K + 1),
//   mu = 2 m0 + 3.01 u Q + 2e-150,  Q = K (|Cx| + |Px|) + |Py| + |Cy|,
// with D the exact distance from C to the line y = k x + b and m0 <= 64 u
// (Q + K 1e-290) + 1e-300 (and the vertical records' |X0 - Cx| (1 - 2^-38)
// - 1e-150 obeys the same bound); kCrossingReachUlps covers 2 m0 + 3.01 u Q
// twice. So the window's reach is (X_c + mu) / (1 - lambda) (1 + 2^-40).
// A reach the search cannot evaluate (an overflow) counts as in reach at
// every bound; with |k| <= kPolarMaxWindowSlope and every magnitude at most
// kCrossingWindowMaxMagnitude none of its terms overflows, and beyond that
// no window is used.
// The partner term P is bounded before the search by the largest |b| and |k|
// of every record of the partner family that can be the first line (the
// term is a maximum over a subset of those). The search switches its bounds
// off (every pair tested) when a record of either family is steep
// (|k| >= kSteepSlope): no polar window is used when a view or an extension
// record has one, and the tool that pairs polar lines with segments, whose
// segments are screened inside the search, runs the search again with every
// polar line when the search reports the bounds off.
//
// Crossing polar lines with arcs (FindNearestTrackingArcCrossing)
// ---------------------------------------------------------------
// Every point IntersectArcLine reports lies within kArcCrossingResidualUlps
// u M of the line, M the largest magnitude among the arc's center and
// radius and the line's points. A point at a computed distance of at most A
// lies within rho(A) = A (1 + 2^-40) + 1e-150 of C (the crossing search's
// (1)), so its line passes within rho(A) + 32 u M of C. A record whose line
// passes farther than (rho(A) + kArcWindowMarginUlps u M) (1 + 2^-40), with M
// over the cursor, every arc and the point's records, gives no crossing the
// walk could choose.
#pragma once

#include <cstdint>
#include <vector>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "tools/ZemCrossingSearch.h"
#include "tracking/ZemPolarLineView.h"

namespace zem {

// The following tool's margin in u S: twice the 32 derived above (which
// rounds up the terms' sum of about 24).
constexpr double kFollowMarginUlps = 64.0;

// The crossing search's reach margin in u: twice the coefficients of mu
// and lambda derived above (about 260 in all).
constexpr double kCrossingReachUlps = 512.0;
constexpr double kCrossingReachRelative = 0x1p-36;
constexpr double kCrossingReachFloor = 1e-149;

// Beyond this magnitude of the cursor or of a point's records the crossing
// search's reach of a record may overflow (it then counts as in reach at
// every bound), so no crossing window is used. Inclusive.
constexpr double kCrossingWindowMaxMagnitude = 1e150;

// The arcs' margin in u M: twice the kernel's residual.
constexpr double kArcWindowMarginUlps = 2.0 * 32.0;

// The reach a point's window needs for a following tool at this aperture.
double FollowWindowReach(const PolarLineView& view, const D_DOT& cursor, double dAperture);

// The reach a point's window needs so that every record it leaves out has a
// first reach, in the crossing search around this cursor, above dBound.
// +infinity (every record) when the view's slopes are too large to tell, or
// a magnitude exceeds kCrossingWindowMaxMagnitude.
double CrossingWindowReach(const PolarLineView& view, const D_DOT& cursor, double dBound);

// The bound X_c for polar lines that can be the second line against
// partners whose largest |b| and |k| (of the records that can be the first
// line) are at most these, at the search's radius.
double SecondRoleBound(double dRadius, double dMaxIntercept, double dMaxSlope);

// The reach for crossing polar lines with arcs: dMagnitude is M above.
double ArcWindowReach(double dAperture, double dMagnitude);

// The tracking points' polar lines, prepared as ExportPoleLine prepares
// them, oldest point first, and scratch storage for one window; lent per
// thread like the crossing search's.
struct PolarScratch {
    std::vector<const PolarLineView*> views;
    std::vector<std::uint32_t> indices;
};

// Walks the trace list, preparing every point's polar lines (generating
// them where there are none) into *pViews; false at the first null entry
// (the points before it are prepared, as the exports would have left them).
// A null list gives none and true.
bool CollectPolarViews(CZemTracePointList* pTraceList, std::vector<const PolarLineView*>* pViews);

// Calls visit(record) for every record of the view's window, in the walk's
// order; dReach as a window takes it.
template <class Visit>
void ForEachPolarLineNear(const PolarLineView& view, const D_DOT& cursor, double dReach,
                          std::vector<std::uint32_t>* pIndices, Visit visit) {
    pIndices->clear();
    view.Window(cursor, dReach, pIndices);
    for (std::uint32_t i : *pIndices) visit(view.Records()[i]);
}

// What the tools that cross polar lines need to know of a partner family
// of tracking lines: the largest finite |b| and |k| of its records, and
// whether one is steep.
struct TrackingLineTerms {
    double dMaxIntercept = 0.0;
    double dMaxSlope = 0.0;
    bool bSteep = false;
};

// AddTrackingLines, also measuring what TrackingLineTerms holds.
bool AddTrackingLinesMeasured(CZemTracePointList* pTraceList, ExportTrackingLines pfnExport, CrossingFamily* pFamily,
                              TrackingLineTerms* pTerms);

// How a crossing tool uses the polar lines.
enum class PolarRole {
    kFirstLineOnly,   // against segments: always the kernel's first line
    kSecondLineOnly,  // against extension lines
    kBothRoles,       // against one another
};

// Adds to pFamily the usable polar lines of the prepared views that the
// crossing search, for this cursor and aperture, could pair at all, in the
// walk's order; pPartner describes the partner family of tracking lines when
// there is one (kSecondLineOnly), null otherwise. With bWindow false, a steep
// record in a view or the partner, or a cursor that is null or not finite,
// every usable line. *pWindowed tells whether a window left anything out.
void AddPolarLinesNear(const std::vector<const PolarLineView*>& views, const D_DOT* pCursor, double dAperture,
                       PolarRole role, const TrackingLineTerms* pPartner, bool bWindow, CrossingFamily* pFamily,
                       std::vector<std::uint32_t>* pIndices, bool* pWindowed);

}  // namespace zem
