// Snaps to the crossing of two segments of the candidate polylines (of two
// polylines, or two segments of one). The crossing lies on the later segment
// in enumeration order and may lie on the carrier of the earlier one.
#pragma once

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

class CZemLineIntersectSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemLineIntersectSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemLineIntersectSnapTool();
    ~CZemLineIntersectSnapTool() override;
};
