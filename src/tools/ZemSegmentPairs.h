// A second bound for pairs of two segment records, where the kernel crosses
// the first segment's carrier (L1, points A and B) with the second segment
// (L2, points E and G): the side test places the crossing on the segment
// L2, or near it when an end lies within the side tolerance of L1, so a
// segment away from the cursor can only take part with a first line of
// nearly its own slope. The per-record reach bounds where a record's line
// passes; this bounds where, along x, the crossing can be.
//
// The proof (u = 2^-53; k, b the kernel's doubles, MeasureCarrier's; f1, f2
// the lines k x + b in exact arithmetic; l_AB, l_EG the exact lines through
// the points). Let both records be non-vertical for the kernel, every
// coordinate of magnitude at most M, and the kernel return p with
// CalcDotDistance(p, c) <= R, so |p - c| <= rho = R (1 + 2^-40) + 1e-150.
// (1) The side test passes: neither end of L2 is strictly on the same side
//     as the other. CalcPointSide computes g = fl(fl(Bx - Ax) fl(Xy - Ay)),
//     h = fl(fl(Xx - Ax) fl(By - Ay)) with the exact cross product
//     C(X) = (Bx - Ax)(Xy - Ay) - (Xx - Ax)(By - Ay) within
//     errS <= 4.1 u (|dx1| (M + |Ay|) + |dy1| (M + |Ax|)) of g - h (three
//     roundings on each product; no overflow while M <= kSideSafeMagnitude).
//     Side 0 means |fl(g - h)| <= 1e-6; opposite sides mean C changes sign
//     along EG unless one end has |C| <= errS. Either way some point X* of
//     the closed segment EG has |C(X*)| <= 1e-6 (1 + 2u) + errS, and as
//     C(X) = (Bx - Ax)(Xy - l_AB(Xx)), |X*y - l_AB(X*x)| <= tauS, with
//     tauS = (1e-6 (1 + 2u) + errS) / |Bx - Ax|.
// (2) f1 passes through (Ax, Ay + r1), |r1| <= u |k1 Ax| + 1.01 u |b1|, with a
//     slope within 3.02 u |k1| of l_AB's, so on |x| <= M,
//     |f1 - l_AB| <= e(L1) = 4.1 u |k1| (M + |Ax|) + 1.1 u |b1|; likewise
//     |f2 - l_EG| <= e(L2) with E for A. With X*y = l_EG(X*x),
//     h = f2 - f1 has |h(X*x)| <= tau = tauS + e(L1) + e(L2).
// (3) h(x) = (k2 - k1)(x - x*), x* = (b2 - b1) / (k1 - k2), and the kernel's
//     p.x = fl(fl(b2 - b1) / fl(k1 - k2)) lies within 3.02 u |p.x| of x*; so
//     |x* - cx| <= rho + 3.02 u (|cx| + rho). X*x lies in L2's x-range, at
//     least gap = dist(cx, [xlo, xhi]) from cx; so
//     |k1 - k2| (gap - rho - 3.02 u (|cx| + rho)) <= tau.
// A pair for which that fails has a computed distance above R and is
// skipped. Every term is evaluated with slack (kSidePruneSlack) far above
// its own roundings, and the bound is used only when every |k|, |b| and
// coordinate is at most kSideSafeMagnitude (so that nothing overflows and
// k1 - k2, which the kernel requires to be at least kAxisTolerance, is
// computed within u).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"
#include "geometry/ZemCarrierTerms.h"
#include "geometry/ZemTolerance.h"

