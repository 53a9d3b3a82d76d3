/*
 * Finds what a cursor should snap to among line, arc and tracking-line candidates by exhaustive
 * search, and maps library tool classes to the classes that search this way. A tool checks its
 * input lists, gathers plain records in a fixed order and offers each candidate, with its distance
 * from the cursor, to one NearestCandidate. A finishing helper then writes the winner into the
 * result and returns 1, or returns 0 and leaves the result untouched. Loop order is therefore part
 * of the answer, since it settles ties. The zemref functions share one static table of class pairs
 * to swap tool sets, translate classes and look up snap types.
 */
#include "reference/ZemReferenceTools.h"

#include <map>
#include <vector>

#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemGeometry.h"
#include "model/ZemArcParts.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemToolSets.h"
#include "tools/ZemToolTable.h"
#include "tools/ZemTrackingLines.h"
#include "tools/ZemVertexArray.h"

// Each tool is written the plain way: build every record, test every pair in
// the enumeration order, keep the strictly nearest crossing (the first pair
// wins ties), succeed strictly inside the aperture.

namespace {

// The two sources of a crossing, first the first record of the pair.
struct Crossing {
    // Finish appends the two sources in this order, so exchanging them changes the result even
    // though the point stays the same.
    CZemSnapBaseLine* pFirstLine = nullptr;
    long lFirstSection = 0;
    CZemSnapBaseLine* pSecondLine = nullptr;
    long lSecondSection = 0;
    D_DOT position{0.0, 0.0};
};

// One segment record per segment at least kMinLineLength long, candidate
// polylines in list order, segments in index order. Out of memory raises, as
// in every tool.
std::vector<CZemAnalyzeLine> BuildSegmentRecords(CZemSnapLineList* pLineList) {
    std::vector<CZemAnalyzeLine> records;
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        // A count of n gives n - 1 segments, and there is no segment from the last vertex back to
        // the first.
        for (long i = 0; i + 1 < nCount; ++i) {
            CZemAnalyzeLine record;
            // A skipped segment leaves no gap in the records but does not renumber the others: if
            // the middle one of three segments is refused, the records carry sections 0 and 2.
            if (!zem::SetAnalyzeLine(&pDots[i], &pDots[i + 1], ANALYZELINE_SEGMENT, &record)) continue;
            // The flat record list no longer shows which polyline a segment came from, so the
            // record carries its own source for the result.
            record.m_pSnapLine = pLine;
            record.m_lSection = i;
            records.push_back(record);
        }
    });
    return records;
}

// The usable records of every tracking point, oldest first, each point's own
// order; false at a null entry of the trace list.
bool CollectUsable(CZemTracePointList* pTraceList, zem::ExportTrackingLines pfnExport,
                   std::vector<const CZemAnalyzeLine*>* pOut) {
    // This list ends with the function while the pointers put in pOut are used afterwards, so the
    // records must belong to something that outlives it.
    CZemAnalyzeLineList lines;
    // Collecting is complete before pOut is touched, so a failure adds nothing to it.
    if (!zem::CollectTrackingLines(pTraceList, pfnExport, &lines)) return false;
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (zem::IsUsableTrackingLine(pLine)) pOut->push_back(pLine);
    }
    return true;
}

// Turns one pair into at most one candidate. A pair without a crossing drops out here, so the
// callers can loop over pairs without testing them. The candidate takes over source pointers and
// sections, not the addresses of the records.
void Offer(zem::NearestCandidate<Crossing>* pNearest, const CZemAnalyzeLine* pFirst, const CZemAnalyzeLine* pSecond,
           D_DOT* pCursor) {
    D_DOT crossing;
    if (!zem::IntersectAnalyzeLine(pFirst, pSecond, &crossing)) return;
    pNearest->Offer(
        zem::CalcDotDistance(&crossing, pCursor),
        Crossing{pFirst->m_pSnapLine, pFirst->m_lSection, pSecond->m_pSnapLine, pSecond->m_lSection, crossing});
}

