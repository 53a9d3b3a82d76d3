#include "tools/ZemCurveCrossings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZemSnapMng/core/ZemSnapResult.h"
#include "geometry/ZemGeometry.h"
#include "model/ZemArcParts.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemPolarWindow.h"
#include "tools/ZemVertexArray.h"

namespace zem {

namespace {

// How many of the nearest segments and arcs are paired first, to bound the
// search (their pairs are offered then, and skipped in their turn).
constexpr std::size_t kSeedCount = 8;

double Magnitude(double dMagnitude, const D_DOT& p) {
    return std::max(dMagnitude, std::max(std::fabs(p.x), std::fabs(p.y)));
}

bool IsFinitePoint(const D_DOT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A crossing's place in the enumeration: the kind of pair (0 the segment
// pairs' winner, 1 segment with arc, 2 arc with arc), the pair's indices
// and the kernel's point number.
struct PairPlace {
    int nKind;
    std::size_t nFirst;
    std::size_t nSecond;
    int nPoint;
    bool operator<(const PairPlace& o) const {
        if (nKind != o.nKind) return nKind < o.nKind;
        if (nFirst != o.nFirst) return nFirst < o.nFirst;
        if (nSecond != o.nSecond) return nSecond < o.nSecond;
        return nPoint < o.nPoint;
    }
};

// The library's tie rule for candidates offered out of order: the strictly
// nearest wins, and at equal distance the earlier in the enumeration, which
// is the winner of offering them in that order to NearestCandidate.
class NearestInOrder {
public:
    void Offer(double dDistance, const PairPlace& place, const CurveCrossing& crossing) {
        // Of two crossings at 2.0, the first offered at place {1, 3, 0, 0} and the next at {1, 1,
        // 4, 0}, the second replaces the first. The comparisons are written so that a NaN distance
        // fails both and is dropped. m_bChosen keeps the initial m_place from taking part in a
        // tie.
        if (!(dDistance < m_dBest || (dDistance == m_dBest && m_bChosen && place < m_place))) return;
        if (!(dDistance < kNoCandidateDistance)) return;
        m_dBest = dDistance;
        m_place = place;
        m_best = crossing;
        m_bChosen = true;
    }
    double BestDistance() const { return m_dBest; }
    bool Finish(double dAperture, CurveCrossing* pWinner) const {
        if (!m_bChosen || !(dAperture > m_dBest)) return false;
        *pWinner = m_best;
        return true;
    }

private:
    double m_dBest = kNoCandidateDistance;
    PairPlace m_place{0, 0, 0, 0};
    CurveCrossing m_best;
    bool m_bChosen = false;
};

// Points are numbered as the kernel returns them, so two points of one pair at equal distance
// still have an order.
template <class Offer>
void CrossSegmentArc(const CurveSegment& segment, std::size_t nSegment, const CurveArc& arc, std::size_t nArc,
                     Offer offer) {
    D_DOT points[2];
    const int nPoints = IntersectArcSegment(arc.arc, segment.points, points);
    for (int i = 0; i < nPoints; ++i) {
        CurveCrossing crossing;
        crossing.pLine = segment.pLine;
        crossing.lSection = segment.lIndex;
        crossing.pFirstArc = arc.pArc;
        crossing.position = points[i];
        offer(crossing, PairPlace{1, nSegment, nArc, i});
    }
}

// The place and the point order follow the argument order, so pass the earlier arc first when the
// place matters. pLine stays null, which tells FillCurveCrossingResult to append no line.
template <class Offer>
void CrossArcArc(const CurveArc& first, std::size_t nFirst, const CurveArc& second, std::size_t nSecond, Offer offer) {
    D_DOT points[2];
    const int nPoints = IntersectArcArc(first.arc, second.arc, points);
    for (int i = 0; i < nPoints; ++i) {
        CurveCrossing crossing;
        crossing.pFirstArc = first.pArc;
        crossing.pSecondArc = second.pArc;
        crossing.position = points[i];
        offer(crossing, PairPlace{2, nFirst, nSecond, i});
    }
}

using Window = CurveCrossingSearch::Window;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Relative room of a window's half extent, far beyond the roundings of the
// square root and the products under it.
constexpr double kWindowSlack = 0x1p-20;

// The box around `middle` of half extents hx, hy; the whole plane when any
// bound is not finite, so that nothing is left out for an overflow.
Window Box(const D_DOT& middle, double hx, double hy, std::size_t nIndex) {
    const Window box{middle.x - hx, middle.y - hy, middle.x + hx, middle.y + hy, nIndex};
    if (std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY))
        return box;
    return Window{-kInfinity, -kInfinity, kInfinity, kInfinity, nIndex};
}

bool Overlap(const Window& a, const Window& b) {
    return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// The piece of the segment's carrier within dRadius of the cursor, about
// the cursor's foot, widened by twice the margin.
Window SegmentWindow(const CurveSegment& segment, const D_DOT& cursor, double dRadius, double dMargin,
                     std::size_t nIndex) {
    const D_DOT& p0 = segment.points[0];
    const double dx = segment.points[1].x - p0.x;
    const double dy = segment.points[1].y - p0.y;
    const double length = std::hypot(dx, dy);
    // A carrier without a usable direction has no foot to center on; an infinite half extent makes
    // Box return the whole plane.
    if (!(length > 0.0) || !std::isfinite(length)) return Box(p0, kInfinity, kInfinity, nIndex);
    const double ux = dx / length, uy = dy / length;
    const double t = (cursor.x - p0.x) * ux + (cursor.y - p0.y) * uy;
    const D_DOT foot{p0.x + t * ux, p0.y + t * uy};
    // The gap is lowered by the margin, which can only lengthen the half chord. With radius 5, gap
    // 3 and a negligible margin the half chord is 4; along the direction (0.6, 0.8) the box
    // reaches 2.4 in x and 3.2 in y.
    const double low = std::max(0.0, segment.dGap - dMargin);
    const double half = std::sqrt(std::max(0.0, dRadius * dRadius - low * low)) * (1.0 + kWindowSlack);
    return Box(foot, half * std::fabs(ux) + 2.0 * dMargin, half * std::fabs(uy) + 2.0 * dMargin, nIndex);
}

// The piece of the arc's circle within dRadius of the cursor, about the
// circle's point nearest the cursor, widened by twice the margin; the whole
// plane for a cursor too near the center to tell.
Window ArcWindow(const CurveArc& arc, const D_DOT& cursor, double dRadius, double dMargin, std::size_t nIndex) {
    const double cx = cursor.x - arc.arc.center.x;
    const double cy = cursor.y - arc.arc.center.y;
    const double D = std::hypot(cx, cy);
    // Dividing by the lowered distance widens the box. For a circle of radius 8 about the origin,
    // cursor (2, 0), dRadius 10 and a negligible margin, the nearest point is (8, 0), the gap 6
    // and the half extent sqrt(8 / 2 * (100 - 36)) = 16, which just reaches (-8, 0), itself 10
    // from the cursor.
    const double low = D - dMargin;
    if (!(low > 0.0) || !std::isfinite(D)) return Box(arc.arc.center, kInfinity, kInfinity, nIndex);
    const double r = arc.arc.radius;
    const D_DOT nearest{arc.arc.center.x + r * (cx / D), arc.arc.center.y + r * (cy / D)};
    const double gapLow = std::max(0.0, arc.dGap - dMargin);
    const double half =
        std::sqrt(std::max(0.0, (r / low) * (dRadius * dRadius - gapLow * gapLow))) * (1.0 + kWindowSlack) +
        2.0 * dMargin;
    return Box(nearest, half, half, nIndex);
}

// The index of a seed's window when the seed is out of reach.
constexpr std::size_t kOutOfReach = std::numeric_limits<std::size_t>::max();

// The (up to) kSeedCount entries of smallest gap; a NaN gap counts as none.
template <class Entry>
void PickSeeds(const std::vector<Entry>& entries, std::vector<const Entry*>* pSeeds) {
    pSeeds->clear();
    // A NaN would break the strict ordering partial_sort needs. The pointers go into entries,
    // which must not grow while the seeds are in use.
    for (const Entry& entry : entries)
        if (!std::isnan(entry.dGap)) pSeeds->push_back(&entry);
    const std::size_t nSeeds = std::min(kSeedCount, pSeeds->size());
    std::partial_sort(pSeeds->begin(), pSeeds->begin() + static_cast<std::ptrdiff_t>(nSeeds), pSeeds->end(),
                      [](const Entry* a, const Entry* b) { return a->dGap < b->dGap; });
    pSeeds->resize(nSeeds);
}

}  // namespace

double CircleGap(const ZemArc& arc, const D_DOT& cursor) {
    // The absolute value serves cursors inside the circle as well as outside: with radius 5,
    // distances 3 and 7 from the center both give 2. The whole circle counts, whatever part of it
    // the arc covers, so the true distance to the arc can be larger but not smaller, roundings
    // aside.
    const double gap = std::fabs(std::hypot(cursor.x - arc.center.x, cursor.y - arc.center.y) - arc.radius);
    return std::isfinite(gap) ? gap : std::nan("");
}

double CarrierGap(const D_DOT& start, const D_DOT& end, const D_DOT& cursor) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // The cross product over the length is the distance to the unbounded carrier: from (0, 0) to
    // (10, 0) with the cursor at (15, 3) it is 30 / 10 = 3, although the foot lies past the end. A
    // zero length gives 0 / 0 and so NaN, which InReach lets through.
    const double cross = dx * (cursor.y - start.y) - dy * (cursor.x - start.x);
    const double gap = std::fabs(cross) / std::hypot(dx, dy);
    return std::isfinite(gap) ? gap : std::nan("");
}

void CollectCurveArcs(CZemSnapArcList* pArcList, const D_DOT& cursor, std::vector<CurveArc>* pOut, double* pMagnitude) {
    if (pArcList == nullptr) return;
    for (POSITION pos = pArcList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseArc* pArc = pArcList->GetNext(pos);
        ZemArc arc;
        // An arc that cannot be read is left out, so indices into pOut count the arcs kept; their
        // relative order, which ties depend on, is still the list's.
        if (!ReadArc(pArc, &arc)) continue;
        pOut->push_back(CurveArc{pArc, arc, CircleGap(arc, cursor)});
        *pMagnitude = std::max(Magnitude(*pMagnitude, arc.center), arc.radius);
    }
}

bool CurveCrossingSearch::FindNearest(const D_DOT& cursor, double dAperture, CZemSnapLineList* pLineList,
                                      CZemSnapArcList* pArcList, const CrossingPair* pSegmentWinner,
                                      CurveCrossing* pWinner) {
    if (!IsFinitePoint(cursor) || !(dAperture > 0.0)) return false;
    NearestInOrder nearest;
    if (pSegmentWinner != nullptr) {
        CurveCrossing crossing;
        crossing.bSegmentPair = true;
        crossing.segmentPair = *pSegmentWinner;
        crossing.position = pSegmentWinner->position;
        nearest.Offer(CalcDotDistance(&pSegmentWinner->position, &cursor), PairPlace{0, 0, 0, 0}, crossing);
    }

    double dMagnitude = Magnitude(0.0, cursor);
    m_arcs.clear();
    m_segments.clear();
    CollectCurveArcs(pArcList, cursor, &m_arcs, &dMagnitude);
    if (m_arcs.empty()) return nearest.Finish(dAperture, pWinner);
    ForEachVertexArray(pLineList, kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        for (long i = 0; i + 1 < nCount; ++i) {
            if (!IsUsableSegment(pDots[i], pDots[i + 1])) continue;
            m_segments.push_back(
                CurveSegment{pLine, i, {pDots[i], pDots[i + 1]}, CarrierGap(pDots[i], pDots[i + 1], cursor)});
            dMagnitude = Magnitude(Magnitude(dMagnitude, pDots[i]), pDots[i + 1]);
        }
    });

