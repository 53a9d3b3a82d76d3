// The nearest crossing of pairs of analysis records, found without testing
// the pairs that cannot win, with the same result as testing them all. The
// crossing tools (segment with segment, tracking line with segment, tracking
// line with tracking line) only collect the records of their families and
// say how the families pair; everything else is here.
//
// What a tool's roles fix, and this unit keeps: the pairs (every pair i < j
// of one family, or every record of a first family with every record of a
// second), their enumeration order (families in the order collected, within
// a pair the first family's or the earlier record first), the kernel call
// (zem::IntersectAnalyzeLine with the pair's first record first), and the
// rule of the winner (the first pair at the strictly smallest CalcDotDistance
// to the cursor, and only strictly inside the aperture). The search skips
// only pairs for which it has proved that the distance the kernel would
// compute exceeds a bound no winner can exceed.
//
// Why a per-record bound exists (the proof the skipping rests on)
// ----------------------------------------------------------------
// u = 2^-53 is the unit roundoff. IntersectAnalyzeLine ends in
// IntersectLine(L1, L2), L1 the line its dispatch passes first. For each
// record R it computes from R's own two points, whatever the partner:
//   vertical   |X0 - X1| < kAxisTolerance, and then X0 is all it uses;
//   otherwise  k = (Y0 - Y1) / (X0 - X1), b = Y0 - k * X0.
// MeasureCarrier repeats exactly these expressions, so it holds the very
// doubles the kernel uses. The point p the kernel reports is
//   L2 vertical, L1 not:  p = (X0(L2), fl(b1 + fl(k1 * X0(L2))))
//   L1 vertical, L2 not:  p = (X0(L1), fl(b2 + fl(k2 * X0(L1))))
//   neither:              x = fl(fl(b2 - b1) / fl(k1 - k2)), y = fl(b1 + fl(k1 * x)).
// (1) If the computed d = CalcDotDistance(p, c) <= R for a finite R >= 0,
//     then |p - c| <= rho(R) = R (1 + 2^-40) + 1e-150: the square root, the
//     squares and the sum each round by at most u, and a square below the
//     normal range (|dx| < 2e-154) is covered by the 1e-150.
// (2) A vertical record gives p.x = X0 exactly, so |X0 - cx| <= rho(R).
// (3) For a non-vertical record, with L(t) = k t + b its line (the doubles k
//     and b, exact arithmetic), |p.y - L(p.x)| <= e:
//       as L1: y = fl(b1 + fl(k1 x)), so e1 = u |b1| + 2.01 u |k1 x|;
//       as L2 against a vertical L1: the same with k2, b2;
//       as L2 against a non-vertical L1: x (k1 - k2) = (b2 - b1)(1 + eta),
//         |eta| <= 3.01 u (three roundings), so k1 x + b1 = k2 x + b2 +
//         (b2 - b1) eta, and e2 = 3.01 u (|b1| + |b2|) + e1 with |k1 x| <=
//         |y| + |b1| + e1; that is e2 <= u (3.01 |b2| + 6.1 |b1| + 2.1 |y|).
//     The term in b1 belongs to the partner: it is bounded by the largest
//     |b| among the records that can be L1 at all (the partner term P).
//     Then the point (x, L(x)) of the line lies within rho + e of c, so the
//     line passes within rho + e of the cursor:
//       |L(cx) - cy| <= (rho + e) sqrt(1 + k^2),
//     with |x| <= |cx| + rho and |y| <= |cy| + rho in the bounds of e.
// (4) CrossingReach::Measure evaluates (3) in floating point as
//       t <= (rho + M) S + M,   t = |fl(k cx + b) - cy|, S = fl(sqrt(1 + k k)),
//       M = 64 u (|b| + |k| (|cx| + rho + 1e-290) + |cy| + rho + P) + 1e-300,
//     where M is at least four times the largest of e and of the rounding of
//     t, S and the test itself (their bounds above have coefficients below
//     16 u), and the two tiny terms cover products below the normal range.
//     Solved for R it gives the record's reach: the least radius at which
//     the record can take part, in that role, in a pair whose computed
//     distance is at most R; it is rounded down by a relative 2^-38, far
//     more than its own rounding and far less than the factor four of M.
// (5) Only finite k and b can give a finite p: an infinite or NaN slope or
//     intercept makes x or y infinite or NaN, and such a distance never
//     wins. Overflow elsewhere also gives an infinite or NaN distance,
//     except in k1 - k2, which needs |k| near 9e307 for one record at least;
//     a record with |k| >= kSteepSlope switches the bound off for the whole
//     call (every pair is tested).
// The side test of IntersectLineSeg and the parallel pre-test only refuse
// more pairs, so they cannot make a skipped pair win.
//
// Roles, partners and the fallbacks
// ---------------------------------
// Which record of a pair is L1 follows from the kinds alone
// (KernelTakesFirstAsCarrier): so each record can play L1, L2, both or
// neither against the kinds its partner family holds (CrossingRoles). A
// record gets a first reach for L1 and a second reach for L2, +infinity for
// a role it never plays. The partner term of a family's second role comes
// from the records of its partner family (itself, for pairs within one
// family) that can be L1 within the radius. Segments of polylines are
// screened (CarrierScreen) before they are measured: the screen's allowance
// covers the second role against the partner term as far as it is known
// when the segments are screened; when a family's partners are polylines
// (its own segments, pairs within one family), the term is known only after
// the screening, and a family whose left-out segments could still reach
// with the final term has every segment measured again, unscreened. A
// polyline with a carrier index (model/ZemCarrierIndex.h) is screened through
// it instead (ScreenCarriers keeps exactly the lines the walk keeps), after
// the walked ones and against an upper bound of the final partner term (the
// largest |b| and |k| of every indexed polyline of the partner family with
// the first lines found so far), so that none of its left-out segments can
// come back. A record with a slope of kSteepSlope or more switches the
// bounds off for the call: every pair is tested.
//
// Pairs of two segment records within one list also have the side bound of
// tools/ZemSegmentPairs.h: a pair it puts beyond the current bound is
// skipped like one whose reach does (TestSegmentPairs).
//
// Why the result is the reference's (the tie rule kept)
// -----------------------------------------------------
// Let D be the smallest distance over all pairs and w the first pair in the
// enumeration order at D (the reference's winner). TestPairs tests a
// subset of the pairs, in the same order, with the same kernel call and the
// same strict "<". Every pair it tests is a real pair with its real
// distance, so its best is never below D. It skips a pair only when a
// record's reach exceeds the current bound, which is the smallest of the
// aperture (no pair at or beyond it can succeed), a distance computed for
// some real pair (so at least D) and the best so far (a pair at or above it
// cannot replace it). Every pair before w has a distance above D, so when w
// comes the bound is at least D = d(w) and w is tested and taken; nothing
// after it is strictly nearer. When the reference fails (no pair, or D not
// inside the aperture), the subset fails too.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"
#include "geometry/ZemCarrierTerms.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemCarrierIndex.h"
#include "tools/ZemNearest.h"
#include "tools/ZemSegmentPairs.h"
#include "tools/ZemSelfCrossings.h"
#include "tools/ZemTrackingLines.h"

