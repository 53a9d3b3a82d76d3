#include "tools/ZemTraceLineIntersectToolsInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemNearest.h"
#include "tools/ZemTrackingLines.h"
#include "tools/ZemVertexArray.h"
#include "model/ZemAnalyzeLineBuilders.h"

// The extension and the polar tool are one design: they differ only in the
// records asked from the tracking points and in the operation that paints
// the tracking line.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct VertexArray {
    CZemSnapBaseLine* pLine;
    D_DOT* pDots;
    long nCount;
};

// A segment that can take part: where it is and its reach in both roles.
struct SegmentEntry {
    std::size_t nArray;
    long lIndex;
    double dFirstReach;
    double dSecondReach;
};

struct Scratch {
    std::vector<VertexArray> arrays;
    std::vector<const CZemAnalyzeLine*> tracking;
    std::vector<double> trackingWeights;
    std::vector<long> screened;
    std::vector<SegmentEntry> entries;
    std::vector<CZemAnalyzeLine> records;
    std::vector<zem::CrossingCandidate> segments;
    std::vector<zem::CrossingCandidate> lines;
    zem::CrossingSearch search;
};

struct PartnerExtremes {
    double dIntercept = 0.0;
    double dSlope = 0.0;
    void Add(const zem::CarrierTerms& terms) {
        if (terms.bVertical) return;
        dIntercept = std::max(dIntercept, std::fabs(terms.dIntercept));
        dSlope = std::max(dSlope, std::fabs(terms.dSlope));
    }
    double Term() const { return zem::CrossingReach::PartnerTerm(dIntercept, dSlope); }
};