    // The bound: the aperture, the segment pairs' winner and the seeds, real
    // pairs whose distances bound the winner's.
    const CurveReach reach(dMagnitude);
    double dBound = std::min(std::min(dAperture, kNoCandidateDistance), nearest.BestDistance());
    // The seeds' pairs are pairs of the enumeration, called as it calls them
    // (the earlier arc first): offered here, they are not tested again below.
    const auto offerAndBound = [&](const CurveCrossing& crossing, const PairPlace& place) {
        const double d = CalcDotDistance(&crossing.position, &cursor);
        nearest.Offer(d, place, crossing);
        if (d < dBound) dBound = d;
    };
    PickSeeds(m_arcs, &m_arcSeeds);
    PickSeeds(m_segments, &m_segmentSeeds);
    m_arcIsSeed.assign(m_arcs.size(), 0);
    m_segmentIsSeed.assign(m_segments.size(), 0);
    for (const CurveArc* pArc : m_arcSeeds) m_arcIsSeed[static_cast<std::size_t>(pArc - m_arcs.data())] = 1;
    for (const CurveSegment* pSegment : m_segmentSeeds)
        m_segmentIsSeed[static_cast<std::size_t>(pSegment - m_segments.data())] = 1;
    // The bound before the seeds (the aperture and the segment pairs'
    // winner) already holds the winner, so a seeds' pair whose windows at
    // it are apart, or with an entity out of its reach, has no crossing
    // that could win: it is neither crossed here nor, being a seeds' pair,
    // below. The windows, parallel to the seeds, are made again below.
    const double dSeedRadius = reach.Radius(dBound);
    m_arcWindows.clear();
    m_segmentWindows.clear();
    for (const CurveArc* pArc : m_arcSeeds) {
        const std::size_t n = static_cast<std::size_t>(pArc - m_arcs.data());
        m_arcWindows.push_back(reach.InReach(pArc->dGap, dBound)
                                   ? ArcWindow(*pArc, cursor, dSeedRadius, reach.Margin(), n)
                                   : Window{0.0, 0.0, 0.0, 0.0, kOutOfReach});
    }
    for (const CurveSegment* pSegment : m_segmentSeeds) {
        const std::size_t n = static_cast<std::size_t>(pSegment - m_segments.data());
        m_segmentWindows.push_back(reach.InReach(pSegment->dGap, dBound)
                                       ? SegmentWindow(*pSegment, cursor, dSeedRadius, reach.Margin(), n)
                                       : Window{0.0, 0.0, 0.0, 0.0, kOutOfReach});
    }
    const auto seedsMeet = [](const Window& a, const Window& b) {
        return a.nIndex != kOutOfReach && b.nIndex != kOutOfReach && Overlap(a, b);
    };
    for (const Window& segment : m_segmentWindows) {
        for (const Window& arc : m_arcWindows) {
            if (!seedsMeet(segment, arc)) continue;
            CrossSegmentArc(m_segments[segment.nIndex], segment.nIndex, m_arcs[arc.nIndex], arc.nIndex, offerAndBound);
        }
    }
    for (std::size_t p = 0; p < m_arcWindows.size(); ++p) {
        for (std::size_t q = p + 1; q < m_arcWindows.size(); ++q) {
            if (!seedsMeet(m_arcWindows[p], m_arcWindows[q])) continue;
            const std::size_t i = std::min(m_arcWindows[p].nIndex, m_arcWindows[q].nIndex);
            const std::size_t j = std::max(m_arcWindows[p].nIndex, m_arcWindows[q].nIndex);
            CrossArcArc(m_arcs[i], i, m_arcs[j], j, offerAndBound);
        }
    }