class CZemBaseSnapTool;
class CZemSnapResult;

namespace zem {

// ---- The bounds ------------------------------------------------------------

// rho(R) of (1), the distance bound: the relative slack covers the roundings
// of the square root, the squares and the sum (u each); the absolute one
// covers squares below the normal range (|dx| < 2e-154).
constexpr double kDistanceRelativeSlack = 0x1p-40;
constexpr double kDistanceAbsoluteSlack = 1e-150;

// M of (4), the reach's error allowance: its coefficient of u is four times
// the largest of the rounding bounds it covers (each below 16 u); the span
// and the slack cover products below the normal range.
constexpr double kReachMarginUlps = 64.0;
constexpr double kReachSubnormalSpan = 1e-290;
constexpr double kReachSubnormalSlack = 1e-300;

// A reach is rounded down by this relative amount: far more than its own
// rounding, far less than the factor four of M.
constexpr double kReachRoundDown = 0x1p-38;

// The second role's allowance grows by this relative amount, for the
// rounding of the product SecondReach subtracts.
constexpr double kPartnerRoundUp = 0x1p-30;

// The screen's second-role allowance and the check of the segments a first
// pass left out grow by this relative amount: they reach SecondReach's
// subtraction through other roundings (of the gap, of the excess and its
// division), each far below it.
constexpr double kSecondRoleCheckSlack = 0x1p-20;

// The relative slack of CarrierScreen::KeepBound.
constexpr double kIndexKeepSlack = 0x1p-40;

// The reach of records around one finite cursor, (2) to (4) above.
class CrossingReach {
public:
    explicit CrossingReach(const D_DOT& cursor);

