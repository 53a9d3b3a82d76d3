#include "geometry/ZemArcGeometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geometry/ZemTolerance.h"

// How the bounds of the header come about, in units of u = kArcErrorUnit
// and M (the largest input magnitude):
// - A point at an angle: the angle is reduced exactly to a quadrant and an
//   offset of at most 45 degrees (one rounding where the angle was a sum),
//   so the radians carry a relative error of about 3.4 u on at most pi / 4,
//   the unit vector (cos, sin) about 3.7 u per component; r times it and
//   the sum with the center add u r and u |p| <= 2 u M: 6.7 u M in all.
// - Directions from the center (foot, perpendiculars, tangents, crossings)
//   come from differences of the inputs, each rounded relative to itself,
//   and a unit vector scaled by its largest component (no under- or
//   overflow): about 4.5 u of angle whatever the coordinates, so a foot
//   carries 4.5 u r + u r + 2 u M, within 8 u M.
// - Gaps (distance to the center minus the radius, or the two circles'
//   equivalents) are differences of quantities below 3 M, each carrying
//   at most about 30 u M after the roundings of the differences, the norm
//   and the cross product: kArcGapErrorUlps = 64 holds them with room.
// - Two crossing points sit at +-h from the foot (or the chord's middle):
//   h^2 carries the gap's error times a length below 2 M, so h moves by
//   that over h, which is the 1 / sin(alpha) of the bounds. The residuals
//   (distance of a point from each curve) do not see that amplification.
//   Tangent points likewise move with the error of d over the tangent
//   length, the r / t of their bound.
// The seeded random tests check every bound against 113-bit arithmetic and
// record the largest error seen as a test property; each stays below half
// its bound.

