// The tracking-line crossing tools; the extension-with-extension tool is public.
#pragma once

#include "ZemSnapMng/tools/ZemTraceIntersectTools.h"

// The crossing of an extension line with a polar line. The result's first
// line is the extension line's source, the second the polar line's.
class CZemPoleExtIntersectSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemPoleExtIntersectSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemPoleExtIntersectSnapTool();
    ~CZemPoleExtIntersectSnapTool() override;
};

// The crossing of two polar lines.
class CZemPoleIntersectSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemPoleIntersectSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;

protected:
    CZemPoleIntersectSnapTool();
    ~CZemPoleIntersectSnapTool() override;
};
