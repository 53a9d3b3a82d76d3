// The inside rule of zemsnap's arcs: the center in the closed rectangle, or
// a point of the closed arc in it, decided exactly. Ties at ends that lie at
// multiples of 30 degrees, where the true sines and cosines are known; ends
// at other angles within a rounding error of an edge, where only more bits
// than a double holds decide; and a seeded comparison with a sampled arc.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "host/ZemExactArc.h"

namespace {

using zemsnap::ExactArc;

struct ArcCase {
    const char* name;
    D_DOT center;
    double radius;
    double startDeg;
    double sweepDeg;
    D_RECT rect;
    bool touches;
};

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class ArcTouchesRect : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcTouchesRect, FollowsTheRule) {
    const ArcCase& c = GetParam();
    const ExactArc arc(c.center, c.radius, c.startDeg, c.sweepDeg);
    EXPECT_EQ(arc.TouchesRect(c.rect), c.touches);
    EXPECT_EQ(arc.TouchesRect(c.rect, ExactArc::Evaluation::ExactOnly), c.touches) << "without the filters";
    // The same arc the other way round (a negative sweep from the other end)
    // is the same point set.
    const ExactArc reversed(c.center, c.radius, c.startDeg + c.sweepDeg, -c.sweepDeg);
    EXPECT_EQ(reversed.TouchesRect(c.rect), c.touches) << "reversed";
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kRoot3 = std::sqrt(3.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcTouchesRect,
    ::testing::Values(
        // The circle and the rectangle.
        ArcCase{"CenterInsideAFarRectangle", {0, 0}, 1, 0, 90, {-0.1, -0.1, 0.1, 0.1}, true},
        ArcCase{"RectangleInsideTheDisk", {0, 0}, 10, 0, 360, {1, 1, 2, 2}, false},
        ArcCase{"RectangleOutsideTheCircle", {0, 0}, 1, 0, 360, {2, 2, 3, 3}, false},
        ArcCase{"TangentToAnEdge", {0, 0}, 1, 0, 360, {1, -0.5, 2, 0.5}, true},
        ArcCase{"OneStepBeyondTangent", {0, 0}, 1, 0, 360, {0x1.0000000000001p0, -0.5, 2, 0.5}, false},
        ArcCase{"ThroughACornerOnly", {0, 0}, 5, 0, 360, {3, 4, 10, 10}, true},
        ArcCase{"MissesACornerByAStep", {0, 0}, 5, 0, 360, {3, 0x1.0000000000001p2, 10, 10}, false},
        ArcCase{"CornerOneStepInside", {0, 0}, 5, 0, 360, {3, 0x1.fffffffffffffp1, 10, 10}, true},
        // Partial arcs: the rectangle meets the circle where the arc is not.
        ArcCase{"QuarterMissesTheOppositeSide", {0, 0}, 1, 0, 90, {-1.5, -0.2, -0.5, 0.2}, false},
        ArcCase{"QuarterCrossesAnEdge", {0, 0}, 1, 0, 90, {0.5, 0.5, 2, 2}, true},
        ArcCase{"BigArcCoversTheOppositeSide", {0, 0}, 1, 0, 270, {-1.5, -0.2, -0.5, 0.2}, true},
        ArcCase{"BigArcMissesItsGap", {0, 0}, 1, 0, 270, {0.3, -0.9, 0.9, -0.3}, false},
        ArcCase{"RectangleWithinTheArcsSpan", {0, 0}, 1, 10, 160, {-0.1, 0.95, 0.1, 1.05}, true},
        // Ends at multiples of 30 degrees: exact ties.
        ArcCase{"EndAt90OnTheBottomEdge", {0, 0}, 1, 0, 90, {-0.5, 1, 0.5, 2}, true},
        ArcCase{"EndShortOf90BelowTheEdge", {0, 0}, 1, 0, 89.999, {-0.5, 1, 0.5, 2}, false},
        ArcCase{"EndAt60OnALeftEdge", {0, 0}, 2, 60, 60, {1, 0, 3, 5}, true},
        ArcCase{"EndBeyond60LeftOfTheEdge", {0, 0}, 2, 61, 59, {1, 0, 3, 5}, false},
        ArcCase{"EndAt30WhereTheCircleCrossesATopEdge", {0, 0}, 2, 30, 60, {0.5, -1, 5, 1}, true},
        ArcCase{"StartBeyond30AboveTheTopEdge", {0, 0}, 2, 30.000001, 60, {0.5, -1, 5, 1}, false},
        ArcCase{"EndAt120OnALeftEdge", {0, 0}, 2, 120, 30, {-1, kRoot3, 0, 3}, true},
        ArcCase{"EndAt210OnABottomEdge", {1, 1}, 4, 150, 60, {-10, -1, 0, 0}, true},
        ArcCase{"EndAt720Degrees", {0, 0}, 1, 630, 90, {0.5, -0.5, 2, 0.5}, true},
        // The rectangles the library builds.
        ArcCase{"InvertedRectangle", {0, 0}, 1, 0, 360, {2, -2, -2, 2}, false},
        ArcCase{"NaNRectangle", {0, 0}, 1, 0, 360, {std::nan(""), -2, 2, 2}, false},
        ArcCase{"InfiniteRectangleBeside", {0, 0}, 1, 0, 360, {-kInf, 1.5, kInf, kInf}, false},
        ArcCase{"InfiniteRectangleOverTheArc", {0, 0}, 1, 0, 90, {-kInf, 0.5, kInf, kInf}, true},
        ArcCase{"HugeRectangle", {1e150, -1e150}, 1e-150, 0, 10, {-1.7e308, -1.7e308, 1.7e308, 1.7e308}, true},
        // Geometry the library refuses touches nothing.
        ArcCase{"ZeroRadius", {0, 0}, 0, 0, 360, {-1, -1, 1, 1}, false},
        ArcCase{"ZeroSweep", {0, 0}, 1, 0, 0, {-2, -2, 2, 2}, false},
        ArcCase{"NaNAngle", {0, 0}, 1, std::nan(""), 90, {-2, -2, 2, 2}, false}),
    [](const ::testing::TestParamInfo<ArcCase>& param) { return std::string(param.param.name); });

// Ends at angles that are no multiple of 30 degrees, with an edge of the
// rectangle at the double nearest the end's true coordinate or one step
// beside it: doubles cannot tell the sides apart, the fixed-point
// evaluation does. The truth comes from long double, where its margin is
// clear.
TEST(ArcTouchesRect, EndsWithinARoundingErrorOfAnEdge) {
    std::mt19937_64 random(14);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> radius(0.5, 1000.0);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    int decided = 0;
    for (int i = 0; i < 3000; ++i) {
        const double start = angle(random);
        const double sweep = 1.0 + angle(random) / 2.0;  // below 180 and at least 1
        const D_DOT center{coordinate(random), coordinate(random)};
        const double r = radius(random);
        const long double t = static_cast<long double>(start) * 3.14159265358979323846264338327950288L / 180.0L;
        const long double endX = static_cast<long double>(center.x) + static_cast<long double>(r) * std::cos(t);
        // A rectangle on the arc's side of the end whose left edge runs
        // through the end: the arc leaves the end to the left (into x <
        // edge) or to the right, and only the end decides near its edge.
        double edge = static_cast<double>(endX);
        const int step = static_cast<int>(random() % 3) - 1;
        if (step != 0) edge = std::nextafter(edge, step > 0 ? kInf : -kInf);
        const long double margin = static_cast<long double>(edge) - endX;  // > 0: the end lies left of the edge
        if (std::fabs(margin) < 1e-17L * (std::fabs(center.x) + r + 1.0)) continue;
        // The tangent at the start heads in direction start + 90: the arc
        // goes left of the end when its cosine is negative.
        const double heading = std::cos((start + 90.0) * 3.14159265358979323846 / 180.0);
        if (std::fabs(heading) < 0.1) continue;
        const double yMid = center.y + r * std::sin(t);
        const D_RECT rect = heading < 0.0 ? D_RECT{edge, yMid - r * 1e-3, edge + r * 1e-3, yMid + r * 1e-3}
                                          : D_RECT{edge - r * 1e-3, yMid - r * 1e-3, edge, yMid + r * 1e-3};
        // Left of the edge, the end misses a rectangle to its right and
        // touches one to its left, and the other way round.
        const bool expected = heading < 0.0 ? margin <= 0.0L : margin >= 0.0L;
        const ExactArc arc(center, r, start, sweep);
        ASSERT_EQ(arc.TouchesRect(rect), expected) << std::hexfloat << "start " << start << " center " << center.x
                                                   << ", " << center.y << " r " << r << " edge " << edge;
        ++decided;
    }
    EXPECT_GT(decided, 1000);
}

// The rule against the arc sampled finely, on random arcs and rectangles
// near them: where a sample lies in the rectangle the arc touches it; where
// every sample stays farther than the sampling step, it does not; cases in
// between are left out. The filtered and the exact evaluation agree on all.
TEST(ArcTouchesRect, AgreesWithTheSampledArc) {
    std::mt19937_64 random(1414);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int kSamples = 4000;
    int touching = 0;
    int missing = 0;
    for (int i = 0; i < 4000; ++i) {
        const D_DOT center{unit(random) * 20 - 10, unit(random) * 20 - 10};
        const double r = 0.1 + unit(random) * 5;
        const double start = unit(random) * 720 - 360;
        const double sweep = (unit(random) < 0.5 ? -1 : 1) * (1 + unit(random) * 380);
        const double w = r * (0.05 + unit(random));
        const double h = r * (0.05 + unit(random));
        const double x = center.x + (unit(random) * 2.6 - 1.3) * r;
        const double y = center.y + (unit(random) * 2.6 - 1.3) * r;
        const D_RECT rect{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
        const ExactArc arc(center, r, start, sweep);
        const bool touches = arc.TouchesRect(rect);
        ASSERT_EQ(arc.TouchesRect(rect, ExactArc::Evaluation::ExactOnly), touches) << i;

        const double span = std::fmin(std::fabs(sweep), 360.0);
        double nearest = kInf;
        for (int k = 0; k <= kSamples; ++k) {
            const double a = (sweep > 0 ? start : start + sweep) + span * k / kSamples;
            const double px = center.x + r * std::cos(a * 3.14159265358979323846 / 180.0);
            const double py = center.y + r * std::sin(a * 3.14159265358979323846 / 180.0);
            const double dx = std::fmax(0.0, std::fmax(rect.minX - px, px - rect.maxX));
            const double dy = std::fmax(0.0, std::fmax(rect.minY - py, py - rect.maxY));
            nearest = std::fmin(nearest, std::hypot(dx, dy));
        }
        const bool centerInside =
            center.x >= rect.minX && center.x <= rect.maxX && center.y >= rect.minY && center.y <= rect.maxY;
        const double step = r * span * 3.14159265358979323846 / 180.0 / kSamples;
        if (centerInside || nearest == 0.0) {
            EXPECT_TRUE(touches) << i;
            ++touching;
        } else if (nearest > step) {
            EXPECT_FALSE(touches) << i;
            ++missing;
        }
    }
    EXPECT_GT(touching, 500);
    EXPECT_GT(missing, 500);
}

}  // namespace
