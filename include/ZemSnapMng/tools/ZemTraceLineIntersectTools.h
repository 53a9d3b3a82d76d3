// The crossing of an extension line of a tracking point with a segment of a
// candidate polyline, nearest the cursor and strictly inside the aperture.
// The result's first line is the crossed polyline and segment, the second the
// tracking point's polyline and vertex. The polar twin is reached through the
// tool sets and CRuntimeClass::FromName("CZemPoleLineIntersectSnapTool").
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

class ZEMSNAP_API CZemExtendLineIntersectSnapTool : public CZemBaseSnapTool {
    ZEMSNAP_DECLARE_DYNCREATE(CZemExtendLineIntersectSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    // PaintIntersectPnt, then PaintExtendLine from the tracking point's
    // vertex; the second call's value, or 0 painting nothing.
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemExtendLineIntersectSnapTool();
    ~CZemExtendLineIntersectSnapTool() override;
};
