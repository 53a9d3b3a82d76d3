// The base of the tools that also see arcs.
//
// The snap manager offers a tool of this kind (IsKindOf) the candidate arcs
// of the snap through OnSnapCurves, beside everything OnSnap receives; every
// other tool gets OnSnap. The contract is OnSnap's: 1 with the result filled,
// 0 with the result untouched. A host may derive its own curve tools.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

class ZEMSNAP_API CZemCurveSnapTool : public CZemBaseSnapTool {
    ZEMSNAP_DECLARE_DYNCREATE(CZemCurveSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;

    // OnSnapCurves with an empty arc list, for callers that have no arcs.
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;

    // One snap with the candidate arcs too: those whose IsInsideRect accepted
    // the aperture square, in buffer order. The base never snaps.
    virtual int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList,
                             CZemSnapLineList* pLineList, CZemSnapArcList* pArcList,
                             CZemTracePointList* pTracePointList, CZemSnapResult* pResult);

protected:
    CZemCurveSnapTool();
    ~CZemCurveSnapTool() override;
};
