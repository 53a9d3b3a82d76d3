// The benchmark's host for the large drawings: the reference polyline with
// the block bounds a real host keeps for a long polyline (zemsnap's
// BlockBounds), so that the host's own IsInsideRect does not walk a million
// segments per Snap. Its answers are the reference polyline's for every
// rectangle: the reference rule refuses a segment whose box lies wholly to
// one side of the rectangle (max(a.x, b.x) < r.minX, ...), which is what the
// blocks rely on.
#pragma once

#include <cstddef>

#include "host/ZemBlockBounds.h"
#include "reference/ZemReferenceHost.h"

class CZemBenchPolyline : public CZemRefPolyline {
    DECLARE_DYNCREATE(CZemBenchPolyline)

public:
    // Polylines of at least this many vertices get block bounds.
    static constexpr std::size_t kBlockedMinVertices = 256;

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
    zemsnap::BlockBounds m_blocks;
};

namespace zembench {

// zemref::LoadScene, with the scene's polylines of kBlockedMinVertices or
// more as CZemBenchPolyline, their blocks built.
void LoadBlockedScene(CZemSnapManager& manager, const zemref::Scene& scene, CZemBaseSnapTool* pTraceTool);

}  // namespace zembench