namespace zem {

constexpr double kSideSafeMagnitude = 1e150;
constexpr double kSideErrorUlps = 4.1;      // errS and e() of the proof
constexpr double kSideInterceptUlps = 1.1;  // the |b| term of e()
constexpr double kSideGapUlps = 4.0;        // the 3.02 u (|cx| + rho) of (3)
constexpr double kSidePruneSlack = 0x1p-30;
constexpr double kSideTinySlack = 1e-300;    // products below the normal range
constexpr double kSideSlopeSlack = 0x1p-50;  // dy from |k| dx in TermsBound
constexpr double kSideResidueUlps = 8.0;     // the residues of BothEndsOnOneSide

// What a record needs for the bound, at one cursor and radius.
struct SideTerms {
    bool bLine = false;  // non-vertical with finite k and b: the bound applies
    double dSlope = 0.0;
    double dOwnSlack = 0.0;   // e(record), in either role
    double dSideSlack = 0.0;  // tauS as L1
    double dGap = 0.0;        // gap - rho - ... as L2 (positive: away from the cursor along x)
};

class SegmentPairBound {
public:
    // False when the bound cannot be used for these records (a magnitude above
    // kSideSafeMagnitude, or a record that is not a segment).
    bool Prepare(const std::vector<const CZemAnalyzeLine*>& records, const D_DOT& cursor, double dRadius);
    const SideTerms& Terms(std::size_t i) const { return m_terms[i]; }

    // Whether the pair (first as L1, second as L2) provably lies beyond the
    // radius Prepare was given (or any smaller one).
    static bool Beyond(const SideTerms& first, const SideTerms& second);

    // Whether the kernel's side test certainly refuses the pair of a first
    // segment with these terms (bLine) and carrier k, b and a second segment
    // from e to g: both ends lie on one side of the first line by more than
    // its side and own slacks. By (1) and (2) of the proof, an end X with
    // |X.y - l_AB(X.x)| above tauS has |fl(g - h)| above the side tolerance
    // and the sign of X.y - l_AB(X.x) (times that of Bx - Ax, the same for
    // both ends), and f1 = k x + b lies within e(L1) of l_AB on |x| <=
    // dMagnitude; the residues X.y - fl(b + fl(k X.x)) are computed within
    // kSideResidueUlps u (M + |b| + |k| M). Both ends strictly on one side is
    // what CheckSameSide refuses. False whenever an end's coordinates exceed
    // dMagnitude (which must bound the first segment's points too) or
    // anything is not finite.
    static bool BothEndsOnOneSide(const SideTerms& first, double dIntercept, const D_DOT& e, const D_DOT& g,
                                  double dMagnitude);

    // Prepare's parts, for callers that keep the records' points themselves:
    // the gap's loss at a cursor and radius, and the terms of the segment
    // from a to z (the kernel's carrier of it given) when every coordinate of
    // every record paired with it, and |cx|, is at most dMagnitude (itself at
    // most kSideSafeMagnitude, as is the radius).
    static double GapLoss(const D_DOT& cursor, double dRadius);
    static SideTerms TermsOf(const D_DOT& a, const D_DOT& z, const CarrierTerms& carrier, double dMagnitude,
                             const D_DOT& cursor, double dGapLoss);

    // Terms at least TermsOf's (the same slope, a gap and slacks no
    // smaller) for a non-vertical segment known only by its carrier's
    // finite k and b, bounds xlo and xhi of the least and largest x of its
    // two points and a lower bound dxLow of TermsOf's dx = |fl(z.x - a.x)|,
    // under the same magnitude rule: fl(xhi - xlo) >= dx (fl is monotone);
    // |a.x| <= max(|xlo|, |xhi|) and |a.y| <= dMagnitude; TermsOf's
    // dy = |fl(a.y - z.y)| has k = fl(fl(a.y - z.y) / fl(a.x - z.x)), so
    // dy <= |k| dx (1 + 2u), which kSideSlopeSlack covers with the roundings
    // of its own product; the gap from xlo and xhi is at most the exact one.
    // Every slack grows with these and the gap only shrinks, so Beyond holds
    // for these terms only where it holds for TermsOf's.
    static SideTerms TermsBound(double dSlope, double dIntercept, double xlo, double xhi, double dxLow,
                                double dMagnitude, const D_DOT& cursor, double dGapLoss);

