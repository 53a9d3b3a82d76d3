#include "host/ZemExactGeometry.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace zemsnap {

namespace {

// The filter: the cross product in doubles, det = l - r with
// l = (bx - ax)(cy - ay) and r = (by - ay)(cx - ax), is within
// (3 + 16 eps) eps (|l| + |r|) of the true value (eps = 2^-53, the unit
// roundoff), as long as no product underflows (J. R. Shewchuk, "Adaptive
// Precision Floating-Point Arithmetic and Fast Robust Geometric Predicates",
// 1997). A det whose magnitude exceeds the bound has the true sign.
constexpr double kUnitRoundoff = 0x1p-53;
constexpr double kFilterErrorFactor = (3.0 + 16.0 * kUnitRoundoff) * kUnitRoundoff;
// Below this magnitude a product may have lost bits to underflow (each such
// loss is at most 2^-1075); the filter then leaves the decision to the exact
// sum. Inclusive: a det of this magnitude passes.
constexpr double kFilterFloor = 0x1p-960;

// A finite double as sign * mantissa * 2^exponent, with an integral mantissa
// below 2^53.
struct Decomposed {
    bool bNegative = false;
    std::uint64_t mantissa = 0;
    int exponent = 0;
};

constexpr int kMantissaBits = 53;

Decomposed Decompose(double v) {
    Decomposed d;
    if (v == 0.0) return d;
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);  // in [0.5, 1), exact
    d.bNegative = v < 0.0;
    d.mantissa = static_cast<std::uint64_t>(std::ldexp(f, kMantissaBits));  // exact: an integer below 2^53
    d.exponent = e - kMantissaBits;
    return d;
}

// The exact product of two doubles: a 106-bit integer times a power of two.
struct Product {
    bool bNegative = false;
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    int exponent = 0;
    bool IsZero() const { return lo == 0 && hi == 0; }
};

Product Multiply(double x, double y, bool bNegate) {
    const Decomposed a = Decompose(x);
    const Decomposed b = Decompose(y);
    Product p;
    p.bNegative = (a.bNegative != b.bNegative) != bNegate;
    p.exponent = a.exponent + b.exponent;
    // 53-bit halves of 32 bits and at most 21: no partial product overflows.
    const std::uint64_t a0 = a.mantissa & 0xFFFFFFFFu, a1 = a.mantissa >> 32;
    const std::uint64_t b0 = b.mantissa & 0xFFFFFFFFu, b1 = b.mantissa >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t middle = a0 * b1 + a1 * b0;
    p.lo = low + (middle << 32);
    p.hi = a1 * b1 + (middle >> 32) + (p.lo < low ? 1 : 0);
    return p;
}

// Products of doubles reach from 2^-2252 to below 2^2048: with room for the
// 106 bits of one product and the carries of six, 70 limbs of 64 bits hold
// any sum of six exactly.
constexpr int kLimbs = 70;
using Magnitude = std::array<std::uint64_t, kLimbs>;

void AddShifted(Magnitude& sum, std::uint64_t lo, std::uint64_t hi, int shift) {
    const int limb = shift / 64;
    const int bit = shift % 64;
    const std::uint64_t words[3] = {lo << bit, bit == 0 ? hi : (hi << bit) | (lo >> (64 - bit)),
                                    bit == 0 ? 0 : hi >> (64 - bit)};
    std::uint64_t carry = 0;
    for (int i = limb; i < kLimbs; ++i) {
        const std::uint64_t add = (i - limb < 3 ? words[i - limb] : 0);
        const std::uint64_t before = sum[static_cast<std::size_t>(i)];
        const std::uint64_t after = before + add + carry;
        carry = (after < before || (carry != 0 && after == before)) ? 1 : 0;
        sum[static_cast<std::size_t>(i)] = after;
        if (i - limb >= 2 && carry == 0) break;
    }
}

// The sign of a sum of exact products: positives and negatives are summed
// apart, as integers over the smallest exponent among them, and compared.
int SignOfSum(const Product* pTerms, int nTerms) {
    int lowest = 0;
    bool bAny = false;
    for (int i = 0; i < nTerms; ++i) {
        if (pTerms[i].IsZero()) continue;
        lowest = bAny ? std::min(lowest, pTerms[i].exponent) : pTerms[i].exponent;
        bAny = true;
    }
    if (!bAny) return 0;
    Magnitude positive{};
    Magnitude negative{};
    for (int i = 0; i < nTerms; ++i) {
        const Product& t = pTerms[i];
        if (t.IsZero()) continue;
        AddShifted(t.bNegative ? negative : positive, t.lo, t.hi, t.exponent - lowest);
    }
    for (int i = kLimbs - 1; i >= 0; --i) {
        const auto k = static_cast<std::size_t>(i);
        if (positive[k] != negative[k]) return positive[k] > negative[k] ? 1 : -1;
    }
    return 0;
}

}  // namespace

int OrientationSign(const D_DOT& a, const D_DOT& b, const D_DOT& c) {
    const double l = (b.x - a.x) * (c.y - a.y);
    const double r = (b.y - a.y) * (c.x - a.x);
    const double det = l - r;
    if (std::isfinite(det) && std::fabs(det) >= kFilterFloor &&
        std::fabs(det) > kFilterErrorFactor * (std::fabs(l) + std::fabs(r))) {
        return det > 0.0 ? 1 : -1;
    }
    for (double v : {a.x, a.y, b.x, b.y, c.x, c.y}) {
        if (!std::isfinite(v)) return 0;  // outside the contract; no answer is exact
    }
    // (b - a) x (c - a) = ax by - ay bx + bx cy - by cx + cx ay - cy ax.
    const Product terms[6] = {Multiply(a.x, b.y, false), Multiply(a.y, b.x, true),  Multiply(b.x, c.y, false),
                              Multiply(b.y, c.x, true),  Multiply(c.x, a.y, false), Multiply(c.y, a.x, true)};
    return SignOfSum(terms, 6);
}

}  // namespace zemsnap
