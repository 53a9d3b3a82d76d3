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
//     cursor along x or the two slopes are nearly equal; for a later segment away along x it
//     fixes a window of slopes outside which no earlier segment pairs with
//     it (the window's width from the largest side and own slacks of the
//     kept segments at most kSelfTightSlack, widened by kSelfWindowSlack for
//     its own rounding; the others and the vertical ones are tried with
//     every such segment).
// (3) The kernel derives its point from each segment's k and b (or its X0
//     when vertical), which MeasureCarrier computes by the kernel's own
//     expressions; the same few operations on them, in the same order, give
//     the very point and distance the kernel gives whenever it accepts the
//     pair. Its refusals (the parallel pre-test, the side test, degenerate
//     lengths) only remove pairs, and the expressions here refuse only where
//     IntersectLine does (both vertical, |k1 - k2| below kAxisTolerance).
// So every pair that can win gets its exact distance without the kernel;
// the pairs go to the kernel in the order of (distance, i, j), and the first
// it accepts is the reference's winner: every pair before it in that order
// was refused or lies at a larger distance or comes later at an equal one.
// The kernel's own distance for that pair is compared with the computed one
// bit for bit; a difference (which would mean the expressions above drifted
// from the kernel's) hands the family back to the general search.
#pragma once

#include <cstddef>
#include <cstdint>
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
// The slope keys' scale (2^16: a key per kSelfWideWindow of slope), and the
// largest |k| that gets a key (beyond it a segment is tried like a vertical
// one; below it the spacing of doubles is far below a key's width). Strict.
constexpr double kSlopeKeyScale = 0x1p16;
constexpr double kMaxKeyedSlope = 0x1p30;
// The window's relative widening, for the rounding of its own bound and of
// the slopes' subtraction.
constexpr double kSelfWindowSlack = 0x1p-20;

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
    // A kept segment: its first vertex, its carrier (the kernel's k and b,
    // or X0 when vertical) and side terms.
    struct Kept {
        long lIndex = 0;
        CarrierTerms carrier;
        SideTerms side;
    };
    // The tight sloped segments by slope: each chained in the slot of its
    // key, the floor of k * kSlopeKeyScale, taken modulo the number of
    // slots. Keys are monotone in the slope (a power of two scales exactly,
    // the floor is monotone), so the slots of the keys from that of lo to
    // that of hi hold every member whose slope lies in [lo, hi] (with others
    // whose keys share a slot, which the slope test leaves out); a window at
    // most kSelfWideWindow wide spans at most four keys.
    class SlopeKeys {
    public:
        // The members' slopes must be below kMaxKeyedSlope in magnitude.
        void Fill(const std::vector<Kept>& kept, const std::vector<std::size_t>& members);
        // Calls visit(n) for each member n whose slope lies in [lo, hi], a
        // window at most kSelfWideWindow wide whose ends are below
        // kMaxKeyedSlope in magnitude.
        template <class Visit>
        void ForEachWithin(double lo, double hi, Visit visit) const {
            if (m_heads.empty()) return;
            for (std::int64_t key = KeyOf(lo), last = KeyOf(hi); key <= last; ++key) {
                for (std::uint32_t n = m_heads[SlotOf(key)]; n != kNone; n = m_next[n]) {
                    const double k = m_slopes[n];
                    if (!(k < lo) && !(k > hi)) visit(static_cast<std::size_t>(n));
                }
            }
        }
        // The floor by truncation (|k| * kSlopeKeyScale stays far inside
        // the range of 64 bits): one instruction where std::floor is a call.
        static std::int64_t KeyOf(double dSlope) {
            const double t = dSlope * kSlopeKeyScale;
            const auto n = static_cast<std::int64_t>(t);
            return static_cast<double>(n) > t ? n - 1 : n;
        }

    private:
        static constexpr std::uint32_t kNone = 0xffffffffu;
        std::size_t SlotOf(std::int64_t key) const { return static_cast<std::size_t>(key) & m_mask; }
        std::size_t m_mask = 0;
        std::vector<std::uint32_t> m_heads;  // per slot: its first member, or kNone
        std::vector<std::uint32_t> m_next;   // per kept segment: the next member of its slot
        std::vector<double> m_slopes;        // per kept segment
    };
    // A pair whose computed distance is inside the radius, by position in m_kept.
    struct Candidate {
        double dDistance;
        std::size_t nFirst;
        std::size_t nSecond;
    };

    void Offer(std::size_t i, std::size_t j, const D_DOT& cursor, double dRadius);

    std::vector<const CarrierIndex::Line*> m_lines;
    std::vector<const CarrierIndex::Vertical*> m_verticals;
    std::vector<Kept> m_kept;
    // Kept segments tried with every segment away from the cursor: vertical
    // ones, and those beyond kSelfTightSlack or kMaxKeyedSlope.
    std::vector<std::size_t> m_unsloped;
    std::vector<std::size_t> m_tight;  // the others, in m_slopes
    SlopeKeys m_slopes;
    std::vector<Candidate> m_candidates;
    CZemAnalyzeLine m_winner[2];
};

}  // namespace zem
