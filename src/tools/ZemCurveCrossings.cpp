#include "tools/ZemCurveCrossings.h"

#include <algorithm>
#include <cmath>

#include "ZemSnapMng/core/ZemSnapResult.h"
#include "geometry/ZemGeometry.h"
#include "model/ZemArcParts.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemVertexArray.h"

namespace zem {

namespace {

// How many of the nearest segments and arcs are paired first, only to
// bound the search (their pairs are offered again in their turn).
constexpr std::size_t kSeedCount = 8;

double Magnitude(double dMagnitude, const D_DOT& p) {
    return std::max(dMagnitude, std::max(std::fabs(p.x), std::fabs(p.y)));
}

bool IsFinitePoint(const D_DOT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

template <class Offer>
void CrossSegmentArc(const CurveSegment& segment, const CurveArc& arc, Offer offer) {
    D_DOT points[2];
    const int nPoints = IntersectArcSegment(arc.arc, segment.points, points);
    for (int i = 0; i < nPoints; ++i) {
        CurveCrossing crossing;
        crossing.pLine = segment.pLine;
        crossing.lSection = segment.lIndex;
        crossing.pFirstArc = arc.pArc;
        crossing.position = points[i];
        offer(crossing);
    }
}

template <class Offer>
void CrossArcArc(const CurveArc& first, const CurveArc& second, Offer offer) {
    D_DOT points[2];
    const int nPoints = IntersectArcArc(first.arc, second.arc, points);
    for (int i = 0; i < nPoints; ++i) {
        CurveCrossing crossing;
        crossing.pFirstArc = first.pArc;
        crossing.pSecondArc = second.pArc;
        crossing.position = points[i];
        offer(crossing);
    }
}

// The (up to) kSeedCount entries of smallest gap; a NaN gap counts as none.
template <class Entry>
void PickSeeds(const std::vector<Entry>& entries, std::vector<const Entry*>* pSeeds) {
    pSeeds->clear();
    for (const Entry& entry : entries)
        if (!std::isnan(entry.dGap)) pSeeds->push_back(&entry);
    const std::size_t nSeeds = std::min(kSeedCount, pSeeds->size());
    std::partial_sort(pSeeds->begin(), pSeeds->begin() + static_cast<std::ptrdiff_t>(nSeeds), pSeeds->end(),
                      [](const Entry* a, const Entry* b) { return a->dGap < b->dGap; });
    pSeeds->resize(nSeeds);
}

}  // namespace

double CircleGap(const ZemArc& arc, const D_DOT& cursor) {
    const double gap = std::fabs(std::hypot(cursor.x - arc.center.x, cursor.y - arc.center.y) - arc.radius);
    return std::isfinite(gap) ? gap : std::nan("");
}

double CarrierGap(const D_DOT& start, const D_DOT& end, const D_DOT& cursor) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double cross = dx * (cursor.y - start.y) - dy * (cursor.x - start.x);
    const double gap = std::fabs(cross) / std::hypot(dx, dy);
    return std::isfinite(gap) ? gap : std::nan("");
}

void CollectCurveArcs(CZemSnapArcList* pArcList, const D_DOT& cursor, std::vector<CurveArc>* pOut,
                      double* pMagnitude) {
    if (pArcList == nullptr) return;
    for (POSITION pos = pArcList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseArc* pArc = pArcList->GetNext(pos);
        ZemArc arc;
        if (!ReadArc(pArc, &arc)) continue;
        pOut->push_back(CurveArc{pArc, arc, CircleGap(arc, cursor)});
        *pMagnitude = std::max(Magnitude(*pMagnitude, arc.center), arc.radius);
    }
}

bool CurveCrossingSearch::FindNearest(const D_DOT& cursor, double dAperture, CZemSnapLineList* pLineList,
                                      CZemSnapArcList* pArcList, const CrossingPair* pSegmentWinner,
                                      CurveCrossing* pWinner) {
    if (!IsFinitePoint(cursor) || !(dAperture > 0.0)) return false;
    NearestCandidate<CurveCrossing> nearest;
    if (pSegmentWinner != nullptr) {
        CurveCrossing crossing;
        crossing.bSegmentPair = true;
        crossing.segmentPair = *pSegmentWinner;
        crossing.position = pSegmentWinner->position;
        nearest.Offer(CalcDotDistance(&pSegmentWinner->position, &cursor), crossing);
    }

    double dMagnitude = Magnitude(0.0, cursor);
    m_arcs.clear();
    m_segments.clear();
    CollectCurveArcs(pArcList, cursor, &m_arcs, &dMagnitude);
    if (!m_arcs.empty()) {
        ForEachVertexArray(pLineList, kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
            for (long i = 0; i + 1 < nCount; ++i) {
                if (!IsUsableSegment(pDots[i], pDots[i + 1])) continue;
                m_segments.push_back(
                    CurveSegment{pLine, i, {pDots[i], pDots[i + 1]}, CarrierGap(pDots[i], pDots[i + 1], cursor)});
                dMagnitude = Magnitude(Magnitude(dMagnitude, pDots[i]), pDots[i + 1]);
            }
        });
    }

