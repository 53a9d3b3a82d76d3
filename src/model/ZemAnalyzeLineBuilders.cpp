/*
 * Fills analysis-line records from two points, or from an origin and an angle by computing the
 * second point first, so both ways share one length test and one sine formula.
 */
#include "model/ZemAnalyzeLineBuilders.h"

#include <cmath>

#include "geometry/ZemTolerance.h"

namespace zem {

BOOL SetAnalyzeLine(const D_DOT* pStart, const D_DOT* pEnd, int nKind, CZemAnalyzeLine* pRecord) {
    pRecord->m_nKind = nKind;
    pRecord->m_dotStart = *pStart;
    pRecord->m_dotEnd = *pEnd;
    const double dx = pEnd->x - pStart->x;
    const double dy = pEnd->y - pStart->y;
    const double dLength = std::sqrt(dx * dx + dy * dy);
    if (!(dLength >= kMinLineLength)) return FALSE;  // NaN coordinates fail too
    // Signed: (0,0) to (3,-4) has length 5 and sine -0.8. The direction (-3,-4) gives -0.8 too, so
    // the sine alone does not fix a direction.
    pRecord->m_dSine = dy / dLength;
    return TRUE;
}

BOOL SetPoleLine(const D_DOT* pOrigin, int nKind, double dAngleDegrees, CZemAnalyzeLine* pRecord) {
    if (nKind == ANALYZELINE_NONE) return FALSE;
    const double dRadians = dAngleDegrees / 180.0 * kPi;
    const D_DOT end{pOrigin->x + kPolarLineLength * std::cos(dRadians),
                    pOrigin->y + kPolarLineLength * std::sin(dRadians)};
    return SetAnalyzeLine(pOrigin, &end, nKind, pRecord);
}

}  // namespace zem