    // TermsBound's parts, for callers that take many segments a column at a
    // time: whether the bound applies (bLine) and, with ax = max(|xlo|,
    // |xhi|) and dx = fl(xhi - xlo), the own and side slacks, the distance
    // from cx to [xlo, xhi] and the gap from it. The very expressions
    // TermsBound evaluates, without a branch (so that such a loop
    // vectorises, each element by the same operations; the gap apart from
    // the distance, or GCC puts its arithmetic under a branch).
    static bool InSideRange(double dSlope, double dIntercept) {
        const double dSlopeMagnitude = std::fabs(dSlope), dInterceptMagnitude = std::fabs(dIntercept);
        return (dSlopeMagnitude <= kSideSafeMagnitude) & (dInterceptMagnitude <= kSideSafeMagnitude);
    }
    static double OwnSlackBound(double dSlope, double dIntercept, double ax, double dMagnitude);
    static double SideSlackBound(double dSlope, double dx, double dxLow, double ax, double dMagnitude);
    static double DistanceAlongX(double xlo, double xhi, double cx);
    static double GapOf(double dDistanceAlongX, double dGapLoss);

private:
    std::vector<SideTerms> m_terms;
};

// std::max(a, b) by value: the same choice, which a loop over columns can
// take without a branch.
inline double LargerOf(double a, double b) { return a < b ? b : a; }

// Inline: the self-crossing search takes them for each of its hundreds of
// kept segments in one loop.
inline double SegmentPairBound::OwnSlackBound(double dSlope, double dIntercept, double ax, double dMagnitude) {
    return (kSideErrorUlps * kUnitRoundoff * std::fabs(dSlope) * (dMagnitude + ax) +
            kSideInterceptUlps * kUnitRoundoff * std::fabs(dIntercept) + kSideTinySlack) *
           (1.0 + kSidePruneSlack);
}

inline double SegmentPairBound::SideSlackBound(double dSlope, double dx, double dxLow, double ax, double dMagnitude) {
    const double m = dMagnitude;
    const double dy = std::fabs(dSlope) * dx * (1.0 + kSideSlopeSlack);
    const double dCrossSlack = kSideTolerance * (1.0 + kSidePruneSlack) +
                               kSideErrorUlps * kUnitRoundoff * (dx * (m + m) + dy * (m + ax)) + kSideTinySlack;
    return dCrossSlack / (dxLow * (1.0 - kSidePruneSlack)) * (1.0 + kSidePruneSlack);
}

// TermsOf's distance along x without its branches (which mispredict on
// half the segments): xlo - cx when positive, else cx - xhi when positive,
// else 0. GapOf takes the gap's loss from it.
inline double SegmentPairBound::DistanceAlongX(double xlo, double xhi, double cx) {
    return LargerOf(0.0, LargerOf(xlo - cx, cx - xhi));
}

inline double SegmentPairBound::GapOf(double dDistanceAlongX, double dGapLoss) {
    return dDistanceAlongX * (1.0 - kSidePruneSlack) - dGapLoss;
}

inline SideTerms SegmentPairBound::TermsBound(double dSlope, double dIntercept, double xlo, double xhi, double dxLow,
                                              double dMagnitude, const D_DOT& cursor, double dGapLoss) {
    SideTerms terms;
    if (!InSideRange(dSlope, dIntercept)) return terms;
    const double ax = std::max(std::fabs(xlo), std::fabs(xhi));
    const double dx = xhi - xlo;
    terms.bLine = true;
    terms.dSlope = dSlope;
    terms.dOwnSlack = OwnSlackBound(dSlope, dIntercept, ax, dMagnitude);
    terms.dSideSlack = SideSlackBound(dSlope, dx, dxLow, ax, dMagnitude);
    terms.dGap = GapOf(DistanceAlongX(xlo, xhi, cursor.x), dGapLoss);
    return terms;
}

}  // namespace zem
