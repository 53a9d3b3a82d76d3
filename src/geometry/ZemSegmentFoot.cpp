#include "geometry/ZemSegmentFoot.h"

#include <cmath>

#include "geometry/ZemTolerance.h"

// The bound, in u = 2^-53 and M: d and w = base - p0 are differences, each
// component within u of itself (|d|, |w| <= 2 M per component); the dot
// product of w and d and the square of d add three roundings each, so t
// carries an absolute error of about 6 u |w| / |d| + 4 u t, and t * d one of
// about 6 u |w| + 5 u |t d| <= 22 u M; the final sum adds u M. 32 holds it
// with room; the seeded test against 113-bit arithmetic records the largest
// error seen.

namespace zem {

bool CalcSegmentPerpendicular(const D_DOT* pSeg, const D_DOT& base, D_DOT* pOut) {
    if (pSeg == nullptr || pOut == nullptr) return false;
    const D_DOT p0 = pSeg[0];
    const D_DOT p1 = pSeg[1];
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double wx = base.x - p0.x;
    const double wy = base.y - p0.y;
    const double square = dx * dx + dy * dy;
    if (!std::isfinite(square) || !std::isfinite(wx) || !std::isfinite(wy)) return false;
    if (!(std::sqrt(square) >= kMinLineLength)) return false;
    const double t = (wx * dx + wy * dy) / square;
    if (!(t >= 0.0 && t <= 1.0)) return false;
    const D_DOT foot{p0.x + t * dx, p0.y + t * dy};
    if (!std::isfinite(foot.x) || !std::isfinite(foot.y)) return false;
    *pOut = foot;
    return true;
}

}  // namespace zem
