// The benchmark's host for the large drawings: the reference polyline with
// the block bounds a real host keeps for a long polyline, so that the host's
// own IsInsideRect does not walk a million segments per Snap. Its answers are
// the reference polyline's for every rectangle (ZemBenchPolyline.cpp says why).
#pragma once

#include <cstddef>
#include <vector>

#include "reference/ZemReferenceHost.h"

class CZemBenchPolyline : public CZemRefPolyline {
    DECLARE_DYNCREATE(CZemBenchPolyline)

public:
    // Polylines of at least this many vertices get block bounds; segments per
    // block (the last one may hold fewer) and blocks per group.
    static constexpr std::size_t kBlockedMinVertices = 256;
    static constexpr std::size_t kSegmentsPerBlock = 32;
    static constexpr std::size_t kBlocksPerGroup = 32;

    int IsInsideRect(D_RECT* pRect) override;

    // Fills the bounds of the current vertices; call it after Set. A polyline
    // whose vertices are not those it was built for walks them all.
    void BuildBlocks();

protected:
    CZemBenchPolyline() = default;
    ~CZemBenchPolyline() override = default;

private:
    const D_DOT* m_pBuiltFor = nullptr;
    std::size_t m_nBuiltFor = 0;
    std::vector<D_RECT> m_blockBounds;  // block k: segments [k * kSegmentsPerBlock, (k + 1) * kSegmentsPerBlock)
    std::vector<D_RECT> m_groupBounds;  // group g: blocks [g * kBlocksPerGroup, (g + 1) * kBlocksPerGroup)
};

namespace zembench {

// zemref::LoadScene, with the scene's polylines of kBlockedMinVertices or
// more as CZemBenchPolyline, their blocks built.
void LoadBlockedScene(CZemSnapManager& manager, const zemref::Scene& scene, CZemBaseSnapTool* pTraceTool);

}  // namespace zembench
