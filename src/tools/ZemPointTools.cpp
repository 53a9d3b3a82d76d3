#include "tools/ZemPointTools.h"

IMPLEMENT_DYNCREATE(CZemPointSnapTool, CZemBaseSnapTool)

CZemPointSnapTool::CZemPointSnapTool() = default;
CZemPointSnapTool::~CZemPointSnapTool() = default;

int CZemPointSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemPointSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
int CZemPointSnapTool::OnQueryTrace() { return 1; }

IMPLEMENT_DYNCREATE(CZemPortPntSnapTool, CZemBaseSnapTool)

CZemPortPntSnapTool::CZemPortPntSnapTool() = default;
CZemPortPntSnapTool::~CZemPortPntSnapTool() = default;

int CZemPortPntSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemPortPntSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
int CZemPortPntSnapTool::OnQueryTrace() { return 1; }

IMPLEMENT_DYNCREATE(CZemMidPntSnapTool, CZemBaseSnapTool)

CZemMidPntSnapTool::CZemMidPntSnapTool() = default;
CZemMidPntSnapTool::~CZemMidPntSnapTool() = default;

int CZemMidPntSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*, CZemSnapResult*) {
    return 0;  // not built yet
}

int CZemMidPntSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }
int CZemMidPntSnapTool::ExportAnalyzeLine(CZemSnapResult*, CZemAnalyzeLineArray*) { return 0; }
