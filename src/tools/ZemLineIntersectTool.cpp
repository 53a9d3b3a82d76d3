#include "tools/ZemLineIntersectTool.h"

#include <new>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "tools/ZemNearest.h"
#include "tools/ZemVertexArray.h"
#include "tracking/ZemAnalyzeLineBuilders.h"

namespace {

// The two segments of a crossing, first the earlier one in enumeration order.
struct CrossingCandidate {
    CZemSnapBaseLine* pFirstLine = nullptr;
    long lFirstSection = -1;
    CZemSnapBaseLine* pSecondLine = nullptr;
    long lSecondSection = -1;
    D_DOT crossing{0.0, 0.0};
};

// One segment record per segment of usable length (at least kMinLineLength;
// SetAnalyzeLine refuses shorter ones and NaN coordinates), candidate
// polylines in list order, segments in index order. The records are values
// owned by the vector, so every exit frees them.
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
            // Out of memory: the rest of this polyline takes no part.
            try {
                records.push_back(record);
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    }
    return records;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemLineIntersectSnapTool, CZemBaseSnapTool)

CZemLineIntersectSnapTool::CZemLineIntersectSnapTool() = default;
CZemLineIntersectSnapTool::~CZemLineIntersectSnapTool() = default;

int CZemLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                      CZemSnapLineList* pLineList, CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;

    const std::vector<CZemAnalyzeLine> records = BuildSegmentRecords(pLineList);

    // Every pair i < j, record i first: the crossing lies on record j and on
    // the carrier of record i. Earlier pairs win ties.
    zem::NearestCandidate<CrossingCandidate> nearest;
    const std::size_t nRecords = records.size();
    for (std::size_t i = 0; i + 1 < nRecords; ++i) {
        for (std::size_t j = i + 1; j < nRecords; ++j) {
            D_DOT crossing;
            if (!zem::IntersectAnalyzeLine(&records[i], &records[j], &crossing)) continue;
            nearest.Offer(zem::CalcDotDistance(&crossing, pCursor),
                          CrossingCandidate{records[i].m_pSnapLine, records[i].m_lSection, records[j].m_pSnapLine,
                                            records[j].m_lSection, crossing});
        }
    }
    if (!nearest.IsInside(dAperture)) return 0;

    const CrossingCandidate& winner = nearest.Best();
    pResult->SetBaseSnapTool(this);
    pResult->AppendLine(winner.pFirstLine, winner.lFirstSection);
    pResult->AppendLine(winner.pSecondLine, winner.lSecondSection);
    pResult->SetPosition(&winner.crossing);
    return 1;
}

int CZemLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintIntersectPnt(pResult->GetPosition());
}
