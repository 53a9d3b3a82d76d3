#include "tools/ZemTraceLineIntersectToolsInternal.h"

#include "tools/ZemCrossingSearch.h"
#include "tools/ZemPolarWindow.h"
#include "tools/ZemTrackingLines.h"

// The extension and the polar tool are one design: they differ only in the
// records asked from the tracking points and in the operation that paints
// the tracking line.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);

// The crossing of a tracking line with a candidate segment nearest the
// cursor: the crossing lies on the segment (its ends included) and anywhere
// along the unbounded tracking line. The pairs are every segment (outer:
// candidate line, segment index) with every tracking record (inner: tracking
// point, oldest first, then the point's own record order), the segment
// first; ties go to the earlier pair. The host is asked in the order of the
// plain algorithm: every candidate polyline's vertices, then the tracking
// points' records.
int SnapOntoSegmentCrossing(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor,
                            double dAperture, CZemSnapLineList* pLineList, CZemTracePointList* pTraceList,
                            CZemSnapResult* pResult) {
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::ScratchLease<zem::CrossingSearch> search;
    search->Clear();
    zem::AddPolylines(pLineList, &search->First());
    zem::CrossingPair winner;
    if (pfnExport != &CZemSnapTracePoint::ExportPoleLine) {
        if (!zem::AddTrackingLines(pTraceList, pfnExport, &search->Second())) return 0;
        if (!search->FindNearest(zem::CrossingPairs::kFirstWithSecond, pCursor, dAperture, &winner)) return 0;
    } else {
        // The polar lines go in by their windows (ZemPolarWindow.h). The
        // segments are screened inside the search, so whether one of them
        // switches its bounds off is known only after it: then, and when
        // the windows left nothing, it runs again with every polar line.
        zem::ScratchLease<zem::PolarScratch> polar;
        if (!zem::CollectPolarViews(pTraceList, &polar->views)) return 0;
        bool bWindowed = false;
        zem::AddPolarLinesNear(polar->views, pCursor, dAperture, zem::PolarRole::kFirstLineOnly, nullptr, true,
                               &search->Second(), &polar->indices, &bWindowed);
        bool bFound = search->FindNearest(zem::CrossingPairs::kFirstWithSecond, pCursor, dAperture, &winner);
        if (bWindowed && (search->Second().IsEmpty() || search->BoundsOff())) {
            search->Second().Clear();
            zem::AddPolarLinesNear(polar->views, pCursor, dAperture, zem::PolarRole::kFirstLineOnly, nullptr, false,
                                   &search->Second(), &polar->indices, &bWindowed);
            bFound = search->FindNearest(zem::CrossingPairs::kFirstWithSecond, pCursor, dAperture, &winner);
        }
        if (!bFound) return 0;
    }
    zem::FillCrossingResult(pTool, winner, pResult);
    return 1;
}

// The crossing marker, then the tracking line from the tracking point's
// vertex (the result's line 1 and section 1) to the position. The crossed
// polyline is not painted.
int PaintSegmentCrossing(PaintTrackingLine pfnPaintLine, CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    const int lineIndices[] = {1};
    D_DOT* pVertices[1] = {nullptr};
    if (!zem::ResolveTrackingVertices(pResult, lineIndices, 1, pVertices)) return 0;
    pProxy->PaintIntersectPnt(pResult->GetPosition());
    return (pProxy->*pfnPaintLine)(pVertices[0], pResult->GetPosition());
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemExtendLineIntersectSnapTool, CZemBaseSnapTool)

CZemExtendLineIntersectSnapTool::CZemExtendLineIntersectSnapTool() = default;
CZemExtendLineIntersectSnapTool::~CZemExtendLineIntersectSnapTool() = default;

int CZemExtendLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                            CZemSnapLineList* pLineList, CZemTracePointList* pTracePointList,
                                            CZemSnapResult* pResult) {
    return SnapOntoSegmentCrossing(this, &CZemSnapTracePoint::ExportExtension, pCursor, dAperture, pLineList,
                                   pTracePointList, pResult);
}

int CZemExtendLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintSegmentCrossing(&CZemPaintProxy::PaintExtendLine, pProxy, pResult);
}

IMPLEMENT_DYNCREATE(CZemPoleLineIntersectSnapTool, CZemBaseSnapTool)

CZemPoleLineIntersectSnapTool::CZemPoleLineIntersectSnapTool() = default;
CZemPoleLineIntersectSnapTool::~CZemPoleLineIntersectSnapTool() = default;

int CZemPoleLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                          CZemSnapLineList* pLineList, CZemTracePointList* pTracePointList,
                                          CZemSnapResult* pResult) {
    return SnapOntoSegmentCrossing(this, &CZemSnapTracePoint::ExportPoleLine, pCursor, dAperture, pLineList,
                                   pTracePointList, pResult);
}

int CZemPoleLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintSegmentCrossing(&CZemPaintProxy::PaintPoleLine, pProxy, pResult);
}
