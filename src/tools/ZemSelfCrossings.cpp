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
    // range (TermsBound). A segment whose slacks are beyond kSelfTightSlack
    // would widen every window: it is tried with each segment away from the
    // cursor instead, like a vertical one.
    const double dGapLoss = SegmentPairBound::GapLoss(cursor, dRadius);
    m_nLines = m_lines.size();
    const std::size_t nKept = m_nLines + m_verticals.size();
    for (auto* pColumn : {&m_slope, &m_intercept, &m_ownSlack, &m_sideSlack, &m_gap, &m_window}) pColumn->resize(nKept);
    m_index.resize(nKept);
    m_role.resize(nKept);
    m_unsloped.clear();
    double dWindowSlack = 0.0;
    for (std::size_t n = 0; n < m_nLines; ++n) {
        const CarrierIndex::Line& line = *m_lines[n];
        m_index[n] = static_cast<long>(line.nSegment);
        m_slope[n] = line.dSlope;
        m_intercept[n] = line.dIntercept;
        // Taken apart field by field: the struct stays in registers.
        const SideTerms side = SegmentPairBound::TermsBound(
            line.dSlope, line.dIntercept, static_cast<double>(line.fLowX), static_cast<double>(line.fHighX),
            static_cast<double>(line.fRunX), dMagnitude, cursor, dGapLoss);
        m_ownSlack[n] = side.dOwnSlack;
        m_sideSlack[n] = side.dSideSlack;
        m_gap[n] = side.dGap;
        const double dSlack = side.dSideSlack + side.dOwnSlack;
        const bool bTight = side.bLine && dSlack <= kSelfTightSlack && std::fabs(side.dSlope) < kMaxKeyedSlope;
        m_role[n] = (side.bLine ? kLine : 0) | (bTight ? kMember : 0);
        if (bTight)
            dWindowSlack = std::max(dWindowSlack, dSlack);
        else
            m_unsloped.push_back(n);
    }
    for (std::size_t n = m_nLines; n < nKept; ++n) {
        m_index[n] = static_cast<long>(m_verticals[n - m_nLines]->nSegment);
        m_intercept[n] = m_verticals[n - m_nLines]->dStartX;
        m_slope[n] = m_ownSlack[n] = m_sideSlack[n] = m_gap[n] = 0.0;
        m_role[n] = 0;
        m_unsloped.push_back(n);
    }

    // (3) Every pair the side bound leaves (the near pairs through the test
    // of (3) of the header), with its computed distance when
    // that is inside the radius: a second segment near the cursor along x
    // with every earlier one; one away from it with the earlier unsloped
    // ones and, through the sweep, the earlier tight ones inside its window.
    m_near.clear();
    m_far.clear();
    m_sweep.resize(m_nLines);
    std::memset(m_counts, 0, sizeof m_counts);
    std::size_t nProbers = 0, nSwept = 0;
    for (std::size_t j = 0; j < m_nLines; ++j) {
        const std::uint32_t role = m_role[j];
        bool bNear = !(role & kLine) || !(m_gap[j] > 0.0);
        if (!bNear) {
            // Beyond holds for every tight earlier segment whose slope lies
            // outside k -+ w.
            const double w = (dWindowSlack + m_ownSlack[j]) * (1.0 + kSidePruneSlack) /
                                 ((1.0 - kSidePruneSlack) * m_gap[j]) * (1.0 + kSelfWindowSlack) +
                             kSideTinySlack;
            bNear = !(w <= kSelfWideWindow) || !(std::fabs(m_slope[j]) < kMaxKeyedSlope / 2);
            m_window[j] = w;
        }
        if (bNear) {
            m_near.push_back(j);
        } else {
            m_far.push_back(j);
            // A window too narrow for the kernel's parallel test to let any
            // pair through finds nothing worth offering. Without a branch:
            // which it is varies from one segment to the next.
            const double dReach =
                (m_window[j] + kSelfParallelUlps * kUnitRoundoff * (std::fabs(m_slope[j]) + m_window[j])) *
                (1.0 + kSidePruneSlack);
            const auto nProber = static_cast<unsigned>(!(dReach < kAxisTolerance));
            m_role[j] = role | (kProber * nProber);
            nProbers += nProber;
        }
        // Its entry in the sweep, kept for a member or a segment away from
        // the cursor (no branch either, and nothing waiting for w).
        const auto bSwept = static_cast<unsigned>((role & kMember) != 0 || !bNear);
        const auto key = static_cast<std::uint64_t>(KeyOf(bSwept != 0 ? m_slope[j] : 0.0)) & kSweepKeyMask;
        m_sweep[nSwept] = key << 32 | j;
        m_counts[0][key & (kRadixBuckets - 1)] += bSwept;
        m_counts[1][key >> 8] += bSwept;
        nSwept += bSwept;
    }
    for (std::size_t j = m_nLines; j < nKept; ++j) m_near.push_back(j);
    m_candidates.clear();
    const bool bReachTest =
        index.MaxSlope() <= kSelfReachTestMagnitude && index.MaxIntercept() <= kSelfReachTestMagnitude;
    // The near sloped ones two at a time: one pass over the earlier segments
    // serves both. T of (3) of the header.
    const double dNearReach =
        (dGapLoss + kSelfReachUlps * kUnitRoundoff * (std::fabs(cursor.x) + dGapLoss)) * (1.0 + kSidePruneSlack);
    std::size_t nPending = kNoSegment;
    for (const std::size_t j : m_near) {
        if (!bReachTest || j >= m_nLines) {
            OfferWithEarlier(j, bReachTest, dNearReach, cursor, dRadius);
        } else if (nPending == kNoSegment) {
            nPending = j;
        } else {
            OfferTwoWithEarlier(nPending, j, dNearReach, cursor, dRadius);
            nPending = kNoSegment;
        }
    }
    if (nPending != kNoSegment) OfferWithEarlier(nPending, bReachTest, dNearReach, cursor, dRadius);
    if (!m_unsloped.empty()) {
        for (const std::size_t j : m_far) {
            const long lSecond = m_index[j];
            for (const std::size_t i : m_unsloped)
                if (m_index[i] < lSecond && !SegmentPairBound::Beyond(Side(i), Side(j))) Offer(i, j, cursor, dRadius);
        }
    }
    if (nProbers != 0) SweepSlopes(nSwept, cursor, dRadius);

    // (4) The kernel decides, nearest first, the enumeration order on ties.
    auto later = [this](const Candidate& a, const Candidate& b) {
        return ComesLater(a.dDistance, m_index[a.nFirst], m_index[a.nSecond], b.dDistance, m_index[b.nFirst],
                          m_index[b.nSecond]);
    };
    std::make_heap(m_candidates.begin(), m_candidates.end(), later);
    while (!m_candidates.empty()) {
        std::pop_heap(m_candidates.begin(), m_candidates.end(), later);
        const Candidate candidate = m_candidates.back();
        m_candidates.pop_back();
        const long lFirst = m_index[candidate.nFirst];
        const long lSecond = m_index[candidate.nSecond];
        // The index is over this very array; anything else is no pair of it.
        if (!(lFirst + 1 < nCount && lSecond + 1 < nCount)) return Outcome::kNotHandled;
        // A pair the side test certainly refuses needs no read of the first
        // segment's vertices (the second's are the few near the cursor). A
        // vertical first segment's terms say bLine false, which this never
        // refuses.
        if (SegmentPairBound::BothEndsOnOneSide(Side(candidate.nFirst), m_intercept[candidate.nFirst], pDots[lSecond],
                                                pDots[lSecond + 1], dMagnitude))
            continue;
        SetAnalyzeLine(&pDots[lFirst], &pDots[lFirst + 1], ANALYZELINE_SEGMENT, &m_winner[0]);
        SetAnalyzeLine(&pDots[lSecond], &pDots[lSecond + 1], ANALYZELINE_SEGMENT, &m_winner[1]);
        D_DOT crossing;
        if (!IntersectAnalyzeLine(&m_winner[0], &m_winner[1], &crossing)) continue;
        if (!SameBits(CalcDotDistance(&crossing, &cursor), candidate.dDistance)) return Outcome::kNotHandled;
        for (int r = 0; r < 2; ++r) m_winner[r].m_pSnapLine = pLine;
        m_winner[0].m_lSection = lFirst;
        m_winner[1].m_lSection = lSecond;
        *pWinner = CrossingPair{&m_winner[0], &m_winner[1], crossing};
        return Outcome::kFound;
    }
    return Outcome::kNone;
}

