#include "tools/ZemTraceFollowToolsInternal.h"

#include "model/ZemAnalyzeLineGeometry.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemPolarWindow.h"
#include "tools/ZemTrackingLines.h"

// The extension and the polar tool are one design: they differ only in the
// records asked from the tracking points and in the operation that paints
// the tracking line.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);

// The tracking line nearest the cursor and the cursor's foot on it.
struct FootCandidate {
    CZemSnapBaseLine* pLine = nullptr;
    long lSection = 0;
    D_DOT foot{0.0, 0.0};
};

// The foot of the perpendicular from the cursor on the nearest tracking line,
// on the whole unbounded line (either side of the tracking point, beyond
// either record point). Ties go to the older tracking point, then to the
// point's earlier record.
int SnapOntoTrackingLine(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor, double dAperture,
                         CZemTracePointList* pTraceList, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pTraceList == nullptr || pTraceList->IsEmpty()) return 0;

    zem::NearestCandidate<FootCandidate> nearest;
    auto offer = [&](const CZemAnalyzeLine* pLine) {
        D_DOT foot;
        const double dDistance = zem::ProjectToAnalyzeLine(pLine, pCursor, &foot);
        nearest.Offer(dDistance, FootCandidate{pLine->m_pSnapLine, pLine->m_lSection, foot});
    };
    if (pfnExport == &CZemSnapTracePoint::ExportPoleLine) {
        // Each point's polar lines that can pass within the aperture, in the
        // walk's order (ZemPolarWindow.h).
        zem::ScratchLease<zem::PolarScratch> scratch;
        if (!zem::CollectPolarViews(pTraceList, &scratch->views)) return 0;
        for (const zem::PolarLineView* pView : scratch->views)
            zem::ForEachPolarLineNear(*pView, *pCursor, zem::FollowWindowReach(*pView, *pCursor, dAperture),
                                      &scratch->indices, offer);
    } else {
        CZemAnalyzeLineList lines;  // borrowed records
        if (!zem::CollectTrackingLines(pTraceList, pfnExport, &lines)) return 0;
        for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
            const CZemAnalyzeLine* pLine = lines.GetNext(pos);
            if (zem::IsUsableTrackingLine(pLine)) offer(pLine);
        }
    }
    if (!nearest.IsInside(dAperture)) return 0;

    const FootCandidate& winner = nearest.Best();
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pLine, winner.lSection);
    pResult->SetPosition(&winner.foot);
    fill.Commit();
    return 1;
}

// The tracking marker, then the tracking line from the tracking point's
// vertex (the result's line 0 and section 0) to the position.
int PaintTrackingSnap(PaintTrackingLine pfnPaintLine, CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    const int lineIndices[] = {0};
    D_DOT* pVertices[1] = {nullptr};
    if (!zem::ResolveTrackingVertices(pResult, lineIndices, 1, pVertices)) return 0;
    pProxy->PaintTracePnt(pResult->GetPosition());
    return (pProxy->*pfnPaintLine)(pVertices[0], pResult->GetPosition());
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemExtendTraceSnapTool, CZemBaseSnapTool)

CZemExtendTraceSnapTool::CZemExtendTraceSnapTool() = default;
CZemExtendTraceSnapTool::~CZemExtendTraceSnapTool() = default;

int CZemExtendTraceSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                    CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoTrackingLine(this, &CZemSnapTracePoint::ExportExtension, pCursor, dAperture, pTracePointList,
                                pResult);
}

int CZemExtendTraceSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintTrackingSnap(&CZemPaintProxy::PaintExtendLine, pProxy, pResult);
}

IMPLEMENT_DYNCREATE(CZemPoleTraceSnapTool, CZemBaseSnapTool)

CZemPoleTraceSnapTool::CZemPoleTraceSnapTool() = default;
CZemPoleTraceSnapTool::~CZemPoleTraceSnapTool() = default;

int CZemPoleTraceSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                  CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoTrackingLine(this, &CZemSnapTracePoint::ExportPoleLine, pCursor, dAperture, pTracePointList,
                                pResult);
}

int CZemPoleTraceSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintTrackingSnap(&CZemPaintProxy::PaintPoleLine, pProxy, pResult);
}
