#include "tools/ZemSelfCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "tools/ZemCrossingSearch.h"

namespace zem {

namespace {

bool SameBits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The heap's order: the candidate that comes later in (distance, i, j).
bool ComesLater(double dDistanceA, std::size_t nFirstA, std::size_t nSecondA, double dDistanceB, std::size_t nFirstB,
                std::size_t nSecondB) {
    if (dDistanceA != dDistanceB) return dDistanceA > dDistanceB;
    if (nFirstA != nFirstB) return nFirstA > nFirstB;
    return nSecondA > nSecondB;
}

}  // namespace

SelfCrossingSearch::Outcome SelfCrossingSearch::FindNearest(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount,
                                                            const CarrierIndex& index, const D_DOT& cursor,
                                                            double dRadius, CrossingPair* pWinner) {
    if (!(dRadius <= kSideSafeMagnitude)) return Outcome::kNotHandled;

    // (1) The segments that can take part, in either role, against any
    // partner of the index.
    const CarrierScreen screen(cursor, dRadius);
    const double dSecondRoleUlps =
        CarrierScreen::SecondRoleUlps(CrossingReach::PartnerTerm(index.MaxIntercept(), index.MaxSlope()));
    if (m_screened.size() < static_cast<std::size_t>(nCount)) m_screened.resize(static_cast<std::size_t>(nCount));
    const long nScreened = ScreenCarriers(index, cursor, dRadius, screen, dSecondRoleUlps, m_screened.data());
    for (long k = 0; k < nScreened; ++k) __builtin_prefetch(&pDots[m_screened[static_cast<std::size_t>(k)]]);

    m_kept.clear();
    double dMagnitude = std::fabs(cursor.x);
    for (long k = 0; k < nScreened; ++k) {
        const long i = m_screened[static_cast<std::size_t>(k)];
        const D_DOT& start = pDots[i];
        const D_DOT& end = pDots[i + 1];
        // Only a host that moved vertices without saying so makes a kept
        // segment unusable; such a segment is no record.
        if (!IsUsableSegment(start, end)) continue;
        dMagnitude = std::max({dMagnitude, std::fabs(start.x), std::fabs(start.y), std::fabs(end.x), std::fabs(end.y)});
        m_kept.push_back(Kept{i, start, end, MeasureCarrier(start, end), SideTerms{}});
    }
    if (!(dMagnitude <= kSideSafeMagnitude)) return Outcome::kNotHandled;

    // (2) The side terms; the sloped segments by slope, for the windows of
    // the segments away from the cursor. A segment whose slacks are beyond
    // kSelfTightSlack would widen every window: it is tried with each of
    // them instead, like a vertical one.
    const double dGapLoss = SegmentPairBound::GapLoss(cursor, dRadius);
    double dWindowSlack = 0.0;
    m_unsloped.clear();
    m_tight.clear();
    for (std::size_t n = 0; n < m_kept.size(); ++n) {
        Kept& kept = m_kept[n];
        kept.side = SegmentPairBound::TermsOf(kept.start, kept.end, kept.carrier, dMagnitude, cursor, dGapLoss);
        const double dSlack = kept.side.dSideSlack + kept.side.dOwnSlack;
        if (kept.side.bLine && dSlack <= kSelfTightSlack && std::fabs(kept.side.dSlope) < kMaxKeyedSlope) {
            m_tight.push_back(n);
            dWindowSlack = std::max(dWindowSlack, dSlack);
        } else {
            m_unsloped.push_back(n);
        }
    }
    m_slopes.Fill(m_kept, m_tight);
    // (3) Every pair the side bound leaves, with its computed distance when
    // that is inside the radius.
    m_candidates.clear();
    for (std::size_t j = 0; j < m_kept.size(); ++j) {
        const SideTerms& second = m_kept[j].side;
        bool bNear = !second.bLine || !(second.dGap > 0.0);
        double w = 0.0;
        if (!bNear) {
            // Beyond holds for every tight earlier segment whose slope lies
            // outside k -+ w.
            w = (dWindowSlack + second.dOwnSlack) * (1.0 + kSidePruneSlack) / ((1.0 - kSidePruneSlack) * second.dGap) *
                    (1.0 + kSelfWindowSlack) +
                kSideTinySlack;
            bNear = !(w <= kSelfWideWindow) || !(std::fabs(second.dSlope) < kMaxKeyedSlope / 2);
        }
        if (bNear) {
            for (std::size_t i = 0; i < j; ++i) Offer(i, j, cursor, dRadius);
            continue;
        }
        for (const std::size_t i : m_unsloped)
            if (i < j && !SegmentPairBound::Beyond(m_kept[i].side, second)) Offer(i, j, cursor, dRadius);
        const double lo = second.dSlope - w, hi = second.dSlope + w;
        m_slopes.ForEachWithin(lo, hi, [&](std::size_t i) {
            if (i < j && !SegmentPairBound::Beyond(m_kept[i].side, second)) Offer(i, j, cursor, dRadius);
        });
    }

    // (4) The kernel decides, nearest first, the enumeration order on ties.
    auto later = [](const Candidate& a, const Candidate& b) {
        return ComesLater(a.dDistance, a.nFirst, a.nSecond, b.dDistance, b.nFirst, b.nSecond);
    };
    std::make_heap(m_candidates.begin(), m_candidates.end(), later);
    while (!m_candidates.empty()) {
        std::pop_heap(m_candidates.begin(), m_candidates.end(), later);
        const Candidate candidate = m_candidates.back();
        m_candidates.pop_back();
        const Kept& first = m_kept[candidate.nFirst];
        const Kept& second = m_kept[candidate.nSecond];
        SetAnalyzeLine(&first.start, &first.end, ANALYZELINE_SEGMENT, &m_winner[0]);
        SetAnalyzeLine(&second.start, &second.end, ANALYZELINE_SEGMENT, &m_winner[1]);
        D_DOT crossing;
        if (!IntersectAnalyzeLine(&m_winner[0], &m_winner[1], &crossing)) continue;
        if (!SameBits(CalcDotDistance(&crossing, &cursor), candidate.dDistance)) return Outcome::kNotHandled;
        for (int r = 0; r < 2; ++r) m_winner[r].m_pSnapLine = pLine;
        m_winner[0].m_lSection = first.lIndex;
        m_winner[1].m_lSection = second.lIndex;
        *pWinner = CrossingPair{&m_winner[0], &m_winner[1], crossing};
        return Outcome::kFound;
    }
    return Outcome::kNone;
}

void SelfCrossingSearch::SlopeKeys::Fill(const std::vector<Kept>& kept, const std::vector<std::size_t>& members) {
    std::size_t nSlots = 64;
    while (nSlots < 4 * members.size()) nSlots *= 2;
    m_mask = nSlots - 1;
    m_heads.assign(nSlots, kNone);
    m_next.resize(kept.size());
    m_slopes.resize(kept.size());
    for (const std::size_t n : members) {
        const double k = kept[n].side.dSlope;
        std::uint32_t& head = m_heads[SlotOf(KeyOf(k))];
        m_next[n] = head;
        head = static_cast<std::uint32_t>(n);
        m_slopes[n] = k;
    }
}

// The kernel's point for segment i as the first line and j as the second,
// from their carriers by IntersectLine's own expressions (see (3) in the
// header), and its distance as CalcDotDistance takes it.
void SelfCrossingSearch::Offer(std::size_t i, std::size_t j, const D_DOT& cursor, double dRadius) {
    const CarrierTerms& c1 = m_kept[i].carrier;
    const CarrierTerms& c2 = m_kept[j].carrier;
    D_DOT p;
    if (c2.bVertical) {
        if (c1.bVertical) return;
        p.x = c2.dStartX;
        p.y = c1.dIntercept + c1.dSlope * c2.dStartX;
    } else if (c1.bVertical) {
        p.x = c1.dStartX;
        p.y = c2.dIntercept + c2.dSlope * c1.dStartX;
    } else {
        if (std::fabs(c1.dSlope - c2.dSlope) < kAxisTolerance) return;
        p.x = (c2.dIntercept - c1.dIntercept) / (c1.dSlope - c2.dSlope);
        p.y = c1.dIntercept + c1.dSlope * p.x;
    }
    // CalcDotDistance(&p, &cursor), written out so that it inlines.
    const double dx = p.x - cursor.x;
    const double dy = p.y - cursor.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < dRadius) m_candidates.push_back(Candidate{d, i, j});
}

}  // namespace zem