// Offers second segment j with every earlier kept segment. With
// bReachTest, a sloped pair goes to Offer only when its crossing's x can
// lie within the gap's loss of the cursor's (MayCrossNear, dNearReach its T).
void SelfCrossingSearch::OfferWithEarlier(std::size_t j, bool bReachTest, double dNearReach, const D_DOT& cursor,
                                          double dRadius) {
    const long lSecond = m_index[j];
    std::size_t i = 0;
    if (bReachTest && j < m_nLines) {
        const double k2 = m_slope[j], b2 = m_intercept[j], cx = cursor.x;
        for (; i < m_nLines; ++i) {
            // One branch, mostly not taken: both tests without jumps.
            const bool bNear = MayCrossNear(m_slope[i], m_intercept[i], k2, b2, cx, dNearReach);
            if ((m_index[i] < lSecond) & bNear) Offer(i, j, cursor, dRadius);
        }
    }
    for (; i < m_index.size(); ++i)
        if (m_index[i] < lSecond) Offer(i, j, cursor, dRadius);
}

// OfferWithEarlier for two sloped second segments at once, with the test of
// where the crossing's x can lie: the same pairs, in another order (which
// the kernel's order of candidates makes no matter).
void SelfCrossingSearch::OfferTwoWithEarlier(std::size_t ja, std::size_t jb, double dNearReach, const D_DOT& cursor,
                                             double dRadius) {
    const long la = m_index[ja], lb = m_index[jb];
    const double ka = m_slope[ja], ba = m_intercept[ja], kb = m_slope[jb], bb = m_intercept[jb], cx = cursor.x;
    for (std::size_t i = 0; i < m_nLines; ++i) {
        const double k1 = m_slope[i], b1 = m_intercept[i];
        const long l1 = m_index[i];
        const bool bNearA = MayCrossNear(k1, b1, ka, ba, cx, dNearReach);
        const bool bNearB = MayCrossNear(k1, b1, kb, bb, cx, dNearReach);
        const bool bA = (l1 < la) & bNearA;
        const bool bB = (l1 < lb) & bNearB;
        // One branch, mostly not taken.
        if (bA | bB) {
            if (bA) Offer(i, ja, cursor, dRadius);
            if (bB) Offer(i, jb, cursor, dRadius);
        }
    }
    for (std::size_t i = m_nLines; i < m_index.size(); ++i) {
        if (m_index[i] < la) Offer(i, ja, cursor, dRadius);
        if (m_index[i] < lb) Offer(i, jb, cursor, dRadius);
    }
}

