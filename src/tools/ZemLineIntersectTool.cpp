#include "tools/ZemLineIntersectTool.h"

#include "tools/ZemCrossingSearch.h"

// The result is that of pairing every segment record i < j in enumeration
// order (record i first) through IntersectAnalyzeLine and keeping the first
// pair at the strictly smallest distance; zem::CrossingSearch tests only the
// pairs that can win, so the cost follows the segments whose carriers pass
// near the cursor.

IMPLEMENT_DYNCREATE(CZemLineIntersectSnapTool, CZemBaseSnapTool)

CZemLineIntersectSnapTool::CZemLineIntersectSnapTool() = default;
CZemLineIntersectSnapTool::~CZemLineIntersectSnapTool() = default;

int CZemLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                                      CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::ScratchLease<zem::CrossingSearch> search;
    search->Clear();
    zem::AddPolylines(pLineList, &search->First());
    zem::CrossingPair winner;
    if (!search->FindNearest(zem::CrossingPairs::kWithinFirst, pCursor, dAperture, &winner)) return 0;
    zem::FillCrossingResult(this, winner, pResult);
    return 1;
}

int CZemLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintIntersectPnt(pResult->GetPosition());
}
