#include "tools/ZemTraceIntersectToolsInternal.h"

IMPLEMENT_DYNCREATE(CZemExtIntersectSnapTool, CZemBaseSnapTool)

CZemExtIntersectSnapTool::CZemExtIntersectSnapTool() = default;
CZemExtIntersectSnapTool::~CZemExtIntersectSnapTool() = default;

int CZemExtIntersectSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemExtIntersectSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }

IMPLEMENT_DYNCREATE(CZemPoleExtIntersectSnapTool, CZemBaseSnapTool)

CZemPoleExtIntersectSnapTool::CZemPoleExtIntersectSnapTool() = default;
CZemPoleExtIntersectSnapTool::~CZemPoleExtIntersectSnapTool() = default;

int CZemPoleExtIntersectSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemPoleExtIntersectSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }

IMPLEMENT_DYNCREATE(CZemPoleIntersectSnapTool, CZemBaseSnapTool)

CZemPoleIntersectSnapTool::CZemPoleIntersectSnapTool() = default;
CZemPoleIntersectSnapTool::~CZemPoleIntersectSnapTool() = default;

int CZemPoleIntersectSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemPoleIntersectSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