    const CurveReach reach(dMagnitude);
    double dBound = std::min(std::min(dAperture, kNoCandidateDistance), nearest.BestDistance());
    const auto bound = [&](const CurveCrossing& crossing) {
        const double d = CalcDotDistance(&crossing.position, &cursor);
        if (d < dBound) dBound = d;
    };
    // The seeds: real pairs, so their distances bound the winner's.
    PickSeeds(m_arcs, &m_arcsInReach);
    PickSeeds(m_segments, &m_segmentsInReach);
    for (const CurveSegment* pSegment : m_segmentsInReach)
        for (const CurveArc* pArc : m_arcsInReach) CrossSegmentArc(*pSegment, *pArc, bound);
    for (std::size_t i = 0; i < m_arcsInReach.size(); ++i)
        for (std::size_t j = i + 1; j < m_arcsInReach.size(); ++j)
            CrossArcArc(*m_arcsInReach[i], *m_arcsInReach[j], bound);

    m_arcsInReach.clear();
    m_segmentsInReach.clear();
    for (const CurveArc& arc : m_arcs)
        if (reach.InReach(arc.dGap, dBound)) m_arcsInReach.push_back(&arc);
    for (const CurveSegment& segment : m_segments)
        if (reach.InReach(segment.dGap, dBound)) m_segmentsInReach.push_back(&segment);

    const auto offer = [&](const CurveCrossing& crossing) {
        if (nearest.Offer(CalcDotDistance(&crossing.position, &cursor), crossing))
            dBound = std::min(dBound, nearest.BestDistance());
    };
    for (const CurveSegment* pSegment : m_segmentsInReach) {
        if (!reach.InReach(pSegment->dGap, dBound)) continue;
        for (const CurveArc* pArc : m_arcsInReach)
            if (reach.InReach(pArc->dGap, dBound)) CrossSegmentArc(*pSegment, *pArc, offer);
    }
    for (std::size_t i = 0; i < m_arcsInReach.size(); ++i) {
        if (!reach.InReach(m_arcsInReach[i]->dGap, dBound)) continue;
        for (std::size_t j = i + 1; j < m_arcsInReach.size(); ++j)
            if (reach.InReach(m_arcsInReach[j]->dGap, dBound)) CrossArcArc(*m_arcsInReach[i], *m_arcsInReach[j], offer);
    }
    if (!nearest.IsInside(dAperture)) return false;
    *pWinner = nearest.Best();
    return true;
}

bool FindNearestTrackingArcCrossing(const D_DOT& cursor, double dAperture, CZemSnapArcList* pArcList,
                                    CZemTracePointList* pTraceList, ExportTrackingLines pfnExport,
                                    CurveCrossing* pWinner) {
    if (!IsFinitePoint(cursor) || !(dAperture > 0.0)) return false;
    CZemAnalyzeLineList lines;  // borrowed records
    if (!CollectTrackingLines(pTraceList, pfnExport, &lines)) return false;
    std::vector<const CZemAnalyzeLine*> records;
    double dMagnitude = Magnitude(0.0, cursor);
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (!IsUsableTrackingLine(pLine)) continue;
        if (pLine->m_nKind != ANALYZELINE_LINE && pLine->m_nKind != ANALYZELINE_SEGMENT) continue;
        records.push_back(pLine);
        dMagnitude = Magnitude(Magnitude(dMagnitude, pLine->m_dotStart), pLine->m_dotEnd);
    }
    if (records.empty()) return false;
    std::vector<CurveArc> arcs;
    CollectCurveArcs(pArcList, cursor, &arcs, &dMagnitude);

    const CurveReach reach(dMagnitude);
    NearestCandidate<CurveCrossing> nearest;
    for (const CurveArc& arc : arcs) {
        if (!reach.InReach(arc.dGap, std::min(std::min(dAperture, kNoCandidateDistance), nearest.BestDistance())))
            continue;
        for (const CZemAnalyzeLine* pRecord : records) {
            const D_DOT line[2] = {pRecord->m_dotStart, pRecord->m_dotEnd};
            D_DOT points[2];
            const int nPoints = pRecord->m_nKind == ANALYZELINE_LINE ? IntersectArcLine(arc.arc, line, points)
                                                                     : IntersectArcSegment(arc.arc, line, points);
            for (int i = 0; i < nPoints; ++i) {
                CurveCrossing crossing;
                crossing.pLine = pRecord->m_pSnapLine;
                crossing.lSection = pRecord->m_lSection;
                crossing.pFirstArc = arc.pArc;
                crossing.position = points[i];
                nearest.Offer(CalcDotDistance(&crossing.position, &cursor), crossing);
            }
        }
    }
    if (!nearest.IsInside(dAperture)) return false;
    *pWinner = nearest.Best();
    return true;
}

void FillCurveCrossingResult(CZemBaseSnapTool* pTool, const CurveCrossing& winner, CZemSnapResult* pResult) {
    if (winner.bSegmentPair) {
        FillCrossingResult(pTool, winner.segmentPair, pResult);
        return;
    }
    ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    if (winner.pLine != nullptr) pResult->AppendLine(winner.pLine, winner.lSection);
    pResult->AppendArc(winner.pFirstArc, ARCPART_CURVE);
    if (winner.pSecondArc != nullptr) pResult->AppendArc(winner.pSecondArc, ARCPART_CURVE);
    pResult->SetPosition(&winner.position);
    fill.Commit();
}

}  // namespace zem
