// The nearest crossing of one long polyline's segments with one another, for
// a family of segment pairs that holds that polyline alone (every pair i < j
// of its usable segments, segment i the kernel's first line), when the
// polyline has a carrier index. CrossingSearch hands it such families; the
// result is the one testing every pair in order gives.
//
// Why it can skip nearly every pair without measuring reaches
// -----------------------------------------------------------
// (1) The carrier screen (ScreenCarriers, against a partner term bounded by
//     the largest |b| and |k| of the whole index) keeps every segment that
//     can take part, in either role, in a pair whose computed distance is at
//     most the radius: a pair with a segment it leaves out cannot win. Its
//     entries carry what the rest needs (k, b, the x range), so no vertex is
//     read until the kernel is asked.
// (2) The side bound of segment pairs (ZemSegmentPairs.h, with terms from
//     the carrier and the x range, never tighter than the exact ones) puts
//     a pair beyond the radius unless the later segment lies near the
//     cursor along x or the two slopes are nearly equal. A later segment j
//     away along x (a far one) gets a window w: Beyond holds for every
//     earlier tight segment i (side and own slacks at most kSelfTightSlack,
//     |k| below kMaxKeyedSlope: a member) whose slope lies outside
//     [fl(k_j - w), fl(k_j + w)] (w from the largest slacks of the members,
//     widened by kSelfWindowSlack for its own rounding). The other sloped
//     segments and the vertical ones are tried with every far segment; a
//     window wider than kSelfWideWindow, or |k_j| of kMaxKeyedSlope / 2 or
//     more, makes j a near one.
//     Inside a window |k_i - k_j| <= w + u (|k_j| + w) (u = 2^-53). Where
//     that is below kAxisTolerance (tested with kSelfParallelUlps for the u
//     term and 1 + kSidePruneSlack for the test's own rounding), so is
//     |fl(k_i - k_j)|, and the kernel's parallel test refuses the pair: such
//     a window holds no partner. The far segments with the other windows
//     (probers) meet the members in a sweep by slope keys, k 2^15 rounded
//     to an integer (k 2^15 is exact: a power of two, |k| below 2^30; any
//     rounding that is monotone and moves by less than one will do). Inside
//     a window |k_i - k_j| < 2^-16 + 2^-23 < 2^-15, and two reals less than
//     one apart round to integers at most one apart: the keys of a prober
//     and of a member in its window differ by at most one. Every member is
//     filed in a table under its key modulo 2^14 (kSweepSlots); a prober
//     looks in the slots of its own key and of the two next to it, modulo
//     2^14, which hold every member whose key differs from its own by at
//     most one (and perhaps others, with keys congruent to those). Each
//     member found there gets the window's test and Beyond, once (the three
//     slots are distinct), so the sweep offers every pair of a member and a
//     prober that the bound leaves.
// (3) A near second segment is tried with every earlier segment, but a pair
//     of two sloped ones goes on only when |fl(fl(b2 - b1) - fl(cx
//     fl(k1 - k2)))| <= fl(|fl(k1 - k2)| T) + kSideTinySlack, T = (G +
//     kSelfReachUlps u (|cx| + G)) (1 + kSidePruneSlack), G the gap's loss
//     (SegmentPairBound::GapLoss). By (3) of ZemSegmentPairs.h, a pair the
//     kernel takes within the radius has |x* - cx| <= G for x* = (b2 - b1) /
//     (k1 - k2), so |(b2 - b1) - cx (k1 - k2)| <= G |k1 - k2|; the two
//     differences, the product and the subtraction round within 5 u (|cx| +
//     G) |k1 - k2| of that, the last product within u of its own, and
//     underflow within kSideTinySlack. Used only when every |k| and |b| of
//     the index is at most kSelfReachTestMagnitude, so nothing overflows.
//     The pairs it drops are none Offer would keep.
// (4) The kernel derives its point from each segment's k and b (or its X0
//     when vertical), which MeasureCarrier computes by the kernel's own
//     expressions; the same few operations on them, in the same order, give
//     the very point and distance the kernel gives whenever it accepts the
//     pair. Its refusals (the parallel pre-test, the side test, degenerate
//     lengths) only remove pairs, and the expressions here refuse only where
//     IntersectLine does (both vertical, |k1 - k2| below kAxisTolerance).
// So every pair that can win gets its exact distance without the kernel
// (pairs offered beyond those are harmless: Offer keeps a pair only when its
// computed distance is inside the radius);
// the pairs go to the kernel in the order of (distance, i, j), and the first
// it accepts is the reference's winner: every pair before it in that order
// was refused or lies at a larger distance or comes later at an equal one.
// The kernel's own distance for that pair is compared with the computed one
// bit for bit; a difference (which would mean the expressions above drifted
// from the kernel's) hands the family back to the general search.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"
#include "geometry/ZemCarrierTerms.h"
#include "model/ZemCarrierIndex.h"
#include "tools/ZemSegmentPairs.h"

