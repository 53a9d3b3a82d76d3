// Snaps to the points an arc or circle defines: its center, its quadrant
// points, its ends, its midpoint, and the foot of the cursor on it.
//
// Each tool takes the candidate arcs in list order and, within an arc, its
// points in part order (enum_ZemArcPart), measures each with CalcDotDistance
// and keeps the nearest strictly inside the aperture (zem::NearestCandidate:
// the first visited wins ties). An arc whose GetArcGeometry answers 0 or
// gives geometry it refuses (a radius not finite or <= 0, a center or angle
// not finite, a sweep of 0) offers nothing. The result names the arc with
// the part, and the position is the point.
#pragma once

#include "ZemSnapMng/tools/ZemCurveSnapTool.h"

// The center of the nearest arc or circle. Trackable: a tracking point there
// offers polar lines.
class CZemArcCenterSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemArcCenterSnapTool)

public:
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;  // PaintCenterPnt
    int OnQueryTrace() override;                                                  // 1

protected:
    CZemArcCenterSnapTool();
    ~CZemArcCenterSnapTool() override;
};

// The nearest point at 0, 90, 180 or 270 degrees from an arc's center, where
// the arc covers that angle (its ends included). Trackable: a tracking point
// there offers polar lines.
class CZemQuadrantSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemQuadrantSnapTool)

public:
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;  // PaintQuadrantPnt
    int OnQueryTrace() override;                                                  // 1

protected:
    CZemQuadrantSnapTool();
    ~CZemQuadrantSnapTool() override;
};

// The nearest end of an arc (a full circle has none), end 0 before end 1.
// Trackable: a tracking point there offers polar lines, and the arc's tangent
// at that end as its extension line.
class CZemArcEndSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemArcEndSnapTool)

public:
    using CZemCurveSnapTool::ExportAnalyzeLine;
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;  // PaintArcEndPnt
    int OnQueryTrace() override;                                                  // 1

    // The tangent line at every arc end the result names, in the result's arc
    // order: from the end along the tangent into the arc, kind
    // ANALYZELINE_LINE, its source the arc's part line for that end (section
    // 0). An entry that names no end of a valid arc has none. With pArray
    // null: how many there are. Otherwise *pArray must hold exactly that many
    // records (counted again), else nothing is written and the answer is 0;
    // returns the array's size after filling (records left unfilled, because
    // an arc lost its end between the count and the filling, are removed from
    // the array, not deleted). 0 when there are none.
    int ExportAnalyzeLine(CZemSnapResult* pResult, CZemAnalyzeLineArray* pArray) override;

protected:
    CZemArcEndSnapTool();
    ~CZemArcEndSnapTool() override;
};

// The nearest midpoint of an arc (a full circle has none). Its results are
// not tracked.
class CZemArcMidPntSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemArcMidPntSnapTool)

public:
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;  // PaintArcMidPnt

protected:
    CZemArcMidPntSnapTool();
    ~CZemArcMidPntSnapTool() override;
};

// The nearest foot of the cursor on an arc or circle, where the arc covers
// the cursor's direction from its center (zem::CalcArcNearest); a cursor at
// the center has no foot. Part ARCPART_CURVE. Its results are not tracked.
class CZemNearCurveSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemNearCurveSnapTool)

public:
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;  // PaintNearCurvePnt

protected:
    CZemNearCurveSnapTool();
    ~CZemNearCurveSnapTool() override;
};
