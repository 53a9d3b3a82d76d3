// The foot of a base point on a segment and the reach of the curve crossing
// searches: table cases by behaviour, and seeded random tests of the stated
// bounds against 113-bit arithmetic, ill-conditioned families by name.
#include <gtest/gtest.h>

// The 113-bit reference needs no conversions from the compiler's __float128,
// which would need libquadmath at link time.
#include <boost/config.hpp>
#undef BOOST_HAS_FLOAT128
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemGeometry.h"
#include "geometry/ZemSegmentFoot.h"
#include "tools/ZemCurveCrossings.h"

namespace {

using Quad = boost::multiprecision::cpp_bin_float_quad;
using zem::ZemArc;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// No row of the table expects these coordinates, so an output that still holds them shows that the
// call wrote nothing.
constexpr D_DOT kSentinel{-777.0, 888.0};

struct FootCase {
    const char* name;
    D_DOT a, b, base;
    bool bFoot;
    // Read only when bFoot is true; the rows without a foot leave it zero.
    D_DOT foot;
};

TEST(CalcSegmentPerpendicular, FootWithinTheSegmentOnly) {
    // Each row turns on t = (base - a)·(b - a) / |b - a|², which must lie in [0, 1], ends
    // included. The inside diagonal gives 16 / 32 = 0.5 and the foot (2, 2); the base at x =
    // -0.001 gives t = -0.0001 and no foot. In the overflowing row the length is 2e300, whose
    // square exceeds the range of a double.
    const FootCase cases[] = {
        {"inside, horizontal", {0, 0}, {10, 0}, {4, 3}, true, {4, 0}},
        {"inside, vertical", {2, -5}, {2, 5}, {-1, 1}, true, {2, 1}},
        {"inside, diagonal", {0, 0}, {4, 4}, {0, 4}, true, {2, 2}},
        {"base on the segment", {0, 0}, {10, 0}, {7, 0}, true, {7, 0}},
        {"at the first end", {0, 0}, {10, 0}, {0, 5}, true, {0, 0}},
        {"at the second end", {0, 0}, {10, 0}, {10, -5}, true, {10, 0}},
        {"beyond the first end", {0, 0}, {10, 0}, {-0.001, 5}, false, {}},
        {"beyond the second end", {0, 0}, {10, 0}, {10.001, 5}, false, {}},
        {"degenerate segment", {1, 1}, {1, 1 + 1e-9}, {0, 1}, false, {}},
        {"non-finite base", {0, 0}, {10, 0}, {kNaN, 0}, false, {}},
        {"infinite vertex", {0, 0}, {kInf, 0}, {1, 1}, false, {}},
        {"overflowing square", {-1e300, 0}, {1e300, 0}, {1, 1}, false, {}},
    };
    for (const FootCase& c : cases) {
        const D_DOT segment[2] = {c.a, c.b};
        D_DOT out = kSentinel;
        EXPECT_EQ(zem::CalcSegmentPerpendicular(segment, c.base, &out), c.bFoot) << c.name;
        if (c.bFoot) {
            EXPECT_NEAR(out.x, c.foot.x, 1e-12) << c.name;
            EXPECT_NEAR(out.y, c.foot.y, 1e-12) << c.name;
        } else {
            // A call that finds no foot must leave the caller's point as it was.
            EXPECT_EQ(out.x, kSentinel.x) << c.name;
        }
    }
    D_DOT out;
    EXPECT_FALSE(zem::CalcSegmentPerpendicular(nullptr, D_DOT{0, 0}, &out));
}

// All draws come from one engine, so an added or removed draw changes every later case of that
// seed. The standard fixes the engine's sequence but not that of the distribution, so another
// standard library may produce other cases.
class Inputs {
public:
    explicit Inputs(std::uint64_t seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    // The arguments are decimal exponents: Scale(-3, 4) lies between 0.001 and 10000, with each
    // decade equally likely, so small magnitudes are drawn as often as large ones.
    double Scale(double lo, double hi) { return std::pow(10.0, Uniform(lo, hi)); }
    double Signed(double magnitude) { return Uniform(0.0, 1.0) < 0.5 ? -magnitude : magnitude; }
    // The point falls in a square of half side r, so it can be up to about 1.41 r away from c.
    D_DOT Around(D_DOT c, double r) { return D_DOT{c.x + Uniform(-r, r), c.y + Uniform(-r, r)}; }

private:
    std::mt19937_64 m_engine;
};

// Families of segments and base points, each by the name the test carries.
enum class FootFamily { kGeneral, kNear1e9, kSteep, kHugeAgainstTiny, kNearlyAtAnEnd };

void CheckFeet(const char* name, FootFamily family, std::uint64_t seed) {
    Inputs in(seed);
    double worst = 0.0;
    int nFeet = 0;
    for (int k = 0; k < 20000; ++k) {
        D_DOT a{in.Signed(in.Scale(-3, 4)), in.Signed(in.Scale(-3, 4))};
        double length = in.Scale(-4, 4);
        double angle = in.Uniform(0.0, 6.283185307179586);
        // Doubles near 1e9 are about 1.2e-7 apart, so the shortest segments, 1e-4 long, span only
        // some 840 steps and their direction is coarsely rounded.
        if (family == FootFamily::kNear1e9) a = D_DOT{in.Signed(1e9) + in.Uniform(-1e3, 1e3), 1e9 + in.Uniform(-1, 1)};
        // A quarter turn off by 1e-15 to 1e-6 radians: the x difference is tiny beside the length
        // but mostly not zero.
        if (family == FootFamily::kSteep) angle = 1.5707963267948966 + in.Signed(in.Scale(-15, -6));
        if (family == FootFamily::kHugeAgainstTiny) length = in.Scale(-6, -3) * std::max(1.0, std::fabs(a.x));
        const D_DOT b{a.x + length * std::cos(angle), a.y + length * std::sin(angle)};
        // The intended place of the foot along the segment, 0 at a and 1 at b. The general range
        // puts about one case in six outside; the family near an end straddles a by at most 1e-8
        // of the length, so about half its cases aim outside.
        const double t = family == FootFamily::kNearlyAtAnEnd ? in.Signed(in.Scale(-16, -8)) : in.Uniform(-0.1, 1.1);
        const double off = in.Signed(in.Scale(-6, 3)) * length;
        // From the point at t, the base moves by off along the unit normal (-sin, cos), which
        // leaves the foot where it was, up to rounding.
        const D_DOT base{a.x + t * (b.x - a.x) - off * std::sin(angle), a.y + t * (b.y - a.y) + off * std::cos(angle)};
        const D_DOT segment[2] = {a, b};
        D_DOT foot;
        // Whether there is a foot is not judged here, since rounding the inputs can move a case
        // across an end; the count after the loop makes sure that enough cases were measured.
        if (!zem::CalcSegmentPerpendicular(segment, base, &foot)) continue;
        ++nFeet;
        // Each coordinate is widened before the subtraction; subtracting in double first would
        // bring double's own rounding into the reference. The reference starts from the rounded
        // inputs the function received, not from t, so errors in building the case do not count.
        const Quad dx = Quad(b.x) - Quad(a.x), dy = Quad(b.y) - Quad(a.y);
        const Quad tq = ((Quad(base.x) - Quad(a.x)) * dx + (Quad(base.y) - Quad(a.y)) * dy) / (dx * dx + dy * dy);
        const Quad ex = Quad(a.x) + tq * dx, ey = Quad(a.y) + tq * dy;
        // The error is measured relative to the largest coordinate involved, so one bound serves
        // segments at 1e-3 and at 1e9.
        const double M = std::max(
            {std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), std::fabs(base.x), std::fabs(base.y)});
        const Quad err = std::max(abs(Quad(foot.x) - ex), abs(Quad(foot.y) - ey));
        const double ulps = static_cast<double>(err / (Quad(zem::kArcErrorUnit) * Quad(M)));
        worst = std::max(worst, ulps);
        ASSERT_LE(ulps, zem::kSegmentFootErrorUlps) << name << " case " << k;
    }
    EXPECT_GT(nFeet, 1000) << name;
    ::testing::Test::RecordProperty(name, std::to_string(worst));
    // Stricter than the check on each case: an error above half the bound fails here while the
    // bound itself still holds.
    EXPECT_LE(worst, zem::kSegmentFootErrorUlps / 2) << name << ": the bound has lost its room";
}

TEST(CalcSegmentPerpendicular, GeneralFeetWithinTheBound) { CheckFeet("general", FootFamily::kGeneral, 41); }
TEST(CalcSegmentPerpendicular, CoordinatesNear1e9WithinTheBound) {
    CheckFeet("coordinates near 1e9", FootFamily::kNear1e9, 42);
}
TEST(CalcSegmentPerpendicular, NearlyVerticalSegmentsWithinTheBound) {
    CheckFeet("nearly vertical", FootFamily::kSteep, 43);
}
TEST(CalcSegmentPerpendicular, TinySegmentsFarFromTheOriginWithinTheBound) {
    CheckFeet("tiny segments far out", FootFamily::kHugeAgainstTiny, 44);
}
TEST(CalcSegmentPerpendicular, FeetNearlyAtAnEndWithinTheBound) {
    CheckFeet("nearly at an end", FootFamily::kNearlyAtAnEnd, 45);
}

// The reach of the curve crossing searches never leaves out an entity of a
// pair whose computed crossing lies within the bound: for seeded pairs of
// every family, each computed crossing's distance d to a cursor near it is
// used as the bound, and both entities' gaps must be in reach at d.
enum class PairFamily { kGeneral, kNearlyTangent, kHugeAgainstTiny, kNear1e9 };

void CheckReach(const char* name, PairFamily family, std::uint64_t seed) {
    Inputs in(seed);
    int nPoints = 0;
    double worstExcess = 0.0;  // the largest gap beyond d and the tolerance, in units of u * M
    for (int k = 0; k < 20000; ++k) {
        const double scale = family == PairFamily::kNear1e9 ? 1e9 : in.Scale(-3, 5);
        const D_DOT c1{in.Signed(scale) * in.Uniform(0.5, 1), in.Signed(scale) * in.Uniform(0.5, 1)};
        double r1 = scale * in.Scale(-2, 0);
        // The radius becomes a thousand to a million times the centre's scale, against a second
        // circle at most a thousandth of that scale.
        if (family == PairFamily::kHugeAgainstTiny) r1 = scale * in.Scale(3, 6);
        const ZemArc first{c1, r1, in.Uniform(-360, 360), in.Uniform(0, 1) < 0.5 ? 360.0 : in.Uniform(-359, 359)};
        // A second circle or a segment through a point near the first circle.
        const double a = in.Uniform(0, 6.283185307179586);
        const D_DOT on{c1.x + r1 * std::cos(a), c1.y + r1 * std::sin(a)};
        double r2 = r1 * in.Scale(-3, 1);
        double tilt = in.Uniform(-1.2, 1.2);
        // At a tilt of 0 the second centre lies on the ray from c1 through the point, so the
        // circles touch from outside and the segment is a tangent. A tilt of 1e-12 to 1e-5 leaves
        // both pairs just short of that.
        if (family == PairFamily::kNearlyTangent) tilt = in.Signed(in.Scale(-12, -5));
        if (family == PairFamily::kHugeAgainstTiny) r2 = scale * in.Scale(-6, -3);
        const D_DOT c2{on.x + r2 * std::cos(a + tilt), on.y + r2 * std::sin(a + tilt)};
        // The small relative change of radius makes the circle miss the chosen point slightly, so
        // near tangency the pair may cross twice or stay just apart.
        const ZemArc second{c2, r2 * (1 + in.Signed(in.Scale(-14, -6))), 0.0, 360.0};
        const D_DOT dir{-std::sin(a + tilt), std::cos(a + tilt)};
        const double half = r1 * in.Scale(-3, 1);
        const D_DOT segment[2] = {D_DOT{on.x - half * dir.x, on.y - half * dir.y},
                                  D_DOT{on.x + half * dir.x, on.y + half * dir.y}};
        D_DOT points[4];
        const int nArcArc = zem::IntersectArcArc(first, second, points);
        // The segment's crossings are appended after those of the circles, so an index below
        // nArcArc tells which second entity a point belongs to. Two crossings for each pair fill
        // the four places.
        const int nArcSeg = zem::IntersectArcSegment(first, segment, points + nArcArc);
        for (int i = 0; i < nArcArc + nArcSeg; ++i) {
            const D_DOT cursor = in.Around(points[i], r1 * in.Scale(-12, -1));
            const double d = zem::CalcDotDistance(&points[i], &cursor);
            double M = std::max({std::fabs(cursor.x), std::fabs(cursor.y), std::fabs(c1.x), std::fabs(c1.y), r1});
            // A curve through the crossing is no farther from the cursor than the crossing is, so
            // in exact arithmetic each gap is at most d. For a circle of radius 5 about the
            // origin, crossing (5, 0) and cursor (5, 1), the gap is about 0.1 and d is 1. Only
            // rounding and touching tolerances can push it beyond.
            const double gaps[2] = {
                zem::CircleGap(first, cursor),
                i < nArcArc ? zem::CircleGap(second, cursor) : zem::CarrierGap(segment[0], segment[1], cursor)};
            if (i < nArcArc)
                M = std::max({M, std::fabs(c2.x), std::fabs(c2.y), second.radius});
            else
                M = std::max({M, std::fabs(segment[0].x), std::fabs(segment[0].y), std::fabs(segment[1].x),
                              std::fabs(segment[1].y)});
            const zem::CurveReach reach(M);
            for (double gap : gaps) {
                ASSERT_TRUE(reach.InReach(gap, d))
                    << name << " case " << k << " point " << i << " gap " << gap << " distance " << d;
                // Starting from zero, the maximum ignores gaps with room to spare; a recorded 0
                // means that none exceeded d plus the touching tolerance.
                worstExcess = std::max(worstExcess, (gap - d - zem::kArcTouchTolerance) / (zem::kArcErrorUnit * M));
            }
            ++nPoints;
        }
    }
    EXPECT_GT(nPoints, 1000) << name;
    ::testing::Test::RecordProperty(name, std::to_string(worstExcess));
    // The proof's sum is 104 u M (touching allowance, residual, the gaps'
    // rounding); what is seen stays below it.
    EXPECT_LE(worstExcess, 104.0) << name;
}

TEST(CurveReach, GeneralPairsStayInReach) { CheckReach("general", PairFamily::kGeneral, 51); }
TEST(CurveReach, NearlyTangentPairsStayInReach) { CheckReach("nearly tangent", PairFamily::kNearlyTangent, 52); }
TEST(CurveReach, HugeRadiiAgainstTinyOnesStayInReach) {
    CheckReach("huge against tiny", PairFamily::kHugeAgainstTiny, 53);
}
TEST(CurveReach, CoordinatesNear1e9StayInReach) { CheckReach("coordinates near 1e9", PairFamily::kNear1e9, 54); }

TEST(CurveReach, AGapThatCannotBeComputedIsInReach) {
    const zem::CurveReach reach(1.0);
    // A NaN makes every ordered comparison false, so the test must be phrased to keep such an
    // entity rather than drop it.
    EXPECT_TRUE(reach.InReach(kNaN, 1.0));
    // Shows that the test can refuse at all; an InReach that always answered true would pass every
    // random case above.
    EXPECT_FALSE(reach.InReach(2.0, 1.0));
    // The coordinate differences of 2e308 overflow to infinity; the next line has two equal
    // points, which give a carrier no direction.
    EXPECT_TRUE(std::isnan(zem::CircleGap(ZemArc{{1e308, 1e308}, 1.0, 0, 360}, D_DOT{-1e308, -1e308})));
    EXPECT_TRUE(std::isnan(zem::CarrierGap(D_DOT{0, 0}, D_DOT{0, 0}, D_DOT{1, 1})));
}

}  // namespace
