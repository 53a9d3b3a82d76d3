/*
 * Stores an optional base point and routes the snap call without arcs into the one that takes
 * them. The search itself is a stub here: OnSnapCurves ignores its arguments and answers 0.
 */
#include "ZemSnapMng/tools/ZemCurveSnapTool.h"

IMPLEMENT_DYNCREATE(CZemCurveSnapTool, CZemBaseSnapTool)

CZemCurveSnapTool::CZemCurveSnapTool() = default;
CZemCurveSnapTool::~CZemCurveSnapTool() = default;

int CZemCurveSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList,
                              CZemSnapLineList* pLineList, CZemTracePointList* pTracePointList,
                              CZemSnapResult* pResult) {
    // Lives only for this call, so its address must not be kept.
    CZemSnapArcList noArcs;
    return OnSnapCurves(pCursor, dAperture, pPointList, pLineList, &noArcs, pTracePointList, pResult);
}

int CZemCurveSnapTool::OnSnapCurves(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemSnapArcList*,
                                    CZemTracePointList*, CZemSnapResult*) {
    return 0;
}

void CZemCurveSnapTool::SetSnapBasePoint(const D_DOT* pBase) {
    m_bHasBase = pBase != nullptr;
    m_dotBase = pBase != nullptr ? *pBase : D_DOT{0.0, 0.0};
}

int CZemCurveSnapTool::GetSnapBasePoint(D_DOT* pBase) const {
    // On 0 the caller's dot stays untouched.
    if (!m_bHasBase || pBase == nullptr) return 0;
    *pBase = m_dotBase;
    return 1;
}
