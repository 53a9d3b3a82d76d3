#include "tools/ZemTraceFollowToolsInternal.h"

IMPLEMENT_DYNCREATE(CZemExtendTraceSnapTool, CZemBaseSnapTool)

CZemExtendTraceSnapTool::CZemExtendTraceSnapTool() = default;
CZemExtendTraceSnapTool::~CZemExtendTraceSnapTool() = default;

int CZemExtendTraceSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemExtendTraceSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }

IMPLEMENT_DYNCREATE(CZemPoleTraceSnapTool, CZemBaseSnapTool)

CZemPoleTraceSnapTool::CZemPoleTraceSnapTool() = default;
CZemPoleTraceSnapTool::~CZemPoleTraceSnapTool() = default;

int CZemPoleTraceSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemPoleTraceSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
