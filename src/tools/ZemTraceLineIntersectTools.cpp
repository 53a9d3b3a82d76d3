#include "tools/ZemTraceLineIntersectToolsInternal.h"

#include <vector>

#include "geometry/ZemGeometry.h"
#include "tools/ZemNearest.h"
#include "tools/ZemTrackingLines.h"
#include "tools/ZemVertexArray.h"
#include "tracking/ZemAnalyzeLineBuilders.h"

// The extension and the polar tool are one design: they differ only in the
// records asked from the tracking points and in the operation that paints
// the tracking line.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);

// A crossing of a candidate segment with a tracking line.
struct CrossingCandidate {
    CZemSnapBaseLine* pSegmentLine = nullptr;
    long lSegmentSection = 0;
    CZemSnapBaseLine* pTrackingLine = nullptr;
    long lTrackingSection = 0;
    D_DOT crossing{0.0, 0.0};
};

// One segment record per segment at least kMinLineLength long (SetAnalyzeLine
// refuses shorter ones and NaN coordinates), candidate polylines in list
// order, segments in index order. The records are values owned by the
// vector, so every exit, an exception included, frees them.
std::vector<CZemAnalyzeLine> BuildSegmentRecords(CZemSnapLineList* pLineList) {
    std::vector<CZemAnalyzeLine> records;
    for (POSITION pos = pLineList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseLine* pLine = pLineList->GetNext(pos);
        D_DOT* pDots = nullptr;
        long nCount = 0;
        if (!zem::GetVertices(pLine, zem::kMinSegmentCount, &pDots, &nCount)) continue;
        for (long i = 0; i + 1 < nCount; ++i) {
            CZemAnalyzeLine record;
            if (!zem::SetAnalyzeLine(&pDots[i], &pDots[i + 1], ANALYZELINE_SEGMENT, &record)) continue;
            record.m_pSnapLine = pLine;
            record.m_lSection = i;
            records.push_back(record);
        }
    }
    return records;
}

// The crossing of a tracking line with a candidate segment nearest the
// cursor: the crossing lies on the segment (its ends included) and anywhere
// along the unbounded tracking line. Ties go to the earlier pair: candidate
// line, segment index, tracking point (oldest first), the point's own record
// order.
int SnapOntoSegmentCrossing(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor,
                            double dAperture, CZemSnapLineList* pLineList, CZemTracePointList* pTraceList,
                            CZemSnapResult* pResult) {
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;

    const std::vector<CZemAnalyzeLine> segments = BuildSegmentRecords(pLineList);

    CZemAnalyzeLineList lines;  // borrowed records
    if (!zem::CollectTrackingLines(pTraceList, pfnExport, &lines)) return 0;
    std::vector<const CZemAnalyzeLine*> tracking;
    tracking.reserve(static_cast<std::size_t>(lines.GetCount()));
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (zem::IsUsableTrackingLine(pLine)) tracking.push_back(pLine);
    }

    zem::NearestCandidate<CrossingCandidate> nearest;
    for (const CZemAnalyzeLine& segment : segments) {
        for (const CZemAnalyzeLine* pLine : tracking) {
            D_DOT crossing;
            if (!zem::IntersectAnalyzeLine(&segment, pLine, &crossing)) continue;
            nearest.Offer(zem::CalcDotDistance(&crossing, pCursor),
                          CrossingCandidate{segment.m_pSnapLine, segment.m_lSection, pLine->m_pSnapLine,
                                            pLine->m_lSection, crossing});
        }
    }
    if (!nearest.IsInside(dAperture)) return 0;

    const CrossingCandidate& winner = nearest.Best();
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pSegmentLine, winner.lSegmentSection);
    pResult->AppendLine(winner.pTrackingLine, winner.lTrackingSection);
    pResult->SetPosition(&winner.crossing);
    return 1;
}

// The crossing marker, then the tracking line from the tracking point's
// vertex (the result's line 1 and section 1) to the position. The crossed
// polyline is not painted.
int PaintSegmentCrossing(PaintTrackingLine pfnPaintLine, CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    const int lineIndices[] = {1};
    D_DOT* pVertices[1] = {nullptr};
    if (!zem::ResolveTrackingVertices(pResult, lineIndices, 1, pVertices)) return 0;
    pProxy->PaintIntersectPnt(pResult->GetPosition());
    return (pProxy->*pfnPaintLine)(pVertices[0], pResult->GetPosition());
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemExtendLineIntersectSnapTool, CZemBaseSnapTool)

CZemExtendLineIntersectSnapTool::CZemExtendLineIntersectSnapTool() = default;
CZemExtendLineIntersectSnapTool::~CZemExtendLineIntersectSnapTool() = default;

int CZemExtendLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                            CZemSnapLineList* pLineList, CZemTracePointList* pTracePointList,
                                            CZemSnapResult* pResult) {
    return SnapOntoSegmentCrossing(this, &CZemSnapTracePoint::ExportExtension, pCursor, dAperture, pLineList,
                                   pTracePointList, pResult);
}

int CZemExtendLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintSegmentCrossing(&CZemPaintProxy::PaintExtendLine, pProxy, pResult);
}

IMPLEMENT_DYNCREATE(CZemPoleLineIntersectSnapTool, CZemBaseSnapTool)

CZemPoleLineIntersectSnapTool::CZemPoleLineIntersectSnapTool() = default;
CZemPoleLineIntersectSnapTool::~CZemPoleLineIntersectSnapTool() = default;

int CZemPoleLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                          CZemSnapLineList* pLineList, CZemTracePointList* pTracePointList,
                                          CZemSnapResult* pResult) {
    return SnapOntoSegmentCrossing(this, &CZemSnapTracePoint::ExportPoleLine, pCursor, dAperture, pLineList,
                                   pTracePointList, pResult);
}

int CZemPoleLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return PaintSegmentCrossing(&CZemPaintProxy::PaintPoleLine, pProxy, pResult);
}
