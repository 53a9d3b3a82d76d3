// Snaps to the foot of the perpendicular from the cursor on the nearest
// segment, when the foot lies on the segment (end points included).
#pragma once

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

class CZemNearLineFootSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemNearLineFootSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemNearLineFootSnapTool();
    ~CZemNearLineFootSnapTool() override;
};