// The crossing of a tracking line with a candidate segment nearest the
// cursor: the crossing lies on the segment (its ends included) and anywhere
// along the unbounded tracking line. Ties go to the earlier pair: candidate
// line, segment index, tracking point (oldest first), the point's own record
// order. The pairs are those of that order; zem::CrossingSearch tests only
// those that can win (tools/ZemCrossingSearch.h proves which), after one
// pass over the segments that measures each carrier and allocates nothing
// per segment once the scratch storage has grown.
//
// For a segment and a line record the kernel intersects the line (its first
// line) with the segment (its second); a tracking record of kind segment is
// the second line to a segment, which is then the first.
int SnapOntoSegmentCrossing(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor,
                            double dAperture, CZemSnapLineList* pLineList, CZemTracePointList* pTraceList,
                            CZemSnapResult* pResult) {
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::ScratchLease<Scratch> scratch;
    // The host is asked in the order of the plain algorithm: every candidate
    // polyline's vertices, then the tracking points' records.
    scratch->arrays.clear();
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long n) {
        scratch->arrays.push_back(VertexArray{pLine, pDots, n});
    });
    CZemAnalyzeLineList lines;  // borrowed records
    if (!zem::CollectTrackingLines(pTraceList, pfnExport, &lines)) return 0;
    std::vector<const CZemAnalyzeLine*>& tracking = scratch->tracking;
    tracking.clear();
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        // Records of other kinds never give a crossing.
        if (zem::IsUsableTrackingLine(pLine) &&
            (pLine->m_nKind == ANALYZELINE_LINE || pLine->m_nKind == ANALYZELINE_SEGMENT))
            tracking.push_back(pLine);
    }

    const double dRadius = std::min(dAperture, zem::kNoCandidateDistance);
    if (tracking.empty() || !(dRadius > 0.0) || pCursor == nullptr || !std::isfinite(pCursor->x) ||
        !std::isfinite(pCursor->y))
        return 0;
    const D_DOT cursor = *pCursor;
    const zem::CrossingReach reach(cursor);

    // Tracking lines first: their reach as first lines, and the partner term
    // of the segments they are first lines to.
    bool bSteep = false;
    bool bSegmentTracking = false;
    PartnerExtremes lineExtremes;
    std::vector<double>& weights = scratch->trackingWeights;
    weights.clear();
    std::vector<zem::CrossingCandidate>& lineCandidates = scratch->lines;
    lineCandidates.clear();
    for (const CZemAnalyzeLine* pLine : tracking) {
        const zem::CarrierTerms terms = zem::MeasureCarrier(pLine->m_dotStart, pLine->m_dotEnd);
        bSteep = bSteep || terms.bSteep;
        double dFirst = 0.0, dWeight = 0.0;
        reach.Measure(terms, &dFirst, &dWeight);
        // A line record is only ever the first line; a segment record only
        // the second (its second-role reach waits for the segments' term).
        zem::CrossingCandidate candidate{pLine, dFirst, kInfinity, zem::SeedDistance(*pLine, cursor)};
        if (pLine->m_nKind == ANALYZELINE_LINE) {
            if (dFirst <= dRadius) lineExtremes.Add(terms);
        } else {
            bSegmentTracking = true;
        }
        lineCandidates.push_back(candidate);
        weights.push_back(dWeight);
    }
    const double dSegmentPartner = lineExtremes.Term();

    // The segments: second lines to line records, first lines to segment
    // records.
    PartnerExtremes segmentExtremes;
    const zem::CarrierScreen screen(cursor, dRadius);
    // Out of reach in both roles: as the second line to a line record, and
    // (when there are segment records) as the first; the allowance of the
    // second role is the larger.
    const double dSecondRoleUlps = zem::CarrierScreen::SecondRoleUlps(dSegmentPartner);
    double dMinGap = kInfinity, dScreenedSlope = 0.0;
    std::vector<SegmentEntry>& entries = scratch->entries;
    entries.clear();
    for (std::size_t a = 0; a < scratch->arrays.size(); ++a) {
        const VertexArray& array = scratch->arrays[a];
        if (scratch->screened.size() < static_cast<std::size_t>(array.nCount))
            scratch->screened.resize(static_cast<std::size_t>(array.nCount));  // out of memory raises, as records would
        const long nScreened = zem::ScreenSegments(array.pDots, array.nCount, screen, dSecondRoleUlps,
                                                   scratch->screened.data(), &dMinGap, &dScreenedSlope);
        for (long s = 0; s < nScreened; ++s) {
            const long i = scratch->screened[static_cast<std::size_t>(s)];
            const zem::CarrierTerms segment = zem::MeasureCarrier(array.pDots[i], array.pDots[i + 1]);
            bSteep = bSteep || segment.bSteep;
            double dFirst = 0.0, dWeight = 0.0;
            reach.Measure(segment, &dFirst, &dWeight);
            const double dSecond = zem::CrossingReach::SecondReach(dFirst, dWeight, dSegmentPartner);
            if (!bSegmentTracking) dFirst = kInfinity;
            if (!(std::min(dFirst, dSecond) <= dRadius)) continue;
            entries.push_back(SegmentEntry{a, i, dFirst, dSecond});
            if (dFirst <= dRadius) segmentExtremes.Add(segment);
        }
    }
    bSteep = bSteep || dScreenedSlope >= zem::kSteepSlope;
    if (bSteep) {
        // A slope too steep for the bound: every pair is tested.
        entries.clear();
        for (std::size_t a = 0; a < scratch->arrays.size(); ++a) {
            const VertexArray& array = scratch->arrays[a];
            for (long i = 0; i + 1 < array.nCount; ++i)
                if (zem::IsUsableSegment(array.pDots[i], array.pDots[i + 1]))
                    entries.push_back(SegmentEntry{a, i, -kInfinity, -kInfinity});
        }
    }
    const double dTrackingPartner = segmentExtremes.Term();
    for (std::size_t t = 0; t < lineCandidates.size(); ++t) {
        zem::CrossingCandidate& candidate = lineCandidates[t];
        if (candidate.pRecord->m_nKind == ANALYZELINE_SEGMENT) {
            candidate.dSecondReach =
                zem::CrossingReach::SecondReach(candidate.dFirstReach, weights[t], dTrackingPartner);
            candidate.dFirstReach = kInfinity;
        }
        if (bSteep) candidate.dFirstReach = candidate.dSecondReach = -kInfinity;
    }

    std::vector<CZemAnalyzeLine>& records = scratch->records;
    std::vector<zem::CrossingCandidate>& segmentCandidates = scratch->segments;
    records.clear();
    records.resize(entries.size());
    segmentCandidates.clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const SegmentEntry& entry = entries[k];
        const VertexArray& array = scratch->arrays[entry.nArray];
        CZemAnalyzeLine& record = records[k];
        zem::SetAnalyzeLine(&array.pDots[entry.lIndex], &array.pDots[entry.lIndex + 1], ANALYZELINE_SEGMENT, &record);
        record.m_pSnapLine = array.pLine;
        record.m_lSection = entry.lIndex;
        segmentCandidates.push_back(
            zem::CrossingCandidate{&record, entry.dFirstReach, entry.dSecondReach, zem::SeedDistance(record, cursor)});
    }

    zem::NearestCandidate<zem::CrossingPair> nearest;
    scratch->search.FindNearest(&segmentCandidates, &lineCandidates, cursor, dRadius, &nearest);
    if (!nearest.IsInside(dAperture)) return 0;

    const zem::CrossingPair& winner = nearest.Best();
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pFirst->m_pSnapLine, winner.pFirst->m_lSection);
    pResult->AppendLine(winner.pSecond->m_pSnapLine, winner.pSecond->m_lSection);
    pResult->SetPosition(&winner.position);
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
