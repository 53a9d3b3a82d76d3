#include "tools/ZemLineFootTool.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemResultFill.h"
#include "tools/ZemNearest.h"
#include "tools/ZemVertexArray.h"

namespace {

struct FootCandidate {
    CZemSnapBaseLine* pLine = nullptr;
    long lSection = -1;
    D_DOT foot{0.0, 0.0};
};

}  // namespace

IMPLEMENT_DYNCREATE(CZemNearLineFootSnapTool, CZemBaseSnapTool)

CZemNearLineFootSnapTool::CZemNearLineFootSnapTool() = default;
CZemNearLineFootSnapTool::~CZemNearLineFootSnapTool() = default;

int CZemNearLineFootSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                                     CZemTracePointList*, CZemSnapResult* pResult) {
    if (pCursor == nullptr || pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::NearestCandidate<FootCandidate> nearest;
    const double dReach = zem::AxisReach(dAperture);
    // A run is skipped only when each of its segments would fail the test
    // below: its extent along the test's axis lies inside the run's (a NaN
    // end left out: such a segment's foot is NaN and never wins), and the
    // same rounded subtraction of dReach from a lower end (addition to a
    // higher end) gives no farther value for a segment's own end.
    const auto near = [&](const zem::SegmentBounds& bounds) {
        const bool bAlongX = !(pCursor->x < bounds.footX.lo - dReach || pCursor->x > bounds.footX.hi + dReach);
        const bool bAlongY = !(pCursor->y < bounds.footY.lo - dReach || pCursor->y > bounds.footY.hi + dReach);
        return bAlongX || bAlongY;
    };
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
        zem::ForEachNearRun(pLine, pDots, nCount, near, [&](long nFirst, long nLast) {
            for (long i = nFirst; i < nLast; ++i) {
                // The foot is never clamped: a foot beyond either end (-1) or
                // a zero-length segment (0) offers nothing.
                const D_DOT segment[2] = {pDots[i], pDots[i + 1]};
                // A foot on the segment lies within its extent along the axis
                // of CalcLineFoot's inside test, so a cursor farther than the
                // aperture from that extent cannot win.
                const bool bAlongX = std::fabs(segment[0].y - segment[1].y) < zem::kAxisTolerance;
                const double dLow =
                    bAlongX ? std::min(segment[0].x, segment[1].x) : std::min(segment[0].y, segment[1].y);
                const double dHigh =
                    bAlongX ? std::max(segment[0].x, segment[1].x) : std::max(segment[0].y, segment[1].y);
                const double dCursor = bAlongX ? pCursor->x : pCursor->y;
                if (dCursor < dLow - dReach || dCursor > dHigh + dReach) continue;
                D_DOT foot;
                if (zem::CalcLineFoot(segment, pCursor->x, pCursor->y, &foot) != 1) continue;
                nearest.Offer(zem::CalcDotDistance(&foot, pCursor), FootCandidate{pLine, i, foot});
            }
        });
    });
    if (!nearest.IsInside(dAperture)) return 0;

    const FootCandidate& winner = nearest.Best();
    zem::ResultFill fill(pResult);
    pResult->SetBaseSnapTool(this);
    pResult->AppendLine(winner.pLine, winner.lSection);
    pResult->SetPosition(&winner.foot);
    fill.Commit();
    return 1;
}

int CZemNearLineFootSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintFootPnt(pResult->GetPosition());
}