// The aperture test comes before the first write, so a return of 0 means the result is as the
// caller left it. Best is read only once that test has held.
int Finish(const zem::NearestCandidate<Crossing>& nearest, double dAperture, CZemBaseSnapTool* pTool,
           CZemSnapResult* pResult) {
    if (!nearest.IsInside(dAperture)) return 0;
    const Crossing& winner = nearest.Best();
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pFirstLine, winner.lFirstSection);
    pResult->AppendLine(winner.pSecondLine, winner.lSecondSection);
    pResult->SetPosition(&winner.position);
    return 1;
}

// Segment records (outer, in order) with tracking records (inner, in order),
// the segment record first.
int SnapSegmentWithTracking(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor,
                            double dAperture, CZemSnapLineList* pLineList, CZemTracePointList* pTraceList,
                            CZemSnapResult* pResult) {
    // The null test must stand first, because IsEmpty is called through the pointer. Both lists
    // are needed for a crossing, so either one being empty ends the search before any record is
    // built.
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;
    const std::vector<CZemAnalyzeLine> segments = BuildSegmentRecords(pLineList);
    std::vector<const CZemAnalyzeLine*> tracking;
    // One null trace entry gives up the whole snap, even if other tracking points could have
    // supplied a crossing.
    if (!CollectUsable(pTraceList, pfnExport, &tracking)) return 0;

    zem::NearestCandidate<Crossing> nearest;
    // Two segments and two tracking records are offered as S0-T0, S0-T1, S1-T0, S1-T1. If S0-T1
    // and S1-T0 are equally near, S0-T1 stays, and exchanging the loops would reverse that.
    for (const CZemAnalyzeLine& segment : segments)
        for (const CZemAnalyzeLine* pLine : tracking) Offer(&nearest, &segment, pLine, pCursor);
    return Finish(nearest, dAperture, pTool, pResult);
}

// With pfnSecond null every pair i < j of one kind, record i first; otherwise
// every first-kind record (outer) with every second-kind record (inner).
int SnapTrackingWithTracking(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnFirst,
                             zem::ExportTrackingLines pfnSecond, D_DOT* pCursor, double dAperture,
                             CZemTracePointList* pTraceList, CZemSnapResult* pResult) {
    if (pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    std::vector<const CZemAnalyzeLine*> first;
    std::vector<const CZemAnalyzeLine*> second;
    if (!CollectUsable(pTraceList, pfnFirst, &first)) return 0;
    // The second export runs only when there is one to call; otherwise the second vector stays
    // empty and is not used.
    if (pfnSecond != nullptr && !CollectUsable(pTraceList, pfnSecond, &second)) return 0;

    zem::NearestCandidate<Crossing> nearest;
    if (pfnSecond == nullptr) {
        // Starting j after i keeps a record from being paired with itself and a pair from being
        // offered twice: four records give six pairs, and none or one gives no pair.
        for (std::size_t i = 0; i < first.size(); ++i)
            for (std::size_t j = i + 1; j < first.size(); ++j) Offer(&nearest, first[i], first[j], pCursor);
    } else {
        // Two kinds need the full product, so two first-kind and three second-kind records give
        // six pairs, with the first-kind record as first source in each.
        for (const CZemAnalyzeLine* pFirst : first)
            for (const CZemAnalyzeLine* pSecond : second) Offer(&nearest, pFirst, pSecond, pCursor);
    }
    return Finish(nearest, dAperture, pTool, pResult);
}

// One candidate vertex, midpoint or foot and where it lies.
struct LineCandidate {
    CZemSnapBaseLine* pLine = nullptr;
    // The vertex tool stores a vertex index here, the midpoint and foot tools the index of the
    // segment's first vertex. A polyline of four vertices thus yields 0 to 3 in the one case and 0
    // to 2 in the others.
    long lSection = -1;
    D_DOT position{0.0, 0.0};
};

// Works as Finish does, but a candidate here has a single source, so one line is appended instead
// of two.
int FinishLine(const zem::NearestCandidate<LineCandidate>& nearest, double dAperture, CZemBaseSnapTool* pTool,
               CZemSnapResult* pResult) {
    if (!nearest.IsInside(dAperture)) return 0;
    const LineCandidate& winner = nearest.Best();
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pLine, winner.lSection);
    pResult->SetPosition(&winner.position);
    return 1;
}

