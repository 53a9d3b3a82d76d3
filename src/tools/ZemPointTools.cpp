/*
 * Finds the point nearest the cursor among point entities, polyline vertices or segment midpoints,
 * one tool for each kind. Each OnSnap offers its candidates to a NearestCandidate and writes the
 * result only after the winner passes the aperture test, returning 1, or 0 with nothing written.
 * The vertex and midpoint tools first drop far runs and far points by squared distance, then share
 * FillLineResult; the point tool measures each point that yields a position and afterwards
 * collects the vertices lying on the winner. Ties go to the candidate visited first, so list order
 * matters.
 */
#include "tools/ZemPointTools.h"

#include <cmath>

#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemVertexArray.h"

namespace {

// The vertex or segment a polyline tool snapped to.
struct LineCandidate {
    CZemSnapBaseLine* pLine = nullptr;
    // The index of the vertex itself for the vertex tool, but of the segment's first vertex for
    // the midpoint tool.
    long lSection = -1;
    D_DOT position{0.0, 0.0};
};

// Fills the result with the winning polyline, section and position when the
// winner lies strictly inside the aperture; 0 and untouched otherwise.
int FillLineResult(CZemBaseSnapTool* pTool, const zem::NearestCandidate<LineCandidate>& nearest, double dAperture,
                   CZemSnapResult* pResult) {
    // Tested before the fill begins, so a miss writes nothing: a winner at distance 5 with an
    // aperture of 5 is a miss.
    if (!nearest.IsInside(dAperture)) return 0;
    const LineCandidate& winner = nearest.Best();
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pLine, winner.lSection);
    pResult->SetPosition(&winner.position);
    fill.Commit();
    return 1;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemPointSnapTool, CZemBaseSnapTool)

CZemPointSnapTool::CZemPointSnapTool() = default;
CZemPointSnapTool::~CZemPointSnapTool() = default;

int CZemPointSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList,
                              CZemSnapLineList* pLineList, CZemTracePointList*, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pPointList == nullptr || pPointList->IsEmpty()) return 0;

    zem::NearestCandidate<CZemSnapBasePoint*> nearest;
    // GetNext moves pos on before either continue below, so a skipped entry cannot stall the loop.
    for (POSITION pos = pPointList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBasePoint* pPoint = pPointList->GetNext(pos);
        if (pPoint == nullptr) continue;
        D_DOT position;
        if (pPoint->GetPointPosition(&position) == 0) continue;
        // No squared-distance prefilter here: the distance is taken for each point that gives a
        // position, and of two equally near points the earlier in the list stays.
        nearest.Offer(zem::CalcDotDistance(&position, pCursor), pPoint);
    }
    if (!nearest.IsInside(dAperture)) return 0;

    CZemSnapBasePoint* pWinner = nearest.Best();
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(this);
    pResult->AppendPoint(pWinner);
    // The position is asked for again, straight into the result.
    D_DOT* pPosition = pResult->GetPosition();
    pWinner->GetPointPosition(pPosition);

    // Every candidate vertex on the point, one entry per vertex, so that a
    // tracking point acquired here offers the extension lines of each.
    zem::ForEachVertexArray(pLineList, zem::kMinVertexCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        // Compared with the snapped point, not the cursor, and axis by axis, so the aperture plays
        // no part. A polyline whose first and last vertices both lie on the point adds two
        // entries, sections 0 and nCount - 1.
        for (long i = 0; i < nCount; ++i) {
            if (std::fabs(pDots[i].x - pPosition->x) < zem::kCoincideTolerance &&
                std::fabs(pDots[i].y - pPosition->y) < zem::kCoincideTolerance)
                pResult->AppendLine(pLine, i);
        }
    });
    fill.Commit();
    return 1;
}

int CZemPointSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintPoint(pResult->GetPosition());
}

int CZemPointSnapTool::OnQueryTrace() { return 1; }

IMPLEMENT_DYNCREATE(CZemPortPntSnapTool, CZemBaseSnapTool)