    // The windows of the entities in reach, the arcs' in order of minX.
    const double dRadius = reach.Radius(dBound);
    m_arcWindows.clear();
    m_segmentWindows.clear();
    for (std::size_t i = 0; i < m_arcs.size(); ++i)
        if (reach.InReach(m_arcs[i].dGap, dBound))
            m_arcWindows.push_back(ArcWindow(m_arcs[i], cursor, dRadius, reach.Margin(), i));
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        if (reach.InReach(m_segments[i].dGap, dBound))
            m_segmentWindows.push_back(SegmentWindow(m_segments[i], cursor, dRadius, reach.Margin(), i));
    std::sort(m_arcWindows.begin(), m_arcWindows.end(),
              [](const Window& a, const Window& b) { return a.minX < b.minX; });

    const auto offer = [&](const CurveCrossing& crossing, const PairPlace& place) {
        nearest.Offer(CalcDotDistance(&crossing.position, &cursor), place, crossing);
    };
    for (const Window& segment : m_segmentWindows) {
        for (const Window& arc : m_arcWindows) {
            if (arc.minX > segment.maxX) break;
            if (!Overlap(segment, arc) || (m_segmentIsSeed[segment.nIndex] && m_arcIsSeed[arc.nIndex])) continue;
            CrossSegmentArc(m_segments[segment.nIndex], segment.nIndex, m_arcs[arc.nIndex], arc.nIndex, offer);
        }
    }
    for (std::size_t p = 0; p < m_arcWindows.size(); ++p) {
        for (std::size_t q = p + 1; q < m_arcWindows.size(); ++q) {
            if (m_arcWindows[q].minX > m_arcWindows[p].maxX) break;
            if (!Overlap(m_arcWindows[p], m_arcWindows[q])) continue;
            if (m_arcIsSeed[m_arcWindows[p].nIndex] && m_arcIsSeed[m_arcWindows[q].nIndex]) continue;
            // The earlier arc of the list first, as the enumeration pairs them.
            const std::size_t i = std::min(m_arcWindows[p].nIndex, m_arcWindows[q].nIndex);
            const std::size_t j = std::max(m_arcWindows[p].nIndex, m_arcWindows[q].nIndex);
            CrossArcArc(m_arcs[i], i, m_arcs[j], j, offer);
        }
    }
    return nearest.Finish(dAperture, pWinner);
}