// A crossing involving an arc: the segment or tracking record's source
// (null for two arcs), the arcs, the point; or a segment pair.
struct CurveCrossing {
    // Selects which fields count. When true, FinishCurve takes the sources from segments and
    // ignores the line and arc pointers; when false it ignores segments and needs pFirstArc set.
    // The outer position is read in both cases.
    bool bSegmentPair = false;
    Crossing segments;
    CZemSnapBaseLine* pLine = nullptr;
    long lSection = -1;
    CZemSnapBaseArc* pFirstArc = nullptr;
    CZemSnapBaseArc* pSecondArc = nullptr;
    D_DOT position{0.0, 0.0};
};

// Keeps the arc's source pointer, needed for the result, beside its geometry, so that an arc is
// read once and not again for each pair.
struct RefArc {
    CZemSnapBaseArc* pArc;
    zem::ZemArc arc;
};

// Gives the readable arcs in list order. A null list counts as empty, and an arc that ReadArc
// refuses is left out, so the pair loops need no further checks.
std::vector<RefArc> ReadArcs(CZemSnapArcList* pArcList) {
    std::vector<RefArc> arcs;
    if (pArcList == nullptr) return arcs;
    for (POSITION pos = pArcList->GetHeadPosition(); pos != nullptr;) {
        // GetNext returns the current element and moves pos on, which is why the loop header has
        // no step of its own.
        CZemSnapBaseArc* pArc = pArcList->GetNext(pos);
        zem::ZemArc arc;
        if (zem::ReadArc(pArc, &arc)) arcs.push_back(RefArc{pArc, arc});
    }
    return arcs;
}

// Offers each intersection point of one pair as a candidate of its own. With a count of 0 nothing
// is offered and the array is not read. If both points of a pair are equally far from the cursor,
// the one with the lower index stays.
void OfferCurve(zem::NearestCandidate<CurveCrossing>* pNearest, const D_DOT* pCursor, CZemSnapBaseLine* pLine,
                long lSection, CZemSnapBaseArc* pFirst, CZemSnapBaseArc* pSecond, const D_DOT* pPoints, int nPoints) {
    for (int i = 0; i < nPoints; ++i) {
        CurveCrossing crossing;
        crossing.pLine = pLine;
        crossing.lSection = lSection;
        crossing.pFirstArc = pFirst;
        crossing.pSecondArc = pSecond;
        crossing.position = pPoints[i];
        pNearest->Offer(zem::CalcDotDistance(&pPoints[i], pCursor), crossing);
    }
}

int FinishCurve(const zem::NearestCandidate<CurveCrossing>& nearest, double dAperture, CZemBaseSnapTool* pTool,
                CZemSnapResult* pResult) {
    if (!nearest.IsInside(dAperture)) return 0;
    const CurveCrossing& winner = nearest.Best();
    // The fill is opened before the first write to the result and committed after the last, so a
    // new step that adds to the result belongs between the two.
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    if (winner.bSegmentPair) {
        pResult->AppendLine(winner.segments.pFirstLine, winner.segments.lFirstSection);
        pResult->AppendLine(winner.segments.pSecondLine, winner.segments.lSecondSection);
    } else {
        // The line goes in ahead of the arcs, and the arcs in the order they were paired: a
        // crossing of arcs 0 and 2 appends arc 0, then arc 2.
        if (winner.pLine != nullptr) pResult->AppendLine(winner.pLine, winner.lSection);
        pResult->AppendArc(winner.pFirstArc, ARCPART_CURVE);
        if (winner.pSecondArc != nullptr) pResult->AppendArc(winner.pSecondArc, ARCPART_CURVE);
    }
    pResult->SetPosition(&winner.position);
    fill.Commit();
    return 1;
}