CZemPortPntSnapTool::CZemPortPntSnapTool() = default;
CZemPortPntSnapTool::~CZemPortPntSnapTool() = default;

int CZemPortPntSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                                CZemTracePointList*, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::NearestCandidate<LineCandidate> nearest;
    // A squared length, to be compared only with dx * dx + dy * dy and never with a plain
    // distance.
    const double dReach = zem::SquaredReach(dAperture);
    const auto near = [&](const zem::SegmentBounds& bounds) { return zem::MayReachSquared(bounds, *pCursor, dReach); };
    zem::ForEachVertexArray(pLineList, zem::kMinVertexCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        zem::ForEachNearRun(pLine, pDots, nCount, near, [&](long nFirst, long nLast) {
            // A run counts segments, and segment i starts at vertex i, so the polyline's last
            // vertex starts none and must be added. With 5 vertices the segments are 0 to 3: a run
            // from 2 to 4 visits vertices 2, 3 and 4, while a run from 0 to 2 visits only 0 and 1,
            // leaving vertex 2 to the run that holds segment 2.
            const long nEnd = nLast == nCount - 1 ? nCount : nLast;
            for (long i = nFirst; i < nEnd; ++i) {
                const double dx = pCursor->x - pDots[i].x;
                const double dy = pCursor->y - pDots[i].y;
                // Only a cheap rejection: the reach is slightly wide, so a vertex just outside the
                // aperture may pass, and IsInside makes the exact decision later. A NaN coordinate
                // also passes, as its comparison is false, but Offer then refuses the NaN
                // distance.
                if (dx * dx + dy * dy > dReach) continue;
                nearest.Offer(zem::CalcDotDistance(pCursor, &pDots[i]), LineCandidate{pLine, i, pDots[i]});
            }
        });
    });
    return FillLineResult(this, nearest, dAperture, pResult);
}

int CZemPortPntSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintPortPnt(pResult->GetPosition());
}

int CZemPortPntSnapTool::OnQueryTrace() { return 1; }

IMPLEMENT_DYNCREATE(CZemMidPntSnapTool, CZemBaseSnapTool)

CZemMidPntSnapTool::CZemMidPntSnapTool() = default;
CZemMidPntSnapTool::~CZemMidPntSnapTool() = default;

int CZemMidPntSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                               CZemTracePointList*, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::NearestCandidate<LineCandidate> nearest;
    const double dReach = zem::SquaredReach(dAperture);
    // A midpoint that can win lies between its segment's vertices: the
    // rounded sum of two doubles lies between their doubles, and halving it
    // keeps it between them (an overflow gives an infinite midpoint, which
    // never passes the prefilter).
    const auto near = [&](const zem::SegmentBounds& bounds) { return zem::MayReachSquared(bounds, *pCursor, dReach); };
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        zem::ForEachNearRun(pLine, pDots, nCount, near, [&](long nFirst, long nLast) {
            // A zero-length segment is not skipped: its midpoint is its vertex.
            for (long i = nFirst; i < nLast; ++i) {
                // Reading vertex i + 1 is in range because nLast is at most nCount - 1. Vertices
                // (2, 0) and (6, 4) give the midpoint (4, 2).
                const D_DOT mid{(pDots[i].x + pDots[i + 1].x) * 0.5, (pDots[i].y + pDots[i + 1].y) * 0.5};
                const double dx = mid.x - pCursor->x;
                const double dy = mid.y - pCursor->y;
                if (dx * dx + dy * dy > dReach) continue;
                // The computed midpoint is stored with the candidate because it is no vertex and
                // could not be looked up from the section alone.
                nearest.Offer(zem::CalcDotDistance(&mid, pCursor), LineCandidate{pLine, i, mid});
            }
        });
    });
    return FillLineResult(this, nearest, dAperture, pResult);
}

int CZemMidPntSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintMidPnt(pResult->GetPosition());
}

// The other two tools keep the base class version; this override returns 0 and leaves the array as
// it was.
int CZemMidPntSnapTool::ExportAnalyzeLine(CZemSnapResult*, CZemAnalyzeLineArray*) { return 0; }
