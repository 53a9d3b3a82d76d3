// The crossing of two extension lines of the tracking points (two lines of
// one tracking point included), nearest the cursor and strictly inside the
// aperture. The polar-with-polar and polar-with-extension tools are reached
// through the tool sets and CRuntimeClass::FromName.
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

class ZEMSNAP_API CZemExtIntersectSnapTool : public CZemBaseSnapTool {
    ZEMSNAP_DECLARE_DYNCREATE(CZemExtIntersectSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    // Both tracking lines from their vertices, then PaintIntersectPnt; 1, or 0
    // painting nothing.
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemExtIntersectSnapTool();
    ~CZemExtIntersectSnapTool() override;
};
