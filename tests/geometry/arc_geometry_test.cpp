// Circles and arcs: validation, exact coverage, the characteristic points,
// the nearest foot, crossings with lines, segments and arcs, tangents and
// perpendiculars. Table cases name the behaviour; the seeded random tests
// check every stated error bound against 113-bit arithmetic, with the
// ill-conditioned families (nearly tangent, nearly concentric, huge radii
// against tiny ones, coordinates near 1e9) by name.
#include <gtest/gtest.h>

// The 113-bit reference needs no conversions from the compiler's __float128,
// which would need libquadmath at link time.
#include <boost/config.hpp>
#undef BOOST_HAS_FLOAT128
#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemTolerance.h"

namespace {

using zem::ZemArc;
using Quad = boost::multiprecision::cpp_bin_float_quad;

// The tests fill output slots with this value before a call and compare it exactly afterwards, so
// a slot the function should have left alone shows any write. It works because none of the
// expected points has these coordinates.
constexpr D_DOT kSentinel{-777.0, 888.0};
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both angles are in degrees and counterclockwise is positive, so a negative sweep runs clockwise
// from the start: Arc(0, 0, 1, 90, -90) goes from (0, 1) to (1, 0). Nothing is checked here, which
// lets the validation tests build refused arcs the same way.
ZemArc Arc(double cx, double cy, double r, double start, double sweep) { return ZemArc{{cx, cy}, r, start, sweep}; }
ZemArc Circle(double cx, double cy, double r) { return Arc(cx, cy, r, 0.0, 360.0); }

// Exact comparison without a tolerance. As this is ==, 0.0 and -0.0 count as equal, and a point
// with a NaN coordinate equals nothing, not even itself.
bool Same(const D_DOT& a, const D_DOT& b) { return a.x == b.x && a.y == b.y; }

// The tolerance is absolute and applies to each coordinate on its own, not to the distance between
// the points. Both checks are nonfatal, so one run reports both coordinates.
void ExpectNear(const D_DOT& got, const D_DOT& want, double tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// A function's packed output against the expected points: the count, each
// point, and the unused slots left as they were.
void ExpectPoints(const std::string& name, int n, const D_DOT* out, const std::vector<D_DOT>& want, double tolerance) {
    // The count must match before the loop below indexes want, or want[i] could run past its end.
    // ASSERT leaves this helper and not the test that called it, so a table loop goes on to its
    // next case.
    ASSERT_EQ(n, static_cast<int>(want.size())) << name;
    for (int i = 0; i < n; ++i) ExpectNear(out[i], want[i], tolerance, name + ", point " + std::to_string(i));
    // The functions under test write at most two points, hence the fixed limit of 2. The caller
    // has to fill both slots with kSentinel before its call, otherwise this check means nothing.
    for (int i = n; i < 2; ++i) EXPECT_TRUE(Same(out[i], kSentinel)) << name << ", slot " << i;
}

// Gives the M by which the error bounds are scaled: the largest absolute value among the inputs,
// e.g. 5 for a circle at (3, -4) with radius 5. Roundoff grows with the size of the coordinates,
// so an input left out of the list would make the bound too strict.
double Magnitude(std::initializer_list<double> values) {
    double m = 0.0;
    for (double v : values) m = std::max(m, std::fabs(v));
    return m;
}

// The touching allowance A of the header, for a magnitude M.
double Allowance(double M) { return zem::kArcTouchTolerance + zem::kArcGapErrorUlps * zem::kArcErrorUnit * M; }

// ---- 113-bit reference ------------------------------------------------------

struct QDot {
    Quad x, y;
};

// A double has 53 significant bits and the reference type 113, so this conversion is exact. The
// reference values therefore start from the same numbers the tested function received.
QDot Q(const D_DOT& p) { return QDot{Quad(p.x), Quad(p.y)}; }
// The plain square root of squares is enough here: the exponent range of the reference type is far
// wider than that of double, so squaring a large or tiny double neither overflows nor vanishes.
Quad Length(const Quad& x, const Quad& y) { return sqrt(x * x + y * y); }
Quad Distance(const D_DOT& a, const QDot& b) { return Length(Quad(a.x) - b.x, Quad(a.y) - b.y); }
// Unsigned: a point inside the circle and one outside it at equal distance from the edge give the
// same value, and a point on the circle gives 0.
Quad DistanceToCircle(const D_DOT& p, const ZemArc& arc) { return abs(Distance(p, Q(arc.center)) - Quad(arc.radius)); }

// Distance from p to the line through a and b, or to the segment ab.
Quad DistanceToLine(const D_DOT& p, const D_DOT& a, const D_DOT& b, bool bSegment) {
    // Works relative to a: e is the vector from a to b, p the offset of the point, and t its
    // projection, 0 at a and 1 at b. The points a and b must differ, since t divides by the
    // squared length of e.
    const Quad ex = Quad(b.x) - Quad(a.x), ey = Quad(b.y) - Quad(a.y);
    const Quad px = Quad(p.x) - Quad(a.x), py = Quad(p.y) - Quad(a.y);
    Quad t = (px * ex + py * ey) / (ex * ex + ey * ey);
    // Clamping t moves a foot beyond an end back to that end. For a = (0, 0), b = (4, 0) and p =
    // (6, 3), t is 24 / 16 = 1.5: the line is 3 away, while the segment, with t = 1, is sqrt(4 +
    // 9) away.
    if (bSegment) t = std::min(Quad(1), std::max(Quad(0), t));
    return Length(px - t * ex, py - t * ey);
}

// The exact point of the circle at angle a + b degrees.
QDot ExactArcPoint(const ZemArc& arc, double a, double b) {
    // std::fmod is exact, so whole turns disappear without error before the sum; 1e9 degrees
    // becomes 280. Taking the angle as two parts lets callers pass start and sweep separately, so
    // their sum is formed in 113 bits instead of being rounded as a double first.
    const Quad degrees = Quad(std::fmod(a, 360.0)) + Quad(std::fmod(b, 360.0));
    const Quad radians = degrees * boost::math::constants::pi<Quad>() / 180;
    return QDot{Quad(arc.center.x) + Quad(arc.radius) * cos(radians),
                Quad(arc.center.y) + Quad(arc.radius) * sin(radians)};
}

// The largest error seen, in units of kArcErrorUnit * M, against a bound.
class ErrorTracker {
public:
    // The name is copied into a std::string, so callers may pass the c_str() of a temporary. The
    // bound is in the same units as the ratio that Check computes.
    ErrorTracker(const char* name, double bound) : m_name(name), m_bound(bound) {}
    // Writes the worst ratio into the test report when the tracker goes out of scope, whether or
    // not a check failed. The property belongs to the test running at that moment, so a tracker
    // has to be a local of a test or of a helper called from one.
    ~ErrorTracker() { ::testing::Test::RecordProperty(m_name, std::to_string(m_worst)); }
    // A copy would record the same property a second time from its own destructor, with whatever
    // maximum it had seen by then.
    ErrorTracker(const ErrorTracker&) = delete;
    ErrorTracker& operator=(const ErrorTracker&) = delete;

    // err in drawing units; unit = M (times a conditioning factor).
    void Check(const Quad& err, double unit, const std::string& what) {
        // The quotient is formed in 113 bits and narrowed last, so the measurement adds next to no
        // roundoff of its own. The unit must be positive, because it is a divisor.
        const double ulps = static_cast<double>(err / (Quad(zem::kArcErrorUnit) * Quad(unit)));
        // The maximum is updated before the expectation, so the recorded worst value includes
        // failing samples. A NaN ratio leaves the maximum as it was, because std::max keeps its
        // first argument, but it still fails the EXPECT_LE below.
        m_worst = std::max(m_worst, ulps);
        EXPECT_LE(ulps, m_bound) << m_name << ": " << what;
    }

private:
    std::string m_name;
    double m_bound;
    double m_worst = 0.0;
};

// Seeded inputs over many scales.
class Inputs {
public:
    // All draws come from one engine, so adding, removing or moving a draw in a test changes the
    // inputs that follow it. The engine's sequence is fixed by the C++ standard; how the
    // distributions map it to numbers is left to the library.
    explicit Inputs(std::uint64_t seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    // 10^e with e uniform in [lo, hi].
    double Scale(double lo, double hi) { return std::pow(10.0, Uniform(lo, hi)); }
    // Uses up one draw for the sign and returns plus or minus the given magnitude with equal
    // chance. In a call like Signed(Scale(a, b)) the magnitude is drawn first.
    double Signed(double magnitude) { return Uniform(0.0, 1.0) < 0.5 ? -magnitude : magnitude; }
    // Gives 0 to n - 1, both included, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // A coordinate: usually moderate, sometimes near 1e9.
    double Coordinate() { return Pick(4) == 0 ? Signed(1e9) + Uniform(-1e3, 1e3) : Signed(Scale(-3.0, 5.0)); }
    // A quarter of the draws lands on an axis: Pick(17) - 8 runs from -8 to 8, which is -720 to
    // 720 degrees in steps of 90. Another quarter has a magnitude between 1e3 and 1e9 degrees,
    // where the reduction to one turn matters. The remaining half lies within one turn either way.
    double Angle() {
        switch (Pick(4)) {
            case 0:
                return 90.0 * (Pick(17) - 8);  // an axis, in several turns
            case 1:
                return Signed(Scale(3.0, 9.0));  // far beyond one turn
            default:
                return Uniform(-360.0, 360.0);
        }
    }

private:
    std::mt19937_64 m_engine;
};

// ---- Validation -------------------------------------------------------------

struct ValidityCase {
    const char* name;
    ZemArc arc;
    bool bValid;
    // Checked for the refused arcs as well, where it is false: an arc has to be valid before it
    // can count as a full circle.
    bool bFull;
};

// Pins the limits of validity. The radius may be as small as 1e-300 but not 0, angles may be huge
// but must be finite, and a sweep of either zero is refused. The full circle starts at exactly 360
// in absolute value: the next double below 360 is still an open arc with two ends.
TEST(IsValidArc, RefusesNonFiniteAndDegenerateArcsAndNamesFullCircles) {
    const ValidityCase cases[] = {
        {"a plain arc", Arc(1, 2, 3, 10, 80), true, false},
        {"clockwise", Arc(1, 2, 3, 10, -80), true, false},
        {"tiny positive radius", Arc(0, 0, 1e-300, 0, 1), true, false},
        {"huge angles", Arc(0, 0, 1, 1e300, -1e-300), true, false},
        {"sweep 360 is a full circle", Arc(0, 0, 1, 45, 360), true, true},
        {"sweep -360 is a full circle", Arc(0, 0, 1, 45, -360), true, true},
        {"a sweep beyond 360 is a full circle", Arc(0, 0, 1, 45, 1000), true, true},
        {"just short of a full turn", Arc(0, 0, 1, 45, std::nextafter(360.0, 0.0)), true, false},
        {"radius 0", Arc(0, 0, 0, 0, 90), false, false},
        {"negative radius", Arc(0, 0, -1, 0, 90), false, false},
        {"infinite radius", Arc(0, 0, kInf, 0, 90), false, false},
        {"NaN radius", Arc(0, 0, kNaN, 0, 90), false, false},
        {"NaN center", Arc(kNaN, 0, 1, 0, 90), false, false},
        {"infinite center", Arc(0, -kInf, 1, 0, 90), false, false},
        {"NaN start", Arc(0, 0, 1, kNaN, 90), false, false},
        {"infinite start", Arc(0, 0, 1, kInf, 90), false, false},
        {"sweep 0", Arc(0, 0, 1, 0, 0), false, false},
        {"sweep -0", Arc(0, 0, 1, 0, -0.0), false, false},
        {"NaN sweep", Arc(0, 0, 1, 0, kNaN), false, false},
        {"infinite sweep", Arc(0, 0, 1, 0, kInf), false, false},
    };
    for (const ValidityCase& c : cases) {
        EXPECT_EQ(zem::IsValidArc(c.arc), c.bValid) << c.name;
        EXPECT_EQ(zem::IsFullCircle(c.arc), c.bFull) << c.name;
    }
}

TEST(ArcGeometry, AnInvalidArcGivesNothingAndWritesNothing) {
    // Four of the five carry a sweep of 360, so they would pass for full circles if only the sweep
    // were looked at. Each breaks one rule: zero radius, negative radius, NaN center, infinite
    // start, zero sweep.
    const ZemArc invalid[] = {Arc(0, 0, 0, 0, 360), Arc(0, 0, -1, 0, 360), Arc(kNaN, 0, 1, 0, 360),
                              Arc(0, 0, 1, kInf, 360), Arc(0, 0, 1, 0, 0)};
    // This circle, the line and the base point below are chosen so that the unit circle at the
    // origin would give results with all of them: it crosses the circle and the line, and the base
    // lies outside it. A count of 0 therefore comes from refusing the arc, not from the geometry
    // missing.
    const ZemArc valid = Circle(0.5, 0, 1);
    const D_DOT line[2] = {{-5, 0.25}, {5, 0.25}};
    const D_DOT base{3, 1};
    for (const ZemArc& arc : invalid) {
        D_DOT out[2] = {kSentinel, kSentinel};
        EXPECT_FALSE(zem::ArcCoversAngle(arc, 0));
        EXPECT_FALSE(zem::ArcCoversDirection(arc, 1, 0));
        EXPECT_FALSE(zem::CalcArcPoint(arc, 0, out));
        EXPECT_FALSE(zem::CalcArcEnd(arc, 0, out));
        EXPECT_FALSE(zem::CalcArcEndDirection(arc, 1, out));
        EXPECT_FALSE(zem::CalcArcMidpoint(arc, out));
        for (int q = 0; q < 4; ++q) EXPECT_FALSE(zem::CalcArcQuadrant(arc, q, out));
        EXPECT_FALSE(zem::CalcArcNearest(arc, base, out));
        EXPECT_EQ(zem::IntersectArcLine(arc, line, out), 0);
        EXPECT_EQ(zem::IntersectArcSegment(arc, line, out), 0);
        // The invalid arc is tried in both positions, since a check of the first argument alone
        // would pass one of the two calls.
        EXPECT_EQ(zem::IntersectArcArc(arc, valid, out), 0);
        EXPECT_EQ(zem::IntersectArcArc(valid, arc, out), 0);
        EXPECT_EQ(zem::CalcArcTangents(arc, base, out), 0);
        EXPECT_EQ(zem::CalcArcPerpendiculars(arc, base, out), 0);
        // The slots are not refilled between the calls, so this one check covers all the calls
        // made for this arc.
        EXPECT_TRUE(Same(out[0], kSentinel) && Same(out[1], kSentinel));
    }
}

// ---- Coverage ---------------------------------------------------------------

struct CoverCase {
    const char* name;
    ZemArc arc;
    double angle;
    bool bCovered;
};

// Both ends belong to the arc, and the angle is taken modulo 360. The comparisons go down to the
// neighbouring double: an angle of minus the smallest positive double lies before a start at 0,
// although adding 360 to it in doubles would give exactly 360 and hide that.
TEST(ArcCoversAngle, ClosedArcDecidedExactlyOnTheGivenDoubles) {
    const ZemArc quarter = Arc(0, 0, 1, 0, 90);
    const ZemArc clockwiseQuarter = Arc(0, 0, 1, 90, -90);
    // Runs from 350 through 0 to 10. The angle 0 lies 10 degrees past the start and is covered;
    // the next double above 10 lies just over 20 past it and is not.
    const ZemArc wrapping = Arc(0, 0, 1, 350, 20);
    // In the far-out cases 3600000000030 is 1e10 turns plus 30, so that arc covers 30 to 90. In
    // the nearly full ones the arc from 10 ends at 369.9: the angle 9.95 lies 359.95 past the
    // start, beyond the sweep of 359.9, while 9.8 lies 359.8 past it and is covered.
    const CoverCase cases[] = {
        {"start", quarter, 0, true},
        {"end", quarter, 90, true},
        {"inside", quarter, 45, true},
        {"just past the end", quarter, std::nextafter(90.0, 91.0), false},
        {"just before the start", quarter, -std::numeric_limits<double>::denorm_min(), false},
        {"start a turn later", quarter, 360, true},
        {"end a turn earlier", quarter, -270, true},
        {"end many turns later", quarter, 90 + 360.0 * 1e6, true},
        {"opposite", quarter, 180, false},
        {"clockwise: its end 1", clockwiseQuarter, 0, true},
        {"clockwise: its start", clockwiseQuarter, 90, true},
        {"clockwise: inside", clockwiseQuarter, 30, true},
        {"clockwise: beyond its start", clockwiseQuarter, std::nextafter(90.0, 91.0), false},
        {"clockwise: beyond its end", clockwiseQuarter, -1e-300, false},
        {"wrapping: across zero", wrapping, 0, true},
        {"wrapping: end", wrapping, 10, true},
        {"wrapping: end as -350", wrapping, -350, true},
        {"wrapping: past the end", wrapping, std::nextafter(10.0, 11.0), false},
        {"wrapping: before the start", wrapping, std::nextafter(350.0, 0.0), false},
        // The end is the real sum 0.1 + 0.2 of the two doubles: the double 0.3
        // lies below it, the rounded sum fl(0.1 + 0.2) above it.
        {"end is the exact sum: 0.3 covered", Arc(0, 0, 1, 0.1, 0.2), 0.3, true},
        {"end is the exact sum: fl(0.1 + 0.2) beyond", Arc(0, 0, 1, 0.1, 0.2), 0.1 + 0.2, false},
        {"start far out", Arc(0, 0, 1, 3600000000030.0, 60), 90, true},
        {"start far out, beyond", Arc(0, 0, 1, 3600000000030.0, 60), 91, false},
        {"nearly a full turn, in the gap", Arc(0, 0, 1, 10, 359.9), 9.95, false},
        {"nearly a full turn, inside", Arc(0, 0, 1, 10, 359.9), 9.8, true},
        {"full circle", Arc(0, 0, 1, 10, -360), 1234.5, true},
        {"NaN angle", quarter, kNaN, false},
        {"infinite angle on a full circle", Circle(0, 0, 1), kInf, false},
    };
    for (const CoverCase& c : cases) EXPECT_EQ(zem::ArcCoversAngle(c.arc, c.angle), c.bCovered) << c.name;
}

// Angles within a few units of roundoff of an end, or of the start a turn
// away, where a decision in doubles could go either way: the answer must be
// that of exact arithmetic on the given doubles (113 bits hold every sum
// here exactly), whether the doubles settle it or the exact signs must.
TEST(ArcCoversAngle, NearAnEndAgreesWithExactArithmetic) {
    // The seed fixes the mix of covered and uncovered angles that the two counts at the end of
    // this test rely on.
    Inputs in(29);
    int nCovered = 0;
    for (int i = 0; i < 20000; ++i) {
        const ZemArc arc = Arc(0, 0, 1, in.Uniform(-720, 720), in.Signed(in.Uniform(1e-9, 359.9)));
        // The second and third values are rounded sums, so they may lie slightly to either side of
        // the real end. That is wanted: they only say where to look, and the exact answer is
        // worked out separately below.
        const double ends[3] = {arc.startAngle, arc.startAngle + arc.sweepAngle, arc.startAngle + 360.0};
        const double near = ends[in.Pick(3)];
        // An offset of 1e-15 to 1e-9 degrees. For angles in the hundreds the smaller ones are
        // below the spacing of doubles and can vanish in the sum, which leaves the angle on the
        // rounded end itself.
        double angle = near + in.Signed(in.Scale(-15.0, -9.0));
        // Half of the samples replace that offset by a walk of up to four neighbouring doubles in
        // either direction, so that the closest representable angles around an end are hit at any
        // magnitude.
        if (in.Pick(2) == 0) {
            angle = near;
            // Counts step towards 0 from either side while moving the angle in the direction of
            // its sign, e.g. step = -3 gives three doubles below. A step of 0 tests the rounded
            // end itself.
            for (int step = in.Pick(9) - 4; step != 0; step += step > 0 ? -1 : 1)
                angle = std::nextafter(angle, step > 0 ? kInf : -kInf);
        }
        // x = angle - start (counterclockwise from the lower end), modulo 360.
        const Quad p = Quad(std::fmod(angle, 360.0)), q = Quad(std::fmod(arc.startAngle, 360.0));
        // The distance from the start in the direction of the sweep, hence the swapped difference
        // for a clockwise arc. With start 90, sweep -90 and angle 30 it is 60, within 90, so
        // covered. Both operands lie within one turn of 0, so the two loops below need at most two
        // steps.
        Quad x = arc.sweepAngle > 0 ? p - q : q - p;
        while (x < 0) x += 360;
        while (x >= 360) x -= 360;
        const bool bExact = x <= Quad(std::fabs(arc.sweepAngle));
        nCovered += bExact ? 1 : 0;
        EXPECT_EQ(zem::ArcCoversAngle(arc, angle), bExact) << std::setprecision(17) << "start " << arc.startAngle
                                                           << ", sweep " << arc.sweepAngle << ", angle " << angle;
    }
    // Between a quarter and three quarters of the samples must be covered. A run where nearly all
    // fall on one side would no longer test the decision at the ends.
    EXPECT_GT(nCovered, 5000);
    EXPECT_LT(nCovered, 15000);
}

// The vector is a direction from the center, so the center (5, 5) plays no part. Its length does
// not matter either: (0, 1e-300) is exactly 90 degrees and covered as the end, while (1, -1e-300)
// points a hair below 0 and is not. A zero vector has no angle, so an open arc refuses it.
TEST(ArcCoversDirection, AxisDirectionsAreExactAndTheZeroDirectionOnlyOnAFullCircle) {
    const ZemArc quarter = Arc(5, 5, 1, 0, 90);
    EXPECT_TRUE(zem::ArcCoversDirection(quarter, 3, 0));
    EXPECT_TRUE(zem::ArcCoversDirection(quarter, 0, 1e-300));
    EXPECT_TRUE(zem::ArcCoversDirection(quarter, 1, 1));
    EXPECT_FALSE(zem::ArcCoversDirection(quarter, 1, -1e-300));
    EXPECT_FALSE(zem::ArcCoversDirection(quarter, -1, 0));
    EXPECT_FALSE(zem::ArcCoversDirection(quarter, 0, -1));
    EXPECT_FALSE(zem::ArcCoversDirection(quarter, 0, 0));
    EXPECT_TRUE(zem::ArcCoversDirection(Circle(0, 0, 1), 0, 0));
    // A full circle covers the zero direction, but a NaN component is still refused.
    EXPECT_FALSE(zem::ArcCoversDirection(Circle(0, 0, 1), kNaN, 1));
    // 270 degrees, for an arc ending there clockwise.
    EXPECT_TRUE(zem::ArcCoversDirection(Arc(0, 0, 1, 300, -30), 0, -2));
}

TEST(ArcCoversDirection, AgreesWithTheExactAngleOutsideItsStatedError) {
    Inputs in(11);
    int nChecked = 0;
    for (int i = 0; i < 20000; ++i) {
        // The sweep is at least 1e-3 degrees and the gap at least 1 degree. As long as the stated
        // error is far smaller than both, equal answers at the two moved angles mean that no end
        // of the arc lies between them.
        const ZemArc arc = Arc(0, 0, 1, in.Uniform(-720, 720), in.Signed(in.Uniform(1e-3, 359.0)));
        const double dx = in.Signed(in.Scale(-6, 6)), dy = in.Signed(in.Scale(-6, 6));
        const Quad exact = atan2(Quad(dy), Quad(dx)) * 180 / boost::math::constants::pi<Quad>();
        // The exact answer, decided with the angle moved by +-the error bound:
        // when both agree, the function must agree too.
        const double lo = static_cast<double>(exact - Quad(zem::kDirectionAngleError));
        const double hi = static_cast<double>(exact + Quad(zem::kDirectionAngleError));
        // Coverage at the two moved angles comes from ArcCoversAngle, which has its own test
        // against exact arithmetic, so this test checks just the step from vector to angle.
        const bool bLo = zem::ArcCoversAngle(arc, lo), bHi = zem::ArcCoversAngle(arc, hi);
        // An end of the arc lies within the error bound of the direction, so either answer is
        // allowed and the sample says nothing.
        if (bLo != bHi) continue;
        ++nChecked;
        EXPECT_EQ(zem::ArcCoversDirection(arc, dx, dy), bLo) << "direction (" << dx << ", " << dy << ")";
    }
    // Guards the skipping above: if more than about one sample in twenty were dropped, the
    // agreement would be weaker evidence than it looks.
    EXPECT_GT(nChecked, 19000);
}

// ---- Points -----------------------------------------------------------------

TEST(CalcArcQuadrant, ExactSumsOnlyWhereTheArcCoversTheAngle) {
    // None of these three has an exact binary form, so the sums below really are rounded. The
    // expected points use the same single additions and subtractions, which is why they can be
    // compared exactly.
    const double cx = 0.1, cy = 0.7, r = 0.3;
    // Index q stands for the angle 90 * q: right, top, left, bottom.
    const D_DOT expected[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    struct QuadrantCase {
        const char* name;
        ZemArc arc;
        bool bCovered[4];
    };
    // The ends count as covered. The clockwise arc from 300 by -30 stops exactly at 270 and has
    // the bottom point, and the arc from 90 by 270 ends at 360, which is 0 again, so it has all
    // four.
    const QuadrantCase cases[] = {
        {"full circle", Circle(cx, cy, r), {true, true, true, true}},
        {"first quarter, both ends on axes", Arc(cx, cy, r, 0, 90), {true, true, false, false}},
        {"clockwise ending at 270", Arc(cx, cy, r, 300, -30), {false, false, false, true}},
        {"wrapping through 0", Arc(cx, cy, r, 350, 20), {true, false, false, false}},
        {"between axes", Arc(cx, cy, r, 10, 70), {false, false, false, false}},
        {"three quarters from 90", Arc(cx, cy, r, 90, 270), {true, true, true, true}},
    };
    for (const QuadrantCase& c : cases) {
        for (int q = 0; q < 4; ++q) {
            D_DOT p = kSentinel;
            EXPECT_EQ(zem::CalcArcQuadrant(c.arc, q, &p), c.bCovered[q]) << c.name << ", quadrant " << q;
            EXPECT_TRUE(Same(p, c.bCovered[q] ? expected[q] : kSentinel)) << c.name << ", quadrant " << q;
        }
    }
    D_DOT p = kSentinel;
    // Quadrant numbers outside 0 to 3 are refused, not wrapped around: 4 does not mean 0.
    EXPECT_FALSE(zem::CalcArcQuadrant(Circle(cx, cy, r), 4, &p));
    EXPECT_FALSE(zem::CalcArcQuadrant(Circle(cx, cy, r), -1, &p));
    EXPECT_TRUE(Same(p, kSentinel));
}

TEST(CalcArcPoint, AxisAnglesGiveTheQuadrantPointsBitForBit) {
    Inputs in(3);
    for (int i = 0; i < 2000; ++i) {
        const ZemArc circle = Circle(in.Coordinate(), in.Coordinate(), in.Scale(-3, 6));
        // From -1000 to 1000 turns. The angle stays a whole number of at most 360270 degrees in
        // size, which a double holds exactly, so the axis angle passed below carries no rounding.
        const int turns = in.Pick(2001) - 1000;
        for (int q = 0; q < 4; ++q) {
            D_DOT atAngle{}, quadrant{};
            // A general sine and cosine would leave small residues at the axes, e.g. a nonzero
            // cosine for the rounded value of pi / 2. Equality with the quadrant point requires
            // that axis angles be recognised after whole turns are removed.
            ASSERT_TRUE(zem::CalcArcPoint(circle, 90.0 * q + 360.0 * turns, &atAngle));
            ASSERT_TRUE(zem::CalcArcQuadrant(circle, q, &quadrant));
            EXPECT_TRUE(Same(atAngle, quadrant)) << "quadrant " << q << ", turns " << turns;
        }
    }
}

struct EndsCase {
    const char* name;
    ZemArc arc;
    // End 0 lies at the start angle and end 1 at start plus sweep, whichever way the arc turns.
    // The midpoint lies at half the sweep, on the curve and not on the chord.
    D_DOT end0, end1, mid;
    // Unit vectors along the tangent that point away from the arc, as if the curve were continued
    // past that end. For the quarter from (1, 0) to (0, 1) they are (0, -1) and (-1, 0).
    D_DOT leave0, leave1;  // CalcArcEndDirection
};

TEST(CalcArcEnd, EndsMidpointAndLeavingDirections) {
    const double h = std::sqrt(0.5);
    // The shifted half starts at 180 degrees, at x = 10 - 2 = 8, passes the bottom at y = -4 - 2 =
    // -6 and ends at x = 12. It heads down at its start and up at its end, so leaving either end
    // means going up.
    const EndsCase cases[] = {
        {"counterclockwise quarter", Arc(0, 0, 1, 0, 90), {1, 0}, {0, 1}, {h, h}, {0, -1}, {-1, 0}},
        // The mirrored arc is the same curve: each geometric end still leaves
        // the same way, only the end numbers swap.
        {"clockwise quarter", Arc(0, 0, 1, 90, -90), {0, 1}, {1, 0}, {h, h}, {-1, 0}, {0, -1}},
        {"half, shifted and scaled", Arc(10, -4, 2, 180, 180), {8, -4}, {12, -4}, {10, -6}, {0, 1}, {0, 1}},
        {"wrapping through 0", Arc(0, 0, 3, -45, 90), {3 * h, -3 * h}, {3 * h, 3 * h}, {3, 0}, {-h, -h}, {-h, h}},
    };
    for (const EndsCase& c : cases) {
        D_DOT end0{}, end1{}, mid{}, leave0{}, leave1{};
        ASSERT_TRUE(zem::CalcArcEnd(c.arc, 0, &end0)) << c.name;
        ASSERT_TRUE(zem::CalcArcEnd(c.arc, 1, &end1)) << c.name;
        ASSERT_TRUE(zem::CalcArcMidpoint(c.arc, &mid)) << c.name;
        ASSERT_TRUE(zem::CalcArcEndDirection(c.arc, 0, &leave0)) << c.name;
        ASSERT_TRUE(zem::CalcArcEndDirection(c.arc, 1, &leave1)) << c.name;
        // The tolerance is absolute. Near 10 and 12 neighbouring doubles are about 1.8e-15 apart,
        // so for those coordinates of the shifted arc 1e-15 amounts to equality.
        ExpectNear(end0, c.end0, 1e-15, std::string(c.name) + ": end 0");
        ExpectNear(end1, c.end1, 1e-15, std::string(c.name) + ": end 1");
        ExpectNear(mid, c.mid, 1e-15, std::string(c.name) + ": midpoint");
        ExpectNear(leave0, c.leave0, 1e-15, std::string(c.name) + ": leaving end 0");
        ExpectNear(leave1, c.leave1, 1e-15, std::string(c.name) + ": leaving end 1");
    }
}

TEST(CalcArcEnd, AFullCircleHasNoEndsNoMidpointAndOtherEndNumbersNone) {
    D_DOT p = kSentinel;
    // Fullness depends on the size of the sweep alone, so a clockwise turn and one of more than
    // 360 behave alike. The start angle of 30 does not turn into an end.
    for (double sweep : {360.0, -360.0, 725.0}) {
        const ZemArc circle = Arc(0, 0, 1, 30, sweep);
        EXPECT_FALSE(zem::CalcArcEnd(circle, 0, &p));
        EXPECT_FALSE(zem::CalcArcEnd(circle, 1, &p));
        EXPECT_FALSE(zem::CalcArcEndDirection(circle, 0, &p));
        EXPECT_FALSE(zem::CalcArcMidpoint(circle, &p));
    }
    EXPECT_FALSE(zem::CalcArcEnd(Arc(0, 0, 1, 0, 90), 2, &p));
    EXPECT_FALSE(zem::CalcArcEndDirection(Arc(0, 0, 1, 0, 90), -1, &p));
    EXPECT_TRUE(Same(p, kSentinel));
}

TEST(ArcPoints, WithinTheirBoundsOfTheExactPoints) {
    Inputs in(1);
    ErrorTracker point("CalcArcPoint", zem::kArcPointErrorUlps);
    ErrorTracker ends("CalcArcEnd and CalcArcMidpoint", zem::kArcPointErrorUlps);
    ErrorTracker leaving("CalcArcEndDirection", zem::kArcDirectionErrorUlps);
    for (int i = 0; i < 20000; ++i) {
        // Sweeps range from 1e-12 up to 359.9 and so never make a full circle, for which the calls
        // to CalcArcEnd and CalcArcMidpoint asserted below would return false.
        const ZemArc arc = Arc(in.Coordinate(), in.Coordinate(), in.Scale(-4, 7), in.Angle(),
                               in.Signed(in.Pick(3) == 0 ? in.Scale(-12, 2) : in.Uniform(1e-9, 359.9)));
        // The angle is deliberately no part of M: even at 1e9 degrees the point has to be as
        // accurate as at a small angle.
        const double M = Magnitude({arc.center.x, arc.center.y, arc.radius});
        const double angle = in.Angle();
        D_DOT p{};
        ASSERT_TRUE(zem::CalcArcPoint(arc, angle, &p));
        QDot exact = ExactArcPoint(arc, angle, 0.0);
        point.Check(abs(Quad(p.x) - exact.x), M, "x at " + std::to_string(angle));
        point.Check(abs(Quad(p.y) - exact.y), M, "y at " + std::to_string(angle));

        // The order matches the loop: k = 0 and 1 are the end numbers passed to CalcArcEnd, and k
        // = 2 selects the midpoint at half the sweep.
        const double offsets[3] = {0.0, arc.sweepAngle, arc.sweepAngle / 2};
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(k == 2 ? zem::CalcArcMidpoint(arc, &p) : zem::CalcArcEnd(arc, k, &p));
            exact = ExactArcPoint(arc, arc.startAngle, offsets[k]);
            ends.Check(abs(Quad(p.x) - exact.x), M, "x of point " + std::to_string(k));
            ends.Check(abs(Quad(p.y) - exact.y), M, "y of point " + std::to_string(k));
        }
        for (int end = 0; end < 2; ++end) {
            D_DOT u{};
            ASSERT_TRUE(zem::CalcArcEndDirection(arc, end, &u));
            // The leaving direction depends on neither center nor radius, so the reference takes
            // the radial vector from a unit circle at the origin. Its errors are checked with M =
            // 1 for the same reason.
            const ZemArc unit = Arc(0, 0, 1, 0, 360);
            const QDot radial = ExactArcPoint(unit, arc.startAngle, end == 0 ? 0.0 : arc.sweepAngle);
            // Leaving: counterclockwise tangent (-y, x) at end 1 of a
            // counterclockwise arc or end 0 of a clockwise one, else (y, -x).
            const bool bCounterclockwise = (end == 1) == (arc.sweepAngle > 0);
            const QDot want = bCounterclockwise ? QDot{-radial.y, radial.x} : QDot{radial.y, -radial.x};
            leaving.Check(abs(Quad(u.x) - want.x), 1.0, "leaving x");
            leaving.Check(abs(Quad(u.y) - want.y), 1.0, "leaving y");
        }
    }
}

// ---- Nearest foot and perpendiculars ------------------------------------------

TEST(CalcArcNearest, FootOnTheCircleWhereTheArcCoversIt) {
    // The upper half of a circle around (1, 1), with its ends at (3, 1) and (-1, 1).
    const ZemArc upper = Arc(1, 1, 2, 0, 180);
    struct NearestCase {
        const char* name;
        ZemArc arc;
        D_DOT cursor;
        bool bFound;
        D_DOT foot;
    };
    // The foot lies on the ray from the center through the cursor: (4, 4) is offset by (3, 3), so
    // each coordinate of the foot is 1 + 2 / sqrt(2). The cursor (1, -5) has its foot at (1, -1),
    // off the upper half; the function then finds nothing and does not fall back to the nearer
    // end. At the center there is no ray at all.
    const NearestCase cases[] = {
        {"outside, on an axis: the quadrant point exactly", upper, {1, 7}, true, {1, 3}},
        {"inside, on an axis", upper, {1.5, 1}, true, {3, 1}},
        {"on the circle", upper, {1, 3}, true, {1, 3}},
        {"diagonal", upper, {4, 4}, true, {1 + std::sqrt(2.0), 1 + std::sqrt(2.0)}},
        {"end of the arc is covered", upper, {-9, 1}, true, {-1, 1}},
        {"foot not on the arc", upper, {1, -5}, false, {}},
        {"cursor at the center: no foot", upper, {1, 1}, false, {}},
        {"cursor at the center of a full circle: no foot", Circle(1, 1, 2), {1, 1}, false, {}},
        {"non-finite cursor", upper, {kNaN, 5}, false, {}},
    };
    for (const NearestCase& c : cases) {
        D_DOT p = kSentinel;
        EXPECT_EQ(zem::CalcArcNearest(c.arc, c.cursor, &p), c.bFound) << c.name;
        if (c.bFound)
            ExpectNear(p, c.foot, 1e-15, c.name);
        else
            EXPECT_TRUE(Same(p, kSentinel)) << c.name;
    }
    // The table allows 1e-15; a cursor straight above the center must give the quadrant point
    // without any rounding beyond that of the sum itself.
    D_DOT p{};
    ASSERT_TRUE(zem::CalcArcNearest(upper, {1, 7}, &p));
    EXPECT_TRUE(Same(p, D_DOT{1, 1 + 2.0})) << "the quadrant point, bit for bit";
}

// The near foot lies on the side of the base and the far one opposite, and the near one comes
// first for a base inside the circle too. Results are packed: when the near foot is off the arc,
// the far one moves into slot 0.
TEST(CalcArcPerpendiculars, NearThenFarFootWhereCoveredNoneFromTheCenter) {
    D_DOT out[2] = {kSentinel, kSentinel};
    ASSERT_EQ(zem::CalcArcPerpendiculars(Circle(0, 0, 2), {5, 0}, out), 2);
    EXPECT_TRUE(Same(out[0], D_DOT{2, 0}) && Same(out[1], D_DOT{-2, 0}));
    ASSERT_EQ(zem::CalcArcPerpendiculars(Circle(0, 0, 2), {0.5, 0}, out), 2) << "base inside";
    EXPECT_TRUE(Same(out[0], D_DOT{2, 0}) && Same(out[1], D_DOT{-2, 0}));

    // The calls above filled both slots, so they are reset before a call that should write just
    // one.
    out[0] = out[1] = kSentinel;
    ASSERT_EQ(zem::CalcArcPerpendiculars(Arc(0, 0, 2, 90, 180), {5, 0}, out), 1) << "left half: far foot only";
    EXPECT_TRUE(Same(out[0], D_DOT{-2, 0}) && Same(out[1], kSentinel));
    out[0] = kSentinel;
    // The feet of (0, 5) lie at 90 and 270 degrees, and this arc covers 10 to 30.
    EXPECT_EQ(zem::CalcArcPerpendiculars(Arc(0, 0, 2, 10, 20), {0, 5}, out), 0);
    EXPECT_EQ(zem::CalcArcPerpendiculars(Circle(3, 4, 2), {3, 4}, out), 0) << "base at the center";
    EXPECT_TRUE(Same(out[0], kSentinel));
}

TEST(CalcArcNearest, WithinItsBoundAndEqualToTheNearPerpendicular) {
    Inputs in(5);
    ErrorTracker nearest("CalcArcNearest", zem::kArcNearestErrorUlps);
    ErrorTracker far("CalcArcPerpendiculars far", zem::kArcNearestErrorUlps);
    for (int i = 0; i < 20000; ++i) {
        const ZemArc circle = Circle(in.Coordinate(), in.Coordinate(), in.Scale(-4, 7));
        // From 1e-9 to 1000 radii, so the cursor ranges from almost at the center, where the
        // direction is poorly determined, to far outside.
        const double reach = circle.radius * in.Scale(-9, 3);
        const double angle = in.Uniform(0, 6.3);
        const D_DOT cursor{circle.center.x + reach * std::cos(angle), circle.center.y + reach * std::sin(angle)};
        // For a center near 1e9 doubles are about 1.2e-7 apart, so a short reach can round away
        // and leave the cursor at the center, where no foot exists.
        if (Same(cursor, circle.center)) continue;
        const double M = Magnitude({circle.center.x, circle.center.y, circle.radius, cursor.x, cursor.y});
        D_DOT foot{}, feet[2];
        ASSERT_TRUE(zem::CalcArcNearest(circle, cursor, &foot));
        ASSERT_EQ(zem::CalcArcPerpendiculars(circle, cursor, feet), 2);
        // Exact equality: asking for the nearest point and for the first perpendicular foot of the
        // same input must not give two slightly different points.
        EXPECT_TRUE(Same(foot, feet[0]));
        const Quad qx = Quad(cursor.x) - Quad(circle.center.x), qy = Quad(cursor.y) - Quad(circle.center.y);
        // Scales the offset of the cursor to the length of the radius. Adding it to the center
        // gives the near foot, subtracting it the far one. It starts from the stored cursor, so
        // the rounding made in building the cursor does not count as an error of the function.
        const Quad scale = Quad(circle.radius) / Length(qx, qy);
        nearest.Check(abs(Quad(foot.x) - (Quad(circle.center.x) + scale * qx)), M, "x");
        nearest.Check(abs(Quad(foot.y) - (Quad(circle.center.y) + scale * qy)), M, "y");
        far.Check(abs(Quad(feet[1].x) - (Quad(circle.center.x) - scale * qx)), M, "x");
        far.Check(abs(Quad(feet[1].y) - (Quad(circle.center.y) - scale * qy)), M, "y");
    }
}

// ---- Circle and line, circle and segment ---------------------------------------

struct LineCase {
    const char* name;
    ZemArc arc;
    D_DOT line[2];
    bool bSegment;
    std::vector<D_DOT> points;
    // Positions along the line, 0 at its first point and 1 at its second. Values outside that
    // range are normal for a line and excluded for a segment.
    std::vector<double> params;
};

void CheckLineCase(const LineCase& c) {
    D_DOT out[2] = {kSentinel, kSentinel};
    double params[2] = {-99, -99};
    const int n = c.bSegment ? zem::IntersectArcSegment(c.arc, c.line, out, params)
                             : zem::IntersectArcLine(c.arc, c.line, out, params);
    ExpectPoints(c.name, n, out, c.points, 1e-12);
    // ExpectPoints returns here even when the count was wrong, so the smaller of the two counts
    // keeps both index ranges valid.
    for (int i = 0; i < std::min(n, static_cast<int>(c.params.size())); ++i)
        EXPECT_NEAR(params[i], c.params[i], 1e-12) << c.name << ", parameter " << i;
}

TEST(IntersectArcLine, CrossingTouchingNearTouchingAndMissing) {
    const ZemArc unit = Circle(0, 0, 1);
    const double s = std::sqrt(0.75);
    const double t = zem::kArcTouchTolerance;
    // At height 1 - 2t the half chord is sqrt(1 - (1 - 2t)^2). The factored form avoids
    // subtracting two nearly equal numbers, which would spoil the expected value for so small a t.
    const double w = std::sqrt((2 * t) * (2 - 2 * t));  // half chord 2 tolerances inside
    // On the line from x = -2 to 2 the crossing at -s, about -0.866, has the parameter (2 - s) /
    // 4, about 0.28. A touching point is the foot on the line, not on the circle, so its y is 1 +
    // t / 2 or 1 - t / 2 and not 1. For the tiny circle this foot is the center itself, which has
    // no direction, so an open arc does not cover it.
    const LineCase cases[] = {
        {"two points, nearer the first line point first",
         unit,
         {{-2, 0.5}, {2, 0.5}},
         false,
         {{-s, 0.5}, {s, 0.5}},
         {(2 - s) / 4, (2 + s) / 4}},
        {"reversed line, reversed order",
         unit,
         {{2, 0.5}, {-2, 0.5}},
         false,
         {{s, 0.5}, {-s, 0.5}},
         {(2 - s) / 4, (2 + s) / 4}},
        {"beyond the line's points", unit, {{5, 0.5}, {6, 0.5}}, false, {{-s, 0.5}, {s, 0.5}}, {-5 - s, -5 + s}},
        {"tangent: one point", unit, {{-3, 1}, {3, 1}}, false, {{0, 1}}, {0.5}},
        {"half a tolerance outside: touching at the foot",
         unit,
         {{-3, 1 + t / 2}, {3, 1 + t / 2}},
         false,
         {{0, 1 + t / 2}},
         {0.5}},
        {"half a tolerance inside: touching", unit, {{-3, 1 - t / 2}, {3, 1 - t / 2}}, false, {{0, 1 - t / 2}}, {0.5}},
        {"two tolerances outside: a miss", unit, {{-3, 1 + 2 * t}, {3, 1 + 2 * t}}, false, {}, {}},
        {"two tolerances inside: two points",
         unit,
         {{-3, 1 - 2 * t}, {3, 1 - 2 * t}},
         false,
         {{-w, 1 - 2 * t}, {w, 1 - 2 * t}},
         {(3 - w) / 6, (3 + w) / 6}},
        {"vertical through the center, off-center circle",
         Circle(3, 4, 5),
         {{3, 0}, {3, 1}},
         false,
         {{3, -1}, {3, 9}},
         {-1, 9}},
        {"segment inside the circle: none", unit, {{-0.5, 0.5}, {0.5, 0.5}}, true, {}, {}},
        {"segment reaching one crossing", unit, {{0, 0.5}, {2, 0.5}}, true, {{s, 0.5}}, {s / 2}},
        {"segment ending on the circle: end included", unit, {{-2, 0}, {-1, 0}}, true, {{-1, 0}}, {1}},
        {"segment starting on the circle: start included", unit, {{1, 0}, {3, 0}}, true, {{1, 0}}, {0}},
        {"upper half: crossing below it is off the arc", Arc(0, 0, 1, 0, 180), {{-2, -0.5}, {2, -0.5}}, false, {}, {}},
        {"upper half: its ends on the line count",
         Arc(0, 0, 1, 0, 180),
         {{-2, 0}, {2, 0}},
         false,
         {{-1, 0}, {1, 0}},
         {0.25, 0.75}},
        {"first quarter: one of two", Arc(0, 0, 1, 0, 90), {{-2, 0.5}, {2, 0.5}}, false, {{s, 0.5}}, {(2 + s) / 4}},
        {"tangent point off the arc", Arc(0, 0, 1, 180, 90), {{-3, 1}, {3, 1}}, false, {}, {}},
        {"line points equal: none", unit, {{0.5, 0.5}, {0.5, 0.5}}, false, {}, {}},
        {"line points closer than the minimum length: none", unit, {{0, 0.5}, {0.5e-8, 0.5}}, false, {}, {}},
        {"tiny circle, line through its center: touching at the center",
         Circle(2, 2, 1e-12),
         {{0, 2}, {4, 2}},
         false,
         {{2, 2}},
         {0.5}},
        {"tiny half circle: a touching point at the center needs a full circle",
         Arc(2, 2, 1e-12, 0, 180),
         {{0, 2}, {4, 2}},
         false,
         {},
         {}},
        {"non-finite line point", unit, {{kNaN, 0}, {1, 0}}, false, {}, {}},
    };
    for (const LineCase& c : cases) CheckLineCase(c);

    // Null line or output pointers give a count of 0. The parameter array may be left out, which
    // does not change the count.
    D_DOT out[2];
    EXPECT_EQ(zem::IntersectArcLine(unit, nullptr, out), 0);
    const D_DOT line[2] = {{-2, 0.5}, {2, 0.5}};
    EXPECT_EQ(zem::IntersectArcLine(unit, line, nullptr), 0);
    EXPECT_EQ(zem::IntersectArcLine(unit, line, out), 2) << "without parameters";
}

// One random circle and line, with the exact quantities.
struct LineScene {
    ZemArc circle;
    D_DOT line[2];
    // Signed gaps are formed from this later. It belongs to the stored, rounded points and not to
    // the ratio the scene was built from.
    Quad d;  // exact distance from the center to the line
};

// Lines at a chosen distance from a circle, in several families.
LineScene MakeLineScene(Inputs& in, int family) {
    const double cx = family == 1 ? 1e9 + in.Uniform(-1e3, 1e3) : in.Coordinate();
    const double cy = family == 1 ? in.Signed(1e9) : in.Coordinate();
    const double r = family == 2 ? in.Scale(5, 8) : in.Scale(-3, 4);
    double ratio = in.Uniform(0.0, 1.2);                          // distance / radius
    // The distance differs from the radius by a relative 1e-16 to 1e-3, which puts lines outside,
    // inside and within the touching allowance.
    if (family == 0) ratio = 1.0 + in.Signed(in.Scale(-16, -3));  // nearly tangent
    const double normal = in.Uniform(0, 6.3);
    const double along = in.Signed(r * in.Scale(-3, 1));
    // huge radius against a tiny segment
    const double length = family == 2 ? in.Scale(-3, 0) : r * in.Scale(-2, 1);
    // The point f is the intended foot of the perpendicular from the center, and u runs at right
    // angles to the normal, along the line. The first line point is moved from the foot by along,
    // so the foot can lie before, between or beyond the two points.
    const double fx = cx + ratio * r * std::cos(normal), fy = cy + ratio * r * std::sin(normal);
    const double ux = -std::sin(normal), uy = std::cos(normal);
    LineScene scene{Circle(cx, cy, r), {}, Quad(0)};
    scene.line[0] = D_DOT{fx + along * ux, fy + along * uy};
    scene.line[1] = D_DOT{scene.line[0].x + length * ux, scene.line[0].y + length * uy};
    const QDot a = Q(scene.line[0]), b = Q(scene.line[1]);
    const Quad ex = b.x - a.x, ey = b.y - a.y;
    // Storing the points rounds them, which near 1e9 can shift the line by more than the distance
    // asked for, so the distance is measured again here: cross product over length. For a = (-2,
    // 0.5), b = (2, 0.5) and the origin it is |-2 * 0 - 0.5 * 4| / 4 = 0.5.
    scene.d = abs((a.x - Quad(cx)) * ey - (a.y - Quad(cy)) * ex) / Length(ex, ey);
    return scene;
}

void CheckLineCrossings(const char* family, int nFamily, std::uint64_t seed) {
    Inputs in(seed);
    ErrorTracker residual((std::string(family) + ": residual").c_str(), zem::kArcCrossingResidualUlps);
    ErrorTracker forward((std::string(family) + ": forward").c_str(), zem::kArcCrossingErrorUlps);
    // Indexed by the number of points returned; the check at the end uses the two-point entry.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 20000; ++i) {
        const LineScene s = MakeLineScene(in, nFamily);
        const ZemArc& c = s.circle;
        const D_DOT* line = s.line;
        const double M = Magnitude({c.center.x, c.center.y, c.radius, line[0].x, line[0].y, line[1].x, line[1].y});
        const double A = Allowance(M);
        // The allowance A is the touch tolerance plus this same slack. The checks below thus
        // demand one point for a gap within about the tolerance, and none or two beyond the
        // tolerance plus twice the slack. In between, rounding may tip the decision and any count
        // is accepted.
        const double slack = zem::kArcGapErrorUlps * zem::kArcErrorUnit * M;
        // Negative when the line cuts the circle, positive when it passes outside.
        const Quad gap = s.d - Quad(c.radius);
        D_DOT out[2];
        double params[2];
        const int n = zem::IntersectArcLine(c, line, out, params);
        // The class the exact gap calls for, wherever the rounding of the gap
        // cannot change it.
        if (gap > Quad(A + slack)) {
            EXPECT_EQ(n, 0) << family;
        }
        if (abs(gap) < Quad(A - slack)) {
            EXPECT_EQ(n, 1) << family;
        }
        if (gap < Quad(-A - slack)) {
            EXPECT_EQ(n, 2) << family;
        }
        ++counts[n];

        // The segment keeps exactly the line's points whose parameter lies
        // in [0, 1], the same bits in the same order.
        D_DOT onSegment[2];
        double segmentParams[2];
        const int nSegment = zem::IntersectArcSegment(c, line, onSegment, segmentParams);
        int nKept = 0;
        for (int k = 0; k < n; ++k) {
            // Written as a negation so that a NaN parameter is skipped as well and not counted as
            // on the segment.
            if (!(params[k] >= 0.0 && params[k] <= 1.0)) continue;
            // Keeps the comparison below from reading a slot that IntersectArcSegment did not
            // fill.
            ASSERT_LT(nKept, nSegment) << family;
            EXPECT_TRUE(Same(onSegment[nKept], out[k]) && segmentParams[nKept] == params[k]) << family;
            ++nKept;
        }
        EXPECT_EQ(nSegment, nKept) << family;

        // The exact crossings from the exact foot.
        const QDot a = Q(line[0]), b = Q(line[1]);
        const Quad ex = b.x - a.x, ey = b.y - a.y, L = Length(ex, ey);
        const Quad ux = ex / L, uy = ey / L;
        const Quad ax = a.x - Quad(c.center.x), ay = a.y - Quad(c.center.y);
        // The signed distance from the first line point to the foot of the perpendicular from the
        // center. The crossings lie h before and h after it, and dividing by L turns these lengths
        // into parameters.
        const Quad along = -(ax * ux + ay * uy);
        const QDot foot{a.x + along * ux, a.y + along * uy};
        const Quad h = gap < 0 ? sqrt(Quad(c.radius) * Quad(c.radius) - s.d * s.d) : Quad(0);
        // The sine of the angle at which the line meets the circle, 0.866 for a line at half the
        // radius. It goes to 0 at tangency, where a tiny shift of the line moves the crossing by
        // about the shift divided by the sine. The forward errors are therefore multiplied by it
        // before they are held to a fixed bound.
        const Quad sine = h / Quad(c.radius);
        if (n == 2) {
            // Every exact crossing clearly inside the segment is kept, none
            // clearly outside it.
            const Quad margin = 4 * zem::kArcCrossingErrorUlps * zem::kArcErrorUnit * M / (sine * L);
            // The margin is the allowed forward error as a parameter, widened four times. A
            // crossing inside by more than that must be kept, and one outside by more must not;
            // those near an end of the segment count for the upper limit alone.
            int nMust = 0, nMay = 0;
            for (const Quad& t : {(along - h) / L, (along + h) / L}) {
                if (t >= margin && t <= 1 - margin) ++nMust;
                if (t >= -margin && t <= 1 + margin) ++nMay;
            }
            EXPECT_GE(nSegment, nMust) << family;
            EXPECT_LE(nSegment, nMay) << family;
        }
        for (int k = 0; k < n; ++k) {
            const std::string what = std::string(family) + ", point " + std::to_string(k) + " of " + std::to_string(n);
            EXPECT_TRUE(std::isfinite(out[k].x) && std::isfinite(out[k].y)) << what;
            residual.Check(DistanceToLine(out[k], line[0], line[1], false), M, what + " from the line");
            // The clamped distance is larger than that to the line when a point lies beyond an
            // end, so this shows whether a parameter in [0, 1] really belongs to a point on the
            // segment.
            if (params[k] >= 0.0 && params[k] <= 1.0)
                residual.Check(DistanceToLine(out[k], line[0], line[1], true), M, what + " from the segment");
            const Quad onCircle = DistanceToCircle(out[k], c);
            if (n == 2) {
                residual.Check(onCircle, M, what + " from the circle");
                // Point 0 is the crossing met first when going from the first line point to the
                // second.
                const Quad sign = k == 0 ? Quad(-1) : Quad(1);
                const QDot exact{foot.x + sign * h * ux, foot.y + sign * h * uy};
                forward.Check(Distance(out[k], exact) * sine, M, what + " from the exact crossing");
                // The parameter agrees with the point.
                const Quad t = (along + sign * h) / L;
                forward.Check(abs(Quad(params[k]) - t) * L * sine, M, what + ": its parameter");
            } else {
                // A touching point lies on the line and may miss the circle by up to A, so only
                // the excess over A counts as an error.
                residual.Check(onCircle - Quad(A) > 0 ? onCircle - Quad(A) : Quad(0), M, what + " from the circle");
                // No sine factor here: the foot of a perpendicular stays well determined at
                // tangency, unlike the crossings.
                forward.Check(Distance(out[k], foot), M, what + " from the exact foot");
                forward.Check(abs(Quad(params[k]) - along / L) * L, M, what + ": its parameter");
            }
        }
    }
    // The bounds are loosest to read when most samples miss or touch, so a family has to produce
    // enough real crossings.
    EXPECT_GT(counts[2], 1000) << family << ": too few two-point cases to mean anything";
}

TEST(IntersectArcLine, NearlyTangentLinesWithinTheBounds) { CheckLineCrossings("nearly tangent", 0, 21); }
TEST(IntersectArcLine, CoordinatesNear1e9WithinTheBounds) { CheckLineCrossings("coordinates near 1e9", 1, 22); }
TEST(IntersectArcLine, HugeRadiiAgainstTinySegmentsWithinTheBounds) {
    CheckLineCrossings("huge radius, tiny segment", 2, 23);
}
// Family 3 matches none of the special branches in MakeLineScene, so it keeps the plain mix of
// coordinates, radii and distances.
TEST(IntersectArcLine, GeneralLinesWithinTheBounds) { CheckLineCrossings("general", 3, 24); }

// ---- Circle and circle ----------------------------------------------------------

struct CircleCase {
    const char* name;
    ZemArc first, second;
    std::vector<D_DOT> points;
};

TEST(IntersectArcArc, CrossingTouchingNearTouchingConcentricAndCoverage) {
    const double s = std::sqrt(0.75);
    const double t = zem::kArcTouchTolerance;
    // With centers at 0 and 1 and radii 1 the crossings are (0.5, s) and (0.5, -s). Left of the
    // direction towards the second center is up, and swapping the circles swaps the order. A
    // touching point is midway between the two edges: for a second center at 2 + t / 2 they lie at
    // 1 and 1 + t / 2, hence 1 + t / 4. Identical circles count as concentric and give no points.
    const CircleCase cases[] = {
        {"two points, left of first-to-second first", Circle(0, 0, 1), Circle(1, 0, 1), {{0.5, s}, {0.5, -s}}},
        {"order follows the direction", Circle(1, 0, 1), Circle(0, 0, 1), {{0.5, -s}, {0.5, s}}},
        {"touching outside", Circle(0, 0, 1), Circle(2, 0, 1), {{1, 0}}},
        {"half a tolerance apart: touching", Circle(0, 0, 1), Circle(2 + t / 2, 0, 1), {{1 + t / 4, 0}}},
        {"half a tolerance overlapping: touching", Circle(0, 0, 1), Circle(2 - t / 2, 0, 1), {{1 - t / 4, 0}}},
        {"two tolerances apart: a miss", Circle(0, 0, 1), Circle(2 + 2 * t, 0, 1), {}},
        {"touching inside", Circle(0, 0, 2), Circle(1, 0, 1), {{2, 0}}},
        {"touching inside, smaller first", Circle(1, 0, 1), Circle(0, 0, 2), {{2, 0}}},
        {"inside by half a tolerance: touching", Circle(0, 0, 2), Circle(1 - t / 2, 0, 1), {{2 - t / 4, 0}}},
        {"inside by two tolerances: none", Circle(0, 0, 2), Circle(1 - 2 * t, 0, 1), {}},
        {"one inside the other", Circle(0, 0, 3), Circle(0.5, 0, 1), {}},
        {"far apart", Circle(0, 0, 1), Circle(10, 10, 1), {}},
        {"concentric", Circle(4, 4, 1), Circle(4, 4, 2), {}},
        {"identical", Circle(4, 4, 1), Circle(4, 4, 1), {}},
        {"centers half a tolerance apart: concentric", Circle(0, 0, 1), Circle(t / 2, 0, 1), {}},
        {"upper halves: the upper point only", Arc(0, 0, 1, 0, 180), Arc(1, 0, 1, 0, 180), {{0.5, s}}},
        {"second covers only below", Arc(0, 0, 1, 0, 180), Arc(1, 0, 1, 180, 180), {}},
        {"touching point at an arc's end", Arc(0, 0, 1, 0, 90), Circle(2, 0, 1), {{1, 0}}},
        {"touching point off the arc", Arc(0, 0, 1, 90, 180), Circle(2, 0, 1), {}},
        {"clockwise arcs", Arc(0, 0, 1, 180, -180), Arc(1, 0, 1, 180, -180), {{0.5, s}}},
    };
    for (const CircleCase& c : cases) {
        D_DOT out[2] = {kSentinel, kSentinel};
        ExpectPoints(c.name, zem::IntersectArcArc(c.first, c.second, out), out, c.points, 1e-12);
    }
    D_DOT out[2];
    EXPECT_EQ(zem::IntersectArcArc(Circle(0, 0, 1), Circle(1, 0, 1), nullptr), 0);
    // Equal radii with centers a little more than the tolerance apart: two
    // points far out on the bisector, ill-conditioned but on both circles.
    ASSERT_EQ(zem::IntersectArcArc(Circle(0, 0, 1), Circle(1e-6, 0, 1), out), 2);
    // The circles meet at an angle of about 1e-6, so roundoff near 1e-16 can move the points by
    // around 1e-10. The 1e-12 used for the table would be too strict.
    ExpectNear(out[0], D_DOT{0.5e-6, 1}, 1e-9, "nearly concentric, left");
    ExpectNear(out[1], D_DOT{0.5e-6, -1}, 1e-9, "nearly concentric, right");
}

void CheckCircleCrossings(const char* family, int nFamily, std::uint64_t seed) {
    Inputs in(seed);
    ErrorTracker residual((std::string(family) + ": residual").c_str(), zem::kArcCrossingResidualUlps);
    ErrorTracker forward((std::string(family) + ": forward").c_str(), zem::kArcCrossingErrorUlps);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 20000; ++i) {
        const double cx = nFamily == 3 ? 1e9 + in.Uniform(-1e3, 1e3) : in.Coordinate();
        const double cy = nFamily == 3 ? in.Signed(1e9) : in.Coordinate();
        const double r1 = in.Scale(-3, 5);
        // Nearly concentric: nearly identical circles, whose centers are a
        // little apart, so that most of them still cross.
        const double nearD = r1 * in.Scale(-12, -4);
        double r2 = r1 * in.Scale(-1, 1);
        // The radii differ by up to 1.2 times the distance of the centers. Circles this close
        // cross when the difference is smaller than the distance, so about five in six samples do.
        if (nFamily == 1) r2 = r1 + in.Signed(nearD * in.Uniform(0, 1.2));
        // The second radius is 1e-9 to 1e-4 of the first, so the two differ by many orders of
        // magnitude within one calculation.
        if (nFamily == 2) r2 = r1 * in.Scale(-9, -4);
        const double sum = r1 + r2, diff = std::fabs(r1 - r2);
        double D = nearD;
        switch (nFamily) {
            case 0:  // nearly tangent, outside or inside
                // Circles touch from outside when the centers are the sum of the radii apart, and
                // from inside when they are the difference apart. The distance misses one of these
                // by a relative 1e-16 to 1e-3.
                D = (in.Pick(2) == 0 ? sum : diff) * (1 + in.Signed(in.Scale(-16, -3)));
                break;
            case 1:
                break;
            case 2:  // huge against tiny: around the big circle's edge
                // The small circle is centered within 1.2 of its own radius from the big circle's
                // edge. It crosses that edge when the factor is below 1.
                D = r1 + in.Signed(r2 * in.Uniform(0, 1.2));
                break;
            default:
                // Shared by the families 3 and 4, which differ in where the centers lie. From 0 to
                // 1.2 times the sum of the radii covers nested, crossing and separate circles.
                D = in.Uniform(0, 1.2) * sum;
                break;
        }
        const double angle = in.Uniform(0, 6.3);
        const ZemArc first = Circle(cx, cy, r1);
        const ZemArc second = Circle(cx + D * std::cos(angle), cy + D * std::sin(angle), r2);
        const double M = Magnitude({cx, cy, r1, second.center.x, second.center.y, r2});
        const double A = Allowance(M);
        const double slack = zem::kArcGapErrorUlps * zem::kArcErrorUnit * M;
        D_DOT out[2];
        const int n = zem::IntersectArcArc(first, second, out);
        ++counts[n];

        const Quad vx = Quad(second.center.x) - Quad(cx), vy = Quad(second.center.y) - Quad(cy);
        const Quad QD = Length(vx, vy);
        const Quad R1 = Quad(r1), R2 = Quad(r2);
        // Both are gaps that are positive when the circles miss. With radii 2 and 1, centers 3.5
        // apart give apart = 0.5, centers 0.5 apart give inside = 0.5, and centers 2 apart give -1
        // for both, which means two crossings.
        const Quad apart = QD - (R1 + R2), inside = abs(R1 - R2) - QD;
        const std::string what = std::string(family) + ", r1 " + std::to_string(r1) + ", r2 " + std::to_string(r2);
        // Concentric circles have no usable direction between their centers. Leaving here also
        // keeps the divisions by QD below away from zero.
        if (QD <= Quad(zem::kArcConcentricTolerance)) {
            EXPECT_EQ(n, 0) << what;
            continue;
        }
        // Just above the concentric tolerance the rounded distance may still fall below it, so no
        // count is demanded there.
        if (QD > Quad(zem::kArcConcentricTolerance + 2 * slack)) {
            if (apart > Quad(A + slack) || inside > Quad(A + slack)) {
                EXPECT_EQ(n, 0) << what;
            }
            // Touching needs one gap near zero and the other clearly negative. When both are near
            // zero, as with a very small circle, the class is not certain and is left open.
            if ((abs(apart) < Quad(A - slack) && inside < Quad(-A - slack)) ||
                (abs(inside) < Quad(A - slack) && apart < Quad(-A - slack))) {
                EXPECT_EQ(n, 1) << what;
            }
            if (apart < Quad(-A - slack) && inside < Quad(-A - slack)) {
                EXPECT_EQ(n, 2) << what;
            }
        }
        // Distance from the first center, along the line of the centers, to the foot of the common
        // chord; h is half that chord. For two unit circles with centers 1 apart a is 0.5 and h
        // the root of 0.75. Rounded inputs near tangency can make h2 negative, and h is then taken
        // as 0.
        const Quad a = (QD * QD + R1 * R1 - R2 * R2) / (2 * QD);
        const Quad h2 = R1 * R1 - a * a;
        const Quad h = h2 > 0 ? sqrt(h2) : Quad(0);
        const Quad ux = vx / QD, uy = vy / QD;
        for (int k = 0; k < n; ++k) {
            const std::string point = what + ", point " + std::to_string(k) + " of " + std::to_string(n);
            EXPECT_TRUE(std::isfinite(out[k].x) && std::isfinite(out[k].y)) << point;
            const Quad on1 = DistanceToCircle(out[k], first), on2 = DistanceToCircle(out[k], second);
            if (n == 2) {
                residual.Check(on1, M, point + " from the first circle");
                residual.Check(on2, M, point + " from the second circle");
                // Point 0 lies to the left when looking from the first center to the second: u
                // turned by 90 degrees is (-uy, ux).
                const Quad sign = k == 0 ? Quad(1) : Quad(-1);
                const QDot exact{Quad(cx) + a * ux - sign * h * uy, Quad(cy) + a * uy + sign * h * ux};
                // Sine of the angle between the circles at the crossing, from writing the area of
                // the triangle of centers and crossing in two ways. It is small both near tangency
                // and for nearly concentric circles, where the crossings are least well
                // determined.
                const Quad sine = QD * h / (R1 * R2);
                forward.Check(Distance(out[k], exact) * sine, M, point + " from the exact crossing");
            } else {
                residual.Check(std::max(Quad(0), on1 - Quad(A)), M, point + " from the first circle");
                residual.Check(std::max(Quad(0), on2 - Quad(A)), M, point + " from the second circle");
                // Midway between the circles on the line of the centers, in
                // the outside form when they touch outside, where the
                // rounding of the gap cannot change that.
                const bool bOutside = abs(apart) < Quad(A - slack);
                if (!bOutside && abs(apart) <= Quad(A + slack)) continue;
                // The midpoint of the two edges, measured from the first center. Outside they lie
                // at R1 and QD - R2; inside with the first circle larger, at R1 and QD + R2. With
                // the first smaller the contact is on the side away from the second center, at -R1
                // and QD - R2: radii 1 and 2 with centers 1 apart give -1.
                const Quad t = bOutside ? (QD + R1 - R2) / 2 : R1 >= R2 ? (R1 + QD + R2) / 2 : (QD - R1 - R2) / 2;
                const QDot exact{Quad(cx) + t * ux, Quad(cy) + t * uy};
                forward.Check(Distance(out[k], exact), M, point + " from the exact touching point");
            }
        }
    }
    EXPECT_GT(counts[2], 1000) << family << ": too few two-point cases to mean anything";
}

TEST(IntersectArcArc, NearlyTangentCirclesWithinTheBounds) { CheckCircleCrossings("nearly tangent", 0, 31); }
TEST(IntersectArcArc, NearlyConcentricCirclesWithinTheBounds) { CheckCircleCrossings("nearly concentric", 1, 32); }
TEST(IntersectArcArc, HugeRadiiAgainstTinyOnesWithinTheBounds) { CheckCircleCrossings("huge against tiny", 2, 33); }
TEST(IntersectArcArc, CoordinatesNear1e9WithinTheBounds) { CheckCircleCrossings("coordinates near 1e9", 3, 34); }
// Family 4 takes the default distance and the mixed coordinates, with radii at most a factor of
// ten apart.
TEST(IntersectArcArc, GeneralCirclesWithinTheBounds) { CheckCircleCrossings("general", 4, 35); }

// ---- Tangents ---------------------------------------------------------------------

TEST(CalcArcTangents, InsideOnAndOutsideTheCircle) {
    const double s = std::sqrt(0.75);
    const double t = zem::kArcTouchTolerance;
    struct TangentCase {
        const char* name;
        ZemArc arc;
        D_DOT base;
        std::vector<D_DOT> points;
    };
    // From (2, 0) the unit circle is touched where the cosine is radius over distance, 1 / 2, so
    // at (0.5, s) and (0.5, -s). Point 0 is counterclockwise from the direction to the base: for a
    // base straight above the center that is the left one. Within the tolerance of the circle the
    // base itself is returned, without moving it onto the circle.
    const TangentCase cases[] = {
        {"outside: counterclockwise of center-to-base first", Circle(0, 0, 1), {2, 0}, {{0.5, s}, {0.5, -s}}},
        {"outside, shifted", Circle(3, 4, 1), {3, 6}, {{3 - s, 4.5}, {3 + s, 4.5}}},
        {"inside: none", Circle(0, 0, 1), {0.5, 0}, {}},
        {"at the center: none", Circle(0, 0, 1), {0, 0}, {}},
        {"on the circle: the base point itself", Circle(0, 0, 1), {1, 0}, {{1, 0}}},
        {"half a tolerance outside: the base point", Circle(0, 0, 1), {1 + t / 2, 0}, {{1 + t / 2, 0}}},
        {"half a tolerance inside: the base point", Circle(0, 0, 1), {1 - t / 2, 0}, {{1 - t / 2, 0}}},
        {"two tolerances inside: none", Circle(0, 0, 1), {1 - 2 * t, 0}, {}},
        {"upper half: the upper tangent only", Arc(0, 0, 1, 0, 180), {2, 0}, {{0.5, s}}},
        {"on the circle but off the arc", Arc(0, 0, 1, 90, 180), {1, 0}, {}},
        {"tiny circle, base at its center: on it, but no direction", Arc(0, 0, 1e-12, 0, 90), {0, 0}, {}},
        {"tiny full circle, base at its center", Circle(0, 0, 1e-12), {0, 0}, {{0, 0}}},
        {"non-finite base", Circle(0, 0, 1), {kInf, 0}, {}},
    };
    for (const TangentCase& c : cases) {
        D_DOT out[2] = {kSentinel, kSentinel};
        ExpectPoints(c.name, zem::CalcArcTangents(c.arc, c.base, out), out, c.points, 1e-15);
    }
    D_DOT out[2];
    const D_DOT onCircle{0.6, 0.8};
    ASSERT_EQ(zem::CalcArcTangents(Circle(0, 0, 1), onCircle, out), 1);
    EXPECT_TRUE(Same(out[0], onCircle)) << "the base point, bit for bit";
    ASSERT_EQ(zem::CalcArcTangents(Circle(0, 0, 1), {1 + 2 * t, 0}, out), 2) << "just outside: two, near the base";
    // At distance 1 + 2t the tangent points have x = 1 / (1 + 2t), about 2t short of 1, but y is
    // about the root of 4t, which is much larger. That is why x alone is compared here.
    EXPECT_NEAR(out[0].x, 1, 1e-7);
    EXPECT_NEAR(out[1].x, 1, 1e-7);
}

TEST(CalcArcTangents, WithinTheBoundNearTheCircleFarAwayAndNear1e9) {
    Inputs in(41);
    ErrorTracker tangent("CalcArcTangents", zem::kArcTangentErrorUlps);
    int nTwo = 0;
    for (int i = 0; i < 30000; ++i) {
        const int family = in.Pick(3);  // near the circle, anywhere, near 1e9
        const double cx = family == 2 ? 1e9 + in.Uniform(-1e3, 1e3) : in.Coordinate();
        const double cy = family == 2 ? in.Signed(1e9) : in.Coordinate();
        const double r = in.Scale(-3, 5);
        // The first family puts the base within a relative 1e-16 to 1e-2 of the circle on either
        // side; the others spread it from the center out to 1000 radii.
        const double ratio = family == 0 ? 1 + in.Signed(in.Scale(-16, -2)) : in.Uniform(0, 1e3);
        const double angle = in.Uniform(0, 6.3);
        const ZemArc circle = Circle(cx, cy, r);
        const D_DOT base{cx + ratio * r * std::cos(angle), cy + ratio * r * std::sin(angle)};
        const double M = Magnitude({cx, cy, r, base.x, base.y});
        const double A = Allowance(M);
        const double slack = zem::kArcGapErrorUlps * zem::kArcErrorUnit * M;
        D_DOT out[2];
        const int n = zem::CalcArcTangents(circle, base, out);
        const Quad qx = Quad(base.x) - Quad(cx), qy = Quad(base.y) - Quad(cy);
        const Quad d = Length(qx, qy), R = Quad(r);
        const Quad gap = d - R;
        // The opposite of the line test: here a clearly negative gap, a base inside the circle,
        // gives no points, and a clearly positive one gives two.
        if (gap < Quad(-A - slack)) {
            EXPECT_EQ(n, 0);
        }
        if (abs(gap) < Quad(A - slack)) {
            EXPECT_EQ(n, 1);
        }
        if (gap > Quad(A + slack)) {
            EXPECT_EQ(n, 2);
        }
        if (n == 1) {
            // Exact equality, so a drawing that starts at the base keeps its coordinates
            // unchanged.
            EXPECT_TRUE(Same(out[0], base));
        }
        if (n != 2) continue;
        ++nTwo;
        // The length of the tangent from the base to the circle, by Pythagoras. It shrinks to 0 as
        // the base reaches the circle.
        const Quad length = sqrt(d * d - R * R);
        const Quad cosine = R / d, sine = length / d;
        const Quad ux = qx / d, uy = qy / d;
        for (int k = 0; k < 2; ++k) {
            const Quad sign = k == 0 ? Quad(1) : Quad(-1);
            const QDot exact{Quad(cx) + R * (cosine * ux - sign * sine * uy),
                             Quad(cy) + R * (cosine * uy + sign * sine * ux)};
            // Near the circle a small shift of the base moves the tangent points much further, by
            // a factor of about R / length. The error is divided by this before the check: for R =
            // 1 it is about 1.6 at distance 2 and about 72 at distance 1.0001.
            tangent.Check(Distance(out[k], exact) / (1 + R / length), M, "tangent point " + std::to_string(k));
        }
    }
    EXPECT_GT(nTwo, 10000);
}

// ---- Nothing that is not finite ------------------------------------------------------

TEST(ArcGeometry, ExtremeInputsNeverReportANonFinitePoint) {
    Inputs in(51);
    // Draws values whose squares leave the range of double: magnitudes below 1e-290 underflow to 0
    // when squared, and those above about 1e154 overflow. Exact zeros and moderate values are
    // mixed in, so that one formula meets both extremes at once. Each branch returns a double,
    // which the deduced return type requires.
    const auto wild = [&in]() {
        switch (in.Pick(5)) {
            case 0:
                return in.Signed(in.Scale(-320, -290));
            case 1:
                return in.Signed(in.Scale(140, 308));
            case 2:
                return 0.0;
            default:
                return in.Signed(in.Scale(-10, 10));
        }
    };
    // Looks at the first n points alone, since the slots behind them hold nothing meaningful.
    const auto finite = [](const D_DOT* p, int n) {
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
        return true;
    };
    for (int i = 0; i < 50000; ++i) {
        // A negative radius would just be refused, so its sign is dropped. Radii and sweeps of 0
        // still occur and make some of these arcs invalid, which is why the calls below may return
        // false.
        const ZemArc arc = Arc(wild(), wild(), std::fabs(wild()), wild(), wild());
        const ZemArc other = Arc(wild(), wild(), std::fabs(wild()), wild(), wild());
        const D_DOT line[2] = {{wild(), wild()}, {wild(), wild()}};
        const D_DOT base{wild(), wild()};
        D_DOT out[2];
        double params[2];
        int n = 0;
        // Refusing is an acceptable answer to such input. The point is examined only after a
        // success, because nothing is written otherwise.
        if (zem::CalcArcPoint(arc, wild(), out)) {
            EXPECT_TRUE(finite(out, 1));
        }
        if (zem::CalcArcEnd(arc, 1, out)) {
            EXPECT_TRUE(finite(out, 1));
        }
        if (zem::CalcArcMidpoint(arc, out)) {
            EXPECT_TRUE(finite(out, 1));
        }
        if (zem::CalcArcNearest(arc, base, out)) {
            EXPECT_TRUE(finite(out, 1));
        }
        n = zem::IntersectArcLine(arc, line, out, params);
        // The range of n is tested first, and && stops there if it fails, so a wrong count cannot
        // send the finiteness checks past the two slots.
        EXPECT_TRUE(n >= 0 && n <= 2 && finite(out, n) &&
                    std::all_of(params, params + n, [](double t) { return std::isfinite(t); }));
        n = zem::IntersectArcSegment(arc, line, out);
        EXPECT_TRUE(n >= 0 && n <= 2 && finite(out, n));
        n = zem::IntersectArcArc(arc, other, out);
        EXPECT_TRUE(n >= 0 && n <= 2 && finite(out, n));
        n = zem::CalcArcTangents(arc, base, out);
        EXPECT_TRUE(n >= 0 && n <= 2 && finite(out, n));
        n = zem::CalcArcPerpendiculars(arc, base, out);
        EXPECT_TRUE(n >= 0 && n <= 2 && finite(out, n));
    }
}

}  // namespace
