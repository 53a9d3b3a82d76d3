// Snaps seen from the base point (CZemSnapManager::SetBasePoint): the
// tangent points of arcs and circles, and the perpendicular points on
// segments, arcs and circles. Without a base point neither snaps.
//
// Each takes the nearest of its points to the cursor strictly inside the
// aperture, the first visited winning ties (zem::NearestCandidate), and
// measures with CalcDotDistance. An arc whose geometry is refused offers
// nothing. Their results are not tracked.
#pragma once

#include "ZemSnapMng/tools/ZemCurveSnapTool.h"

// The points of the candidate arcs where a line from the base point touches
// the circle, where the arc covers them (zem::CalcArcTangents): none for a
// base point inside the circle, the base point itself for one on it (within
// the touching tolerance). Arcs in list order, each arc's points in the
// kernel's order. The result names the arc, part ARCPART_CURVE. Paints
// PaintTangentPnt.
class CZemTangentSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemTangentSnapTool)

public:
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemTangentSnapTool();
    ~CZemTangentSnapTool() override;
};

// The foot of the base point on each candidate segment, within the segment
// (zem::CalcSegmentPerpendicular), then on each candidate arc the points
// where the line from the base point through the center meets the circle,
// where the arc covers them (zem::CalcArcPerpendiculars: the near one first;
// none for a base point at the center). Segments in list and index order
// before arcs in list order. The result names the polyline and segment, or
// the arc with part ARCPART_CURVE. Paints PaintPerpendicularPnt.
class CZemPerpendicularSnapTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemPerpendicularSnapTool)

public:
    int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                     CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemPerpendicularSnapTool();
    ~CZemPerpendicularSnapTool() override;
};
