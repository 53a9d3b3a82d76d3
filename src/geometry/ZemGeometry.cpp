#include "geometry/ZemGeometry.h"

#include <cmath>

#include "geometry/ZemTolerance.h"

// The formulas below are evaluated exactly as written (the build disables
// contraction into fused multiply-adds), so results are the same everywhere.
// A NaN coordinate fails every "below" comparison; the kernel then reports
// whatever the remaining steps give, and the tools' strict distance tests
// refuse any NaN point it yields.

namespace zem {

int CalcPointSide(double x0, double y0, double x1, double y1, double x2, double y2) {
    const double g = (x1 - x0) * (y2 - y0);
    const double h = (x2 - x0) * (y1 - y0);
    if (std::fabs(g - h) <= kSideTolerance) return 0;
    if (g > h) return -1;
    if (g < h) return 1;
    return 0;  // only a NaN cross product gets here
}

std::int16_t CheckSameSide(double ax, double ay, double bx, double by, double ex, double ey, double gx, double gy) {
    const int sE = CalcPointSide(ax, ay, bx, by, ex, ey);
    const int sG = CalcPointSide(ax, ay, bx, by, gx, gy);
    const int nProduct = sE * sG;
    if (nProduct > 0) return 1;
    if (nProduct == 0) return 2;
    return 0;
}

std::int16_t IntersectLine(const D_DOT* pSeg1, const D_DOT* pSeg2, D_DOT* pOut) {
    const double X0 = pSeg1[0].x, Y0 = pSeg1[0].y, X1 = pSeg1[1].x, Y1 = pSeg1[1].y;
    const double U0 = pSeg2[0].x, V0 = pSeg2[0].y, U1 = pSeg2[1].x, V1 = pSeg2[1].y;

    if ((X0 - X1) * (X0 - X1) + (Y0 - Y1) * (Y0 - Y1) < kDegenerateLength) return 0;
    if ((U0 - U1) * (U0 - U1) + (V0 - V1) * (V0 - V1) < kDegenerateLength) return 0;

    const bool bVertical1 = std::fabs(X0 - X1) < kAxisTolerance;
    const bool bVertical2 = std::fabs(U0 - U1) < kAxisTolerance;
    if (bVertical1 && bVertical2) return 0;  // also when they lie on one line

    double k1 = 0.0, b1 = 0.0, k2 = 0.0, b2 = 0.0;
    if (!bVertical1) {
        k1 = (Y0 - Y1) / (X0 - X1);
        b1 = Y0 - k1 * X0;
    }
    if (!bVertical2) {
        k2 = (V0 - V1) / (U0 - U1);
        b2 = V0 - k2 * U0;
    }

    if (bVertical2) {
        pOut->x = U0;
        pOut->y = b1 + k1 * U0;
        return 1;
    }
    if (bVertical1) {
        pOut->x = X0;
        pOut->y = b2 + k2 * X0;
        return 1;
    }
    if (std::fabs(k1 - k2) < kAxisTolerance) return 0;
    const double x = (b2 - b1) / (k1 - k2);
    pOut->x = x;
    pOut->y = b1 + k1 * x;
    return 1;
}

std::int16_t CalcLineFoot(const D_DOT* pSeg, double x, double y, D_DOT* pFoot) {
    if (pSeg == nullptr || pFoot == nullptr) return 0;
    const double X0 = pSeg[0].x, Y0 = pSeg[0].y, X1 = pSeg[1].x, Y1 = pSeg[1].y;

    const double L = std::sqrt((X0 - X1) * (X0 - X1) + (Y0 - Y1) * (Y0 - Y1));
    if (L < kDegenerateLength) return 0;
    const double s = (Y1 - Y0) / L;
    const double c = (X1 - X0) / L;

    D_DOT foot;
    if (std::fabs(s) < kDegenerateLength) {
        foot = D_DOT{x, Y0};
    } else if (std::fabs(c) < kDegenerateLength) {
        foot = D_DOT{X0, y};
    } else {
        const double m = s / c + c / s;
        foot.x = (X0 * s / c + x * c / s + y - Y0) / m;
        foot.y = (Y0 * c / s + y * s / c + x - X0) / m;
    }

    // Along x for a (nearly) horizontal segment, along y otherwise; an end
    // point counts as inside.
    bool bOutside;
    if (std::fabs(Y0 - Y1) < kAxisTolerance)
        bOutside = (X1 - foot.x) * (X0 - foot.x) > 0.0;
    else
        bOutside = (Y1 - foot.y) * (Y0 - foot.y) > 0.0;
    *pFoot = foot;
    return bOutside ? -1 : 1;
}

std::int16_t IntersectLineSeg(const D_DOT* pLine, const D_DOT* pSeg, D_DOT* pOut) {
    if (CheckSameSide(pLine[0].x, pLine[0].y, pLine[1].x, pLine[1].y, pSeg[0].x, pSeg[0].y, pSeg[1].x, pSeg[1].y) == 1)
        return 0;
    return IntersectLine(pLine, pSeg, pOut);
}

double CalcDotDistance(const D_DOT* pA, const D_DOT* pB) {
    const double dx = pA->x - pB->x;
    const double dy = pA->y - pB->y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace zem