// Every arc (outer) with every usable tracking record of one kind (inner).
int SnapArcWithTracking(CZemBaseSnapTool* pTool, zem::ExportTrackingLines pfnExport, D_DOT* pCursor, double dAperture,
                        CZemSnapArcList* pArcList, CZemTracePointList* pTraceList, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pTraceList == nullptr || pTraceList->IsEmpty()) return 0;
    if (pArcList == nullptr || pArcList->IsEmpty()) return 0;
    std::vector<const CZemAnalyzeLine*> tracking;
    if (!CollectUsable(pTraceList, pfnExport, &tracking)) return 0;
    const std::vector<RefArc> arcs = ReadArcs(pArcList);
    zem::NearestCandidate<CurveCrossing> nearest;
    for (const RefArc& arc : arcs) {
        for (const CZemAnalyzeLine* pLine : tracking) {
            const D_DOT line[2] = {pLine->m_dotStart, pLine->m_dotEnd};
            // Two places are enough, because a straight line meets a circle in at most two points.
            D_DOT points[2];
            // The count starts at 0, so a record that is neither a line nor a segment offers
            // nothing and the unfilled points stay unread. The kind decides whether the arc is met
            // with the line or with the segment between the same two dots.
            int nPoints = 0;
            if (pLine->m_nKind == ANALYZELINE_LINE) nPoints = zem::IntersectArcLine(arc.arc, line, points);
            if (pLine->m_nKind == ANALYZELINE_SEGMENT) nPoints = zem::IntersectArcSegment(arc.arc, line, points);
            OfferCurve(&nearest, pCursor, pLine->m_pSnapLine, pLine->m_lSection, arc.pArc, nullptr, points, nPoints);
        }
    }
    return FinishCurve(nearest, dAperture, pTool, pResult);
}

// The lookups compare these pointers by address, which works because RUNTIME_CLASS yields the one
// static descriptor of a class.
struct Twin {
    const CRuntimeClass* pLibrary;
    const CRuntimeClass* pReference;
};

// The table's reference column: every library tool with its twin (itself
// when it has nothing to prune).
#define ZEMREF_TWIN(toolClass, snapType, nFullPosition, nSimplePosition, nAllPosition, referenceTwin) \
    Twin{RUNTIME_CLASS(toolClass), RUNTIME_CLASS(referenceTwin)},

const Twin* Twins(std::size_t* pCount) {
    // Each table row expands to one Twin, and the snap type and positions in the row are dropped.
    // The array is static, so the returned pointer stays valid after the call, and the count
    // follows the table when rows are added.
    static const Twin kTwins[] = {ZEM_TOOL_TABLE(ZEMREF_TWIN)};
    *pCount = sizeof(kTwins) / sizeof(kTwins[0]);
    return kTwins;
}

#undef ZEMREF_TWIN

}  // namespace

// Defines a whole tool around one export function, given as a pointer to member. The parameter
// without a name is the point list, which these tools do not use. Each line but the last must end
// in its backslash, so a line comment inside the body would swallow the lines after it.
#define ZEMREF_IMPLEMENT_SEGMENT_TOOL(name, exportFn)                                                            \
    IMPLEMENT_DYNCREATE(name, CZemBaseSnapTool)                                                                  \
    int name::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,          \
                     CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {                             \
        return SnapSegmentWithTracking(this, exportFn, pCursor, dAperture, pLineList, pTracePointList, pResult); \
    }

// Passing nullptr as secondFn makes the tool pair the records of firstFn among themselves. Point
// and line lists are both ignored.
#define ZEMREF_IMPLEMENT_TRACKING_TOOL(name, firstFn, secondFn)                                                 \
    IMPLEMENT_DYNCREATE(name, CZemBaseSnapTool)                                                                 \
    int name::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,                   \
                     CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {                            \
        return SnapTrackingWithTracking(this, firstFn, secondFn, pCursor, dAperture, pTracePointList, pResult); \
    }

