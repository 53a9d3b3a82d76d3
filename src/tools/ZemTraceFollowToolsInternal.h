// The trace-following tools; the extension tool is public.
#pragma once

#include "ZemSnapMng/tools/ZemTraceFollowTools.h"

// The foot of the perpendicular from the cursor on the nearest polar line of
// any tracking point, unclamped, strictly inside the aperture.
class CZemPoleTraceSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemPoleTraceSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemPoleTraceSnapTool();
    ~CZemPoleTraceSnapTool() override;
};
