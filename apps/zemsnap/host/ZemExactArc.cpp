#include "host/ZemExactArc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zemsnap {

namespace {

// ---------------------------------------------------------------------------
// Natural numbers of any size: 32-bit limbs, least significant first, no
// leading zero limb (zero is the empty vector).

using Nat = std::vector<std::uint32_t>;

void Trim(Nat& a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

Nat NatFrom(std::uint64_t v) {
    Nat a{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    Trim(a);
    return a;
}

int BitLength(const Nat& a) {
    if (a.empty()) return 0;
    int bits = 32 * static_cast<int>(a.size() - 1);
    for (std::uint32_t top = a.back(); top != 0; top >>= 1) ++bits;
    return bits;
}

int Compare(const Nat& a, const Nat& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

Nat Add(const Nat& a, const Nat& b) {
    Nat sum(std::max(a.size(), b.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i + 1 < sum.size(); ++i) {
        carry += (i < a.size() ? a[i] : 0u);
        carry += (i < b.size() ? b[i] : 0u);
        sum[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    sum.back() = static_cast<std::uint32_t>(carry);
    Trim(sum);
    return sum;
}

// a - b for a >= b.
Nat Sub(const Nat& a, const Nat& b) {
    Nat diff(a.size(), 0);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t d = static_cast<std::int64_t>(a[i]) - (i < b.size() ? b[i] : 0u) - borrow;
        borrow = d < 0 ? 1 : 0;
        diff[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    Trim(diff);
    return diff;
}

Nat Mul(const Nat& a, const Nat& b) {
    if (a.empty() || b.empty()) return Nat();
    Nat product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            carry += static_cast<std::uint64_t>(a[i]) * b[j] + product[i + j];
            product[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        product[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    Trim(product);
    return product;
}

Nat ShiftLeft(const Nat& a, int bits) {
    if (a.empty()) return Nat();
    const std::size_t limbs = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    Nat shifted(a.size() + limbs + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t v = static_cast<std::uint64_t>(a[i]) << rest;
        shifted[i + limbs] |= static_cast<std::uint32_t>(v);
        shifted[i + limbs + 1] |= static_cast<std::uint32_t>(v >> 32);
    }
    Trim(shifted);
    return shifted;
}

// floor(a / 2^bits).
Nat ShiftRight(const Nat& a, int bits) {
    const std::size_t limbs = static_cast<std::size_t>(bits / 32);
    if (limbs >= a.size()) return Nat();
    const int rest = bits % 32;
    Nat shifted(a.size() - limbs, 0);
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        std::uint64_t v = a[i + limbs];
        if (i + limbs + 1 < a.size()) v |= static_cast<std::uint64_t>(a[i + limbs + 1]) << 32;
        shifted[i] = static_cast<std::uint32_t>(v >> rest);
    }
    Trim(shifted);
    return shifted;
}

// a / d in place (floor); returns the remainder.
std::uint32_t DivideSmall(Nat& a, std::uint32_t d) {
    std::uint64_t rest = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        rest = (rest << 32) | a[i];
        a[i] = static_cast<std::uint32_t>(rest / d);
        rest %= d;
    }
    Trim(a);
    return static_cast<std::uint32_t>(rest);
}

// floor(sqrt(a)), digit by digit.
Nat SquareRoot(Nat a) {
    Nat root;
    int shift = BitLength(a) & ~1;
    for (; shift >= 0; shift -= 2) {
        const Nat bit = ShiftLeft(NatFrom(1), shift);
        const Nat trial = Add(root, bit);
        root = ShiftRight(root, 1);
        if (Compare(a, trial) >= 0) {
            a = Sub(a, trial);
            root = Add(root, bit);
        }
    }
    return root;
}

// ---------------------------------------------------------------------------
// Signed integers and exact dyadic rationals (an integer times a power of
// two): every double is one, and sums and products of them stay exact.

struct Int {
    bool bNegative = false;
    Nat magnitude;

    int Sign() const { return magnitude.empty() ? 0 : (bNegative ? -1 : 1); }
};

Int Negated(Int a) {
    a.bNegative = !a.bNegative && !a.magnitude.empty();
    return a;
}

Int Add(const Int& a, const Int& b) {
    if (a.bNegative == b.bNegative) return Int{a.bNegative, Add(a.magnitude, b.magnitude)};
    const int c = Compare(a.magnitude, b.magnitude);
    if (c == 0) return Int();
    return c > 0 ? Int{a.bNegative, Sub(a.magnitude, b.magnitude)} : Int{b.bNegative, Sub(b.magnitude, a.magnitude)};
}

Int Mul(const Int& a, const Int& b) {
    Int product{a.bNegative != b.bNegative, Mul(a.magnitude, b.magnitude)};
    if (product.magnitude.empty()) product.bNegative = false;
    return product;
}

// a / 2^bits, truncated toward zero.
Int ShiftRight(const Int& a, int bits) {
    Int shifted{a.bNegative, ShiftRight(a.magnitude, bits)};
    if (shifted.magnitude.empty()) shifted.bNegative = false;
    return shifted;
}

struct Dyadic {
    Int mantissa;
    int exponent = 0;  // value = mantissa * 2^exponent

    int Sign() const { return mantissa.Sign(); }
};

Dyadic FromDouble(double v) {
    Dyadic d;
    if (v == 0.0) return d;
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);
    constexpr int kMantissaBits = 53;
    d.mantissa = Int{v < 0.0, NatFrom(static_cast<std::uint64_t>(std::ldexp(f, kMantissaBits)))};
    d.exponent = e - kMantissaBits;
    return d;
}

Dyadic FromInt(std::int64_t v) {
    Dyadic d;
    d.mantissa = Int{v < 0, NatFrom(static_cast<std::uint64_t>(v < 0 ? -v : v))};
    return d;
}

Dyadic Add(const Dyadic& a, const Dyadic& b) {
    if (a.Sign() == 0) return b;
    if (b.Sign() == 0) return a;
    const int e = std::min(a.exponent, b.exponent);
    const Int ma{a.mantissa.bNegative, ShiftLeft(a.mantissa.magnitude, a.exponent - e)};
    const Int mb{b.mantissa.bNegative, ShiftLeft(b.mantissa.magnitude, b.exponent - e)};
    return Dyadic{Add(ma, mb), e};
}

Dyadic Sub(const Dyadic& a, const Dyadic& b) { return Add(a, Dyadic{Negated(b.mantissa), b.exponent}); }

Dyadic Mul(const Dyadic& a, const Dyadic& b) { return Dyadic{Mul(a.mantissa, b.mantissa), a.exponent + b.exponent}; }

// The highest power of two the magnitude reaches: |d| < 2^Magnitude(d).
int Magnitude(const Dyadic& d) { return BitLength(d.mantissa.magnitude) + d.exponent; }

// d * 2^fractionBits truncated toward zero: within one unit of the value.
Int ToFixed(const Dyadic& d, int fractionBits) {
    const int shift = d.exponent + fractionBits;
    if (shift >= 0) return Int{d.mantissa.bNegative, ShiftLeft(d.mantissa.magnitude, shift)};
    return ShiftRight(d.mantissa, -shift);
}

// d modulo 360, in [0, 360), exactly.
Dyadic ReduceDegrees(const Dyadic& d) {
    const int f = std::max(0, -d.exponent);  // fraction bits
    Nat whole = f > 0 ? ShiftRight(d.mantissa.magnitude, f) : ShiftLeft(d.mantissa.magnitude, d.exponent);
    const Nat fraction = f > 0 ? Sub(d.mantissa.magnitude, ShiftLeft(whole, f)) : Nat();
    const std::uint32_t rest = DivideSmall(whole, 360);
    // |d| mod 360 = rest + fraction / 2^f; a negative d takes 360 minus that.
    Dyadic reduced = Add(FromInt(rest), Dyadic{Int{false, fraction}, -f});
    if (d.mantissa.bNegative && reduced.Sign() != 0) reduced = Sub(FromInt(360), reduced);
    return reduced;
}

// ---------------------------------------------------------------------------
// The exact cosine and sine of an angle in degrees, in fixed point: integers
// c and s with |cos - c 2^-bits| and |sin - s 2^-bits| at most 2^-bits.
//
// The work runs with kGuardBits more bits than asked: pi by Machin's formula,
// the angle reduced to [0, 90) exactly, then the Taylor series, every
// operation truncating by at most one unit. The terms, series and operations
// number below 4 * bits + 100, and no error is multiplied by more than 2.5
// (the square of the angle, below (pi / 2)^2) before a division by at least
// 2 shrinks it again, so the sum of the errors stays far below 2^kGuardBits
// units; the final truncation adds one unit of the result.

constexpr int kGuardBits = 64;

Int MachinArctan(std::uint32_t x, int bits) {
    // atan(1/x) = sum over k of (-1)^k / ((2k + 1) x^(2k + 1)).
    Nat power = ShiftLeft(NatFrom(1), bits);
    DivideSmall(power, x);
    Int sum{false, power};
    for (std::uint32_t k = 1; !power.empty(); ++k) {
        DivideSmall(power, x * x);
        Nat term = power;
        DivideSmall(term, 2 * k + 1);
        sum = Add(sum, Int{k % 2 == 1, term});
    }
    return sum;
}

Int Pi(int bits) {
    Int pi = Add(Mul(Int{false, NatFrom(16)}, MachinArctan(5, bits)),
                 Negated(Mul(Int{false, NatFrom(4)}, MachinArctan(239, bits))));
    return pi;
}

void CosineSine(const Dyadic& degrees, int bits, Int* pCos, Int* pSin) {
    const int work = bits + kGuardBits;
    Dyadic reduced = ReduceDegrees(degrees);
    int quadrant = 0;
    while (quadrant < 3 && Sub(reduced, FromInt(90)).Sign() >= 0) {
        reduced = Sub(reduced, FromInt(90));
        ++quadrant;
    }
    // theta = reduced * pi / 180, in [0, pi / 2).
    Int theta = ShiftRight(Mul(ToFixed(reduced, work), Pi(work)), work);
    DivideSmall(theta.magnitude, 180);
    const Int thetaSquared = ShiftRight(Mul(theta, theta), work);

    const auto series = [&](Int term, std::uint32_t firstDivisor) {
        Int sum = term;
        for (std::uint32_t k = firstDivisor; !term.magnitude.empty(); k += 2) {
            term = ShiftRight(Mul(term, thetaSquared), work);
            DivideSmall(term.magnitude, k * (k + 1));
            term = Negated(term);
            sum = Add(sum, term);
        }
        return sum;
    };
    Int cosine = series(Int{false, ShiftLeft(NatFrom(1), work)}, 1);
    Int sine = series(theta, 2);
    cosine = ShiftRight(cosine, kGuardBits);
    sine = ShiftRight(sine, kGuardBits);
    for (int q = 0; q < quadrant; ++q) {  // a quarter turn: (c, s) -> (-s, c)
        Int next = Negated(sine);
        sine = cosine;
        cosine = next;
    }
    *pCos = cosine;
    *pSin = sine;
}

// ---------------------------------------------------------------------------
// The numbers the rule compares: a double, a difference of doubles, or the
// square root, with a sign, of r^2 - (x - y)^2 (where the circle meets a
// line x = const or y = const).

struct Quantity {
    enum class Kind { Double, Difference, Root };
    Kind kind = Kind::Double;
    double x = 0.0;  // Double: the value; Difference: x - y; Root: sigma sqrt(r^2 - (x - y)^2)
    double y = 0.0;
    double r = 0.0;
    int sigma = 1;

    static Quantity OfDouble(double v) { return Quantity{Kind::Double, v, 0.0, 0.0, 1}; }
    static Quantity OfDifference(double a, double b) { return Quantity{Kind::Difference, a, b, 0.0, 1}; }
    static Quantity OfRoot(int sigma, double r, double a, double b) { return Quantity{Kind::Root, a, b, r, sigma}; }

    // The exact value (Double, Difference) or radicand (Root).
    Dyadic Exact() const {
        switch (kind) {
            case Kind::Double:
                return FromDouble(x);
            case Kind::Difference:
                return Sub(FromDouble(x), FromDouble(y));
            case Kind::Root:
                break;
        }
        const Dyadic d = Sub(FromDouble(x), FromDouble(y));
        return Sub(Mul(FromDouble(r), FromDouble(r)), Mul(d, d));
    }
};

// A value in doubles and a bound of its distance from the true value.
struct Approx {
    double value = 0.0;
    double error = 0.0;
};

constexpr double kUnitRoundoff = 0x1p-53;
// Every filter widens its bound by this much for the rounding of the bound's
// own arithmetic and of underflow (each underflowing operation errs by at
// most 2^-1075); inclusive.
constexpr double kFilterSlackRelative = 0x1p-50;
constexpr double kFilterSlackAbsolute = 0x1p-1000;

Approx Approximate(const Quantity& q) {
    switch (q.kind) {
        case Quantity::Kind::Double:
            return Approx{q.x, 0.0};
        case Quantity::Kind::Difference: {
            const double v = q.x - q.y;
            return Approx{v, std::fabs(v) * kUnitRoundoff};
        }
        case Quantity::Kind::Root:
            break;
    }
    // D = r^2 - a^2 with a = x - y: a errs by |a| u, each square and the
    // difference by one rounding; 5 u (r^2 + a^2) bounds them all.
    const double a = q.x - q.y;
    const double d = q.r * q.r - a * a;
    const double dError = 5.0 * kUnitRoundoff * (q.r * q.r + a * a) + kFilterSlackAbsolute;
    const double lo = std::sqrt(std::max(0.0, d - dError)) * (1.0 - kFilterSlackRelative);
    const double hi = std::sqrt(d + dError) * (1.0 + kFilterSlackRelative);
    return Approx{q.sigma * (lo + hi) / 2.0, (hi - lo) / 2.0 + kFilterSlackAbsolute};
}

// The sign of a filtered double: +1 or -1 when the bound decides it, 0 when
// it does not (or a value is not finite).
int FilteredSign(double value, double bound) {
    if (!std::isfinite(value) || !std::isfinite(bound)) return 0;
    if (value > bound) return 1;
    if (value < -bound) return -1;
    return 0;
}

// What multiplies a quantity in a term: the end's cosine, its sine, or 1.
enum class Factor { Cos, Sin, One };

// (cos, sin) of 30 k degrees as rational + irrational * sqrt(3), each part
// in halves: {cos rational, cos of sqrt 3, sin rational, sin of sqrt 3}.
constexpr int kMultiplesOf30[12][4] = {
    {2, 0, 0, 0},  {0, 1, 1, 0},   {1, 0, 0, 1},   {0, 0, 2, 0},  {-1, 0, 0, 1}, {0, -1, 1, 0},
    {-2, 0, 0, 0}, {0, -1, -1, 0}, {-1, 0, 0, -1}, {0, 0, -2, 0}, {1, 0, 0, -1}, {0, 1, -1, 0},
};

// One term of a sign at a multiple of 30 degrees: k sqrt(m).
struct Surd {
    Dyadic k;
    Dyadic m;
};

Surd TermAtMultipleOf30(const Quantity& q, Factor factor, int nMultiple) {
    int rational = 2;
    int irrational = 0;
    if (factor != Factor::One) {
        const int* pRow = kMultiplesOf30[nMultiple];
        rational = factor == Factor::Cos ? pRow[0] : pRow[2];
        irrational = factor == Factor::Cos ? pRow[1] : pRow[3];
    }
    const bool bRoot = q.kind == Quantity::Kind::Root;
    Surd s;
    const Dyadic value = bRoot ? FromInt(q.sigma) : q.Exact();
    const Dyadic radicand = bRoot ? q.Exact() : FromInt(1);
    const Dyadic half{Int{false, NatFrom(1)}, -1};
    s.k = Mul(Mul(value, half), FromInt(rational != 0 ? rational : irrational));
    s.m = rational != 0 ? radicand : Mul(radicand, FromInt(3));
    return s;
}

int SurdSign(const Surd& s) { return s.m.Sign() == 0 ? 0 : s.k.Sign(); }

// The sign of k1 sqrt(m1) + k2 sqrt(m2), exactly.
int SignOfSurds(const Surd& a, const Surd& b) {
    const int sa = SurdSign(a);
    const int sb = SurdSign(b);
    if (sa == 0) return sb;
    if (sb == 0 || sa == sb) return sa;
    // Opposite signs: the larger square wins.
    const int c = Sub(Mul(Mul(a.k, a.k), a.m), Mul(Mul(b.k, b.k), b.m)).Sign();
    return c == 0 ? 0 : (c > 0 ? sa : sb);
}

// A quantity in fixed point with fractionBits bits below the unit, and the
// bound of its error in units.
Int FixedQuantity(const Quantity& q, int fractionBits, int* pError) {
    if (q.kind != Quantity::Kind::Root) {
        *pError = 1;
        return ToFixed(q.Exact(), fractionBits);
    }
    // floor(sqrt(floor(D 2^(2 f)))) lies within 2 units of sqrt(D) 2^f.
    *pError = 2;
    Int root{q.sigma < 0, SquareRoot(ToFixed(q.Exact(), 2 * fractionBits).magnitude)};
    if (root.magnitude.empty()) root.bNegative = false;
    return root;
}

// The power of two above the quantity's magnitude; far below any for 0.
int MagnitudeOf(const Quantity& q) {
    const Dyadic exact = q.Exact();
    if (exact.Sign() == 0) return std::numeric_limits<int>::min() / 2;
    return q.kind == Quantity::Kind::Root ? Magnitude(exact) / 2 + 1 : Magnitude(exact);
}

// The sign of q1 f1(t) + q2 f2(t) at the end t, f the end's cosine, sine or
// 1: through the filter, then exactly at multiples of 30 degrees, else in
// fixed point with more bits until the bound decides (0 when
// kMaxExactPrecisionBits do not).
int SignAtEnd(const ExactArc::End& end, const Quantity& q1, Factor f1, const Quantity& q2, Factor f2,
              ExactArc::Evaluation evaluation) {
    const auto factorValue = [&end](Factor f) {
        return f == Factor::Cos ? end.cosine : (f == Factor::Sin ? end.sine : 1.0);
    };
    // A factor errs by up to the trigonometric bound; 1 does not.
    const auto factorError = [&end](Factor f) {
        if (f == Factor::One) return 0.0;
        return end.nMultipleOf30 >= 0 ? kUnitRoundoff : kTrigFilterError;
    };
    if (evaluation == ExactArc::Evaluation::Filtered) {
        const Approx a = Approximate(q1);
        const Approx b = Approximate(q2);
        const double fa = factorValue(f1);
        const double fb = factorValue(f2);
        const double ta = a.value * fa;
        const double tb = b.value * fb;
        const double value = ta + tb;
        const double bound = std::fabs(a.value) * factorError(f1) + std::fabs(fa) * a.error +
                             a.error * factorError(f1) + std::fabs(b.value) * factorError(f2) +
                             std::fabs(fb) * b.error + b.error * factorError(f2) +
                             (std::fabs(ta) + std::fabs(tb)) * kFilterSlackRelative + kFilterSlackAbsolute;
        const int sign = FilteredSign(value, bound);
        if (sign != 0) return sign;
    }
    if (end.nMultipleOf30 >= 0) {
        return SignOfSurds(TermAtMultipleOf30(q1, f1, end.nMultipleOf30),
                           TermAtMultipleOf30(q2, f2, end.nMultipleOf30));
    }
    // Units of 2^(top - bits), top above both quantities' magnitudes: each
    // quantity is below 2^bits units, each factor within one unit of 2^-bits.
    const int top = std::max(MagnitudeOf(q1), MagnitudeOf(q2)) + 1;
    if (top < std::numeric_limits<int>::min() / 4) return 0;  // both quantities are 0
    const Dyadic angle = Add(FromDouble(end.hi), FromDouble(end.lo));
    for (int bits = 128; bits <= kMaxExactPrecisionBits; bits *= 2) {
        Int cosine;
        Int sine;
        CosineSine(angle, bits, &cosine, &sine);
        Int sum;
        int error = 0;
        for (const auto& [q, f] : {std::make_pair(&q1, f1), std::make_pair(&q2, f2)}) {
            int qError = 0;
            const Int fixed = FixedQuantity(*q, bits - top, &qError);
            if (f == Factor::One) {
                sum = Add(sum, fixed);
                error += qError;
            } else {
                // (q + e)(f + g) 2^-bits against q f 2^-bits truncated: |q|,
                // |f| below 2^bits, |e| <= 2, |g| <= 1.
                sum = Add(sum, ShiftRight(Mul(fixed, f == Factor::Cos ? cosine : sine), bits));
                error += 1 + qError + 1 + 1;
            }
        }
        if (Compare(sum.magnitude, NatFrom(static_cast<std::uint64_t>(error))) > 0) return sum.Sign();
    }
    return 0;
}

// The sign of (x - cx)^2 + (y - cy)^2 - r^2: whether (x, y) lies outside the
// circle (1), on it (0) or inside (-1).
int CircleSide(double x, double y, double cx, double cy, double r, ExactArc::Evaluation evaluation) {
    if (evaluation == ExactArc::Evaluation::Filtered) {
        const double dx = x - cx;
        const double dy = y - cy;
        const double magnitude = dx * dx + dy * dy + r * r;
        const int sign =
            FilteredSign(dx * dx + dy * dy - r * r, magnitude * 4.0 * kFilterSlackRelative + kFilterSlackAbsolute);
        if (sign != 0) return sign;
    }
    const Dyadic ex = Sub(FromDouble(x), FromDouble(cx));
    const Dyadic ey = Sub(FromDouble(y), FromDouble(cy));
    return Sub(Add(Mul(ex, ex), Mul(ey, ey)), Mul(FromDouble(r), FromDouble(r))).Sign();
}

// Arcs, and rectangles clamped, stay within these bounds.
constexpr double kMaxArcReach = 0x1p1000;
constexpr double kClampedSide = 0x1p1010;

}  // namespace

ExactArc::ExactArc(const D_DOT& center, double radius, double startDeg, double sweepDeg)
    : m_cx(center.x), m_cy(center.y), m_r(radius) {
    const bool bValid = std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(radius) && radius > 0.0 &&
                        std::isfinite(startDeg) && std::isfinite(sweepDeg) && sweepDeg != 0.0;
    m_bUsable = bValid && std::fabs(center.x) + radius < kMaxArcReach && std::fabs(center.y) + radius < kMaxArcReach;
    if (!m_bUsable) return;
    // Each bound is one rounding away from the true one; widening it by its
    // own magnitude times 2^-50 (and a little for underflow) covers that.
    const auto widened = [](double bound, double direction) {
        return bound + direction * (std::fabs(bound) * kFilterSlackRelative + kFilterSlackAbsolute);
    };
    m_box = D_RECT{widened(center.x - radius, -1.0), widened(center.y - radius, -1.0), widened(center.x + radius, 1.0),
                   widened(center.y + radius, 1.0)};
    m_sweep = std::fabs(sweepDeg);
    m_bFull = m_sweep >= 360.0;
    if (m_bFull) return;
    // Counterclockwise from the lower end: a negative sweep runs from
    // start + sweep up to start. The sum is kept exact as hi + lo.
    const double hi = startDeg + sweepDeg;
    const double lo = (startDeg - (hi - (hi - startDeg))) + (sweepDeg - (hi - startDeg));
    const std::pair<double, double> lower = sweepDeg > 0.0 ? std::make_pair(startDeg, 0.0) : std::make_pair(hi, lo);
    const std::pair<double, double> upper = sweepDeg > 0.0 ? std::make_pair(hi, lo) : std::make_pair(startDeg, 0.0);
    const std::pair<double, double> angles[2] = {lower, upper};
    constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
    for (int i = 0; i < 2; ++i) {
        End& end = m_ends[i];
        end.hi = angles[i].first;
        end.lo = angles[i].second;
        const Dyadic reduced = ReduceDegrees(Add(FromDouble(end.hi), FromDouble(end.lo)));
        const Dyadic thirty = FromInt(30);
        for (int k = 0; k < 12; ++k) {
            if (Sub(reduced, Mul(thirty, FromInt(k))).Sign() == 0) end.nMultipleOf30 = k;
        }
        if (end.nMultipleOf30 >= 0) {
            const int* pRow = kMultiplesOf30[end.nMultipleOf30];
            const double root3 = std::sqrt(3.0);
            end.cosine = (pRow[0] + pRow[1] * root3) / 2.0;
            end.sine = (pRow[2] + pRow[3] * root3) / 2.0;
        } else {
            // Both parts reduced exactly (fmod), their sum below 720 in
            // magnitude: well inside kTrigFilterError.
            const double turns = std::fmod(end.hi, 360.0) + std::fmod(end.lo, 360.0);
            end.cosine = std::cos(turns * kDegreesToRadians);
            end.sine = std::sin(turns * kDegreesToRadians);
        }
    }
}

int ExactArc::ConeFilter(double x0, double y0, double x1, double y1) const {
    // The directions from the center to the rectangle's corners against the
    // ends' directions u0 and u1, in doubles with a proven bound: u x q
    // errs by up to the trigonometric bound times |q| (per component), and
    // by the roundings of q and of the products.
    int s0[4];
    int s1[4];
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        const double qx = corners[i][0] - m_cx;
        const double qy = corners[i][1] - m_cy;
        const double bound =
            (std::fabs(qx) + std::fabs(qy)) * (2.0 * kTrigFilterError + kFilterSlackRelative) + kFilterSlackAbsolute;
        const auto cross = [&](const End& end) { return FilteredSign(end.cosine * qy - end.sine * qx, bound); };
        s0[i] = cross(m_ends[0]);
        s1[i] = cross(m_ends[1]);
    }
    const auto all = [](const int* signs, int sign) {
        return signs[0] == sign && signs[1] == sign && signs[2] == sign && signs[3] == sign;
    };
    const auto allInside = [&](int sign0, int sign1) {
        for (int i = 0; i < 4; ++i) {
            if (s0[i] != sign0 || s1[i] != sign1) return false;
        }
        return true;
    };
    if (m_sweep <= 180.0) {
        // The covered directions are the convex cone u0 x q >= 0, q x u1 >= 0.
        if (allInside(1, -1)) return 1;
        if (all(s0, -1) || all(s1, 1)) return -1;
    } else {
        // The rest of the turn is the convex cone u1 x q > 0, q x u0 > 0.
        if (allInside(-1, 1)) return -1;
        if (all(s1, -1) || all(s0, 1)) return 1;
    }
    return 0;
}

bool ExactArc::TouchesRectNearBox(const D_RECT& rect, Evaluation evaluation) const {
    double x0 = rect.minX, y0 = rect.minY, x1 = rect.maxX, y1 = rect.maxY;
    if (!(x0 <= x1 && y0 <= y1) || !m_bUsable) return false;
    // An infinite side is no bound; the arc lies well inside the clamp.
    x0 = std::max(x0, -kClampedSide);
    y0 = std::max(y0, -kClampedSide);
    x1 = std::min(x1, kClampedSide);
    y1 = std::min(y1, kClampedSide);
    if (m_cx >= x0 && m_cx <= x1 && m_cy >= y0 && m_cy <= y1) return true;
    if (evaluation == Evaluation::Filtered && !m_bFull) {
        // An end well inside the rectangle is a point of the arc in it. An
        // end's cosine and sine err by at most kTrigFilterError, so its
        // coordinates in doubles by r times that, and the product, the sum
        // and the comparisons' subtractions by a few roundings of numbers
        // below |c| + r: kFilterSlackRelative (8 of them) covers those, and
        // kFilterSlackAbsolute their underflow.
        const double marginX =
            m_r * kTrigFilterError + (std::fabs(m_cx) + m_r) * kFilterSlackRelative + kFilterSlackAbsolute;
        const double marginY =
            m_r * kTrigFilterError + (std::fabs(m_cy) + m_r) * kFilterSlackRelative + kFilterSlackAbsolute;
        for (const End& end : m_ends) {
            const double px = m_cx + m_r * end.cosine;
            const double py = m_cy + m_r * end.sine;
            if (px - marginX > x0 && px + marginX < x1 && py - marginY > y0 && py + marginY < y1) return true;
        }
    }
    const auto side = [&](double x, double y) { return CircleSide(x, y, m_cx, m_cy, m_r, evaluation); };

    // The circle meets the rectangle exactly when the rectangle's point
    // nearest the center is not outside it and not every corner is inside.
    if (side(std::clamp(m_cx, x0, x1), std::clamp(m_cy, y0, y1)) > 0) return false;
    if (side(x0, y0) < 0 && side(x1, y0) < 0 && side(x0, y1) < 0 && side(x1, y1) < 0) return false;
    if (m_bFull) return true;
    if (evaluation == Evaluation::Filtered) {
        const int decided = ConeFilter(x0, y0, x1, y1);
        if (decided != 0) return decided > 0;
    }

    // An end in the rectangle.
    const Quantity radius = Quantity::OfDouble(m_r);
    for (const End& end : m_ends) {
        const auto at = [&](Factor f, double center, double bound) {
            return SignAtEnd(end, radius, f, Quantity::OfDifference(center, bound), Factor::One, evaluation);
        };
        if (at(Factor::Cos, m_cx, x0) >= 0 && at(Factor::Cos, m_cx, x1) <= 0 && at(Factor::Sin, m_cy, y0) >= 0 &&
            at(Factor::Sin, m_cy, y1) <= 0) {
            return true;
        }
    }

    // Otherwise the arc meets the rectangle exactly when it covers a point
    // where the circle crosses an edge: the part of the circle inside the
    // rectangle is made of arcs that end on edges, and one of them meets
    // the arc with neither of the arc's ends in it only if it lies wholly
    // within the arc.
    //
    // The direction d of a crossing from the center is covered when it lies
    // from the lower end's direction u0 counterclockwise to u1: for a sweep
    // up to 180 degrees, u0 x d >= 0 and u1 x d <= 0; for more, unless
    // strictly inside the rest of the turn (u1 x d > 0 and u0 x d < 0).
    // u x d = cos(t) d.y - sin(t) d.x.
    const auto covers = [&](const Quantity& minusDx, const Quantity& dy) {
        const int s0 = SignAtEnd(m_ends[0], dy, Factor::Cos, minusDx, Factor::Sin, evaluation);
        const int s1 = SignAtEnd(m_ends[1], dy, Factor::Cos, minusDx, Factor::Sin, evaluation);
        return m_sweep <= 180.0 ? (s0 >= 0 && s1 <= 0) : !(s1 > 0 && s0 < 0);
    };
    // An edge on the line u = e (u the x axis for a vertical edge, y for a
    // horizontal one; v the other axis) meets the circle at v = cv +-
    // sqrt(D), D = r^2 - (e - cu)^2; that point lies on the edge when v0 <= v
    // <= v1, decided by squaring, that is, by the sides of the edge's
    // corners. Its direction from the center is (e - cu, +-sqrt(D)) along
    // (u, v).
    const auto crossesCoveredPoint = [&](bool bVertical) {
        const double cu = bVertical ? m_cx : m_cy, cv = bVertical ? m_cy : m_cx;
        const double e0 = bVertical ? x0 : y0, e1 = bVertical ? x1 : y1;
        const double v0 = bVertical ? y0 : x0, v1 = bVertical ? y1 : x1;
        const auto sideAt = [&](double e, double v) { return bVertical ? side(e, v) : side(v, e); };
        for (const double e : {e0, e1}) {
            const int d = -sideAt(e, cv);
            if (d < 0) continue;
            for (const int sigma : {1, -1}) {
                if (d == 0 && sigma < 0) break;
                const bool fromV0 = sigma > 0 ? (v0 <= cv || sideAt(e, v0) <= 0) : (cv >= v0 && sideAt(e, v0) >= 0);
                const bool toV1 = sigma > 0 ? (v1 >= cv && sideAt(e, v1) >= 0) : (cv <= v1 || sideAt(e, v1) <= 0);
                if (!fromV0 || !toV1) continue;
                const bool bCovered = bVertical
                                          ? covers(Quantity::OfDifference(cu, e), Quantity::OfRoot(sigma, m_r, e, cu))
                                          : covers(Quantity::OfRoot(-sigma, m_r, e, cu), Quantity::OfDifference(e, cu));
                if (bCovered) return true;
            }
            if (e0 == e1) break;
        }
        return false;
    };
    return crossesCoveredPoint(true) || crossesCoveredPoint(false);
}

}  // namespace zemsnap
