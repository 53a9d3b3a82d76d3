#include "tools/ZemTraceIntersectToolsInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemNearest.h"
#include "tools/ZemTrackingLines.h"

// The extension-with-extension, polar-with-polar and polar-with-extension
// tools are one design: they differ in the records asked from the tracking
// points (one kind paired with itself, or extension records with polar ones)
// and in the operations that paint the two tracking lines.

namespace {

using PaintTrackingLine = int (CZemPaintProxy::*)(D_DOT*, D_DOT*);
using TrackingLines = std::vector<const CZemAnalyzeLine*>;

struct Scratch {
    TrackingLines first;
    TrackingLines second;
    std::vector<double> firstWeights;
    std::vector<double> secondWeights;
    std::vector<zem::CrossingCandidate> firstCandidates;
    std::vector<zem::CrossingCandidate> secondCandidates;
    zem::CrossingSearch search;
};

// The usable records of every tracking point, oldest point first and each
// point's own order; false at a null entry of the trace list.
bool CollectUsable(CZemTracePointList* pTraceList, zem::ExportTrackingLines pfnExport, TrackingLines* pOut) {
    pOut->clear();
    CZemAnalyzeLineList lines;  // borrowed records
    if (!zem::CollectTrackingLines(pTraceList, pfnExport, &lines)) return false;
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (zem::IsUsableTrackingLine(pLine)) pOut->push_back(pLine);
    }
    return true;
}

// The candidates of a list of records (records of kinds that never give a
// crossing left out), with their first-role reach and weight.
void Measure(const TrackingLines& records, const zem::CrossingReach& reach, const D_DOT& cursor,
             std::vector<zem::CrossingCandidate>* pCandidates, std::vector<double>* pWeights, bool* pSteep) {
    pCandidates->clear();
    pWeights->clear();
    for (const CZemAnalyzeLine* pLine : records) {
        if (pLine->m_nKind != ANALYZELINE_LINE && pLine->m_nKind != ANALYZELINE_SEGMENT) continue;
        const zem::CarrierTerms terms = zem::MeasureCarrier(pLine->m_dotStart, pLine->m_dotEnd);
        *pSteep = *pSteep || terms.bSteep;
        double dFirst = 0.0, dWeight = 0.0;
        reach.Measure(terms, &dFirst, &dWeight);
        pCandidates->push_back(zem::CrossingCandidate{pLine, dFirst, dFirst, zem::SeedDistance(*pLine, cursor)});
        pWeights->push_back(dWeight);
    }
}

// The largest |b| and |k| of the records that can be a first line within
// dRadius.
void AddPartners(const std::vector<zem::CrossingCandidate>& candidates, double dRadius, double* pIntercept,
                 double* pSlope) {
    for (const zem::CrossingCandidate& candidate : candidates) {
        if (!(candidate.dFirstReach <= dRadius)) continue;
        const zem::CarrierTerms terms = zem::MeasureCarrier(candidate.pRecord->m_dotStart, candidate.pRecord->m_dotEnd);
        if (terms.bVertical) continue;
        *pIntercept = std::max(*pIntercept, std::fabs(terms.dIntercept));
        *pSlope = std::max(*pSlope, std::fabs(terms.dSlope));
    }
}

void SetSecondReach(std::vector<zem::CrossingCandidate>* pCandidates, const std::vector<double>& weights,
                    double dPartnerTerm, bool bSteep) {
    for (std::size_t i = 0; i < pCandidates->size(); ++i) {
        zem::CrossingCandidate& candidate = (*pCandidates)[i];
        candidate.dSecondReach = zem::CrossingReach::SecondReach(candidate.dFirstReach, weights[i], dPartnerTerm);
        if (bSteep) candidate.dFirstReach = candidate.dSecondReach = -std::numeric_limits<double>::infinity();
    }
}

// The crossing of two tracking lines nearest the cursor, wherever it lies on
// either unbounded line; lines of one tracking point are paired too (they
// meet at the point unless parallel). With pfnSecond null the records of
// pfnFirst are paired among themselves, every i < j, record i first;
// otherwise every pfnFirst record (outer) with every pfnSecond record
// (inner), collected in two walks of the trace list. Ties go to the earlier
// pair in that order. zem::CrossingSearch tests only the pairs of that order
// that can win (tools/ZemCrossingSearch.h proves which): with a fine polar
// step, the few lines that pass near the cursor.
int SnapOntoTrackingCrossing(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnFirst,
                             zem::ExportTrackingLines pfnSecond, D_DOT* pCursor, double dAperture,
                             CZemTracePointList* pTraceList, CZemSnapResult* pResult) {
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;

    zem::ScratchLease<Scratch> scratch;
    const bool bOneKind = pfnSecond == nullptr;
    if (!CollectUsable(pTraceList, pfnFirst, &scratch->first)) return 0;
    if (!bOneKind && !CollectUsable(pTraceList, pfnSecond, &scratch->second)) return 0;

    const double dRadius = std::min(dAperture, zem::kNoCandidateDistance);
    if (!(dRadius > 0.0) || pCursor == nullptr || !std::isfinite(pCursor->x) || !std::isfinite(pCursor->y)) return 0;
    const D_DOT cursor = *pCursor;
    const zem::CrossingReach reach(cursor);

    bool bSteep = false;
    std::vector<zem::CrossingCandidate>& first = scratch->firstCandidates;
    std::vector<zem::CrossingCandidate>& second = scratch->secondCandidates;
    Measure(scratch->first, reach, cursor, &first, &scratch->firstWeights, &bSteep);
    if (!bOneKind) Measure(scratch->second, reach, cursor, &second, &scratch->secondWeights, &bSteep);
    double dIntercept = 0.0, dSlope = 0.0;
    AddPartners(first, dRadius, &dIntercept, &dSlope);
    if (!bOneKind) AddPartners(second, dRadius, &dIntercept, &dSlope);
    const double dPartnerTerm = zem::CrossingReach::PartnerTerm(dIntercept, dSlope);
    SetSecondReach(&first, scratch->firstWeights, dPartnerTerm, bSteep);
    if (!bOneKind) SetSecondReach(&second, scratch->secondWeights, dPartnerTerm, bSteep);

    zem::NearestCandidate<zem::CrossingPair> nearest;
    scratch->search.FindNearest(&first, bOneKind ? nullptr : &second, cursor, dRadius, &nearest);
    if (!nearest.IsInside(dAperture)) return 0;

    const zem::CrossingPair& winner = nearest.Best();
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pFirst->m_pSnapLine, winner.pFirst->m_lSection);
    pResult->AppendLine(winner.pSecond->m_pSnapLine, winner.pSecond->m_lSection);
    pResult->SetPosition(&winner.position);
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
