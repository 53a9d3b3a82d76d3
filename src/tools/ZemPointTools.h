// Snaps to points the host's entities define directly: point entities, polyline
// vertices and segment midpoints. Distances are CalcDotDistance; the search is
// zem::NearestCandidate.
#pragma once

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

// The nearest point entity. The result also lists every candidate polyline
// vertex that coincides with it (each coordinate within kCoincideTolerance,
// strict), one entry per vertex. Trackable.
class CZemPointSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemPointSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;
    int OnQueryTrace() override;  // 1

protected:
    CZemPointSnapTool();
    ~CZemPointSnapTool() override;
};

// The nearest polyline vertex, end vertices included. Trackable.
class CZemPortPntSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemPortPntSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;
    int OnQueryTrace() override;  // 1

protected:
    CZemPortPntSnapTool();
    ~CZemPortPntSnapTool() override;
};

// The nearest segment midpoint. Its results offer no extension lines.
class CZemMidPntSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemMidPntSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;
    int ExportAnalyzeLine(CZemSnapResult* pResult, CZemAnalyzeLineArray* pArray) override;  // 0, fills nothing

protected:
    CZemMidPntSnapTool();
    ~CZemMidPntSnapTool() override;
};