    // The record's reach as the kernel's first line (L1), and the weight w
    // such that its reach as the second line against partners whose term is
    // P is SecondReach(first reach, w, P). A vertical record has the same
    // reach in both roles (w = 0); a record without a finite k and b never
    // reaches (+infinity). Any bound that cannot be evaluated gives -infinity.
    void Measure(const CarrierTerms& terms, double* pFirstReach, double* pWeight) const;

    static double SecondReach(double dFirstReach, double dWeight, double dPartnerTerm);

    // P of (3): from the largest |b| and the largest |k| of the non-vertical
    // records that can be the first line.
    static double PartnerTerm(double dMaxIntercept, double dMaxSlope);

private:
    double m_cx;
    double m_cy;
};

// The first, cheap half of CrossingReach for a pass over many carriers: how
// far a non-vertical carrier with a finite k and b stays beyond what it needs
// to reach within dRadius as the first line. It bounds sqrt(1 + k^2) by
// 1 + |k| and so needs no square root; a carrier whose gap is positive is
// certainly out of reach as the first line, and as the second line against
// partners of term P unless its gap is at most SecondRoleAllowance(P, k).
class CarrierScreen {
public:
    CarrierScreen(const D_DOT& cursor, double dRadius)
        : m_cx(cursor.x),
          m_cy(cursor.y),
          m_rho(dRadius * (1.0 + kDistanceRelativeSlack) + kDistanceAbsoluteSlack),
          m_marginBase(kReachMarginUlps * kUnitRoundoff * (std::fabs(cursor.y) + m_rho) + kReachSubnormalSlack),
          m_slopeSpan(std::fabs(cursor.x) + m_rho + kReachSubnormalSpan) {}

    // NaN when it cannot tell (an overflow), which rejects nothing.
    double Gap(double dSlope, double dIntercept) const {
        const double ak = std::fabs(dSlope);
        const double t = std::fabs(dSlope * m_cx + dIntercept - m_cy);
        if (!(t <= kLargestDouble)) return kNotANumber;
        const double m = m_marginBase + kReachMarginUlps * kUnitRoundoff * (std::fabs(dIntercept) + ak * m_slopeSpan);
        return t - ((m_rho + m) * (1.0 + ak) + m);
    }

    // An upper bound of what a gap may be for its carrier to be kept, over
    // carriers with |k| <= dMaxSlope and |b| <= dMaxIntercept: a carrier whose
    // computed t = |fl(k cx + b) - cy| exceeds it has a gap above
    // dSecondRoleUlps * (2 + |k|). Every term grows with |k| and |b| and is
    // rounded monotonically, so the record's own terms are at most these; the
    // factor 1 + kIndexKeepSlack covers the rounding of the gap's subtraction
    // and of the bound's own sum.
    double KeepBound(double dMaxSlope, double dMaxIntercept, double dSecondRoleUlps) const {
        const double m = m_marginBase + kReachMarginUlps * kUnitRoundoff * (dMaxIntercept + dMaxSlope * m_slopeSpan);
        return ((m_rho + m) * (1.0 + dMaxSlope) + m + dSecondRoleUlps * (2.0 + dMaxSlope)) * (1.0 + kIndexKeepSlack);
    }
    double Radius() const { return m_rho; }

