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
    // range (TermsBound's parts). A segment whose slacks are beyond
    // kSelfTightSlack would widen every window: it is tried with each
    // segment away from the cursor instead, like a vertical one.
    const double dGapLoss = SegmentPairBound::GapLoss(cursor, dRadius);
    m_nLines = m_lines.size();
    const std::size_t nKept = m_nLines + m_verticals.size();
    for (auto* pColumn :
         {&m_slope, &m_intercept, &m_lowX, &m_highX, &m_runX, &m_ownSlack, &m_sideSlack, &m_gap, &m_window})
        pColumn->resize(nKept);
    m_index.resize(nKept);
    m_role.resize(nKept);
    m_key.resize(m_nLines);
    const std::uint64_t tag = NewSweepTag();
    // The lines' fields into columns first: the loops after it read
    // nothing but columns, element by element (each vectorises). With them
    // each slope's key modulo the sweep's table (members and far segments
    // have keys; the others get that of 0).
    for (std::size_t n = 0; n < m_nLines; ++n) {
        const CarrierIndex::Line& line = *m_lines[n];
        const double k = line.dSlope;
        const double dKeyed = std::fabs(k) < kMaxKeyedSlope ? k : 0.0;
        const std::uint32_t key = KeyOf(dKeyed) & kSlotMask;
        m_key[n] = key;
        m_index[n] = static_cast<long>(line.nSegment);
        m_slope[n] = k;
        m_intercept[n] = line.dIntercept;
        m_lowX[n] = static_cast<double>(line.fLowX);
        m_highX[n] = static_cast<double>(line.fHighX);
        m_runX[n] = static_cast<double>(line.fRunX);
    }
    {
        // A segment beyond the bound's range gets no kLine below: what is
        // computed here for it (perhaps not finite) is never read.
        const double* const pSlope = m_slope.data();
        const double* const pIntercept = m_intercept.data();
        const double* const pLowX = m_lowX.data();
        const double* const pHighX = m_highX.data();
        const double* const pRunX = m_runX.data();
        double* const pOwnSlack = m_ownSlack.data();
        double* const pSideSlack = m_sideSlack.data();
        double* const pGap = m_gap.data();
        const double cx = cursor.x;
        // Two loops, so that neither has more pairs of columns that might
        // overlap than the vectoriser checks.
        for (std::size_t n = 0; n < m_nLines; ++n) {
            const double xlo = pLowX[n], xhi = pHighX[n];
            const double ax = LargerOf(std::fabs(xlo), std::fabs(xhi));
            pOwnSlack[n] = SegmentPairBound::OwnSlackBound(pSlope[n], pIntercept[n], ax, dMagnitude);
            pGap[n] = SegmentPairBound::DistanceAlongX(xlo, xhi, cx);  // the gap itself below
        }
        for (std::size_t n = 0; n < m_nLines; ++n) {
            const double xlo = pLowX[n], xhi = pHighX[n];
            const double ax = LargerOf(std::fabs(xlo), std::fabs(xhi));
            pSideSlack[n] = SegmentPairBound::SideSlackBound(pSlope[n], xhi - xlo, pRunX[n], ax, dMagnitude);
        }
    }
    // Without a branch, like the lists below: the largest slack of the
    // members (taking 0 for the others changes no maximum of slacks above 0).
    m_unsloped.resize(nKept);
    std::size_t* const pUnsloped = m_unsloped.data();
    std::size_t nUnsloped = 0;
    double dWindowSlack = 0.0;
    for (std::size_t n = 0; n < m_nLines; ++n) {
        const double k = m_slope[n], dSlopeMagnitude = std::fabs(k);
        const bool bLine = SegmentPairBound::InSideRange(k, m_intercept[n]);
        const double dSlack = m_sideSlack[n] + m_ownSlack[n];
        const bool bTight = bLine && dSlack <= kSelfTightSlack && dSlopeMagnitude < kMaxKeyedSlope;
        m_role[n] = (bLine ? kLine : 0) | (bTight ? kMember : 0);
        dWindowSlack = LargerOf(dWindowSlack, bTight ? dSlack : 0.0);
        pUnsloped[nUnsloped] = n;
        nUnsloped += static_cast<std::size_t>(!bTight);
    }
    for (std::size_t n = m_nLines; n < nKept; ++n) {
        m_index[n] = static_cast<long>(m_verticals[n - m_nLines]->nSegment);
        m_intercept[n] = m_verticals[n - m_nLines]->dStartX;
        m_slope[n] = m_ownSlack[n] = m_sideSlack[n] = m_gap[n] = 0.0;
        m_role[n] = 0;
        pUnsloped[nUnsloped++] = n;
    }
    m_unsloped.resize(nUnsloped);

    // (3) Every pair the side bound leaves (the near pairs through the test
    // of (3) of the header), with its computed distance when
    // that is inside the radius: a second segment near the cursor along x
    // with every earlier one; one away from it with the earlier unsloped
    // ones and, through the sweep, the earlier tight ones inside its window.
    // Beyond holds for every tight earlier segment whose slope lies outside
    // k -+ w; w is taken for every sloped segment (what it is for one near
    // the cursor is not used), one division per element in a loop that
    // vectorises.
    {
        const double* const pOwnSlack = m_ownSlack.data();
        double* const pGap = m_gap.data();
        double* const pWindow = m_window.data();
        for (std::size_t j = 0; j < m_nLines; ++j) {
            const double dGap = SegmentPairBound::GapOf(pGap[j], dGapLoss);
            pGap[j] = dGap;
            pWindow[j] = (dWindowSlack + pOwnSlack[j]) * (1.0 + kSidePruneSlack) / ((1.0 - kSidePruneSlack) * dGap) *
                             (1.0 + kSelfWindowSlack) +
                         kSideTinySlack;
        }
    }
    // Each list written at its count without a branch (which of them a
    // segment goes to varies from one to the next), and cut to it after.
    m_near.resize(nKept);
    m_far.resize(m_nLines);
    m_probers.resize(m_nLines);
    std::size_t* const pNear = m_near.data();
    std::size_t* const pFar = m_far.data();
    std::uint32_t* const pProbers = m_probers.data();
    const std::uint32_t* const pKey = m_key.data();
    std::size_t nNear = 0, nFar = 0, nProbers = 0;
    for (std::size_t j = 0; j < m_nLines; ++j) {
        const std::uint32_t role = m_role[j];
        const double k = m_slope[j], w = m_window[j];
        const bool bFar =
            (role & kLine) != 0 && m_gap[j] > 0.0 && w <= kSelfWideWindow && std::fabs(k) < kMaxKeyedSlope / 2;
        if (role & kMember) File(j, pKey[j], tag);
        pNear[nNear] = j;
        nNear += static_cast<std::size_t>(!bFar);
        pFar[nFar] = j;
        nFar += static_cast<std::size_t>(bFar);
        // A window too narrow for the kernel's parallel test to let any pair
        // through finds nothing worth offering.
        const double dReach = (w + kSelfParallelUlps * kUnitRoundoff * (std::fabs(k) + w)) * (1.0 + kSidePruneSlack);
        pProbers[nProbers] = static_cast<std::uint32_t>(j);
        const bool bProber = bFar && !(dReach < kAxisTolerance);
        nProbers += static_cast<std::size_t>(bProber);
    }
    for (std::size_t j = m_nLines; j < nKept; ++j) pNear[nNear++] = j;
    m_near.resize(nNear);
    m_far.resize(nFar);
    // The winner's second segment is most often one near the cursor: its
    // vertices, seldom in the cache, are on their way while the pairs are
    // sought (the index is over this array; a position beyond it is left).
    for (const std::size_t j : m_near)
        if (m_index[j] + 1 < nCount) __builtin_prefetch(&pDots[m_index[j]]);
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
    MeetInWindows(nProbers, tag, cursor, dRadius);

    // (4) The kernel decides, nearest first, the enumeration order on ties.
    auto later = [this](const Candidate& a, const Candidate& b) {
        return ComesLater(a.dDistance, m_index[a.nFirst], m_index[a.nSecond], b.dDistance, m_index[b.nFirst],
                          m_index[b.nSecond]);
    };
    // The first in that order by one scan (the kernel most often takes
    // it), the others through a heap built only when it refuses that one.
    for (std::size_t nTried = 0; !m_candidates.empty(); ++nTried) {
        if (nTried == 0) {
            const auto first =
                std::min_element(m_candidates.begin(), m_candidates.end(),
                                 [&later](const Candidate& a, const Candidate& b) { return later(b, a); });
            std::iter_swap(first, m_candidates.end() - 1);
        } else {
            if (nTried == 1) std::make_heap(m_candidates.begin(), m_candidates.end(), later);
            std::pop_heap(m_candidates.begin(), m_candidates.end(), later);
        }
        const Candidate candidate = m_candidates.back();
        m_candidates.pop_back();
        const long lFirst = m_index[candidate.nFirst];
        const long lSecond = m_index[candidate.nSecond];
        // The index is over this very array; anything else is no pair of it.
        if (!(lFirst + 1 < nCount && lSecond + 1 < nCount)) return Outcome::kNotHandled;
        __builtin_prefetch(&pDots[lFirst]);  // on its way while the side test reads the second's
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
// prober's window ((2) of the header): each prober looks up the members filed
// under its key and the two next to it, modulo kSweepSlots (so across the
// wrap from kSweepSlots - 1 to 0); a lookup of three empty slots, the common
// case, takes one branch.
void SelfCrossingSearch::MeetInWindows(std::size_t nProbers, std::uint64_t tag, const D_DOT& cursor, double dRadius) {
    const std::uint64_t* const pSlots = m_slots.data();
    for (std::size_t p = 0; p < nProbers; ++p) {
        const std::uint32_t j = m_probers[p];
        const std::uint32_t key = m_key[j];
        const std::uint32_t slots[3] = {(key - 1) & kSlotMask, key, (key + 1) & kSlotMask};
        const bool bBelow = (pSlots[slots[0]] & kTagMask) == tag, bAt = (pSlots[slots[1]] & kTagMask) == tag,
                   bAbove = (pSlots[slots[2]] & kTagMask) == tag;
        if (!(bBelow | bAt | bAbove)) continue;
        for (const std::uint32_t slot : slots)
            for (std::uint32_t i = FirstFiled(pSlots[slot], tag); i != kNoFiled; i = m_slotNext[i])
                TryWindowPair(i, j, cursor, dRadius);
    }
}

std::uint64_t SelfCrossingSearch::NewSweepTag() {
    // Tags from 1 up: a slot of 0 (or of a tag gone by) holds none filed.
    if (m_slots.empty() || ++m_nSweepTag == 0) {
        m_slots.assign(kSweepSlots, 0);
        m_nSweepTag = 1;
    }
    m_slotNext.resize(m_nLines);
    return std::uint64_t{m_nSweepTag} << kTagShift;
}

void SelfCrossingSearch::File(std::size_t i, std::uint32_t key, std::uint64_t tag) {
    const std::uint64_t slot = m_slots[key];
    m_slotNext[i] = FirstFiled(slot, tag);
    m_slots[key] = tag | i;
}

// Offers member i and prober j met in the sweep when i comes first and its
// slope lies in j's window, unless the side bound puts the pair beyond.
void SelfCrossingSearch::TryWindowPair(std::size_t i, std::size_t j, const D_DOT& cursor, double dRadius) {
    if (!(m_index[i] < m_index[j])) return;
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
