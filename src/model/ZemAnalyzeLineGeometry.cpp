/*
 * Unpacks analysis-line records into two-point arrays for the planar kernel, either to cross two
 * of them or to drop a point onto one. A crossing first passes a parallel test on the directions,
 * and only then do the kinds choose the kernel function.
 */
#include "model/ZemAnalyzeLineGeometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"

namespace zem {

BOOL IntersectAnalyzeLine(const CZemAnalyzeLine* pFirst, const CZemAnalyzeLine* pSecond, D_DOT* pOut) {
    // Parallel directions, the same way or opposite, are refused by the
    // directions themselves, not by the stored sines: equal sines also belong
    // to directions mirrored about the vertical axis, which do cross.
    const double dx1 = pFirst->m_dotEnd.x - pFirst->m_dotStart.x;
    const double dy1 = pFirst->m_dotEnd.y - pFirst->m_dotStart.y;
    const double dx2 = pSecond->m_dotEnd.x - pSecond->m_dotStart.x;
    const double dy2 = pSecond->m_dotEnd.y - pSecond->m_dotStart.y;
    const double dLength1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
    const double dLength2 = std::sqrt(dx2 * dx2 + dy2 * dy2);
    // Needed before the strict test below: with a zero length both sides there are 0, and 0 < 0
    // would let the pair through.
    if (dLength1 == 0.0 || dLength2 == 0.0) return FALSE;
    const double dCross = dx1 * dy2 - dy1 * dx2;
    // Scaling by both lengths makes this a bound on the sine of the angle. For (1000,0) and
    // (1000,0.000001) the cross product 0.001 is below 0.01, so the pair is refused.
    if (std::fabs(dCross) < kSineTolerance * dLength1 * dLength2) return FALSE;

    const D_DOT first[2] = {pFirst->m_dotStart, pFirst->m_dotEnd};
    const D_DOT second[2] = {pSecond->m_dotStart, pSecond->m_dotEnd};
    const int nKind1 = pFirst->m_nKind;
    const int nKind2 = pSecond->m_nKind;

    std::int16_t nFound = 0;
    // IntersectLineSeg bounds the crossing by its second argument, so a mixed pair passes its
    // segment second, whichever record came first.
    if (nKind1 == ANALYZELINE_SEGMENT && nKind2 == ANALYZELINE_SEGMENT)
        nFound = IntersectLineSeg(first, second, pOut);
    else if (nKind1 == ANALYZELINE_SEGMENT && nKind2 == ANALYZELINE_LINE)
        nFound = IntersectLineSeg(second, first, pOut);
    else if (nKind1 == ANALYZELINE_LINE && nKind2 == ANALYZELINE_SEGMENT)
        nFound = IntersectLineSeg(first, second, pOut);
    else if (nKind1 == ANALYZELINE_LINE && nKind2 == ANALYZELINE_LINE)
        nFound = IntersectLine(first, second, pOut);
    return nFound == 1 ? TRUE : FALSE;
}

double ProjectToAnalyzeLine(const CZemAnalyzeLine* pLine, const D_DOT* pPoint, D_DOT* pFoot) {
    const D_DOT segment[2] = {pLine->m_dotStart, pLine->m_dotEnd};
    D_DOT foot;
    // Infinity fails a less-than test against any finite distance, so a record without a foot
    // cannot win a nearest search.
    if (CalcLineFoot(segment, pPoint->x, pPoint->y, &foot) == 0) return std::numeric_limits<double>::infinity();
    *pFoot = foot;
    const double dx = pPoint->x - foot.x;
    const double dy = pPoint->y - foot.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace zem
