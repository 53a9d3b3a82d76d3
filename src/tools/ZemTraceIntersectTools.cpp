#include "tools/ZemTraceIntersectToolsInternal.h"

#include "tools/ZemCrossingSearch.h"
#include "tools/ZemPolarWindow.h"
#include "tools/ZemTrackingLines.h"

// The extension-with-extension, polar-with-polar and polar-with-extension
// tools are one design: they differ in the records asked from the tracking
// points (one kind paired with itself, or extension records with polar ones)
// and in the operations that paint the two tracking lines.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);

// The crossing of two tracking lines nearest the cursor, wherever it lies on
// either unbounded line; lines of one tracking point are paired too (they
// meet at the point unless parallel). With pfnSecond null the records of
// pfnFirst are paired among themselves, every i < j, record i first;
// otherwise every pfnFirst record (outer) with every pfnSecond record
// (inner), collected in two walks of the trace list. Ties go to the earlier
// pair in that order.
int SnapOntoTrackingCrossing(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnFirst,
                             zem::ExportTrackingLines pfnSecond, D_DOT* pCursor, double dAperture,
                             CZemTracePointList* pTraceList, CZemSnapResult* pResult) {
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;

    zem::ScratchLease<zem::CrossingSearch> search;
    search->Clear();
    const bool bOneKind = pfnSecond == nullptr;
    // The polar lines go in by their windows (ZemPolarWindow.h): for the
    // polar tool against one another, for the polar-with-extension tool as
    // the second family against the extension lines.
    const bool bPolarFirst = bOneKind && pfnFirst == &CZemSnapTracePoint::ExportPoleLine;
    const bool bPolarSecond = !bOneKind && pfnSecond == &CZemSnapTracePoint::ExportPoleLine;
    zem::ScratchLease<zem::PolarScratch> polar;
    bool bWindowed = false;
    zem::TrackingLineTerms firstTerms;
    if (bPolarFirst) {
        if (!zem::CollectPolarViews(pTraceList, &polar->views)) return 0;
        zem::AddPolarLinesNear(polar->views, pCursor, dAperture, zem::PolarRole::kBothRoles, nullptr, true,
                               &search->First(), &polar->indices, &bWindowed);
    } else if (!zem::AddTrackingLinesMeasured(pTraceList, pfnFirst, &search->First(), &firstTerms)) {
        return 0;
    }
    if (bPolarSecond) {
        if (!zem::CollectPolarViews(pTraceList, &polar->views)) return 0;
        zem::AddPolarLinesNear(polar->views, pCursor, dAperture, zem::PolarRole::kSecondLineOnly, &firstTerms, true,
                               &search->Second(), &polar->indices, &bWindowed);
    } else if (!bOneKind && !zem::AddTrackingLines(pTraceList, pfnSecond, &search->Second())) {
        return 0;
    }
    zem::CrossingPair winner;
    const zem::CrossingPairs pairs = bOneKind ? zem::CrossingPairs::kWithinFirst : zem::CrossingPairs::kFirstWithSecond;
    if (!search->FindNearest(pairs, pCursor, dAperture, &winner)) return 0;
    zem::FillCrossingResult(pTool, winner, pResult);
    return 1;
}

// Both tracking lines, each from its tracking point's vertex (the result's
// lines and sections 0 and 1) to the position, then the crossing marker; 1.
int PaintTrackingCrossing(PaintTrackingLine pfnPaintFirst, PaintTrackingLine pfnPaintSecond, CZemPaintProxy* pProxy,
                          CZemSnapResult* pResult) {
    const int lineIndices[] = {0, 1};
    D_DOT* pVertices[2] = {nullptr, nullptr};
    if (!zem::ResolveTrackingVertices(pResult, lineIndices, 2, pVertices)) return 0;
    (pProxy->*pfnPaintFirst)(pVertices[0], pResult->GetPosition());
    (pProxy->*pfnPaintSecond)(pVertices[1], pResult->GetPosition());
    pProxy->PaintIntersectPnt(pResult->GetPosition());
    return 1;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemExtIntersectSnapTool, CZemBaseSnapTool)

CZemExtIntersectSnapTool::CZemExtIntersectSnapTool() = default;
CZemExtIntersectSnapTool::~CZemExtIntersectSnapTool() = default;

int CZemExtIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                     CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoTrackingCrossing(this, &CZemSnapTracePoint::ExportExtension, nullptr, pCursor, dAperture,
                                    pTracePointList, pResult);
}

int CZemExtIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintTrackingCrossing(&CZemPaintProxy::PaintExtendLine, &CZemPaintProxy::PaintExtendLine, pProxy, pResult);
}

IMPLEMENT_DYNCREATE(CZemPoleExtIntersectSnapTool, CZemBaseSnapTool)

CZemPoleExtIntersectSnapTool::CZemPoleExtIntersectSnapTool() = default;
CZemPoleExtIntersectSnapTool::~CZemPoleExtIntersectSnapTool() = default;

int CZemPoleExtIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                         CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoTrackingCrossing(this, &CZemSnapTracePoint::ExportExtension, &CZemSnapTracePoint::ExportPoleLine,
                                    pCursor, dAperture, pTracePointList, pResult);
}

int CZemPoleExtIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintTrackingCrossing(&CZemPaintProxy::PaintExtendLine, &CZemPaintProxy::PaintPoleLine, pProxy, pResult);
}

IMPLEMENT_DYNCREATE(CZemPoleIntersectSnapTool, CZemBaseSnapTool)

CZemPoleIntersectSnapTool::CZemPoleIntersectSnapTool() = default;
CZemPoleIntersectSnapTool::~CZemPoleIntersectSnapTool() = default;

int CZemPoleIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                      CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapOntoTrackingCrossing(this, &CZemSnapTracePoint::ExportPoleLine, nullptr, pCursor, dAperture,
                                    pTracePointList, pResult);
}

int CZemPoleIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintTrackingCrossing(&CZemPaintProxy::PaintPoleLine, &CZemPaintProxy::PaintPoleLine, pProxy, pResult);
}
