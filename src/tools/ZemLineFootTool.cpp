#include "tools/ZemLineFootTool.h"

IMPLEMENT_DYNCREATE(CZemNearLineFootSnapTool, CZemBaseSnapTool)

CZemNearLineFootSnapTool::CZemNearLineFootSnapTool() = default;
CZemNearLineFootSnapTool::~CZemNearLineFootSnapTool() = default;

int CZemNearLineFootSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemNearLineFootSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
