// The index a polyline keeps over its own segments, so that the tools that
// look near the cursor (vertex, midpoint, foot) skip the runs of segments that
// cannot offer a candidate instead of walking the whole vertex array.
//
// Segments are grouped in blocks of kSegmentsPerBlock consecutive ones,
// blocks in groups of kBlocksPerGroup and groups in sections of
// kGroupsPerSection; each keeps the bounds its tools test against (a
// section's hold its groups', a group's its blocks'), so a search tests a
// few dozen sections where a million vertices have a thousand groups. A search visits the blocks that may hold a
// candidate in ascending order and their segments in ascending order, so it
// offers the candidates the walk over the whole array offers, in the same
// order: only skipped segments are missing, and each of them is one the
// walk's own prefilter would have skipped too (each tool says why next to
// its test), so every result, ties included, is the walk's.
//
// Only a polyline whose bounds the candidate buffer has read gets one (it
// promises to report every change through CZemSnapBuffer::UpdateLineAt,
// which drops it). It is built on first use from the array GetLinePosition
// hands out and remembers that array's address and count: a different array
// or count is built anew, so a host that changes a polyline without the call
// may miss snaps but never makes the search read outside the array.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "model/ZemCarrierIndex.h"

namespace zem {

// Closed intervals; empty while lo > hi (the start). A NaN never enters one:
// the tools never choose a candidate a NaN coordinate produced.
struct Interval {
    double lo;
    double hi;
    void Add(double d) {
        if (d < lo) lo = d;
        if (d > hi) hi = d;
    }
    void Add(const Interval& other) {
        Add(other.lo);
        Add(other.hi);
    }
};

// What a block or a group knows of its segments.
struct SegmentBounds {
    Interval x;  // every vertex of the segments
    Interval y;
    Interval footX;  // the extents along x of the segments CalcLineFoot tests along x
    Interval footY;  // the extents along y of the others
    void Clear();
    void Add(const SegmentBounds& other);
};

class SegmentBlocks {
public:
    static constexpr long kSegmentsPerBlock = 32;
    static constexpr long kBlocksPerGroup = 32;
    static constexpr long kGroupsPerSection = 32;
    // Below this many vertices the walk is as fast; no index is built.
    static constexpr long kMinVertices = 256;

    // Builds over the nCount vertices at pDots (the array is not kept, only
    // its address and count).
    SegmentBlocks(const D_DOT* pDots, long nCount);

    bool IsOver(const D_DOT* pDots, long nCount) const { return pDots == m_pDots && nCount == m_nCount; }

    // Calls visit(nFirst, nLast) for every run of segments nFirst .. nLast - 1
    // (vertices nFirst .. nLast) whose bounds meet the test, ascending. A run
    // is one block, or consecutive blocks merged. test(const SegmentBounds&)
    // answers whether bounds may hold a candidate.
    template <class Test, class Visit>
    void ForEachRun(Test test, Visit visit) const {
        const long nBlocks = static_cast<long>(m_blocks.size());
        long nRunStart = -1;
        long nRunEnd = -1;
        auto flush = [&] {
            if (nRunStart >= 0) visit(nRunStart, nRunEnd);
            nRunStart = -1;
        };
        const long nGroups = static_cast<long>(m_groups.size());
        for (long c = 0; c < static_cast<long>(m_sections.size()); ++c) {
            if (!test(m_sections[static_cast<std::size_t>(c)])) continue;
            const long nFirstGroup = c * kGroupsPerSection;
            const long nEndGroup =
                nFirstGroup + kGroupsPerSection < nGroups ? nFirstGroup + kGroupsPerSection : nGroups;
            for (long g = nFirstGroup; g < nEndGroup; ++g) {
                if (!test(m_groups[static_cast<std::size_t>(g)])) continue;
                const long nFirstBlock = g * kBlocksPerGroup;
                const long nEndBlock =
                    nFirstBlock + kBlocksPerGroup < nBlocks ? nFirstBlock + kBlocksPerGroup : nBlocks;
                for (long b = nFirstBlock; b < nEndBlock; ++b) {
                    if (!test(m_blocks[static_cast<std::size_t>(b)])) continue;
                    const long nFirst = b * kSegmentsPerBlock;
                    const long nLast =
                        nFirst + kSegmentsPerBlock < m_nCount - 1 ? nFirst + kSegmentsPerBlock : m_nCount - 1;
                    if (nRunStart >= 0 && nRunEnd == nFirst) {
                        nRunEnd = nLast;
                    } else {
                        flush();
                        nRunStart = nFirst;
                        nRunEnd = nLast;
                    }
                }
            }
        }
        flush();
    }

    // The crossing tools ask this many times for the carriers of one array
    // before the carrier index is built (a sort, some 200 ms at a million
    // vertices, against under a millisecond for a walk), so that a polyline
    // changed at every snap, as while it is dragged, is walked as before.
    static constexpr int kCarrierAsksBeforeBuild = 4;

    // The index over the segments' carriers (ZemCarrierIndex.h), built from
    // the array this index is over at the kCarrierAsksBeforeBuild-th ask;
    // null before. Only for a caller that has just checked IsOver with the
    // array it reads.
    const CarrierIndex* Carriers() const;

private:
    const D_DOT* m_pDots;
    long m_nCount;
    std::vector<SegmentBounds> m_blocks;
    std::vector<SegmentBounds> m_groups;
    std::vector<SegmentBounds> m_sections;
    mutable std::unique_ptr<CarrierIndex> m_pCarriers;
    mutable int m_nCarrierAsks = 0;
};

// The polyline's segment index over the array it handed out, built when
// missing or over another array; null when it gets none (its bounds were not
// read, or the array is short). Valid until the polyline is changed,
// reported or destroyed, or asked again.
const SegmentBlocks* SegmentBlocksOf(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount);

// The polyline's carrier index over the array it handed out, on the same
// terms as SegmentBlocksOf: null where that is null, before the
// kCarrierAsksBeforeBuild-th ask over the same array and count since the
// segment index was built, and for an array too long to be indexed.
const CarrierIndex* CarrierIndexOf(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount);

// Set by the candidate buffer when it reads the polyline's bounds: whether it
// answered them. Dropping the flag drops the index.
void SetAnswersBounds(CZemSnapBaseLine* pLine, bool bAnswers);
// The polyline reported a change: its index is dropped.
void ForgetSegmentBlocks(CZemSnapBaseLine* pLine);

}  // namespace zem
