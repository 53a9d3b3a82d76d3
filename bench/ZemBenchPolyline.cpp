#include "ZemBenchPolyline.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CZemBenchPolyline, CZemRefPolyline)

namespace {

// The rectangle lies wholly to one side of the closed box (exact comparisons;
// a NaN side never misses).
bool MissesBox(const D_RECT& box, const D_RECT& r) {
    return box.maxX < r.minX || box.minX > r.maxX || box.maxY < r.minY || box.minY > r.maxY;
}

void AddToBox(D_RECT& box, const D_RECT& part) {
    box.minX = std::min(box.minX, part.minX);
    box.minY = std::min(box.minY, part.minY);
    box.maxX = std::max(box.maxX, part.maxX);
    box.maxY = std::max(box.maxY, part.maxY);
}

}  // namespace

// Why skipping a block the rectangle misses changes no answer: the reference
// rule refuses a segment whose bounding box lies wholly to one side of the
// rectangle (max(a.x, b.x) < r.minX, ...), and a block's box holds both ends
// of each of its segments, exactly, so a rectangle on one side of the block's
// box is on that side of every segment's box; a group's box holds its
// blocks'. Polylines with a non-finite coordinate never get here: the
// reference answers them inside, before any bounds.
int CZemBenchPolyline::IsInsideRect(D_RECT* pRect) {
    if (m_vertices.size() < kBlockedMinVertices || m_bAlwaysInside || m_bNonFinite ||
        m_pBuiltFor != m_vertices.data() || m_nBuiltFor != m_vertices.size())
        return CZemRefPolyline::IsInsideRect(pRect);
    const D_RECT& r = *pRect;
    if (MissesBox(m_bounds, r)) return 0;
    const std::size_t nSegments = m_vertices.size() - 1;
    for (std::size_t g = 0; g < m_groupBounds.size(); ++g) {
        if (MissesBox(m_groupBounds[g], r)) continue;
        const std::size_t nBlockEnd = std::min((g + 1) * kBlocksPerGroup, m_blockBounds.size());
        for (std::size_t k = g * kBlocksPerGroup; k < nBlockEnd; ++k) {
            if (MissesBox(m_blockBounds[k], r)) continue;
            const std::size_t nEnd = std::min((k + 1) * kSegmentsPerBlock, nSegments);
            for (std::size_t i = k * kSegmentsPerBlock; i < nEnd; ++i)
                if (zemref::SegmentTouches(m_vertices[i], m_vertices[i + 1], r)) return 1;
        }
    }
    return 0;
}

void CZemBenchPolyline::BuildBlocks() {
    m_blockBounds.clear();
    m_groupBounds.clear();
    m_pBuiltFor = nullptr;
    m_nBuiltFor = 0;
    if (m_vertices.size() < kBlockedMinVertices) return;
    const std::size_t nSegments = m_vertices.size() - 1;
    for (std::size_t nFirst = 0; nFirst < nSegments; nFirst += kSegmentsPerBlock) {
        const std::size_t nLast = std::min(nFirst + kSegmentsPerBlock, nSegments);  // the block's last vertex
        D_RECT box{m_vertices[nFirst].x, m_vertices[nFirst].y, m_vertices[nFirst].x, m_vertices[nFirst].y};
        for (std::size_t i = nFirst + 1; i <= nLast; ++i)
            AddToBox(box, D_RECT{m_vertices[i].x, m_vertices[i].y, m_vertices[i].x, m_vertices[i].y});
        m_blockBounds.push_back(box);
    }
    for (std::size_t k = 0; k < m_blockBounds.size(); ++k) {
        if (k % kBlocksPerGroup == 0)
            m_groupBounds.push_back(m_blockBounds[k]);
        else
            AddToBox(m_groupBounds.back(), m_blockBounds[k]);
    }
    m_pBuiltFor = m_vertices.data();
    m_nBuiltFor = m_vertices.size();
}

namespace zembench {

void LoadBlockedScene(CZemSnapManager& manager, const zemref::Scene& scene, CZemBaseSnapTool* pTraceTool) {
    zemref::Scene rest;
    rest.points = scene.points;
    rest.arcs = scene.arcs;
    rest.dAngleStep = scene.dAngleStep;
    rest.bAlwaysInside = scene.bAlwaysInside;
    // Points and arcs as the reference loads them; the polylines then go in
    // at the indices LoadScene gives them (0 on), which the traces name.
    zemref::LoadScene(manager, rest, pTraceTool);
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    // Only the long ones get the larger class: the scan rows, which ask every
    // entity, would otherwise time a host whose million short polylines are
    // bigger objects behind one more call.
    for (std::size_t i = 0; i < scene.polylines.size(); ++i) {
        const bool bLong = scene.polylines[i].size() >= CZemBenchPolyline::kBlockedMinVertices;
        pBuffer->AppendLine(bLong ? RUNTIME_CLASS(CZemBenchPolyline) : RUNTIME_CLASS(CZemRefPolyline));
        auto* pLine = static_cast<CZemRefPolyline*>(pBuffer->GetLineAt(static_cast<int>(i)));
        pLine->Set(static_cast<int>(i), scene.polylines[i], scene.bAlwaysInside);
        if (bLong) static_cast<CZemBenchPolyline*>(pLine)->BuildBlocks();
    }
    zemref::SetTraces(manager, scene, scene.traces, pTraceTool);
}

}  // namespace zembench