namespace zem {
namespace {

constexpr double kQuarterTurnDegrees = 90.0;
constexpr double kHalfTurnDegrees = 180.0;
constexpr double kThreeQuarterTurnDegrees = 270.0;
constexpr double kEighthTurnDegrees = 45.0;
constexpr double kRadiansPerDegree = kPi / kHalfTurnDegrees;
constexpr double kDegreesPerRadian = kHalfTurnDegrees / kPi;

bool IsFinitePoint(const D_DOT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Magnitude(std::initializer_list<double> values) {
    double m = 0.0;
    for (double v : values) m = std::max(m, std::fabs(v));
    return m;
}

// A tolerance widened by the rounding bound of the gaps it is compared with.
double Allowance(double dTolerance, double dMagnitude) {
    return dTolerance + kArcGapErrorUlps * kArcErrorUnit * dMagnitude;
}

// Knuth's error-free sum: *pSum + *pError == a + b exactly.
void TwoSum(double a, double b, double* pSum, double* pError) {
    const double s = a + b;
    const double bb = s - a;
    *pError = (a - (s - bb)) + (b - bb);
    *pSum = s;
}

// Sign of the exact sum of up to four doubles that cannot overflow. The
// terms are gathered into an expansion (Shewchuk's grow-expansion) whose
// components do not overlap and grow in magnitude, so the largest nonzero
// one carries the sign of the whole.
int ExactSumSign(std::initializer_list<double> terms) {
    double component[4] = {};
    int nComponents = 0;
    for (double term : terms) {
        double q = term;
        for (int i = 0; i < nComponents; ++i) TwoSum(q, component[i], &q, &component[i]);
        component[nComponents++] = q;
    }
    for (int i = nComponents - 1; i >= 0; --i)
        if (component[i] != 0.0) return component[i] > 0.0 ? 1 : -1;
    return 0;
}

// fmod(v, 360), without the library call for an angle already inside one
// turn: fmod returns such a v itself (signed zeros included), so the
// result is the same to the last bit.
double ReduceTurn(double v) { return std::fabs(v) < kFullTurnDegrees ? v : std::fmod(v, kFullTurnDegrees); }

// An angle as 90 * nQuadrant + dOffset degrees, nQuadrant in 0..3 and
// |dOffset| at most 45 plus one rounding.
struct ReducedAngle {
    int nQuadrant;
    double dOffset;
};

// Reduces a + b (the sum taken exactly). fmod is exact, so a' = a mod 360
// and b' = b mod 360 are; a' + b' is held exactly as s + e; t = s mod 360
// is exact again, and t - 90 q is exact too, because 90 q is a whole number
// and the difference is no larger than t. The only rounding is adding e.
ReducedAngle ReduceAngleSum(double a, double b) {
    double s = 0.0, e = 0.0;
    TwoSum(ReduceTurn(a), ReduceTurn(b), &s, &e);
    const double t = ReduceTurn(s);
    const double m = std::fabs(t);
    int q = 0;
    while (q < 4 && m > kEighthTurnDegrees + kQuarterTurnDegrees * q) ++q;
    double d = m - kQuarterTurnDegrees * q;
    if (t < 0.0) {
        d = -d;
        q = -q;
    }
    double offset = d + e;
    if (offset == 0.0) offset = 0.0;  // a negative zero would give sin -0
    return ReducedAngle{((q % 4) + 4) % 4, offset};
}

// The unit vector at a reduced angle. Negations are written 0.0 - x so that
// an exact axis direction has the same signed zeros in every quadrant as
// the table of CalcArcQuadrant.
void UnitAt(const ReducedAngle& angle, double* pX, double* pY) {
    const double radians = angle.dOffset * kRadiansPerDegree;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    switch (angle.nQuadrant) {
        case 0:
            *pX = c, *pY = s;
            break;
        case 1:
            *pX = 0.0 - s, *pY = c;
            break;
        case 2:
            *pX = 0.0 - c, *pY = 0.0 - s;
            break;
        default:
            *pX = s, *pY = 0.0 - c;
            break;
    }
}

// The unit vector of (dx, dy) and its length, scaled by the larger
// component first so that neither tiny nor huge vectors under- or
// overflow. False for the zero vector and for non-finite input. An axis
// direction gives an exact unit vector.
bool UnitVector(double dx, double dy, double* pX, double* pY, double* pLength) {
    const double scale = std::max(std::fabs(dx), std::fabs(dy));
    if (!(scale > 0.0) || !std::isfinite(scale)) return false;
    const double x = dx / scale;
    const double y = dy / scale;
    const double n = std::sqrt(x * x + y * y);
    *pX = x / n;
    *pY = y / n;
    *pLength = scale * n;
    return true;
}

// The point at a unit direction of the arc's circle. False when it is not
// finite.
bool PointOnCircle(const ZemArc& arc, double ux, double uy, D_DOT* pOut) {
    const D_DOT p{arc.center.x + arc.radius * ux, arc.center.y + arc.radius * uy};
    if (!IsFinitePoint(p)) return false;
    *pOut = p;
    return true;
}

bool PointAtAngleSum(const ZemArc& arc, double a, double b, D_DOT* pOut) {
    double ux = 0.0, uy = 0.0;
    UnitAt(ReduceAngleSum(a, b), &ux, &uy);
    return PointOnCircle(arc, ux, uy, pOut);
}

// The filter of CoversValidAngle, in degrees: x + 360 k computed in doubles
// (fl(x1 + x2), then at most two additions of +-360, each result below 720
// in magnitude) is within 3 * 720 * 2^-53 < 2.5e-13 of the exact value, and
// the thresholds span +- this bound and 360 - it, each rounded once, within
// 360 * 2^-53 < 4.0e-14 of theirs; so a computed value more than this bound
// from 0, span and 360 lies on the same side of each as the exact one. The
// bound is exclusive: a value at this distance or nearer is decided exactly.
constexpr double kCoverageFilterDegrees = 1e-12;

// What the filter of CoversValidAngle tells.
enum class Coverage {
    kCovered,
    kNotCovered,
    kNearEnd,    // k is known; the sign against the span is in doubt
    kNearStart,  // the computed offset is within the filter of 0 or 360: k is in doubt
};

// The decision of CoversValidAngle from doubles. With kNearEnd, *pTurns
// holds 360 k for the one k that puts x + 360 k into [0, 360).
Coverage FilteredCoverage(double x1, double x2, double span, double* pTurns) {
    double t = x1 + x2;
    double turns = 0.0;
    for (int i = 0; i < 2 && t < 0.0; ++i) {
        t += kFullTurnDegrees;
        turns += kFullTurnDegrees;
    }
    for (int i = 0; i < 2 && t >= kFullTurnDegrees; ++i) {
        t -= kFullTurnDegrees;
        turns -= kFullTurnDegrees;
    }
    // With t within the filter of the exact y = x + 360 k: t in (filter,
    // 360 - filter) puts y into (0, 360), so k is the k of the exact loop;
    // then y in (0, span) is covered and y in (span, 360) is not.
    if (!(t > kCoverageFilterDegrees && t < kFullTurnDegrees - kCoverageFilterDegrees)) return Coverage::kNearStart;
    if (t < span - kCoverageFilterDegrees) return Coverage::kCovered;
    if (t > span + kCoverageFilterDegrees) return Coverage::kNotCovered;
    *pTurns = turns;
    return Coverage::kNearEnd;
}

// ArcCoversAngle for a valid arc and a finite angle. With the arc turned
// counterclockwise (a clockwise arc is read from its end 0 backwards), the
// question is whether x = angle - start, modulo 360, lies in [0, span].
// x is held as the exact sum x1 + x2 of two reduced angles, in (-720, 720),
// so exactly one k in -1..2 puts x + 360 k into [0, 360); every comparison
// is an exact sign, unless the filter in doubles already settles it (an
// angle at or next to an end, common where arcs meet lines at their ends,
// costs one exact sign, or none when it is the start to the last bit).
bool CoversValidAngle(const ZemArc& arc, double dAngle) {
    if (std::fabs(arc.sweepAngle) >= kFullTurnDegrees) return true;
    const double p = ReduceTurn(dAngle);
    const double q = ReduceTurn(arc.startAngle);
    const bool bCounterclockwise = arc.sweepAngle > 0.0;
    const double x1 = bCounterclockwise ? p : q;
    const double x2 = bCounterclockwise ? -q : -p;
    const double span = std::fabs(arc.sweepAngle);
    double turns = 0.0;
    switch (FilteredCoverage(x1, x2, span, &turns)) {
        case Coverage::kCovered:
            return true;
        case Coverage::kNotCovered:
            return false;
        case Coverage::kNearEnd:
            return ExactSumSign({x1, x2, turns, -span}) <= 0;
        case Coverage::kNearStart:
            break;
    }
    // x exactly 0 or +-360 (the sum of x1 and x2 has no rounding error): y
    // = 0, the start itself.
    double sum = 0.0, error = 0.0;
    TwoSum(x1, x2, &sum, &error);
    if (error == 0.0 && (sum == 0.0 || std::fabs(sum) == kFullTurnDegrees)) return true;
    for (int k = -1; k <= 2; ++k) {
        const double shift = kFullTurnDegrees * k;
        if (ExactSumSign({x1, x2, shift}) < 0) continue;
        if (ExactSumSign({x1, x2, shift, -kFullTurnDegrees}) >= 0) continue;
        return ExactSumSign({x1, x2, shift, -span}) <= 0;
    }
    return false;  // unreachable: one k always fits
}

// The angle of a nonzero finite direction in degrees, exact on the axes.
double DirectionAngle(double dx, double dy) {
    if (dy == 0.0) return dx > 0.0 ? 0.0 : kHalfTurnDegrees;
    if (dx == 0.0) return dy > 0.0 ? kQuarterTurnDegrees : kThreeQuarterTurnDegrees;
    return std::atan2(dy, dx) * kDegreesPerRadian;
}

bool CoversValidDirection(const ZemArc& arc, double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) return std::fabs(arc.sweepAngle) >= kFullTurnDegrees;
    return CoversValidAngle(arc, DirectionAngle(dx, dy));
}

// The point of the circle in the unit direction (ux, uy) when the arc
// covers that direction.
bool FootAt(const ZemArc& arc, double ux, double uy, D_DOT* pOut) {
    return CoversValidDirection(arc, ux, uy) && PointOnCircle(arc, ux, uy, pOut);
}

// A crossing found relative to a center, before the coverage tests.
struct Candidate {
    double dx, dy;  // from the first circle's center
    double dParam;  // the line's parameter, or the direction from the second center
    double dx2, dy2;
};

// Keeps the candidates that the test accepts and that are finite, packed.
template <class Accept>
int Emit(const D_DOT& center, const Candidate* pCandidate, int nCandidates, Accept accept, D_DOT* pOut,
         double* pParam) {
    int nCount = 0;
    for (int i = 0; i < nCandidates; ++i) {
        const Candidate& c = pCandidate[i];
        const D_DOT p{center.x + c.dx, center.y + c.dy};
        if (!IsFinitePoint(p) || !accept(c)) continue;
        pOut[nCount] = p;
        if (pParam != nullptr) pParam[nCount] = c.dParam;
        ++nCount;
    }
    return nCount;
}

int IntersectCarrier(const ZemArc& arc, const D_DOT* pLine, bool bSegment, D_DOT* pOut, double* pParam) {
    if (!IsValidArc(arc) || pLine == nullptr || pOut == nullptr) return 0;
    const D_DOT p0 = pLine[0];
    const D_DOT p1 = pLine[1];
    if (!IsFinitePoint(p0) || !IsFinitePoint(p1)) return 0;
    double ux = 0.0, uy = 0.0, length = 0.0;
    if (!UnitVector(p1.x - p0.x, p1.y - p0.y, &ux, &uy, &length) || !(length >= kMinLineLength)) return 0;

    const double cx = arc.center.x, cy = arc.center.y, r = arc.radius;
    const double ax = p0.x - cx;
    const double ay = p0.y - cy;
    // The foot of the center on the line is f = s * (uy, -ux) from the
    // center, s the signed distance; it lies `along` from p0 along u.
    const double s = ax * uy - ay * ux;
    const double along = -(ax * ux + ay * uy);
    const double fx = s * uy;
    const double fy = -(s * ux);
    const double d = std::fabs(s);
    const double allowance = Allowance(kArcTouchTolerance, Magnitude({cx, cy, r, p0.x, p0.y, p1.x, p1.y}));
    const double gap = d - r;
    if (!(gap <= allowance)) return 0;

    Candidate candidate[2];
    int nCandidates = 0;
    if (gap >= -allowance) {
        candidate[nCandidates++] = Candidate{fx, fy, along / length, 0.0, 0.0};
    } else {
        const double h = std::sqrt((r - d) * (r + d));
        candidate[nCandidates++] = Candidate{fx - h * ux, fy - h * uy, (along - h) / length, 0.0, 0.0};
        candidate[nCandidates++] = Candidate{fx + h * ux, fy + h * uy, (along + h) / length, 0.0, 0.0};
    }
    const auto accept = [&](const Candidate& c) {
        if (!std::isfinite(c.dParam)) return false;
        if (bSegment && !(c.dParam >= 0.0 && c.dParam <= 1.0)) return false;
        return CoversValidDirection(arc, c.dx, c.dy);
    };
    return Emit(arc.center, candidate, nCandidates, accept, pOut, pParam);
}

}  // namespace

bool IsValidArc(const ZemArc& arc) {
    return IsFinitePoint(arc.center) && std::isfinite(arc.radius) && arc.radius > 0.0 &&
           std::isfinite(arc.startAngle) && std::isfinite(arc.sweepAngle) && arc.sweepAngle != 0.0;
}

bool IsFullCircle(const ZemArc& arc) { return IsValidArc(arc) && std::fabs(arc.sweepAngle) >= kFullTurnDegrees; }

bool ArcCoversAngle(const ZemArc& arc, double dAngle) {
    return IsValidArc(arc) && std::isfinite(dAngle) && CoversValidAngle(arc, dAngle);
}

bool ArcCoversDirection(const ZemArc& arc, double dx, double dy) {
    return IsValidArc(arc) && std::isfinite(dx) && std::isfinite(dy) && CoversValidDirection(arc, dx, dy);
}

bool CalcArcPoint(const ZemArc& arc, double dAngle, D_DOT* pOut) {
    if (!IsValidArc(arc) || !std::isfinite(dAngle) || pOut == nullptr) return false;
    return PointAtAngleSum(arc, dAngle, 0.0, pOut);
}

bool CalcArcEnd(const ZemArc& arc, int nEnd, D_DOT* pOut) {
    if (!IsValidArc(arc) || IsFullCircle(arc) || (nEnd != 0 && nEnd != 1) || pOut == nullptr) return false;
    return PointAtAngleSum(arc, arc.startAngle, nEnd == 0 ? 0.0 : arc.sweepAngle, pOut);
}

bool CalcArcEndDirection(const ZemArc& arc, int nEnd, D_DOT* pDirection) {
    if (!IsValidArc(arc) || IsFullCircle(arc) || (nEnd != 0 && nEnd != 1) || pDirection == nullptr) return false;
    double ux = 0.0, uy = 0.0;
    UnitAt(ReduceAngleSum(arc.startAngle, nEnd == 0 ? 0.0 : arc.sweepAngle), &ux, &uy);
    // Counterclockwise travel at (ux, uy) heads (-uy, ux); leaving is travel
    // at end 1 and against it at end 0.
    const bool bCounterclockwiseOut = (nEnd == 1) == (arc.sweepAngle > 0.0);
    *pDirection = bCounterclockwiseOut ? D_DOT{0.0 - uy, ux} : D_DOT{uy, 0.0 - ux};
    return true;
}

bool CalcArcMidpoint(const ZemArc& arc, D_DOT* pOut) {
    if (!IsValidArc(arc) || IsFullCircle(arc) || pOut == nullptr) return false;
    return PointAtAngleSum(arc, arc.startAngle, arc.sweepAngle / 2.0, pOut);
}

bool CalcArcQuadrant(const ZemArc& arc, int nQuadrant, D_DOT* pOut) {
    if (pOut == nullptr || !ArcCoversQuadrant(arc, nQuadrant)) return false;
    return CalcCircleQuadrant(arc, nQuadrant, pOut);
}

bool ArcCoversQuadrant(const ZemArc& arc, int nQuadrant) {
    return nQuadrant >= 0 && nQuadrant <= 3 && ArcCoversAngle(arc, kQuarterTurnDegrees * nQuadrant);
}

bool CalcCircleQuadrant(const ZemArc& arc, int nQuadrant, D_DOT* pOut) {
    static constexpr D_DOT kAxis[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    if (nQuadrant < 0 || nQuadrant > 3 || pOut == nullptr || !IsValidArc(arc)) return false;
    return PointOnCircle(arc, kAxis[nQuadrant].x, kAxis[nQuadrant].y, pOut);
}

bool CalcArcNearest(const ZemArc& arc, const D_DOT& cursor, D_DOT* pOut) {
    if (!IsValidArc(arc) || !IsFinitePoint(cursor) || pOut == nullptr) return false;
    double ux = 0.0, uy = 0.0, d = 0.0;
    if (!UnitVector(cursor.x - arc.center.x, cursor.y - arc.center.y, &ux, &uy, &d)) return false;
    return FootAt(arc, ux, uy, pOut);
}

int IntersectArcLine(const ZemArc& arc, const D_DOT* pLine, D_DOT* pOut, double* pLineParam) {
    return IntersectCarrier(arc, pLine, false, pOut, pLineParam);
}

int IntersectArcSegment(const ZemArc& arc, const D_DOT* pSeg, D_DOT* pOut, double* pSegParam) {
    return IntersectCarrier(arc, pSeg, true, pOut, pSegParam);
}

int IntersectArcArc(const ZemArc& first, const ZemArc& second, D_DOT* pOut) {
    if (!IsValidArc(first) || !IsValidArc(second) || pOut == nullptr) return 0;
    const double r1 = first.radius, r2 = second.radius;
    const double magnitude = Magnitude({first.center.x, first.center.y, r1, second.center.x, second.center.y, r2});
    double ux = 0.0, uy = 0.0, D = 0.0;
    if (!UnitVector(second.center.x - first.center.x, second.center.y - first.center.y, &ux, &uy, &D)) return 0;
    if (!(D > Allowance(kArcConcentricTolerance, magnitude))) return 0;

    const double allowance = Allowance(kArcTouchTolerance, magnitude);
    const double sum = r1 + r2;
    const double diff = std::fabs(r1 - r2);
    const double gapApart = D - sum;
    const double gapInside = diff - D;
    if (!(gapApart <= allowance) || !(gapInside <= allowance)) return 0;

    Candidate candidate[2];
    int nCandidates = 0;
    if (gapApart >= -allowance || gapInside >= -allowance) {
        // Touching: midway between the two circles on the line of the
        // centers, at t from the first center along u. Outside each other
        // the circles meet the line at r1 and D - r2; one inside the other
        // at r1 and D + r2 (the first the larger) or at -r1 and D - r2.
        double t = (D + r1 - r2) / 2.0;
        if (gapApart < -allowance) t = r1 >= r2 ? (r1 + D + r2) / 2.0 : (D - r1 - r2) / 2.0;
        candidate[nCandidates++] = Candidate{t * ux, t * uy, 0.0, (t - D) * ux, (t - D) * uy};
    } else {
        // a: from the first center along u to where the common chord
        // crosses the line of the centers; b the same from the second.
        // Heron: the half chord h is twice the area of the triangle of the
        // two centers and a crossing over D; every factor is positive here.
        const double a = (D + (r1 - r2) * sum / D) / 2.0;
        const double b = a - D;
        const double h = std::sqrt((sum - D) * (D + sum)) * std::sqrt((D - diff) * (D + diff)) / (2.0 * D);
        candidate[nCandidates++] = Candidate{a * ux - h * uy, a * uy + h * ux, 0.0, b * ux - h * uy, b * uy + h * ux};
        candidate[nCandidates++] = Candidate{a * ux + h * uy, a * uy - h * ux, 0.0, b * ux + h * uy, b * uy - h * ux};
    }
    const auto accept = [&](const Candidate& c) {
        return CoversValidDirection(first, c.dx, c.dy) && CoversValidDirection(second, c.dx2, c.dy2);
    };
    return Emit(first.center, candidate, nCandidates, accept, pOut, nullptr);
}

int CalcArcTangents(const ZemArc& arc, const D_DOT& base, D_DOT* pOut) {
    if (!IsValidArc(arc) || !IsFinitePoint(base) || pOut == nullptr) return 0;
    const double cx = arc.center.x, cy = arc.center.y, r = arc.radius;
    const double qx = base.x - cx;
    const double qy = base.y - cy;
    const double allowance = Allowance(kArcTouchTolerance, Magnitude({cx, cy, r, base.x, base.y}));
    double ux = 0.0, uy = 0.0, d = 0.0;
    if (!UnitVector(qx, qy, &ux, &uy, &d) && (qx != 0.0 || qy != 0.0)) return 0;
    const double gap = d - r;
    if (gap < -allowance) return 0;
    if (gap <= allowance) {
        if (!CoversValidDirection(arc, ux, uy)) return 0;
        pOut[0] = base;
        return 1;
    }
    const double cosine = r / d;
    const double sine = std::sqrt((d - r) * (d + r)) / d;
    const Candidate candidate[2] = {
        {r * (cosine * ux - sine * uy), r * (cosine * uy + sine * ux), 0.0, 0.0, 0.0},
        {r * (cosine * ux + sine * uy), r * (cosine * uy - sine * ux), 0.0, 0.0, 0.0},
    };
    const auto accept = [&](const Candidate& c) { return CoversValidDirection(arc, c.dx, c.dy); };
    return Emit(arc.center, candidate, 2, accept, pOut, nullptr);
}

int CalcArcPerpendiculars(const ZemArc& arc, const D_DOT& base, D_DOT* pOut) {
    if (!IsValidArc(arc) || !IsFinitePoint(base) || pOut == nullptr) return 0;
    double ux = 0.0, uy = 0.0, d = 0.0;
    if (!UnitVector(base.x - arc.center.x, base.y - arc.center.y, &ux, &uy, &d)) return 0;
    int nCount = 0;
    if (FootAt(arc, ux, uy, &pOut[nCount])) ++nCount;
    if (FootAt(arc, 0.0 - ux, 0.0 - uy, &pOut[nCount])) ++nCount;
    return nCount;
}

}  // namespace zem
