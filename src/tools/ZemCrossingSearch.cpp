#include "tools/ZemCrossingSearch.h"

#include <algorithm>
#include <limits>

#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineGeometry.h"

namespace zem {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Above this many pairs the search first looks for a tighter bound among
// the records nearest the cursor; below it testing them is cheaper.
constexpr std::size_t kDirectPairs = 2048;

// Seeds per list in the rounds that look for a tighter bound.
constexpr std::size_t kSeedRounds[] = {8, 32};

// The second role's allowance adds this relative amount to the partner's
// part, for the rounding of SecondReach itself.
constexpr double kPartnerRoundUp = 0x1p-30;

double LeastReach(const CrossingCandidate& candidate) {
    return std::min(candidate.dFirstReach, candidate.dSecondReach);
}

void Compact(std::vector<CrossingCandidate>* pCandidates, double dBound) {
    pCandidates->erase(std::remove_if(pCandidates->begin(), pCandidates->end(),
                                      [dBound](const CrossingCandidate& c) { return !(LeastReach(c) <= dBound); }),
                       pCandidates->end());
}

std::size_t PairCount(const std::vector<CrossingCandidate>& first, const std::vector<CrossingCandidate>* pSecond) {
    const std::size_t n = first.size();
    return pSecond != nullptr ? n * pSecond->size() : (n < 2 ? 0 : n * (n - 1) / 2);
}

// The largest reach the pair needs: each record in the role the kernel gives it.
double PairReach(const CrossingCandidate& first, const CrossingCandidate& second) {
    return KernelTakesFirstAsCarrier(first.pRecord->m_nKind, second.pRecord->m_nKind)
               ? std::max(first.dFirstReach, second.dSecondReach)
               : std::max(second.dFirstReach, first.dSecondReach);
}

}  // namespace

CrossingReach::CrossingReach(const D_DOT& cursor) : m_cx(cursor.x), m_cy(cursor.y) {}

void CrossingReach::Measure(const CarrierTerms& terms, double* pFirstReach, double* pWeight) const {
    *pWeight = 0.0;
    if (terms.bVertical) {
        // p.x is X0 itself: |X0 - cx| <= rho(R).
        const double a = std::fabs(terms.dStartX - m_cx);
        const double reach = a * (1.0 - kReachRoundDown) - kDistanceAbsoluteSlack;
        *pFirstReach = reach == reach ? reach : -kInfinity;
        return;
    }
    if (!terms.bFinite) {
        *pFirstReach = kInfinity;
        return;
    }
    const double k = terms.dSlope;
    const double b = terms.dIntercept;
    const double t = std::fabs(k * m_cx + b - m_cy);
    const double s = std::sqrt(1.0 + k * k);
    const double m0 = kReachMarginUlps * kUnitRoundoff *
                          (std::fabs(b) + std::fabs(k) * (std::fabs(m_cx) + kReachSubnormalSpan) + std::fabs(m_cy)) +
                      kReachSubnormalSlack;
    const double m1 = kReachMarginUlps * kUnitRoundoff * (std::fabs(k) + 1.0);
    const double den = s * (1.0 + m1) + m1;
    if (!(std::isfinite(t) && std::isfinite(s) && std::isfinite(m0) && std::isfinite(den))) {
        *pFirstReach = -kInfinity;
        return;
    }
    // t <= (rho + m0 + m1 rho) s + m0 + m1 rho, solved for rho, then for R.
    const double rho = (t - m0 * (s + 1.0)) / den;
    const double reach = (rho - kDistanceAbsoluteSlack) * (1.0 - kReachRoundDown);
    *pFirstReach = reach == reach ? reach : -kInfinity;
    *pWeight = (s + 1.0) / den;
}

double CrossingReach::SecondReach(double dFirstReach, double dWeight, double dPartnerTerm) {
    if (dWeight == 0.0 || dPartnerTerm == 0.0) return dFirstReach;
    const double reach =
        dFirstReach - kReachMarginUlps * kUnitRoundoff * dPartnerTerm * dWeight * (1.0 + kPartnerRoundUp);
    return reach == reach ? reach : -kInfinity;
}

double CrossingReach::PartnerTerm(double dMaxIntercept, double dMaxSlope) {
    return dMaxIntercept + kReachSubnormalSpan * dMaxSlope;
}