// The constructors are protected, so tools are created through their runtime class. The base named
// here must match the one in the class declaration.
IMPLEMENT_DYNCREATE(CZemRefLineIntersectSnapTool, CZemBaseSnapTool)

int CZemRefLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                         CZemSnapLineList* pLineList, CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;
    const std::vector<CZemAnalyzeLine> records = BuildSegmentRecords(pLineList);
    zem::NearestCandidate<Crossing> nearest;
    // Segments of the same polyline are paired too, including neighbours that share a vertex.
    // Whether such a shared end counts as a crossing is decided by IntersectAnalyzeLine alone.
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::size_t j = i + 1; j < records.size(); ++j) Offer(&nearest, &records[i], &records[j], pCursor);
    return Finish(nearest, dAperture, this, pResult);
}

IMPLEMENT_DYNCREATE(CZemRefCurveIntersectSnapTool, CZemCurveSnapTool)

int CZemRefCurveIntersectSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                                CZemSnapLineList* pLineList, CZemSnapArcList* pArcList,
                                                CZemTracePointList*, CZemSnapResult* pResult) {
    if (pCursor == nullptr) return 0;
    // An empty line list does not end the search here, because two arcs can cross without any
    // segment.
    const std::vector<CZemAnalyzeLine> records = BuildSegmentRecords(pLineList);
    const std::vector<RefArc> arcs = ReadArcs(pArcList);
    // One candidate holder serves all three passes below. If a segment pair and an arc pair both
    // lie 2.0 from the cursor, the segment pair wins because its pass runs first, while an arc
    // pair at 1.5 still replaces it.
    zem::NearestCandidate<CurveCrossing> nearest;
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            D_DOT crossing;
            if (!zem::IntersectAnalyzeLine(&records[i], &records[j], &crossing)) continue;
            CurveCrossing pair;
            pair.bSegmentPair = true;
            pair.segments = Crossing{records[i].m_pSnapLine, records[i].m_lSection, records[j].m_pSnapLine,
                                     records[j].m_lSection, crossing};
            // The point is stored a second time because FinishCurve reads the outer position, not
            // the one inside segments.
            pair.position = crossing;
            nearest.Offer(zem::CalcDotDistance(&crossing, pCursor), pair);
        }
    }
    // Segments are the outer loop here, whereas SnapArcWithTracking has the arcs outside. Ties are
    // settled differently in the two, so the loops cannot simply be made alike.
    for (const CZemAnalyzeLine& record : records) {
        const D_DOT segment[2] = {record.m_dotStart, record.m_dotEnd};
        for (const RefArc& arc : arcs) {
            D_DOT points[2];
            const int nPoints = zem::IntersectArcSegment(arc.arc, segment, points);
            OfferCurve(&nearest, pCursor, record.m_pSnapLine, record.m_lSection, arc.pArc, nullptr, points, nPoints);
        }
    }
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        for (std::size_t j = i + 1; j < arcs.size(); ++j) {
            D_DOT points[2];
            const int nPoints = zem::IntersectArcArc(arcs[i].arc, arcs[j].arc, points);
            // The null line makes FinishCurve append the two arcs only, and the -1 beside it is
            // then not read.
            OfferCurve(&nearest, pCursor, nullptr, -1, arcs[i].pArc, arcs[j].pArc, points, nPoints);
        }
    }
    return FinishCurve(nearest, dAperture, this, pResult);
}

IMPLEMENT_DYNCREATE(CZemRefExtendCurveIntersectSnapTool, CZemCurveSnapTool)

int CZemRefExtendCurveIntersectSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                                      CZemSnapLineList*, CZemSnapArcList* pArcList,
                                                      CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    // This tool and the polar one below differ only in the export function handed on; the line
    // list plays no part in either.
    return SnapArcWithTracking(this, &CZemSnapTracePoint::ExportExtension, pCursor, dAperture, pArcList,
                               pTracePointList, pResult);
}

