/*
 * Gives each segment a few slacks and a gap along x, so that a pair can be ruled out by simple
 * arithmetic before its crossing is computed. Prepare measures all records for one cursor and
 * radius and stores the terms in record order; Beyond compares two such terms, while
 * BothEndsOnOneSide works on the second segment's end points. Both answer true only on proof, and
 * terms left at their defaults make them answer false, which keeps the pair.
 */
#include "tools/ZemSegmentPairs.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZemCarrierTerms.h"
#include "tools/ZemCrossingSearch.h"

namespace zem {

bool SegmentPairBound::Prepare(const std::vector<const CZemAnalyzeLine*>& records, const D_DOT& cursor,
                               double dRadius) {
    // Cleared first, so after a false return there are no terms to read.
    m_terms.clear();
    // The cursor's y is left out because the bound measures distance along x only.
    double dMagnitude = std::fabs(cursor.x);
    for (const CZemAnalyzeLine* pRecord : records) {
        if (pRecord->m_nKind != ANALYZELINE_SEGMENT) return false;
        for (const D_DOT* p : {&pRecord->m_dotStart, &pRecord->m_dotEnd})
            dMagnitude = std::max({dMagnitude, std::fabs(p->x), std::fabs(p->y)});
    }
    if (!(dMagnitude <= kSideSafeMagnitude) || !(dRadius <= kSideSafeMagnitude)) return false;
    const double dGapLoss = GapLoss(cursor, dRadius);
    m_terms.reserve(records.size());
    // A second pass is needed because each record's slacks depend on the largest magnitude found
    // over all of them.
    for (const CZemAnalyzeLine* pRecord : records) {
        const D_DOT& a = pRecord->m_dotStart;
        const D_DOT& z = pRecord->m_dotEnd;
        m_terms.push_back(TermsOf(a, z, MeasureCarrier(a, z), dMagnitude, cursor, dGapLoss));
    }
    return true;
}

double SegmentPairBound::GapLoss(const D_DOT& cursor, double dRadius) {
    const double rho = dRadius * (1.0 + kDistanceRelativeSlack) + kDistanceAbsoluteSlack;
    return rho * (1.0 + kSidePruneSlack) + kSideGapUlps * kUnitRoundoff * (std::fabs(cursor.x) + rho) + kSideTinySlack;
}

SideTerms SegmentPairBound::TermsOf(const D_DOT& a, const D_DOT& z, const CarrierTerms& carrier, double dMagnitude,
                                    const D_DOT& cursor, double dGapLoss) {
    SideTerms terms;
    // The negated comparisons also turn away a NaN slope or intercept; the default terms returned
    // have bLine false.
    if (carrier.bVertical || !carrier.bFinite || !(std::fabs(carrier.dSlope) <= kSideSafeMagnitude) ||
        !(std::fabs(carrier.dIntercept) <= kSideSafeMagnitude))
        return terms;
    const double m = dMagnitude;
    const double k = carrier.dSlope;
    const double dx = std::fabs(z.x - a.x);
    const double dy = std::fabs(z.y - a.y);
    terms.bLine = true;
    terms.dSlope = k;
    terms.dOwnSlack = (kSideErrorUlps * kUnitRoundoff * std::fabs(k) * (m + std::fabs(a.x)) +
                       kSideInterceptUlps * kUnitRoundoff * std::fabs(carrier.dIntercept) + kSideTinySlack) *
                      (1.0 + kSidePruneSlack);
    const double dCrossSlack =
        kSideTolerance * (1.0 + kSidePruneSlack) +
        kSideErrorUlps * kUnitRoundoff * (dx * (m + std::fabs(a.y)) + dy * (m + std::fabs(a.x))) + kSideTinySlack;
    // Dividing by dx turns a cross product into a height above the line, so short segments get
    // more slack: a tolerance of 1e-6 over a dx of 0.001 allows about 0.001.
    terms.dSideSlack = dCrossSlack / (dx * (1.0 - kSidePruneSlack)) * (1.0 + kSidePruneSlack);
    const double lo = std::min(a.x, z.x), hi = std::max(a.x, z.x);
    // With the cursor at x = 100, a loss of 5 and a segment over [112, 130], the gap is 12 and
    // dGap about 7. A segment spanning the cursor's x has gap 0 and is never ruled out as second
    // line.
    const double gap = lo > cursor.x ? lo - cursor.x : (hi < cursor.x ? cursor.x - hi : 0.0);
    terms.dGap = gap * (1.0 - kSidePruneSlack) - dGapLoss;
    return terms;
}

bool SegmentPairBound::BothEndsOnOneSide(const SideTerms& first, double dIntercept, const D_DOT& e, const D_DOT& g,
                                         double dMagnitude) {
    if (!first.bLine) return false;
    const double m = dMagnitude;
    // The slacks hold only within dMagnitude; a NaN coordinate fails here as well.
    if (!(std::fabs(e.x) <= m && std::fabs(e.y) <= m && std::fabs(g.x) <= m && std::fabs(g.y) <= m)) return false;
    const double k = first.dSlope;
    const double t = (first.dSideSlack + first.dOwnSlack) * (1.0 + kSidePruneSlack) +
                     kSideResidueUlps * kUnitRoundoff * (m + std::fabs(dIntercept) + std::fabs(k) * m) + kSideTinySlack;
    if (!(t <= kSideSafeMagnitude)) return false;
    // Heights of the two ends above the first line. For y = x, ends (0, 3) and (4, 6) give 3 and
    // 2, both above a small t, so the pair is refused; moving the second end to (4, 4) gives 0 and
    // keeps it.
    const double rE = e.y - (dIntercept + k * e.x);
    const double rG = g.y - (dIntercept + k * g.x);
    return (rE > t && rG > t) || (rE < -t && rG < -t);
}

bool SegmentPairBound::Beyond(const SideTerms& first, const SideTerms& second) {
    if (!first.bLine || !second.bLine || !(second.dGap > 0.0)) return false;
    // How far the two lines must have drifted apart at the second segment's nearest x. Slopes 1
    // and 0 with a dGap of 7 give about 7, far over a slack of 1e-6; slopes differing by 1e-9 give
    // 7e-9 and the pair stays.
    const double lhs = std::fabs(first.dSlope - second.dSlope) * (1.0 - kSidePruneSlack) * second.dGap;
    return lhs > (first.dSideSlack + first.dOwnSlack + second.dOwnSlack) * (1.0 + kSidePruneSlack);
}

}  // namespace zem
