/*
 * Sums up a polyline's vertices as bounds at three levels, blocks, groups and sections, so that a
 * search can rule out long runs of segments with a few tests. SegmentBlocksOf hands out the index
 * held in the polyline itself, building or replacing it when the array differs, and CarrierIndexOf
 * goes through it to the carrier index it owns. Dropping the segment index therefore drops the
 * carrier index and its ask count too.
 */
#include "model/ZemSegmentBlocks.h"

#include <cmath>
#include <limits>
#include <memory>

#include "geometry/ZemTolerance.h"

namespace zem {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Interval kEmpty{kInfinity, -kInfinity};

}  // namespace

void SegmentBounds::Clear() { x = y = footX = footY = kEmpty; }

void SegmentBounds::Add(const SegmentBounds& other) {
    x.Add(other.x);
    y.Add(other.y);
    footX.Add(other.footX);
    footY.Add(other.footY);
}

SegmentBlocks::SegmentBlocks(const D_DOT* pDots, long nCount) : m_pDots(pDots), m_nCount(nCount) {
    const long nSegments = nCount - 1;
    // Rounded up, so a partial block counts: 300 vertices make 299 segments and (299 + 31) / 32 =
    // 10 blocks, the last holding segments 288 to 298.
    const long nBlocks = (nSegments + kSegmentsPerBlock - 1) / kSegmentsPerBlock;
    m_blocks.resize(static_cast<std::size_t>(nBlocks));
    m_groups.resize(static_cast<std::size_t>((nBlocks + kBlocksPerGroup - 1) / kBlocksPerGroup));
    for (SegmentBounds& group : m_groups) group.Clear();
    for (long b = 0; b < nBlocks; ++b) {
        SegmentBounds& block = m_blocks[static_cast<std::size_t>(b)];
        block.Clear();
        const long nFirst = b * kSegmentsPerBlock;
        const long nLast = nFirst + kSegmentsPerBlock < nSegments ? nFirst + kSegmentsPerBlock : nSegments;
        // Inclusive, since segment i ends at vertex i + 1: block 0 reads vertices 0 to 32, and
        // block 1 reads vertex 32 again.
        for (long i = nFirst; i <= nLast; ++i) {
            block.x.Add(pDots[i].x);
            block.y.Add(pDots[i].y);
        }
        for (long i = nFirst; i < nLast; ++i) {
            // The axis and the extent the foot tool's inside test uses.
            const D_DOT& a = pDots[i];
            const D_DOT& z = pDots[i + 1];
            // A segment widens one axis only: (0, 5) to (9, 5) adds 0 and 9 to footX and leaves
            // footY alone.
            if (std::fabs(a.y - z.y) < kAxisTolerance) {
                block.footX.Add(a.x);
                block.footX.Add(z.x);
            } else {
                block.footY.Add(a.y);
                block.footY.Add(z.y);
            }
        }
        m_groups[static_cast<std::size_t>(b / kBlocksPerGroup)].Add(block);
    }
    const auto nGroupsPerSection = static_cast<std::size_t>(kGroupsPerSection);
    m_sections.resize((m_groups.size() + nGroupsPerSection - 1) / nGroupsPerSection);
    for (SegmentBounds& section : m_sections) section.Clear();
    for (std::size_t g = 0; g < m_groups.size(); ++g) m_sections[g / nGroupsPerSection].Add(m_groups[g]);
}

const CarrierIndex* SegmentBlocks::Carriers() const {
    if (m_pCarriers == nullptr) {
        // Asks one to three return null and the fourth builds. If that build throws, the count
        // stays past the limit, so the next ask tries again.
        if (++m_nCarrierAsks < kCarrierAsksBeforeBuild) return nullptr;
        m_pCarriers = std::make_unique<CarrierIndex>(m_pDots, m_nCount);
    }
    return m_pCarriers.get();
}

struct SegmentBlocksAccess {
    static SegmentBlocks*& Blocks(CZemSnapBaseLine* pLine) { return pLine->m_pSegmentBlocks; }
    static bool& AnswersBounds(CZemSnapBaseLine* pLine) { return pLine->m_bAnswersBounds; }
};

const SegmentBlocks* SegmentBlocksOf(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount) {
    if (pLine == nullptr || !SegmentBlocksAccess::AnswersBounds(pLine) || nCount < SegmentBlocks::kMinVertices)
        return nullptr;
    SegmentBlocks*& pBlocks = SegmentBlocksAccess::Blocks(pLine);
    if (pBlocks != nullptr && pBlocks->IsOver(pDots, nCount)) return pBlocks;
    // Built before the old index is deleted, so a failed allocation leaves the polyline with a
    // valid pointer.
    auto pNew = std::make_unique<SegmentBlocks>(pDots, nCount);
    delete pBlocks;
    pBlocks = pNew.release();
    return pBlocks;
}

const CarrierIndex* CarrierIndexOf(CZemSnapBaseLine* pLine, const D_DOT* pDots, long nCount) {
    // Tested first, so an overlong array neither builds a segment index here nor counts as an ask.
    if (nCount > CarrierIndex::kMaxVertices) return nullptr;
    const SegmentBlocks* pBlocks = SegmentBlocksOf(pLine, pDots, nCount);
    return pBlocks != nullptr ? pBlocks->Carriers() : nullptr;
}

void SetAnswersBounds(CZemSnapBaseLine* pLine, bool bAnswers) {
    SegmentBlocksAccess::AnswersBounds(pLine) = bAnswers;
    if (!bAnswers) ForgetSegmentBlocks(pLine);
}

void ForgetSegmentBlocks(CZemSnapBaseLine* pLine) {
    SegmentBlocks*& pBlocks = SegmentBlocksAccess::Blocks(pLine);
    delete pBlocks;
    // Nulled so that the next request builds anew and a repeated call deletes nothing.
    pBlocks = nullptr;
}

}  // namespace zem
