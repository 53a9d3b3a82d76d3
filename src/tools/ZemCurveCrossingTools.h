// The crossing tools of the set of all tools that see arcs: the crossing of
// any two of the candidate segments and arcs, and the crossing of a tracking
// line with an arc or circle (zem::CurveCrossingSearch and
// zem::FindNearestTrackingArcCrossing, tools/ZemCurveCrossings.h).
#pragma once

#include "ZemSnapMng/tools/ZemCurveSnapTool.h"

// The nearest crossing strictly inside the aperture of two segments, a
// segment and an arc, or two arcs, of whatever candidates: first the segment
// pairs exactly as CZemLineIntersectSnapTool finds them (so that on a drawing
// without arcs its results are that tool's, bit for bit, apart from the
// tool), then each segment with each arc, then each pair of arcs; ties go to
// the earlier. A crossing lies on both entities (a segment's ends and an
// arc's ends included, within the kernel's bounds); a touching pair gives
// its one touching point. The result names, for segments, the two lines and
// sections as CZemLineIntersectSnapTool does; for a segment and an arc, the
// polyline and segment, then the arc; for two arcs, both in list order. Arcs
// with part ARCPART_CURVE.
class CZemCurveIntersectSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemCurveIntersectSnapTool)

public:
    using CZemCurveSnapTool::ExportAnalyzeLine;
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;  // PaintIntersectPnt

protected:
    CZemCurveIntersectSnapTool();
    ~CZemCurveIntersectSnapTool() override;
};

// The crossing of an extension line of a tracking point with a candidate arc
// or circle nearest the cursor, strictly inside the aperture: on the arc,
// anywhere along the unbounded line (as CZemExtendLineIntersectSnapTool
// takes it). The result's line is the tracking point's polyline and vertex,
// its arc the crossed arc (ARCPART_CURVE). Paints PaintIntersectPnt, then
// PaintExtendLine from the tracking point's vertex.
class CZemExtendCurveIntersectSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemExtendCurveIntersectSnapTool)

public:
    using CZemCurveSnapTool::ExportAnalyzeLine;
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemExtendCurveIntersectSnapTool();
    ~CZemExtendCurveIntersectSnapTool() override;
};

// The same with the polar lines of the tracking points; paints PoleLine.
class CZemPoleCurveIntersectSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemPoleCurveIntersectSnapTool)

public:
    using CZemCurveSnapTool::ExportAnalyzeLine;
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemPoleCurveIntersectSnapTool();
    ~CZemPoleCurveIntersectSnapTool() override;
};
