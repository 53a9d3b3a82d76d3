// Bounds of blocks of consecutive segments of a long polyline, and of groups
// of blocks, so that a host's IsInsideRect visits only the segments whose
// block box meets the rectangle instead of walking all of them.
//
// Why a block the rectangle misses holds no segment that touches it: each of
// its segments a-b has both ends among the block's vertices, so min(a.x, b.x)
// >= box.minX and max(a.x, b.x) <= box.maxX (the same in y), all exact for
// finite doubles; a segment rule that refuses a rectangle lying wholly to one
// side of the segment's own box (as zemsnap's and the reference's do, with
// exact comparisons) therefore refuses it for every segment of the block. A
// block with a NaN or an infinite coordinate gets a box no rectangle misses
// (min and max of a NaN depend on the order of their operands), so it is
// always walked; a group's box holds its blocks' boxes, and a section's its
// groups' (a million vertices have a thousand groups, some thirty sections).
#pragma once

#include <ZemSnapMng/ZemSnapMng.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace zemsnap {

class BlockBounds {
public:
    // Segments per block (the last one may hold fewer), blocks per group and
    // groups per section.
    static constexpr std::size_t kSegmentsPerBlock = 32;
    static constexpr std::size_t kBlocksPerGroup = 32;
    static constexpr std::size_t kGroupsPerSection = 32;

    bool IsBuilt() const { return !m_blocks.empty(); }

    void Clear() {
        std::vector<D_RECT>().swap(m_blocks);
        std::vector<D_RECT>().swap(m_groups);
        std::vector<D_RECT>().swap(m_sections);
    }

    // Fills the bounds for the nCount >= 2 vertices at pDots; false (and none
    // kept) when there is no memory for them, and the caller walks.
    bool Build(const D_DOT* pDots, std::size_t nCount) {
        const std::size_t nSegments = nCount - 1;
        const std::size_t nBlocks = (nSegments + kSegmentsPerBlock - 1) / kSegmentsPerBlock;
        const std::size_t nGroups = (nBlocks + kBlocksPerGroup - 1) / kBlocksPerGroup;
        const std::size_t nSections = (nGroups + kGroupsPerSection - 1) / kGroupsPerSection;
        std::vector<D_RECT> blocks;
        std::vector<D_RECT> groups;
        std::vector<D_RECT> sections;
        try {
            blocks.reserve(nBlocks);
            groups.reserve(nGroups);
            sections.reserve(nSections);
        } catch (const std::bad_alloc&) {
            return false;  // a Snap must not fail for want of a shortcut
        }
        for (std::size_t k = 0; k < nBlocks; ++k) {
            const std::size_t nLast = std::min((k + 1) * kSegmentsPerBlock, nSegments);  // its last vertex
            const D_DOT& first = pDots[k * kSegmentsPerBlock];
            D_RECT box{first.x, first.y, first.x, first.y};
            bool bFinite = true;
            for (std::size_t i = k * kSegmentsPerBlock; i <= nLast; ++i) {
                const D_DOT& v = pDots[i];
                bFinite = bFinite && std::isfinite(v.x) && std::isfinite(v.y);
                AddToBox(box, D_RECT{v.x, v.y, v.x, v.y});
            }
            blocks.push_back(bFinite ? box : kEverywhere);
        }
        for (std::size_t g = 0; g < nGroups; ++g) {
            D_RECT box = blocks[g * kBlocksPerGroup];
            for (std::size_t k = g * kBlocksPerGroup; k < std::min((g + 1) * kBlocksPerGroup, nBlocks); ++k)
                AddToBox(box, blocks[k]);
            groups.push_back(box);
        }
        for (std::size_t c = 0; c < nSections; ++c) {
            D_RECT box = groups[c * kGroupsPerSection];
            for (std::size_t g = c * kGroupsPerSection; g < std::min((c + 1) * kGroupsPerSection, nGroups); ++g)
                AddToBox(box, groups[g]);
            sections.push_back(box);
        }
        m_blocks.swap(blocks);
        m_groups.swap(groups);
        m_sections.swap(sections);
        return true;
    }

    // Whether touchesSegments(nFirst, nEnd) (segments [nFirst, nEnd) against
    // r, in order) holds for the segments of some block whose box meets r;
    // blocks are visited in order. nSegments is the count Build was given
    // minus one.
    template <class TouchesSegments>
    bool AnyTouches(const D_RECT& r, std::size_t nSegments, TouchesSegments touchesSegments) const {
        for (std::size_t c = 0; c < m_sections.size(); ++c) {
            if (MissesBox(m_sections[c], r)) continue;
            const std::size_t nGroupEnd = std::min((c + 1) * kGroupsPerSection, m_groups.size());
            for (std::size_t g = c * kGroupsPerSection; g < nGroupEnd; ++g) {
                if (MissesBox(m_groups[g], r)) continue;
                const std::size_t nBlockEnd = std::min((g + 1) * kBlocksPerGroup, m_blocks.size());
                for (std::size_t k = g * kBlocksPerGroup; k < nBlockEnd; ++k) {
                    if (MissesBox(m_blocks[k], r)) continue;
                    if (touchesSegments(k * kSegmentsPerBlock, std::min((k + 1) * kSegmentsPerBlock, nSegments)))
                        return true;
                }
            }
        }
        return false;
    }

    // True when the rectangle lies wholly to one side of the closed box: they
    // share no point. Every comparison is exact, and one with a NaN is false,
    // so a NaN side never makes a rectangle miss.
    static bool MissesBox(const D_RECT& box, const D_RECT& r) {
        return box.maxX < r.minX || box.minX > r.maxX || box.maxY < r.minY || box.minY > r.maxY;
    }

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    // The box no rectangle misses: the bounds of a block that cannot be trusted.
    static constexpr D_RECT kEverywhere{-kInf, -kInf, kInf, kInf};

    static void AddToBox(D_RECT& box, const D_RECT& part) {
        box.minX = std::min(box.minX, part.minX);
        box.minY = std::min(box.minY, part.minY);
        box.maxX = std::max(box.maxX, part.maxX);
        box.maxY = std::max(box.maxY, part.maxY);
    }

    std::vector<D_RECT> m_blocks;    // block k: segments [k * kSegmentsPerBlock, (k + 1) * kSegmentsPerBlock)
    std::vector<D_RECT> m_groups;    // group g: blocks [g * kBlocksPerGroup, (g + 1) * kBlocksPerGroup)
    std::vector<D_RECT> m_sections;  // section c: groups [c * kGroupsPerSection, (c + 1) * kGroupsPerSection)
};

}  // namespace zemsnap
