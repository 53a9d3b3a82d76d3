// What the kernel's IntersectLine derives from a segment's two points (its
// carrier's slope and intercept, or that it is vertical), by the kernel's own
// expressions, and which segments become analysis records at all. The
// crossing search reasons about these very doubles; the index over a long
// polyline's carriers is built from them, so that both see the same values.
#pragma once

#include <cmath>

#include "ZemSnapMng/core/ZemTypes.h"
#include "geometry/ZemTolerance.h"

namespace zem {

// A slope at or above this (in absolute value) can overflow the kernel's
// k1 - k2; one such record switches the bounds off for the call.
constexpr double kSteepSlope = 1e307;

// What IntersectLine derives from a record's two points, by its own
// expressions.
struct CarrierTerms {
    double dStartX = 0.0;     // X0: the crossing's x when the record is vertical
    double dSlope = 0.0;      // k (non-vertical only)
    double dIntercept = 0.0;  // b (non-vertical only)
    bool bVertical = false;
    bool bFinite = true;  // false: a non-vertical record whose k or b is not finite
    bool bSteep = false;  // |k| >= kSteepSlope
};

inline CarrierTerms MeasureCarrier(const D_DOT& start, const D_DOT& end) {
    CarrierTerms terms;
    terms.dStartX = start.x;
    terms.bVertical = std::fabs(start.x - end.x) < kAxisTolerance;
    if (!terms.bVertical) {
        terms.dSlope = (start.y - end.y) / (start.x - end.x);
        terms.dIntercept = start.y - terms.dSlope * start.x;
        terms.bFinite = std::isfinite(terms.dSlope) && std::isfinite(terms.dIntercept);
        terms.bSteep = terms.bFinite && std::fabs(terms.dSlope) >= kSteepSlope;
    }
    return terms;
}

// A record's points are at least kMinLineLength apart, as SetAnalyzeLine
// tests it (sqrt(dx * dx + dy * dy) >= kMinLineLength, NaN failing), with
// the square root taken only where the squared length is too near the bound
// to decide: sqrt is monotonic and correctly rounded, so a square at or above
// kUsableSquareSure passes and one below kUnusableSquareSure fails (a
// relative 1e-4 from kMinLineLength squared, far beyond the rounding).
constexpr double kUsableSquareSure = 1.0001e-16;
constexpr double kUnusableSquareSure = 0.9999e-16;

inline bool IsUsableSegment(const D_DOT& start, const D_DOT& end) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double square = dx * dx + dy * dy;
    if (square >= kUsableSquareSure) return true;
    if (square < kUnusableSquareSure) return false;
    return std::sqrt(square) >= kMinLineLength;
}

}  // namespace zem