// The pairs of a member and a later prober whose slopes lie within the
// prober's window ((2) of the header). The sloped kept segments with
// a role (the first nCount entries of m_sweep, their bytes counted in
// m_counts) go in order of their keys modulo 2^16 (a radix sort, two passes
// of a byte); a scan then meets every two of them whose keys are at most one
// apart modulo 2^16 (the wrap from 2^16 - 1 to 0 included), each pair once.
void SelfCrossingSearch::SweepSlopes(std::size_t nCount, const D_DOT& cursor, double dRadius) {
    m_sorted.resize(nCount);
    for (auto& count : m_counts) {
        std::uint32_t nStart = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t nSize = c;
            c = nStart;
            nStart += nSize;
        }
    }
    for (std::size_t p = 0; p < nCount; ++p)
        m_sorted[m_counts[0][(m_sweep[p] >> 32) & (kRadixBuckets - 1)]++] = m_sweep[p];
    for (std::size_t p = 0; p < nCount; ++p)
        m_sweep[m_counts[1][(m_sorted[p] >> 40) & (kRadixBuckets - 1)]++] = m_sorted[p];
    auto keyAt = [this](std::size_t p) { return m_sweep[p] >> 32; };
    auto meet = [&](std::size_t p, std::size_t q) {
        const auto a = static_cast<std::size_t>(m_sweep[p] & 0xffffffffu);
        const auto b = static_cast<std::size_t>(m_sweep[q] & 0xffffffffu);
        TryWindowPair(a, b, cursor, dRadius);
        TryWindowPair(b, a, cursor, dRadius);
    };
    for (std::size_t p = 0; p < nCount; ++p)
        for (std::size_t q = p + 1; q < nCount && keyAt(q) - keyAt(p) <= 1; ++q) meet(p, q);
    for (std::size_t p = nCount; p > 0 && keyAt(p - 1) == kSweepKeyMask; --p)
        for (std::size_t q = 0; q < p - 1 && keyAt(q) == 0; ++q) meet(p - 1, q);
}

// Offers i and j met in the sweep when i is a member, j a prober, i comes
// first and its slope lies in j's window, unless the side bound puts the
// pair beyond.
void SelfCrossingSearch::TryWindowPair(std::size_t i, std::size_t j, const D_DOT& cursor, double dRadius) {
    if (!(m_role[i] & kMember) || !(m_role[j] & kProber) || !(m_index[i] < m_index[j])) return;
    const double k = m_slope[i], lo = m_slope[j] - m_window[j], hi = m_slope[j] + m_window[j];
    if (!(k < lo) && !(k > hi) && !SegmentPairBound::Beyond(Side(i), Side(j))) Offer(i, j, cursor, dRadius);
}

// The kernel's point for segment i as the first line and j as the second,
// from their carriers by IntersectLine's own expressions (see (4) in the
// header), and its distance as CalcDotDistance takes it.
void SelfCrossingSearch::Offer(std::size_t i, std::size_t j, const D_DOT& cursor, double dRadius) {
    const bool bVertical1 = i >= m_nLines, bVertical2 = j >= m_nLines;
    D_DOT p;
    if (bVertical2) {
        if (bVertical1) return;
        p.x = m_intercept[j];
        p.y = m_intercept[i] + m_slope[i] * m_intercept[j];
    } else if (bVertical1) {
        p.x = m_intercept[i];
        p.y = m_intercept[j] + m_slope[j] * m_intercept[i];
    } else {
        const double k1 = m_slope[i], b1 = m_intercept[i], k2 = m_slope[j], b2 = m_intercept[j];
        if (std::fabs(k1 - k2) < kAxisTolerance) return;
        p.x = (b2 - b1) / (k1 - k2);
        p.y = b1 + k1 * p.x;
    }
    // CalcDotDistance(&p, &cursor), written out so that it inlines.
    const double dx = p.x - cursor.x;
    const double dy = p.y - cursor.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < dRadius) m_candidates.push_back(Candidate{d, i, j});
}

}  // namespace zem
