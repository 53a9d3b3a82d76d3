// Following a tracking line: the foot of the perpendicular from the cursor on
// the nearest extension line of any tracking point, unclamped, strictly
// inside the aperture. The polar twin of this tool is reached through the
// manager's tool sets and CRuntimeClass::FromName("CZemPoleTraceSnapTool").
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

class ZEMSNAP_API CZemExtendTraceSnapTool : public CZemBaseSnapTool {
    ZEMSNAP_DECLARE_DYNCREATE(CZemExtendTraceSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    // PaintTracePnt at the position, then PaintExtendLine from the tracking
    // point's vertex; the second call's value, or 0 painting nothing.
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemExtendTraceSnapTool();
    ~CZemExtendTraceSnapTool() override;
};
