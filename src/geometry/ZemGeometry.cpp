#include "geometry/ZemGeometry.h"

#include <cmath>
#include <limits>

// Placeholder: the kernel is built in its own change.

namespace zem {

int CalcPointSide(double, double, double, double, double, double) { return 0; }
std::int16_t CheckSameSide(double, double, double, double, double, double, double, double) { return 2; }
std::int16_t IntersectLine(const D_DOT*, const D_DOT*, D_DOT*) { return 0; }
std::int16_t CalcLineFoot(const D_DOT*, double, double, D_DOT*) { return 0; }
std::int16_t IntersectLineSeg(const D_DOT*, const D_DOT*, D_DOT*) { return 0; }
BOOL IntersectAnalyzeLine(const CZemAnalyzeLine*, const CZemAnalyzeLine*, D_DOT*) { return FALSE; }
double ProjectToAnalyzeLine(const CZemAnalyzeLine*, const D_DOT*, D_DOT*) {
    return std::numeric_limits<double>::infinity();
}
double CalcDotDistance(const D_DOT* pA, const D_DOT* pB) {
    const double dx = pA->x - pB->x;
    const double dy = pA->y - pB->y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace zem