    static double SecondRoleAllowance(double dPartnerTerm, double dSlope) {
        return SecondRoleUlps(dPartnerTerm) * (2.0 + std::fabs(dSlope));
    }
    // The allowance per unit of 2 + |k|.
    static double SecondRoleUlps(double dPartnerTerm) {
        return kReachMarginUlps * kUnitRoundoff * dPartnerTerm * (1.0 + kSecondRoleCheckSlack);
    }

private:
    static constexpr double kLargestDouble = std::numeric_limits<double>::max();
    static constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    double m_cx;
    double m_cy;
    double m_rho;
    double m_marginBase;
    double m_slopeSpan;
};

// Screens segments 0 to nCount - 2 of a vertex array: writes to pOut (room
// for nCount - 1 entries) the index of every usable segment that the screen
// cannot put out of reach, and returns how many. A non-vertical segment is
// out of reach when its gap exceeds dSecondRoleUlps * (2 + |k|) (0: as the
// first line only; see CarrierScreen::SecondRoleAllowance). Over the
// segments put out of reach, *pMinGap and *pMaxSlope keep the smallest gap
// and the largest |k| (a steep slope among them is the caller's to see).
// The loop calls nothing, so that it runs at the speed of its one division.
inline long ScreenSegments(const D_DOT* pDots, long nCount, const CarrierScreen& screen, double dSecondRoleUlps,
                           long* pOut, double* pMinGap, double* pMaxSlope) {
    long nOut = 0;
    double dMinGap = *pMinGap;
    double dMaxSlope = *pMaxSlope;
    for (long i = 0; i + 1 < nCount; ++i) {
        const D_DOT& start = pDots[i];
        const D_DOT& end = pDots[i + 1];
        if (!IsUsableSegment(start, end)) continue;
        if (!(std::fabs(start.x - end.x) < kAxisTolerance)) {
            const double k = (start.y - end.y) / (start.x - end.x);
            const double b = start.y - k * start.x;
            const double ak = std::fabs(k);
            const double dGap = screen.Gap(k, b);
            if (dGap > dSecondRoleUlps * (2.0 + ak)) {
                dMinGap = dGap < dMinGap ? dGap : dMinGap;
                dMaxSlope = ak > dMaxSlope ? ak : dMaxSlope;
                continue;
            }
        }
        pOut[nOut++] = i;
    }
    *pMinGap = dMinGap;
    *pMaxSlope = dMaxSlope;
    return nOut;
}

// The same screen over a polyline's carrier index (ZemCarrierIndex.h) instead
// of its vertex array: writes to pOut, ascending, the index of every segment
// ScreenSegments keeps among the non-steep lines, and of every vertical
// segment that can reach within dRadius (ScreenSegments keeps them all; the
// others never reach). Segments whose k or b is not finite are not in the
// index (they never reach). pOut needs room for nCount - 1 entries. The
// caller sees to steep segments (CarrierIndex::HasSteep) itself.
long ScreenCarriers(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                    double dSecondRoleUlps, long* pOut);
// ScreenCarriers, also adding to *pTested how many lines it tested by the
// walk's expression (what the benchmark reports of the screen's work).
long ScreenCarriersCounted(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                           double dSecondRoleUlps, long* pOut, long* pTested);
// The same lines and vertical segments as ScreenCarriers keeps, as the
// index's own entries (valid while the index is), in no particular order.
// Out of memory raises std::bad_alloc.
void ScreenCarrierLines(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                        double dSecondRoleUlps, std::vector<const CarrierIndex::Line*>* pLines,
                        std::vector<const CarrierIndex::Vertical*>* pVerticals);

// Whether the kernel passes the first record of a pair as its first line:
// it passes the line first for a segment followed by a line, else the first.
inline bool KernelTakesFirstAsCarrier(int nFirstKind, int nSecondKind) {
    return !(nFirstKind == ANALYZELINE_SEGMENT && nSecondKind == ANALYZELINE_LINE);
}

// The roles a record of one kind can play, L1 or L2 of the kernel, against a
// partner family holding the given kinds (segments, lines): as the first
// record of its pairs, as the second, or (pairs within one family) as both.
struct CrossingRoles {
    bool bFirstLine = false;
    bool bSecondLine = false;
};
CrossingRoles RolesOf(int nKind, bool bFirstOfPair, bool bSecondOfPair, bool bPartnerSegments, bool bPartnerLines);

// The distance from the cursor to the segment between the record's points
// (to its line for a line record); only for choosing seeds.
double SeedDistance(const CZemAnalyzeLine& record, const D_DOT& cursor);

// ---- The search ------------------------------------------------------------

// One record offered to the search, with its reach in the two roles of the
// kernel and a rough distance from the cursor to the record itself (its
// segment, or its line) that picks the records tried first.
struct CrossingCandidate {
    const CZemAnalyzeLine* pRecord = nullptr;
    double dFirstReach = 0.0;
    double dSecondReach = 0.0;
    double dSeed = 0.0;
};

// A crossing of two records, the first record of the pair first.
struct CrossingPair {
    const CZemAnalyzeLine* pFirst = nullptr;
    const CZemAnalyzeLine* pSecond = nullptr;
    D_DOT position{0.0, 0.0};
};

// How a tool pairs its families.
enum class CrossingPairs {
    kWithinFirst,      // every pair i < j of the first family, record i first
    kFirstWithSecond,  // every first-family record (outer) with every second-family record (inner), the first's first
};

// The records of one family, in enumeration order: the segments of its
// polylines (every usable segment of each, in list and index order, as a
// segment record naming its polyline and first vertex), then its borrowed
// records. Segment records are made only for the segments that can take
// part.
class CrossingFamily {
public:
    void Clear();
    // A candidate polyline's vertex array, read through for the whole call,
    // and the index over its carriers when it has one (valid for the call).
    void AddPolyline(CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount, const CarrierIndex* pCarriers = nullptr);
    // A record borrowed for the call; one of a kind that never crosses (not a
    // segment or a line) is left out.
    void AddRecord(const CZemAnalyzeLine* pRecord);
    bool IsEmpty() const { return m_polylines.empty() && m_records.empty(); }

private:
    friend class CrossingSearch;
    friend void AddPolylines(CZemSnapLineList* pLineList, CrossingFamily* pFamily);

