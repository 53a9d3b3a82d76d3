/*
 * Snaps to points that depend on two positions: the base point decides where the candidates lie,
 * and the cursor decides which of them wins. Both tools fetch the base point through FiniteBase,
 * collect candidates in one NearestCandidate, and leave the aperture test and the writing of the
 * result to Finish. The loop over arcs is shared and receives the geometry as a function pointer,
 * while segments are searched by the perpendicular tool alone.
 */
#include "tools/ZemBasePointTools.h"

#include <cmath>

#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemGeometry.h"
#include "geometry/ZemSegmentFoot.h"
#include "model/ZemArcParts.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemVertexArray.h"

namespace {

// A point seen from the base point: on a segment (pLine, lSection) or on an
// arc.
struct BaseCandidate {
    // Either pLine or pArc is set in an offered candidate and the other is null; Finish tells the
    // two kinds apart by that.
    CZemSnapBaseLine* pLine = nullptr;
    long lSection = -1;
    CZemSnapBaseArc* pArc = nullptr;
    D_DOT position{0.0, 0.0};
};

using ArcPointsFrom = int (*)(const zem::ZemArc&, const D_DOT&, D_DOT*);

// The points pfnPoints gives for every candidate arc whose geometry is
// accepted, in list order, offered to *pNearest.
void OfferArcPoints(CZemSnapArcList* pArcList, const D_DOT& base, const D_DOT& cursor, ArcPointsFrom pfnPoints,
                    zem::NearestCandidate<BaseCandidate>* pNearest) {
    // The perpendicular tool passes its arc list untested, since segments alone may give it a
    // result.
    if (pArcList == nullptr) return;
    for (POSITION pos = pArcList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseArc* pArc = pArcList->GetNext(pos);
        zem::ZemArc arc;
        if (!zem::ReadArc(pArc, &arc)) continue;
        // A function passed as pfnPoints may write and count at most two points.
        D_DOT points[2];
        const int nPoints = pfnPoints(arc, base, points);
        for (int i = 0; i < nPoints; ++i)
            pNearest->Offer(zem::CalcDotDistance(&points[i], &cursor), BaseCandidate{nullptr, -1, pArc, points[i]});
    }
}

// The base point the tool was handed, when it is finite.
bool FiniteBase(const CZemCurveSnapTool& tool, D_DOT* pBase) {
    // The coordinates are read only after GetSnapBasePoint has answered nonzero, so the order of
    // these tests matters.
    return tool.GetSnapBasePoint(pBase) != 0 && std::isfinite(pBase->x) && std::isfinite(pBase->y);
}

int Finish(CZemBaseSnapTool* pTool, const zem::NearestCandidate<BaseCandidate>& nearest, double dAperture,
           CZemSnapResult* pResult) {
    if (!nearest.IsInside(dAperture)) return 0;
    const BaseCandidate& winner = nearest.Best();
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    if (winner.pLine != nullptr) pResult->AppendLine(winner.pLine, winner.lSection);
    // The point depends on the base point and is no fixed part of the arc, hence the general curve
    // part.
    if (winner.pArc != nullptr) pResult->AppendArc(winner.pArc, ARCPART_CURVE);
    pResult->SetPosition(&winner.position);
    fill.Commit();
    return 1;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemTangentSnapTool, CZemCurveSnapTool)

CZemTangentSnapTool::CZemTangentSnapTool() = default;
CZemTangentSnapTool::~CZemTangentSnapTool() = default;

int CZemTangentSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                      CZemSnapArcList* pArcList, CZemTracePointList*, CZemSnapResult* pResult) {
    D_DOT base;
    if (pCursor == nullptr || pArcList == nullptr || pArcList->IsEmpty() || !FiniteBase(*this, &base)) return 0;
    zem::NearestCandidate<BaseCandidate> nearest;
    // From base (10, 0) a circle of radius 6 around (0, 0) is touched at (3.6, 4.8) and (3.6,
    // -4.8); a cursor at (4, 5) picks the first.
    OfferArcPoints(pArcList, base, *pCursor, &zem::CalcArcTangents, &nearest);
    return Finish(this, nearest, dAperture, pResult);
}

int CZemTangentSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintTangentPnt(pResult->GetPosition());
}

IMPLEMENT_DYNCREATE(CZemPerpendicularSnapTool, CZemCurveSnapTool)

CZemPerpendicularSnapTool::CZemPerpendicularSnapTool() = default;
CZemPerpendicularSnapTool::~CZemPerpendicularSnapTool() = default;

int CZemPerpendicularSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*,
                                            CZemSnapLineList* pLineList, CZemSnapArcList* pArcList, CZemTracePointList*,
                                            CZemSnapResult* pResult) {
    D_DOT base;
    if (pCursor == nullptr || !FiniteBase(*this, &base)) return 0;
    zem::NearestCandidate<BaseCandidate> nearest;
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        // Section i joins vertices i and i + 1, so 4 vertices give sections 0 to 2.
        for (long i = 0; i + 1 < nCount; ++i) {
            const D_DOT segment[2] = {pDots[i], pDots[i + 1]};
            D_DOT foot;
            // On the segment from (0, 0) to (10, 0), base (4, 3) has the foot (4, 0), while base
            // (12, 3) has none.
            if (!zem::CalcSegmentPerpendicular(segment, base, &foot)) continue;
            nearest.Offer(zem::CalcDotDistance(&foot, pCursor), BaseCandidate{pLine, i, nullptr, foot});
        }
    });
    // The arcs go into the same search after the segments, so an arc point must be strictly nearer
    // than the best foot to replace it.
    OfferArcPoints(pArcList, base, *pCursor, &zem::CalcArcPerpendiculars, &nearest);
    return Finish(this, nearest, dAperture, pResult);
}

int CZemPerpendicularSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintPerpendicularPnt(pResult->GetPosition());
}