double SeedDistance(const CZemAnalyzeLine& record, const D_DOT& cursor) {
    const double dx = record.m_dotEnd.x - record.m_dotStart.x;
    const double dy = record.m_dotEnd.y - record.m_dotStart.y;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0.0) || !std::isfinite(length2)) return kInfinity;
    double t = ((cursor.x - record.m_dotStart.x) * dx + (cursor.y - record.m_dotStart.y) * dy) / length2;
    if (record.m_nKind == ANALYZELINE_SEGMENT) t = std::min(1.0, std::max(0.0, t));
    const double ex = record.m_dotStart.x + t * dx - cursor.x;
    const double ey = record.m_dotStart.y + t * dy - cursor.y;
    const double d = std::sqrt(ex * ex + ey * ey);
    return d == d ? d : kInfinity;
}

void CrossingSearch::FindNearest(std::vector<CrossingCandidate>* pFirst, std::vector<CrossingCandidate>* pSecond,
                                 const D_DOT& cursor, double dRadius, NearestCandidate<CrossingPair>* pNearest) {
    double dBound = dRadius;
    Compact(pFirst, dBound);
    if (pSecond != nullptr) Compact(pSecond, dBound);
    // A tighter bound: the distance of a real pair among the records nearest
    // the cursor (the winner is at most that far).
    for (std::size_t nSeeds : kSeedRounds) {
        if (PairCount(*pFirst, pSecond) <= kDirectPairs) break;
        const double dSeedBound = SeedBound(*pFirst, pSecond, nSeeds, cursor, dBound);
        if (dSeedBound < dBound) {
            dBound = dSeedBound;
            Compact(pFirst, dBound);
            if (pSecond != nullptr) Compact(pSecond, dBound);
        }
    }

    const bool bOneList = pSecond == nullptr;
    const std::vector<CrossingCandidate>& first = *pFirst;
    const std::vector<CrossingCandidate>& second = bOneList ? *pFirst : *pSecond;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const CrossingCandidate& a = first[i];
        if (LeastReach(a) > std::min(dBound, pNearest->BestDistance())) continue;
        for (std::size_t j = bOneList ? i + 1 : 0; j < second.size(); ++j) {
            const CrossingCandidate& b = second[j];
            if (PairReach(a, b) > std::min(dBound, pNearest->BestDistance())) continue;
            D_DOT crossing;
            if (!IntersectAnalyzeLine(a.pRecord, b.pRecord, &crossing)) continue;
            pNearest->Offer(CalcDotDistance(&crossing, &cursor), CrossingPair{a.pRecord, b.pRecord, crossing});
        }
    }
}

double CrossingSearch::SeedBound(const std::vector<CrossingCandidate>& first,
                                 const std::vector<CrossingCandidate>* pSecond, std::size_t nSeeds, const D_DOT& cursor,
                                 double dBound) {
    PickSeeds(first, nSeeds, &m_firstSeeds);
    const std::vector<CrossingCandidate>& second = pSecond != nullptr ? *pSecond : first;
    if (pSecond != nullptr) PickSeeds(*pSecond, nSeeds, &m_secondSeeds);
    const std::vector<std::size_t>& secondSeeds = pSecond != nullptr ? m_secondSeeds : m_firstSeeds;
    for (std::size_t a = 0; a < m_firstSeeds.size(); ++a) {
        for (std::size_t b = pSecond != nullptr ? 0 : a + 1; b < secondSeeds.size(); ++b) {
            // Only pairs of the enumeration: in one list, the earlier record first.
            const CrossingCandidate& x = first[m_firstSeeds[a]];
            const CrossingCandidate& y = second[secondSeeds[b]];
            D_DOT crossing;
            if (!IntersectAnalyzeLine(x.pRecord, y.pRecord, &crossing)) continue;
            const double d = CalcDotDistance(&crossing, &cursor);
            if (d < dBound) dBound = d;
        }
    }
    return dBound;
}

void CrossingSearch::PickSeeds(const std::vector<CrossingCandidate>& candidates, std::size_t nSeeds,
                               std::vector<std::size_t>* pSeeds) {
    pSeeds->clear();
    m_order.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) m_order.push_back(i);
    if (m_order.size() > nSeeds) {
        std::nth_element(m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(nSeeds), m_order.end(),
                         [&](std::size_t x, std::size_t y) { return candidates[x].dSeed < candidates[y].dSeed; });
        m_order.resize(nSeeds);
    }
    std::sort(m_order.begin(), m_order.end());
    pSeeds->assign(m_order.begin(), m_order.end());
}

}  // namespace zem
