#include "tools/ZemTraceLineIntersectToolsInternal.h"

IMPLEMENT_DYNCREATE(CZemExtendLineIntersectSnapTool, CZemBaseSnapTool)

CZemExtendLineIntersectSnapTool::CZemExtendLineIntersectSnapTool() = default;
CZemExtendLineIntersectSnapTool::~CZemExtendLineIntersectSnapTool() = default;

int CZemExtendLineIntersectSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemExtendLineIntersectSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }

IMPLEMENT_DYNCREATE(CZemPoleLineIntersectSnapTool, CZemBaseSnapTool)

CZemPoleLineIntersectSnapTool::CZemPoleLineIntersectSnapTool() = default;
CZemPoleLineIntersectSnapTool::~CZemPoleLineIntersectSnapTool() = default;

int CZemPoleLineIntersectSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemPoleLineIntersectSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
