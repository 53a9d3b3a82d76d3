#include "tools/ZemTraceIntersectToolsInternal.h"

#include <vector>

#include "geometry/ZemGeometry.h"
#include "tools/ZemNearest.h"
#include "tools/ZemTrackingLines.h"

// The extension-with-extension, polar-with-polar and polar-with-extension
// tools are one design: they differ in the records asked from the tracking
// points (one kind paired with itself, or extension records with polar ones)
// and in the operations that paint the two tracking lines.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);
using TrackingLines = std::vector<const CZemAnalyzeLine*>;

// A crossing of two tracking lines, the first line of the pair first.
struct CrossingCandidate {
    CZemSnapBaseLine* pFirstLine = nullptr;
    long lFirstSection = 0;
    CZemSnapBaseLine* pSecondLine = nullptr;
    long lSecondSection = 0;
    D_DOT crossing{0.0, 0.0};
};

// The usable records of every tracking point, oldest point first and each
// point's own order; false at a null entry of the trace list.
bool CollectUsable(CZemTracePointList* pTraceList, zem::ExportTrackingLines pfnExport, TrackingLines* pOut) {
    CZemAnalyzeLineList lines;  // borrowed records
    if (!zem::CollectTrackingLines(pTraceList, pfnExport, &lines)) return false;
    pOut->reserve(static_cast<std::size_t>(lines.GetCount()));
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (zem::IsUsableTrackingLine(pLine)) pOut->push_back(pLine);
    }
    return true;
}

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

    const bool bOneKind = pfnSecond == nullptr;
    TrackingLines firstLines;
    TrackingLines secondKindLines;
    if (!CollectUsable(pTraceList, pfnFirst, &firstLines)) return 0;
    if (!bOneKind && !CollectUsable(pTraceList, pfnSecond, &secondKindLines)) return 0;
    const TrackingLines& secondLines = bOneKind ? firstLines : secondKindLines;

    zem::NearestCandidate<CrossingCandidate> nearest;
    const std::size_t nFirst = firstLines.size();
    const std::size_t nSecond = secondLines.size();
    for (std::size_t i = 0; i < nFirst; ++i) {
        const CZemAnalyzeLine* pFirst = firstLines[i];
        for (std::size_t j = bOneKind ? i + 1 : 0; j < nSecond; ++j) {
            const CZemAnalyzeLine* pSecond = secondLines[j];
            D_DOT crossing;
            if (!zem::IntersectAnalyzeLine(pFirst, pSecond, &crossing)) continue;
            nearest.Offer(zem::CalcDotDistance(&crossing, pCursor),
                          CrossingCandidate{pFirst->m_pSnapLine, pFirst->m_lSection, pSecond->m_pSnapLine,
                                            pSecond->m_lSection, crossing});
        }
    }
    if (!nearest.IsInside(dAperture)) return 0;

    const CrossingCandidate& winner = nearest.Best();
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pFirstLine, winner.lFirstSection);
    pResult->AppendLine(winner.pSecondLine, winner.lSecondSection);
    pResult->SetPosition(&winner.crossing);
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
