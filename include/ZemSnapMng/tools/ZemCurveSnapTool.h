// The base of the tools that also see arcs.
//
// The snap manager offers a tool of this kind (IsKindOf) the candidate arcs
// of the snap through OnSnapCurves, beside everything OnSnap receives; every
// other tool gets OnSnap. The contract is OnSnap's: 1 with the result filled,
// 0 with the result untouched. A host may derive its own curve tools.
//
// The snap's context beyond the candidates, the base point (the point the
// host's current command started from, CZemSnapManager::SetBasePoint), is
// handed to the tool before each OnSnapCurves (SetSnapBasePoint) and read
// with GetSnapBasePoint. A tool that never reads it is unaffected.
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

    // The base point the next snaps see: a copy of *pBase, or none for null.
    // The manager sets it before every OnSnapCurves; a caller driving the
    // tool itself sets it as it likes. A new tool has none.
    void SetSnapBasePoint(const D_DOT* pBase);
    // Non-zero with *pBase written when a base point is set; 0 (and *pBase
    // untouched) when none is set or pBase is null.
    int GetSnapBasePoint(D_DOT* pBase) const;

protected:
    CZemCurveSnapTool();
    ~CZemCurveSnapTool() override;

private:
    D_DOT m_dotBase{0.0, 0.0};
    bool m_bHasBase = false;
};
