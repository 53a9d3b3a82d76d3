#include "tools/ZemArcTools.h"

#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemArcParts.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"

// The five tools are one search: they differ only in the points an arc
// offers them and in the marker they paint.

namespace {

// A point of an arc a tool snapped to.
struct ArcCandidate {
    CZemSnapBaseArc* pArc = nullptr;
    long lPart = -1;
    D_DOT position{0.0, 0.0};
};

// The nearest of the points that offerPoints(arc, offer, wouldWin) offers,
// as offer(part, position), for every candidate arc whose geometry ReadArc
// accepts; fills the result when it lies strictly inside the aperture.
// wouldWin(position) tells whether a point there would become the best and
// lie inside the aperture, so that work deciding whether to offer it can
// be skipped for a point that could change nothing.
template <class OfferPoints>
int SnapArcPoints(CZemBaseSnapTool* pTool, const D_DOT* pCursor, double dAperture, CZemSnapArcList* pArcList,
                  CZemSnapResult* pResult, OfferPoints offerPoints) {
    if (pCursor == nullptr || pArcList == nullptr || pArcList->IsEmpty()) return 0;

    zem::NearestCandidate<ArcCandidate> nearest;
    for (POSITION pos = pArcList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseArc* pArc = pArcList->GetNext(pos);
        zem::ZemArc arc;
        if (!zem::ReadArc(pArc, &arc)) continue;
        const auto offer = [&](long lPart, const D_DOT& position) {
            nearest.Offer(zem::CalcDotDistance(&position, pCursor), ArcCandidate{pArc, lPart, position});
        };
        const auto wouldWin = [&](const D_DOT& position) {
            const double d = zem::CalcDotDistance(&position, pCursor);
            return d < nearest.BestDistance() && dAperture > d;
        };
        offerPoints(arc, offer, wouldWin);
    }
    if (!nearest.IsInside(dAperture)) return 0;

    const ArcCandidate& winner = nearest.Best();
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendArc(winner.pArc, winner.lPart);
    pResult->SetPosition(&winner.position);
    fill.Commit();
    return 1;
}

// The nearest of the parts lFirst to lLast (in that order) of every arc.
int SnapArcParts(CZemBaseSnapTool* pTool, const D_DOT* pCursor, double dAperture, CZemSnapArcList* pArcList,
                 CZemSnapResult* pResult, long lFirst, long lLast) {
    return SnapArcPoints(pTool, pCursor, dAperture, pArcList, pResult, [=](const zem::ZemArc& arc, auto offer, auto) {
        for (long lPart = lFirst; lPart <= lLast; ++lPart) {
            D_DOT position;
            if (zem::ArcPartPosition(arc, lPart, &position)) offer(lPart, position);
        }
    });
}

bool IsArcEnd(long lPart) { return lPart == ARCPART_START || lPart == ARCPART_END; }

// The tangent line at the arc's end lPart, from the end into the arc, with
// the end's part line as its source; false when the arc has no such end now.
bool FillTangentLine(CZemSnapBaseArc* pArc, long lPart, CZemAnalyzeLine* pRecord) {
    zem::ZemArc arc;
    // Testing the part first keeps a center or quadrant entry from being taken for end 1 by the
    // choice below.
    if (!IsArcEnd(lPart) || !zem::ReadArc(pArc, &arc)) return false;
    const int nEnd = lPart == ARCPART_START ? 0 : 1;
    D_DOT end;
    D_DOT outward;
    if (!zem::CalcArcEnd(arc, nEnd, &end) || !zem::CalcArcEndDirection(arc, nEnd, &outward)) return false;
    // A null record only asks whether the line exists. The test stands after the geometry calls so
    // that counting and filling apply the same conditions.
    if (pRecord == nullptr) return true;
    // The direction points out of the arc, so it is subtracted. For an end at (10, 0) with outward
    // (0, -1) the second point is (10, kTangentLineLength).
    const D_DOT inward{end.x - zem::kTangentLineLength * outward.x, end.y - zem::kTangentLineLength * outward.y};
    zem::SetAnalyzeLine(&end, &inward, ANALYZELINE_LINE, pRecord);
    pRecord->m_pSnapLine = pArc->GetPartLine(lPart);
    pRecord->m_lSection = 0;
    return true;
}

}  // namespace

// The constructors are protected, so outside code creates the tools through the MFC runtime class,
// whose CreateObject needs the default constructor.
IMPLEMENT_DYNCREATE(CZemArcCenterSnapTool, CZemCurveSnapTool)

CZemArcCenterSnapTool::CZemArcCenterSnapTool() = default;
CZemArcCenterSnapTool::~CZemArcCenterSnapTool() = default;

int CZemArcCenterSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                        CZemSnapArcList* pArcList, CZemTracePointList*, CZemSnapResult* pResult) {
    return SnapArcParts(this, pCursor, dAperture, pArcList, pResult, ARCPART_CENTER, ARCPART_CENTER);
}

int CZemArcCenterSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintCenterPnt(pResult->GetPosition());
}

int CZemArcCenterSnapTool::OnQueryTrace() { return 1; }

