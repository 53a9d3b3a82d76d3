#include "ZemBenchPolyline.h"

IMPLEMENT_DYNCREATE(CZemBenchPolyline, CZemRefPolyline)

// Polylines with a non-finite coordinate never reach the blocks: the
// reference answers them inside, before any bounds.
int CZemBenchPolyline::IsInsideRect(D_RECT* pRect) {
    if (m_vertices.size() < kBlockedMinVertices || m_bAlwaysInside || m_bNonFinite || !m_blocks.IsBuilt() ||
        m_pBuiltFor != m_vertices.data() || m_nBuiltFor != m_vertices.size())
        return CZemRefPolyline::IsInsideRect(pRect);
    const D_RECT& r = *pRect;
    if (zemsnap::BlockBounds::MissesBox(m_bounds, r)) return 0;
    return m_blocks.AnyTouches(r, m_vertices.size() - 1,
                               [&](std::size_t nFirst, std::size_t nEnd) {
                                   for (std::size_t i = nFirst; i < nEnd; ++i)
                                       if (zemref::SegmentTouches(m_vertices[i], m_vertices[i + 1], r)) return true;
                                   return false;
                               })
               ? 1
               : 0;
}

void CZemBenchPolyline::BuildBlocks() {
    m_blocks.Clear();
    m_pBuiltFor = nullptr;
    m_nBuiltFor = 0;
    if (m_vertices.size() < kBlockedMinVertices || !m_blocks.Build(m_vertices.data(), m_vertices.size())) return;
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