IMPLEMENT_DYNCREATE(CZemRefPoleCurveIntersectSnapTool, CZemCurveSnapTool)

int CZemRefPoleCurveIntersectSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                                    CZemSnapLineList*, CZemSnapArcList* pArcList,
                                                    CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    return SnapArcWithTracking(this, &CZemSnapTracePoint::ExportPoleLine, pCursor, dAperture, pArcList, pTracePointList,
                               pResult);
}

IMPLEMENT_DYNCREATE(CZemRefPortPntSnapTool, CZemBaseSnapTool)

int CZemRefPortPntSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                                   CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;
    zem::NearestCandidate<LineCandidate> nearest;
    zem::ForEachVertexArray(pLineList, zem::kMinVertexCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        // The last vertex is included. If a polyline ends where it starts, both vertices are
        // equally near and index 0 is kept.
        for (long i = 0; i < nCount; ++i)
            nearest.Offer(zem::CalcDotDistance(pCursor, &pDots[i]), LineCandidate{pLine, i, pDots[i]});
    });
    return FinishLine(nearest, dAperture, this, pResult);
}

IMPLEMENT_DYNCREATE(CZemRefMidPntSnapTool, CZemBaseSnapTool)

int CZemRefMidPntSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                                  CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;
    zem::NearestCandidate<LineCandidate> nearest;
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        for (long i = 0; i + 1 < nCount; ++i) {
            // The segment from (0, 0) to (10, 4) gives (5, 2). No length is tested here, so a
            // segment of length zero offers its own vertex position as a midpoint.
            const D_DOT mid{(pDots[i].x + pDots[i + 1].x) * 0.5, (pDots[i].y + pDots[i + 1].y) * 0.5};
            nearest.Offer(zem::CalcDotDistance(&mid, pCursor), LineCandidate{pLine, i, mid});
        }
    });
    return FinishLine(nearest, dAperture, this, pResult);
}

IMPLEMENT_DYNCREATE(CZemRefNearLineFootSnapTool, CZemBaseSnapTool)

int CZemRefNearLineFootSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                        CZemSnapLineList* pLineList, CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;
    zem::NearestCandidate<LineCandidate> nearest;
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        for (long i = 0; i + 1 < nCount; ++i) {
            const D_DOT segment[2] = {pDots[i], pDots[i + 1]};
            D_DOT foot;
            // Any return other than 1 drops the segment. For a segment from (0, 0) to (10, 0) and
            // a cursor at (4, 3) the foot is (4, 0) at distance 3, which snaps with an aperture of
            // 5 but not with one of exactly 3.
            if (zem::CalcLineFoot(segment, pCursor->x, pCursor->y, &foot) != 1) continue;
            nearest.Offer(zem::CalcDotDistance(&foot, pCursor), LineCandidate{pLine, i, foot});
        }
    });
    return FinishLine(nearest, dAperture, this, pResult);
}

// In the tool with two exports the extension records come first, so they form the outer loop and
// are appended to the result before the polar ones.
ZEMREF_IMPLEMENT_SEGMENT_TOOL(CZemRefExtendLineIntersectSnapTool, &CZemSnapTracePoint::ExportExtension)
ZEMREF_IMPLEMENT_SEGMENT_TOOL(CZemRefPoleLineIntersectSnapTool, &CZemSnapTracePoint::ExportPoleLine)
ZEMREF_IMPLEMENT_TRACKING_TOOL(CZemRefPoleExtIntersectSnapTool, &CZemSnapTracePoint::ExportExtension,
                               &CZemSnapTracePoint::ExportPoleLine)
ZEMREF_IMPLEMENT_TRACKING_TOOL(CZemRefPoleIntersectSnapTool, &CZemSnapTracePoint::ExportPoleLine, nullptr)
ZEMREF_IMPLEMENT_TRACKING_TOOL(CZemRefExtIntersectSnapTool, &CZemSnapTracePoint::ExportExtension, nullptr)

