// The tracking-line and segment crossing tools; the extension tool is public.
#pragma once

#include "ZemSnapMng/tools/ZemTraceLineIntersectTools.h"

// The crossing of a polar line of a tracking point with a candidate segment.
class CZemPoleLineIntersectSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemPoleLineIntersectSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemPoleLineIntersectSnapTool();
    ~CZemPoleLineIntersectSnapTool() override;
};
