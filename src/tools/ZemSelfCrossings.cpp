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
bool ComesLater(double dDistanceA, long lFirstA, long lSecondA, double dDistanceB, long lFirstB, long lSecondB) {
    if (dDistanceA != dDistanceB) return dDistanceA > dDistanceB;
    if (lFirstA != lFirstB) return lFirstA > lFirstB;
    return lSecondA > lSecondB;
}

}  // namespace

SelfCrossingSearch::Outcome SelfCrossingSearch::FindNearest(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount,
                                                            const CarrierIndex& index, const D_DOT& cursor,
                                                            double dRadius, CrossingPair* pWinner) {
    // Beyond the side bound's range the general search decides, before any
    // screening.
    const double dMagnitude = std::max(index.MaxMagnitude(), std::fabs(cursor.x));
    if (!(dRadius <= kSideSafeMagnitude) || !(dMagnitude <= kSideSafeMagnitude)) return Outcome::kNotHandled;

    // (1) The segments that can take part, in either role, against any
    // partner of the index.
    const CarrierScreen screen(cursor, dRadius);
    const double dSecondRoleUlps =
        CarrierScreen::SecondRoleUlps(CrossingReach::PartnerTerm(index.MaxIntercept(), index.MaxSlope()));
    ScreenCarrierLines(index, cursor, dRadius, screen, dSecondRoleUlps, &m_lines, &m_verticals);

    // (2) The kept segments from the index's own entries (the lines just
    // read, no vertex read), their side terms from the carrier and the x
    // range (TermsBound); the sloped ones by slope, for the windows of the
    // segments away from the cursor. A segment whose slacks are beyond
    // kSelfTightSlack would widen every window: it is tried with each of
    // them instead, like a vertical one.
    const double dGapLoss = SegmentPairBound::GapLoss(cursor, dRadius);
    double dWindowSlack = 0.0;
    m_kept.clear();
    m_unsloped.clear();
    m_tight.clear();
    for (const CarrierIndex::Line* pKept : m_lines) {
        const CarrierIndex::Line& line = *pKept;
        Kept kept;
        kept.lIndex = static_cast<long>(line.nSegment);
        kept.carrier.dSlope = line.dSlope;
        kept.carrier.dIntercept = line.dIntercept;
        kept.side = SegmentPairBound::TermsBound(line.dSlope, line.dIntercept, static_cast<double>(line.fLowX),
                                                 static_cast<double>(line.fHighX), static_cast<double>(line.fRunX),
                                                 dMagnitude, cursor, dGapLoss);
        const double dSlack = kept.side.dSideSlack + kept.side.dOwnSlack;
        if (kept.side.bLine && dSlack <= kSelfTightSlack && std::fabs(kept.side.dSlope) < kMaxKeyedSlope) {
            m_tight.push_back(m_kept.size());
            dWindowSlack = std::max(dWindowSlack, dSlack);
        } else {
            m_unsloped.push_back(m_kept.size());
        }
        m_kept.push_back(kept);
    }
    for (const CarrierIndex::Vertical* pKept : m_verticals) {
        Kept kept;
        kept.lIndex = static_cast<long>(pKept->nSegment);
        kept.carrier.bVertical = true;
        kept.carrier.dStartX = pKept->dStartX;
        m_unsloped.push_back(m_kept.size());
        m_kept.push_back(kept);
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
        const long lSecond = m_kept[j].lIndex;
        if (bNear) {
            for (std::size_t i = 0; i < m_kept.size(); ++i)
                if (m_kept[i].lIndex < lSecond) Offer(i, j, cursor, dRadius);
            continue;
        }
        for (const std::size_t i : m_unsloped)
            if (m_kept[i].lIndex < lSecond && !SegmentPairBound::Beyond(m_kept[i].side, second))
                Offer(i, j, cursor, dRadius);
        const double lo = second.dSlope - w, hi = second.dSlope + w;
        m_slopes.ForEachWithin(lo, hi, [&](std::size_t i) {
            if (m_kept[i].lIndex < lSecond && !SegmentPairBound::Beyond(m_kept[i].side, second))
                Offer(i, j, cursor, dRadius);
        });
    }

    // (4) The kernel decides, nearest first, the enumeration order on ties.
    auto later = [this](const Candidate& a, const Candidate& b) {
        return ComesLater(a.dDistance, m_kept[a.nFirst].lIndex, m_kept[a.nSecond].lIndex, b.dDistance,
                          m_kept[b.nFirst].lIndex, m_kept[b.nSecond].lIndex);
    };
    std::make_heap(m_candidates.begin(), m_candidates.end(), later);
    while (!m_candidates.empty()) {
        std::pop_heap(m_candidates.begin(), m_candidates.end(), later);
        const Candidate candidate = m_candidates.back();
        m_candidates.pop_back();
        const Kept& first = m_kept[candidate.nFirst];
        const Kept& second = m_kept[candidate.nSecond];
        // The index is over this very array; anything else is no pair of it.
        if (!(first.lIndex + 1 < nCount && second.lIndex + 1 < nCount)) return Outcome::kNotHandled;
        // A pair the side test certainly refuses needs no read of the first
        // segment's vertices (the second's are the few near the cursor).
        if (SegmentPairBound::BothEndsOnOneSide(first.side, first.carrier.dIntercept, pDots[second.lIndex],
                                                pDots[second.lIndex + 1], dMagnitude))
            continue;
        SetAnalyzeLine(&pDots[first.lIndex], &pDots[first.lIndex + 1], ANALYZELINE_SEGMENT, &m_winner[0]);
        SetAnalyzeLine(&pDots[second.lIndex], &pDots[second.lIndex + 1], ANALYZELINE_SEGMENT, &m_winner[1]);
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