namespace {

// The records and arcs of one tracking-line crossing search.
struct TrackingArcScratch {
    std::vector<const CZemAnalyzeLine*> records;
    std::vector<CurveArc> arcs;
};

bool IsCrossingKind(const CZemAnalyzeLine* pLine) {
    return pLine->m_nKind == ANALYZELINE_LINE || pLine->m_nKind == ANALYZELINE_SEGMENT;
}

}  // namespace

bool FindNearestTrackingArcCrossing(const D_DOT& cursor, double dAperture, CZemSnapArcList* pArcList,
                                    CZemTracePointList* pTraceList, ExportTrackingLines pfnExport,
                                    CurveCrossing* pWinner) {
    if (!IsFinitePoint(cursor) || !(dAperture > 0.0)) return false;
    ScratchLease<TrackingArcScratch> scratch;
    std::vector<const CZemAnalyzeLine*>& records = scratch->records;
    std::vector<CurveArc>& arcs = scratch->arcs;
    records.clear();
    arcs.clear();
    const bool bPolar = pfnExport == &CZemSnapTracePoint::ExportPoleLine;
    ScratchLease<PolarScratch> polar;
    CZemAnalyzeLineList lines;  // borrowed records
    // The tracking points' lines as the walk asks for them: with none that
    // can cross, the arcs are not asked.
    auto collect = [&]() -> bool {
        lines.RemoveAll();
        if (bPolar) return CollectPolarViews(pTraceList, &polar->views);
        return CollectTrackingLines(pTraceList, pfnExport, &lines);
    };
    auto usable = [](const CZemAnalyzeLine* pLine) { return IsUsableTrackingLine(pLine) && IsCrossingKind(pLine); };
    if (!collect()) return false;
    bool bAny = false;
    if (bPolar) {
        bAny = std::any_of(polar->views.begin(), polar->views.end(), [&](const PolarLineView* pView) {
            return std::any_of(pView->Records().begin(), pView->Records().end(), usable);
        });
    } else {
        for (POSITION pos = lines.GetHeadPosition(); pos != nullptr && !bAny;) bAny = usable(lines.GetNext(pos));
    }
    if (!bAny) return false;
    double dMagnitude = Magnitude(0.0, cursor);
    CollectCurveArcs(pArcList, cursor, &arcs, &dMagnitude);

    // The arcs ran host code, which may have dropped the tracking points'
    // lines: the lines are taken again (without host calls unless they
    // were dropped, when the points generate them anew). The polar lines
    // go in by their windows (ZemPolarWindow.h), whose reach holds the arcs.
    if (!collect()) return false;
    const double dArcMagnitude = dMagnitude;
    auto take = [&](const CZemAnalyzeLine* pLine) {
        if (!usable(pLine)) return;
        records.push_back(pLine);
        dMagnitude = Magnitude(Magnitude(dMagnitude, pLine->m_dotStart), pLine->m_dotEnd);
    };
    if (bPolar) {
        for (const PolarLineView* pView : polar->views) {
            const double dReach = ArcWindowReach(dAperture, std::max(dArcMagnitude, pView->Magnitude()));
            ForEachPolarLineNear(*pView, cursor, dReach, &polar->indices, take);
        }
    } else {
        for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) take(lines.GetNext(pos));
    }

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
    // A segment winner carries its entities in segmentPair; its pLine and pFirstArc are null and
    // must not be appended.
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