namespace zem {

struct CrossingPair;

// Windows of slopes wider than this make a segment away from the cursor pair
// with every earlier segment, as one near it does: a wide window would find
// most of them anyway. Inclusive.
constexpr double kSelfWideWindow = 0x1p-16;
// A sloped segment whose side and own slacks sum to more than this would
// widen every window: it is tried with every segment away from the cursor
// instead, like a vertical one. Inclusive.
constexpr double kSelfTightSlack = 0x1p-10;
// The slope keys' scale (2^15: a key per twice kSelfWideWindow of slope, so
// that two slopes at most kSelfWideWindow apart, plus the rounding of a
// window's ends, have keys at most one apart), and the largest |k| that gets
// a key (beyond it a segment is tried like a vertical one; below it the
// spacing of doubles is far below a key's width). Strict.
constexpr double kSlopeKeyScale = 0x1p15;
constexpr double kMaxKeyedSlope = 0x1p30;
// The window's relative widening, for the rounding of its own bound and of
// the slopes' subtraction.
constexpr double kSelfWindowSlack = 0x1p-20;

// The near pairs' test of where their crossing's x can lie, for indexes
// whose |k| and |b| are all at most kSelfReachTestMagnitude (so that its
// products stay far from overflow; inclusive), and the rounding it allows
// for, in units of the roundoff of |cx| + the gap's loss.
constexpr double kSelfReachTestMagnitude = 1e100;
constexpr double kSelfReachUlps = 8.0;
// The rounding of a window's ends, in units of the roundoff of |k| + w,
// where a window is compared with kAxisTolerance.
constexpr double kSelfParallelUlps = 2.0;

class SelfCrossingSearch {
public:
    enum class Outcome {
        kFound,       // *pWinner holds the winner, strictly inside the radius
        kNone,        // no pair lies strictly inside the radius
        kNotHandled,  // the general search must decide (magnitudes beyond the side bound's range)
    };

    // The segments of pDots (nCount vertices, the array the index was built
    // over, read through for the call) at a finite cursor, the radius the
    // smaller of the aperture and kNoCandidateDistance (above 0). The
    // winner's records stay valid until the next call. Out of memory raises
    // std::bad_alloc.
    Outcome FindNearest(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount, const CarrierIndex& index,
                        const D_DOT& cursor, double dRadius, CrossingPair* pWinner);

private:
    // A kept segment's roles in the slope sweep ((2) of the header): a
    // tight sloped one is a member, tried with every later prober (a far
    // segment whose window can hold a partner) of nearly its slope.
    static constexpr std::uint32_t kLine = 1;  // its side terms apply (SideTerms::bLine)
    static constexpr std::uint32_t kMember = 2;
    // What KeyOf adds to a scaled slope: 1.5 * 2^52, where the doubles are
    // the integers.
    static constexpr double kKeyShifter = 0x1.8p52;
    // The sweep's table: the members filed by their keys modulo its size,
    // each slot the first of a list through m_slotNext.
    static constexpr std::uint32_t kSweepSlots = 0x4000;
    static constexpr std::uint32_t kSlotMask = kSweepSlots - 1;
    static constexpr std::uint32_t kNoFiled = ~std::uint32_t{0};
    // A slot holds the tag of the call that filed it above its first, so
    // that no call has to empty the slots it filed.
    static constexpr unsigned kTagShift = 32;
    static constexpr std::uint64_t kTagMask = ~std::uint64_t{0} << kTagShift;
    // A pair whose computed distance is inside the radius, by position among
    // the kept segments.
    struct Candidate {
        double dDistance;
        std::size_t nFirst;
        std::size_t nSecond;
    };