    struct Polyline {
        CZemSnapBaseLine* pLine;
        D_DOT* pDots;
        long nCount;
        const CarrierIndex* pCarriers;  // null: screened by walking its array
        // Screened through its carrier index (a steep segment makes it walked).
        bool IsIndexed() const { return pCarriers != nullptr && !pCarriers->HasSteep(); }
    };
    // A segment that can take part: where it is, its carrier's first reach
    // and weight.
    struct Segment {
        std::size_t nPolyline;
        long lIndex;
        double dFirstReach;
        double dWeight;
    };

    // The largest |b| and |k| of the carriers that can be first lines within
    // the radius: what the partner term of their partners' second role needs.
    struct FirstLines {
        double dIntercept = 0.0;
        double dSlope = 0.0;
        void Add(const CarrierTerms& terms);
        double Term() const { return CrossingReach::PartnerTerm(dIntercept, dSlope); }
    };

    const CrossingRoles& Roles(int nKind) const { return nKind == ANALYZELINE_LINE ? m_lineRoles : m_segmentRoles; }

    std::vector<Polyline> m_polylines;
    bool m_bAnyIndexed = false;  // a polyline screened through its carrier index
    std::vector<const CZemAnalyzeLine*> m_records;
    // The working state of one search.
    CrossingRoles m_lineRoles;     // of its line records against the partner family
    CrossingRoles m_segmentRoles;  // of its segments and segment records
    FirstLines m_firstLines;
    double m_dKnownTerm = 0.0;    // the partner term its segments were screened with
    double m_dPartnerTerm = 0.0;  // the final one
    // Over the segments the screen left out: the smallest gap and the largest
    // |k|; over those measured and left out: the smallest excess of the first
    // reach over the radius, per unit of weight.
    double m_dMinGap = 0.0;
    double m_dScreenedSlope = 0.0;
    double m_dMinExcess = 0.0;
    std::vector<double> m_recordFirstReaches;  // one per record
    std::vector<double> m_recordWeights;
    std::vector<Segment> m_segments;
    std::vector<long> m_screened;
    std::vector<CZemAnalyzeLine> m_segmentRecords;
    std::vector<CrossingCandidate> m_candidates;
};

// The candidate polylines' segments of one snap, as a family; the host is
// asked for each polyline's vertices once, in list order.
void AddPolylines(CZemSnapLineList* pLineList, CrossingFamily* pFamily);

// The tracking points' lines of one kind (ExportExtension or ExportPoleLine),
// oldest point first and each point's own order, the usable ones as borrowed
// records; false at a null entry of the trace list.
bool AddTrackingLines(CZemTracePointList* pTraceList, ExportTrackingLines pfnExport, CrossingFamily* pFamily);

// The search, with its families and scratch storage reused from call to call.
class CrossingSearch {
public:
    CrossingFamily& First() { return m_first; }
    CrossingFamily& Second() { return m_second; }
    void Clear();

    // The winning pair of the families as the tool pairs them, when it lies
    // strictly inside the aperture; false otherwise (no pair, a cursor that
    // is null or not finite, an aperture that is not above 0). Out of memory
    // raises std::bad_alloc.
    bool FindNearest(CrossingPairs pairs, const D_DOT* pCursor, double dAperture, CrossingPair* pWinner);

