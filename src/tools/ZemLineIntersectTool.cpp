#include "tools/ZemLineIntersectTool.h"

IMPLEMENT_DYNCREATE(CZemLineIntersectSnapTool, CZemBaseSnapTool)

CZemLineIntersectSnapTool::CZemLineIntersectSnapTool() = default;
CZemLineIntersectSnapTool::~CZemLineIntersectSnapTool() = default;

int CZemLineIntersectSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemLineIntersectSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