    // k * kSlopeKeyScale rounded to an integer, modulo 2^32 (|k| below
    // kMaxKeyedSlope): added to kKeyShifter it rounds in the current
    // rounding mode (monotone, by less than one), and the low bits of the
    // sum's significand hold the integer (2^51 plus it, |it| below 2^45).
    // Three instructions, no conversion.
    static std::uint32_t KeyOf(double dSlope) {
        const double shifted = dSlope * kSlopeKeyScale + kKeyShifter;
        std::uint64_t bits;
        std::memcpy(&bits, &shifted, sizeof bits);
        return static_cast<std::uint32_t>(bits);
    }
    SideTerms Side(std::size_t n) const {
        return SideTerms{(m_role[n] & kLine) != 0, m_slope[n], m_ownSlack[n], m_sideSlack[n], m_gap[n]};
    }
    // The test of (3) of the header for first segment k1, b1 and second
    // segment k2, b2 at cursor abscissa cx, dNearReach its T: whether the
    // crossing's x can lie near enough.
    static bool MayCrossNear(double k1, double b1, double k2, double b2, double cx, double dNearReach) {
        const double d = k1 - k2;
        const double e = (b2 - b1) - cx * d;
        return !(std::fabs(e) > std::fabs(d) * dNearReach + kSideTinySlack);
    }
    void OfferWithEarlier(std::size_t j, bool bReachTest, double dNearReach, const D_DOT& cursor, double dRadius);
    void OfferTwoWithEarlier(std::size_t ja, std::size_t jb, double dNearReach, const D_DOT& cursor, double dRadius);
    static constexpr std::size_t kNoSegment = ~std::size_t{0};
    // The tag for this call's filings (emptying the table when the tags
    // wrap, and at the first call), and the filing of member i under key.
    std::uint64_t NewSweepTag();
    void File(std::size_t i, std::uint32_t key, std::uint64_t tag);
    static std::uint32_t FirstFiled(std::uint64_t slot, std::uint64_t tag) {
        return (slot & kTagMask) == tag ? static_cast<std::uint32_t>(slot) : kNoFiled;
    }
    void MeetInWindows(std::size_t nProbers, std::uint64_t tag, const D_DOT& cursor, double dRadius);
    void TryWindowPair(std::size_t a, std::size_t b, const D_DOT& cursor, double dRadius);
    void Offer(std::size_t i, std::size_t j, const D_DOT& cursor, double dRadius);

    std::vector<const CarrierIndex::Line*> m_lines;
    std::vector<const CarrierIndex::Vertical*> m_verticals;
    // The kept segments, the sloped ones (the first m_nLines) and then the
    // vertical ones, each by its first vertex, its carrier (the kernel's k
    // and b; for a vertical one X0 in m_intercept), its side terms (a
    // vertical one's unused: it has no kLine) and its roles.
    std::size_t m_nLines = 0;
    std::vector<long> m_index;
    std::vector<double> m_slope;
    std::vector<double> m_intercept;
    // Its x range, as the index keeps it (fLowX, fHighX, fRunX).
    std::vector<double> m_lowX;
    std::vector<double> m_highX;
    std::vector<double> m_runX;
    std::vector<double> m_ownSlack;
    std::vector<double> m_sideSlack;
    std::vector<double> m_gap;
    // Not a byte: a store of a char type could alias every pointer in reach.
    std::vector<std::uint32_t> m_role;
    std::vector<double> m_window;  // w of each sloped segment (used for the far ones)
    // Kept segments tried with every segment away from the cursor: vertical
    // ones, and those beyond kSelfTightSlack or kMaxKeyedSlope.
    std::vector<std::size_t> m_unsloped;
    std::vector<std::size_t> m_near;  // second segments tried with every earlier one
    std::vector<std::size_t> m_far;   // the other second segments
    // Each sloped segment's key modulo kSweepSlots; the probers; the
    // sweep's table (each slot this call's tag above its first, see
    // NewSweepTag), its lists (positions below 2^32 - 1: segments are
    // numbered by 32 bits) and the tag of this call.
    std::vector<std::uint32_t> m_key;
    std::vector<std::uint32_t> m_probers;
    std::vector<std::uint64_t> m_slots;
    std::vector<std::uint32_t> m_slotNext;
    std::uint32_t m_nSweepTag = 0;
    std::vector<Candidate> m_candidates;
    CZemAnalyzeLine m_winner[2];
};

}  // namespace zem