IMPLEMENT_DYNCREATE(CZemQuadrantSnapTool, CZemCurveSnapTool)

CZemQuadrantSnapTool::CZemQuadrantSnapTool() = default;
CZemQuadrantSnapTool::~CZemQuadrantSnapTool() = default;

int CZemQuadrantSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                       CZemSnapArcList* pArcList, CZemTracePointList*, CZemSnapResult* pResult) {
    // The point first, which is cheap, and the arc's coverage only for a
    // point that would win: a quadrant is offered exactly when the arc
    // covers it, as ArcPartPosition offers it.
    return SnapArcPoints(this, pCursor, dAperture, pArcList, pResult,
                         [](const zem::ZemArc& arc, auto offer, auto wouldWin) {
                             for (int n = 0; n < 4; ++n) {
                                 D_DOT position;
                                 if (!zem::CalcCircleQuadrant(arc, n, &position) || !wouldWin(position)) continue;
                                 if (zem::ArcCoversQuadrant(arc, n)) offer(ARCPART_QUADRANT0 + n, position);
                             }
                         });
}

int CZemQuadrantSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintQuadrantPnt(pResult->GetPosition());
}

int CZemQuadrantSnapTool::OnQueryTrace() { return 1; }

IMPLEMENT_DYNCREATE(CZemArcEndSnapTool, CZemCurveSnapTool)

CZemArcEndSnapTool::CZemArcEndSnapTool() = default;
CZemArcEndSnapTool::~CZemArcEndSnapTool() = default;

int CZemArcEndSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                     CZemSnapArcList* pArcList, CZemTracePointList*, CZemSnapResult* pResult) {
    return SnapArcParts(this, pCursor, dAperture, pArcList, pResult, ARCPART_START, ARCPART_END);
}

int CZemArcEndSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintArcEndPnt(pResult->GetPosition());
}

int CZemArcEndSnapTool::OnQueryTrace() { return 1; }

// Makes two passes over the result's arcs with FillTangentLine as the test in both, first without
// a record to count, then with the caller's records.
int CZemArcEndSnapTool::ExportAnalyzeLine(CZemSnapResult* pResult, CZemAnalyzeLineArray* pArray) {
    if (pResult == nullptr) return 0;
    const int nArcs = pResult->GetArcCount();
    int nTotal = 0;
    for (int i = 0; i < nArcs; ++i)
        if (FillTangentLine(pResult->GetSnapArc(i), pResult->GetSnapArcPart(i), nullptr)) ++nTotal;
    if (pArray == nullptr || nTotal == 0) return nTotal;
    if (pArray->GetSize() != nTotal) return 0;
    // All records are tested before the first is written, so a null entry leaves the others
    // untouched.
    for (int k = 0; k < nTotal; ++k)
        if (pArray->GetAt(k) == nullptr) return 0;

    // The host answers again for the filling pass; an arc that has lost its
    // end meanwhile fills nothing, and the records left over are dropped.
    int nFilled = 0;
    // nFilled advances only on success, so the filled records are packed at the front. If arcs 0
    // and 2 were counted and arc 0 then loses its end, arc 2 fills record 0 and record 1 is
    // removed. The bound on nFilled keeps GetAt inside the array should an arc have gained an end.
    for (int i = 0; i < nArcs && nFilled < nTotal; ++i)
        if (FillTangentLine(pResult->GetSnapArc(i), pResult->GetSnapArcPart(i), pArray->GetAt(nFilled))) ++nFilled;
    if (nFilled < nTotal) pArray->RemoveAt(nFilled, nTotal - nFilled);
    return pArray->GetSize();
}

IMPLEMENT_DYNCREATE(CZemArcMidPntSnapTool, CZemCurveSnapTool)

CZemArcMidPntSnapTool::CZemArcMidPntSnapTool() = default;
CZemArcMidPntSnapTool::~CZemArcMidPntSnapTool() = default;

int CZemArcMidPntSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                        CZemSnapArcList* pArcList, CZemTracePointList*, CZemSnapResult* pResult) {
    // There is no OnQueryTrace override here, so the base class's answer applies.
    return SnapArcParts(this, pCursor, dAperture, pArcList, pResult, ARCPART_MID, ARCPART_MID);
}

int CZemArcMidPntSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintArcMidPnt(pResult->GetPosition());
}

IMPLEMENT_DYNCREATE(CZemNearCurveSnapTool, CZemCurveSnapTool)

CZemNearCurveSnapTool::CZemNearCurveSnapTool() = default;
CZemNearCurveSnapTool::~CZemNearCurveSnapTool() = default;

int CZemNearCurveSnapTool::OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*,
                                        CZemSnapArcList* pArcList, CZemTracePointList*, CZemSnapResult* pResult) {
    return SnapArcPoints(this, pCursor, dAperture, pArcList, pResult,
                         [pCursor](const zem::ZemArc& arc, auto offer, auto) {
                             D_DOT foot;
                             if (zem::CalcArcNearest(arc, *pCursor, &foot)) offer(ARCPART_CURVE, foot);
                         });
}

int CZemNearCurveSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintNearCurvePnt(pResult->GetPosition());
}