namespace zemref {

namespace {

// The twins of a library tool set, in its order.
void SetReferenceTools(CZemSnapManager& manager, CRuntimeClass* const* (*pfnSet)(std::size_t*)) {
    // Clearing first makes the set replace the manager's tools instead of adding to them.
    manager.RemoveAllTool();
    std::size_t nClasses = 0;
    const CRuntimeClass* const* ppClasses = pfnSet(&nClasses);
    // Tools are appended in the order of the library set. A class without a twin comes back from
    // ReferenceClassOf unchanged, so no place in the set is lost. The cast is there because
    // AppendTool takes a non-const class.
    for (std::size_t i = 0; i < nClasses; ++i)
        manager.AppendTool(const_cast<CRuntimeClass*>(ReferenceClassOf(ppClasses[i])));
}

}  // namespace

void SetReferenceFullSnapTool(CZemSnapManager& manager) { SetReferenceTools(manager, &zem::FullSnapToolClasses); }
void SetReferenceAllSnapTool(CZemSnapManager& manager) { SetReferenceTools(manager, &zem::AllSnapToolClasses); }

// Accepts a class from either column, so it can be applied to its own answer without changing it.
// A null or unknown class matches no row and gives null.
const CRuntimeClass* LibraryClassOf(const CRuntimeClass* pClass) {
    std::size_t nTwins = 0;
    const Twin* pTwins = Twins(&nTwins);
    for (std::size_t i = 0; i < nTwins; ++i)
        if (pTwins[i].pReference == pClass || pTwins[i].pLibrary == pClass) return pTwins[i].pLibrary;
    return nullptr;
}

// Looks in the library column only. Whatever is not found there, including a reference class or
// null, is returned as given.
const CRuntimeClass* ReferenceClassOf(const CRuntimeClass* pLibraryClass) {
    std::size_t nTwins = 0;
    const Twin* pTwins = Twins(&nTwins);
    for (std::size_t i = 0; i < nTwins; ++i)
        if (pTwins[i].pLibrary == pLibraryClass) return pTwins[i].pReference;
    return pLibraryClass;
}

enum_ZemSnapType SnapTypeOf(const CRuntimeClass* pClass) {
    // The map is keyed by library class, so a tool and its twin share one entry and a temporary
    // tool is created once for both. It is used without a lock, so calls must not overlap.
    static std::map<const CRuntimeClass*, enum_ZemSnapType> s_types;
    const CRuntimeClass* pLibrary = LibraryClassOf(pClass);
    if (pLibrary == nullptr) return SNAPTYPE_NONE;
    const auto found = s_types.find(pLibrary);
    if (found != s_types.end()) return found->second;
    // The library's own answer, from a result naming a tool of that class.
    OwnedTool tool(pLibrary);
    CZemSnapResult result;
    result.SetBaseSnapTool(tool.get());
    const enum_ZemSnapType type = result.GetSnapType();
    // The result is cleared while the tool it names still exists. The locals then go in reverse
    // order, the result before the tool.
    result.SetNull();
    s_types[pLibrary] = type;
    return type;
}

// A null class, or one whose CreateObject yields nothing, leaves a null tool, so get can return
// null. The cast is unchecked: the class passed in must derive from CZemBaseSnapTool.
OwnedTool::OwnedTool(const CRuntimeClass* pClass) {
    CObject* pObject = pClass != nullptr ? pClass->CreateObject() : nullptr;
    m_pTool = static_cast<CZemBaseSnapTool*>(pObject);
}

// The tools declare their destructors protected, so the delete goes through CObject, whose public
// virtual destructor reaches the right class. A null tool is fine here, as deleting null does
// nothing.
OwnedTool::~OwnedTool() { delete static_cast<CObject*>(m_pTool); }

}  // namespace zemref
