/*
 * Snaps the cursor to crossings that involve arcs and paints the one found. OnSnapCurves checks
 * its inputs, lets a search in zem pick the winner, fills the result and returns 1, or returns 0
 * with the result untouched. The first tool runs the segment pairs before the search with arcs and
 * hands it their winner; the other two share one helper and differ in the tracking lines they
 * export and the line they paint. OnPaintResult draws from the filled result alone.
 */
#include "tools/ZemCurveCrossingTools.h"

#include "tools/ZemCurveCrossings.h"
#include "tools/ZemTrackingLines.h"

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);

// The scratch of one crossing call: the segment pairs' search, whose winner
// points into it until the result is filled, and the curve pairs' search.
struct CurveCrossingScratch {
    zem::CrossingSearch segments;
    zem::CurveCrossingSearch curves;
};

// The tracking tools' common body: pfnExport picks which lines a tracking point gives. The winner
// is held by value, and pResult is written only after the search has succeeded.
int SnapOntoArcCrossing(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor, double dAperture,
                        CZemSnapArcList* pArcList, CZemTracePointList* pTraceList, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    if (pArcList == nullptr || pArcList->IsEmpty()) return 0;
    zem::CurveCrossing winner;
    if (!zem::FindNearestTrackingArcCrossing(*pCursor, dAperture, pArcList, pTraceList, pfnExport, &winner)) return 0;
    zem::FillCurveCrossingResult(pTool, winner, pResult);
    return 1;
}

// The crossing marker, then the tracking line from the tracking point's
// vertex (the result's line 0 and section 0) to the position.
int PaintArcCrossing(PaintTrackingLine pfnPaintLine, CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    const int lineIndices[] = {0};
    D_DOT* pVertices[1] = {nullptr};
    // Resolved before anything is painted, so a result whose tracking vertex cannot be found
    // paints nothing, not a marker without its line.
    if (!zem::ResolveTrackingVertices(pResult, lineIndices, 1, pVertices)) return 0;
    pProxy->PaintIntersectPnt(pResult->GetPosition());
    return (pProxy->*pfnPaintLine)(pVertices[0], pResult->GetPosition());
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemCurveIntersectSnapTool, CZemCurveSnapTool)

CZemCurveIntersectSnapTool::CZemCurveIntersectSnapTool() = default;
CZemCurveIntersectSnapTool::~CZemCurveIntersectSnapTool() = default;

int CZemCurveIntersectSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                             CZemSnapLineList* pLineList, CZemSnapArcList* pArcList,
                                             CZemTracePointList*, CZemSnapResult* pResult) {
    const bool bNoLines = pLineList == nullptr || pLineList->IsEmpty();
    const bool bNoArcs = pArcList == nullptr || pArcList->IsEmpty();
    // One kind of entity is enough to go on: two lines without arcs can cross, and so can two arcs
    // without lines.
    if (pCursor == nullptr || (bNoLines && bNoArcs)) return 0;

    zem::ScratchLease<CurveCrossingScratch> scratch;
    // The segment pairs, as the segment crossing tool searches them.
    zem::CrossingPair segmentWinner;
    bool bSegmentWinner = false;
    if (!bNoLines) {
        // The scratch may hold the polylines of an earlier call, which must not be paired with
        // these.
        scratch->segments.Clear();
        zem::AddPolylines(pLineList, &scratch->segments.First());
        bSegmentWinner =
            scratch->segments.FindNearest(zem::CrossingPairs::kWithinFirst, pCursor, dAperture, &segmentWinner);
    }
    // Without arcs the segment pairs' winner is final and is filled directly.
    if (bNoArcs) {
        if (!bSegmentWinner) return 0;
        zem::FillCrossingResult(this, segmentWinner, pResult);
        return 1;
    }
    zem::CurveCrossing winner;
    // The segment winner competes by distance: at 2.0 it loses to an arc crossing at 1.5 but holds
    // against one at 2.0, being first in the order. The search returns it when nothing nearer
    // turns up, so a false here leaves nothing to fall back on.
    if (!scratch->curves.FindNearest(*pCursor, dAperture, pLineList, pArcList,
                                     bSegmentWinner ? &segmentWinner : nullptr, &winner))
        return 0;
    zem::FillCurveCrossingResult(this, winner, pResult);
    return 1;
}

int CZemCurveIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintIntersectPnt(pResult->GetPosition());
}

IMPLEMENT_DYNCREATE(CZemExtendCurveIntersectSnapTool, CZemCurveSnapTool)

CZemExtendCurveIntersectSnapTool::CZemExtendCurveIntersectSnapTool() = default;
CZemExtendCurveIntersectSnapTool::~CZemExtendCurveIntersectSnapTool() = default;

int CZemExtendCurveIntersectSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                                   CZemSnapLineList*, CZemSnapArcList* pArcList,
                                                   CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoArcCrossing(this, &CZemSnapTracePoint::ExportExtension, pCursor, dAperture, pArcList,
                               pTracePointList, pResult);
}

int CZemExtendCurveIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintArcCrossing(&CZemPaintProxy::PaintExtendLine, pProxy, pResult);
}

IMPLEMENT_DYNCREATE(CZemPoleCurveIntersectSnapTool, CZemCurveSnapTool)

CZemPoleCurveIntersectSnapTool::CZemPoleCurveIntersectSnapTool() = default;
CZemPoleCurveIntersectSnapTool::~CZemPoleCurveIntersectSnapTool() = default;

int CZemPoleCurveIntersectSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                                 CZemSnapLineList*, CZemSnapArcList* pArcList,
                                                 CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoArcCrossing(this, &CZemSnapTracePoint::ExportPoleLine, pCursor, dAperture, pArcList, pTracePointList,
                               pResult);
}

int CZemPoleCurveIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintArcCrossing(&CZemPaintProxy::PaintPoleLine, pProxy, pResult);
}