    // Whether the last FindNearest measured the records and found a steep
    // one, so that every pair was tested (false when it returned before
    // measuring).
    bool BoundsOff() const { return m_bBoundsOff; }

private:
    // The first half of FindNearest, step by step: what each family's
    // records can be against its partner family, their reaches, the screened
    // segments and the partner terms, then every family's candidates.
    void MeasureFamilies(bool bWithinFirst, const D_DOT& cursor, double dRadius);
    static void SetRoles(CrossingFamily* pFamily, const CrossingFamily& partner, bool bFirstOfPair, bool bSecondOfPair);
    static void MeasureRecords(CrossingFamily* pFamily, const CrossingReach& reach, double dRadius, bool* pSteep);
    static void ScreenPolylines(CrossingFamily* pFamily, const CrossingFamily& partner, const CrossingReach& reach,
                                const D_DOT& cursor, double dRadius, bool bPartnerScreened, bool* pSteep);
    static bool PartnerTermBound(const CrossingFamily& partner, bool bPartnerWalked, double* pBound);
    static bool LeftOutMayReach(const CrossingFamily& family);
    static void MeasureEverySegment(CrossingFamily* pFamily, const CrossingReach* pReach, double dRadius);
    static void BuildCandidates(CrossingFamily* pFamily, const D_DOT& cursor, bool bBoundsOff);

    // Offers to *pNearest, in the enumeration order, the kernel's crossing of
    // every pair that can lie within dRadius of the cursor and still beat the
    // best so far. dRadius must not be below the aperture's part in the
    // search (the smaller of the aperture and kNoCandidateDistance). The
    // candidate lists are compacted in place (their order kept).
    void TestPairs(std::vector<CrossingCandidate>* pFirst, std::vector<CrossingCandidate>* pSecond, const D_DOT& cursor,
                   double dRadius, NearestCandidate<CrossingPair>* pNearest);
    bool TestSegmentPairs(const std::vector<CrossingCandidate>& list, const D_DOT& cursor, double dBound,
                          NearestCandidate<CrossingPair>* pNearest);
    double SeedBound(const std::vector<CrossingCandidate>& first, const std::vector<CrossingCandidate>* pSecond,
                     std::size_t nSeeds, const D_DOT& cursor, double dBound);
    void PickSeeds(const std::vector<CrossingCandidate>& candidates, std::size_t nSeeds,
                   std::vector<std::size_t>* pSeeds);

    CrossingFamily m_first;
    CrossingFamily m_second;
    // Pairs within a family of one indexed polyline alone.
    SelfCrossingSearch m_self;
    std::vector<std::size_t> m_firstSeeds;
    std::vector<std::size_t> m_secondSeeds;
    std::vector<std::size_t> m_order;
    bool m_bBoundsOff = false;
    // TestSegmentPairs' scratch.
    struct SlopeEntry {
        double dSlope;
        std::size_t nIndex;
    };
    SegmentPairBound m_sideBound;
    std::vector<const CZemAnalyzeLine*> m_sideRecords;
    std::vector<std::size_t> m_near;
    std::vector<SlopeEntry> m_far;
    std::vector<std::size_t> m_window;
};

// Fills the result with the winning pair: the tool, the first record's
// polyline and section, then the second's, the crossing as the position. All
// or nothing: out of memory leaves the result as it was and raises.
void FillCrossingResult(CZemBaseSnapTool* pTool, const CrossingPair& winner, CZemSnapResult* pResult);

// Scratch storage of type Scratch, one per thread, lent to one call at a
// time: a call made while the thread's scratch is lent (a host callback that
// snaps again) gets its own, freed when it returns.
template <class Scratch>
class ScratchLease {
public:
    ScratchLease() {
        Slot& slot = TheSlot();
        if (!slot.bLent) {
            slot.bLent = true;
            m_pSlot = &slot;
            m_pScratch = &slot.scratch;
        } else {
            m_pOwned = std::make_unique<Scratch>();
            m_pScratch = m_pOwned.get();
        }
    }
    ~ScratchLease() {
        if (m_pSlot != nullptr) m_pSlot->bLent = false;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch& operator*() const { return *m_pScratch; }
    Scratch* operator->() const { return m_pScratch; }

private:
    struct Slot {
        Scratch scratch;
        bool bLent = false;
    };
    static Slot& TheSlot() {
        thread_local Slot s_slot;
        return s_slot;
    }

    Slot* m_pSlot = nullptr;
    std::unique_ptr<Scratch> m_pOwned;
    Scratch* m_pScratch = nullptr;
};

}  // namespace zem
