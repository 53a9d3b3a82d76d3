// The planar geometry kernel: side tests, carrier and segment crossings, the
// perpendicular foot, distances. Each table
// row names its case; every "no point" row also checks that the output was
// left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"

namespace {

constexpr D_DOT kSentinel{-777.0, 888.0};

// Compares exactly, so a function that stores a partial result before it reports failure is
// caught.
void ExpectUntouched(const D_DOT& out) {
    EXPECT_EQ(out.x, kSentinel.x);
    EXPECT_EQ(out.y, kSentinel.y);
}

// ---- CalcPointSide, CheckSameSide ---------------------------------------

struct SideCase {
    const char* name;
    // The first two points give the directed line, the third is the point tested.
    double x0, y0, x1, y1, x2, y2;
    // -1 to the left of the direction, 1 to the right, 0 when the cross product is within the
    // tolerance.
    int expected;
};

TEST(CalcPointSide, SideOfThePointWithTheCrossProductTolerance) {
    // The cross product of direction and offset is positive on the left: (1, 0) and (0, 1) give 1,
    // hence -1. Reversing the line gives (-1, 0) and (-1, 1), so -1 and the answer 1. On the
    // 1000-long line, 2e-6 away gives 0.002, far past the bound of 1e-6.
    const SideCase cases[] = {
        {"left of the direction", 0, 0, 1, 0, 0, 1, -1},
        {"right of the direction", 0, 0, 1, 0, 0, -1, 1},
        {"cross product 1e-7 is on the line", 0, 0, 1, 0, 5, 1e-7, 0},
        {"tolerance bound itself is on the line", 0, 0, 1, 0, 0, 1e-6, 0},
        {"negative tolerance bound is on the line", 0, 0, 1, 0, 0, -1e-6, 0},
        {"just past the bound is off the line", 0, 0, 1, 0, 0, 1.5e-6, -1},
        // The tolerance is on the cross product, so it shrinks in distance
        // terms as the first segment grows: 2e-6 away from a 1000-long line.
        {"long line, 2e-6 away", 0, 0, 1000, 0, 500, 2e-6, -1},
        {"long line, 2e-6 below", 0, 0, 1000, 0, 500, -2e-6, 1},
        {"reversed direction flips the side", 1, 0, 0, 0, 0, 1, 1},
        {"on the carrier beyond the ends", 0, 0, 1, 1, 7, 7, 0},
    };
    for (const SideCase& c : cases)
        EXPECT_EQ(zem::CalcPointSide(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2), c.expected) << c.name;
}

struct SameSideCase {
    const char* name;
    D_DOT e, g;
    // 1 for the same side, 0 for opposite sides, 2 as soon as either point is on the line.
    int expected;
};

TEST(CheckSameSide, BothStrictlyOnOneSideOppositeOrOnTheLine) {
    // The line y = 0 through (0, 0) and (10, 0).
    const SameSideCase cases[] = {
        {"both above", {1, 1}, {5, 3}, 1},
        {"both below", {1, -1}, {5, -3}, 1},
        {"opposite sides", {1, 1}, {5, -3}, 0},
        {"first on the line, second above", {3, 0}, {5, 3}, 2},
        {"first on the line, second below", {3, 0}, {5, -3}, 2},
        {"second within the tolerance", {3, 4}, {5, 1e-7}, 2},
        {"both on the line", {3, 0}, {-50, 0}, 2},
    };
    for (const SameSideCase& c : cases)
        EXPECT_EQ(zem::CheckSameSide(0, 0, 10, 0, c.e.x, c.e.y, c.g.x, c.g.y), c.expected) << c.name;
}

// ---- IntersectLine, IntersectLineSeg -------------------------------------

struct CrossCase {
    const char* name;
    // The first pair goes in as the first argument, the second as the second. The order matters
    // for IntersectLineSeg, where only the second pair is treated as a bounded segment.
    D_DOT a0, a1, b0, b1;
    int expected;
    D_DOT point;  // when expected is 1
};

// Takes the function as a pointer because both crossing functions share one signature and one
// contract: 1 with the point written, or 0 with the output untouched.
void CheckCrossings(std::int16_t (*fn)(const D_DOT*, const D_DOT*, D_DOT*), const std::vector<CrossCase>& cases) {
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        const D_DOT a[2] = {c.a0, c.a1};
        const D_DOT b[2] = {c.b0, c.b1};
        // Set afresh for every case, or a point written by an earlier row would make the untouched
        // check fail.
        D_DOT out = kSentinel;
        EXPECT_EQ(fn(a, b, &out), c.expected);
        if (c.expected == 1) {
            EXPECT_NEAR(out.x, c.point.x, 1e-12);
            EXPECT_NEAR(out.y, c.point.y, 1e-12);
        } else {
            ExpectUntouched(out);
        }
    }
}

TEST(IntersectLine, CrossingOfTheCarriers) {
    // The carriers y = 0 and y = x - 4 meet at (4, 0), outside both segments. With slope 2^-26,
    // the line y = 1 + 2^-26 x reaches zero at x = -2^26; doubles of that size are over 1e-9
    // apart, so the 1e-12 margin asks for the exact value.
    CheckCrossings(zem::IntersectLine,
                   {
                       {"diagonals cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}},
                       {"parallel slopes", {0, 0}, {1, 1}, {0, 1}, {1, 2}, 0, {}},
                       {"two verticals on one line", {0, 0}, {0, 1}, {0, 2}, {0, 5}, 0, {}},
                       {"two parallel verticals", {0, 0}, {0, 1}, {3, 0}, {3, 5}, 0, {}},
                       {"second vertical", {0, 0}, {1, 1}, {3, 0}, {3, 5}, 1, {3, 3}},
                       {"first vertical", {3, 0}, {3, 5}, {0, 0}, {1, 1}, 1, {3, 3}},
                       {"carriers meet beyond both segments", {0, 0}, {1, 0}, {5, 1}, {6, 2}, 1, {4, 0}},
                       {"first degenerate", {1, 1}, {1, 1}, {0, 2}, {2, 0}, 0, {}},
                       {"second degenerate", {0, 0}, {2, 2}, {4, 4}, {4, 4}, 0, {}},
                       // Slope differences 2^-28 (3.7e-9) and 2^-26 (1.5e-8), exact
                       // in binary: below and above the axis tolerance.
                       {"slopes 2^-28 apart are parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1 + 0x1p-28}, 0, {}},
                       {"slopes 2^-26 apart cross", {0, 0}, {1, 0}, {0, 1}, {1, 1 + 0x1p-26}, 1, {-0x1p26, 0}},
                   });
}

// The axis tolerance is 1e-8 held in single precision, slightly below 1e-8:
// an x difference between the two values is not vertical.
TEST(IntersectLine, AxisToleranceIsTheSinglePrecisionValueOfOneE8) {
    // Widening a float to double is exact, so equality is the right comparison. The value is about
    // 9.99999994e-9, and the two x differences below, 9.9999999e-9 and 9.999999995e-9, lie on
    // either side of it.
    EXPECT_EQ(zem::kAxisTolerance, static_cast<double>(1e-8f));
    EXPECT_LT(zem::kAxisTolerance, 1e-8);

    const D_DOT horizontal[2] = {{-1, 0.5}, {1, 0.5}};
    D_DOT out = kSentinel;

    // Below the float value: vertical, the crossing takes the first x as is.
    const D_DOT nearlyVertical[2] = {{0, 0}, {9.9999999e-9, 1}};
    ASSERT_EQ(zem::IntersectLine(nearlyVertical, horizontal, &out), 1);
    // On the true line x would be about 5e-9 at half height; an exact 0 shows that the vertical
    // branch was taken.
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.5);

    // Between the float value and 1e-8: a (steep) slope, so x moves off 0.
    const D_DOT steep[2] = {{0, 0}, {9.999999995e-9, 1}};
    // The previous call wrote its crossing here, so the marker is put back.
    out = kSentinel;
    ASSERT_EQ(zem::IntersectLine(steep, horizontal, &out), 1);
    EXPECT_GT(out.x, 0.0);
    // Half of 9.999999995e-9, the x at half the segment's height.
    EXPECT_NEAR(out.x, 5e-9, 1e-15);
    EXPECT_NEAR(out.y, 0.5, 1e-12);
}

TEST(IntersectLineSeg, TheSegmentMustReachTheLinesCarrier) {
    // The end at height 1e-7 counts as touching, yet the expected point is (5, 0), the crossing of
    // the carriers, and not the end itself. A collinear segment also passes the side test, but
    // parallel carriers have no single crossing, so the answer is 0.
    CheckCrossings(
        zem::IntersectLineSeg,
        {
            {"segment crosses", {0, 0}, {10, 0}, {5, -1}, {5, 1}, 1, {5, 0}},
            {"crossing beyond the line's ends", {0, 0}, {1, 0}, {5, -1}, {5, 1}, 1, {5, 0}},
            {"segment strictly above", {0, 0}, {10, 0}, {5, 1}, {5, 3}, 0, {}},
            {"segment strictly below", {0, 0}, {10, 0}, {5, -1}, {6, -3}, 0, {}},
            {"end point touches the carrier", {0, 0}, {10, 0}, {5, 0}, {5, 3}, 1, {5, 0}},
            {"end point within the side tolerance", {0, 0}, {10, 0}, {5, 1e-7}, {5, 3}, 1, {5, 0}},
            {"collinear segment passes the side test but is parallel", {0, 0}, {10, 0}, {2, 0}, {3, 0}, 0, {}},
        });
}

// ---- CalcLineFoot ----------------------------------------------------------

struct FootCase {
    const char* name;
    D_DOT s0, s1;
    D_DOT p;
    // 1 for a foot on the segment, ends included, -1 for a foot on its carrier beyond an end, 0
    // for no foot.
    int expected;
    D_DOT foot;  // when expected is 1 or -1
};

TEST(CalcLineFoot, FootIsWrittenInsideAndOutside) {
    // The oblique row has direction (2, 1) and offset (2, 0), so t = 4 / 5 = 0.8 and the foot is
    // (2.6, 1.8). On the diagonal, (12, 8) gives 200 / 200 = 1, still inside, while (12, 10) gives
    // 1.1 and the foot (11, 11) outside.
    const FootCase cases[] = {
        {"horizontal, beyond the end", {0, 0}, {10, 0}, {15, 2}, -1, {15, 0}},
        {"horizontal, inside", {0, 0}, {10, 0}, {5, 2}, 1, {5, 0}},
        {"horizontal, on the end vertex", {0, 0}, {10, 0}, {10, 3}, 1, {10, 0}},
        {"horizontal, before the start", {0, 0}, {10, 0}, {-0.5, 1}, -1, {-0.5, 0}},
        {"vertical, beyond the end", {0, 0}, {0, 10}, {2, 12}, -1, {0, 12}},
        {"vertical, inside", {0, 0}, {0, 10}, {0.5, 10}, 1, {0, 10}},
        {"reversed vertical, inside", {0, 10}, {0, 0}, {-3, 4}, 1, {0, 4}},
        {"oblique, inside", {1, 1}, {3, 2}, {3, 1}, 1, {2.6, 1.8}},
        {"diagonal, foot on the end", {0, 0}, {10, 10}, {12, 8}, 1, {10, 10}},
        {"diagonal, foot beyond the end", {0, 0}, {10, 10}, {12, 10}, -1, {11, 11}},
        {"point on the segment", {0, 0}, {10, 10}, {4, 4}, 1, {4, 4}},
        {"degenerate segment", {3, 3}, {3, 3}, {5, 5}, 0, {}},
    };
    for (const FootCase& c : cases) {
        SCOPED_TRACE(c.name);
        const D_DOT seg[2] = {c.s0, c.s1};
        D_DOT foot = kSentinel;
        EXPECT_EQ(zem::CalcLineFoot(seg, c.p.x, c.p.y, &foot), c.expected);
        // A foot beyond the ends is written too, so -1 is checked like 1; a caller that wants only
        // feet on the segment must test the sign.
        if (c.expected != 0) {
            EXPECT_NEAR(foot.x, c.foot.x, 1e-12);
            EXPECT_NEAR(foot.y, c.foot.y, 1e-12);
        } else {
            ExpectUntouched(foot);
        }
    }
}

TEST(CalcLineFoot, NullPointersGiveNoFoot) {
    const D_DOT seg[2] = {{0, 0}, {10, 0}};
    D_DOT foot = kSentinel;
    EXPECT_EQ(zem::CalcLineFoot(nullptr, 1, 1, &foot), 0);
    ExpectUntouched(foot);
    // The point (1, 1) has a foot at (1, 0), but with nowhere to write it the answer is still 0.
    EXPECT_EQ(zem::CalcLineFoot(seg, 1, 1, nullptr), 0);
}

// Exactly horizontal and vertical segments take the exact branches: the foot
// keeps the segment's own coordinate bit for bit.
TEST(CalcLineFoot, AxisSegmentsKeepTheirCoordinateExactly) {
    const D_DOT horizontal[2] = {{0.1, 0.3}, {7.7, 0.3}};
    D_DOT foot = kSentinel;
    ASSERT_EQ(zem::CalcLineFoot(horizontal, 3.3, 9.1, &foot), 1);
    // Exact equality needs the point's own x carried over; recomputing it as 0.1 + t * 7.6 could
    // differ in the last bit.
    EXPECT_EQ(foot.x, 3.3);
    EXPECT_EQ(foot.y, 0.3);

    const D_DOT vertical[2] = {{0.7, -2.0}, {0.7, 5.0}};
    // The output still holds (3.3, 0.3) from the horizontal case, which differs from this foot in
    // both coordinates, so a stale value cannot pass.
    ASSERT_EQ(zem::CalcLineFoot(vertical, -4.4, 1.9, &foot), 1);
    EXPECT_EQ(foot.x, 0.7);
    EXPECT_EQ(foot.y, 1.9);
}

// ---- CalcDotDistance -------------------------------------------------------

TEST(CalcDotDistance, EuclideanAndSymmetric) {
    const D_DOT a{1, 2};
    const D_DOT b{4, 6};
    // Differences of 3 and 4 give 9 + 16 = 25, all exact in binary, so the root can be compared
    // without a margin.
    EXPECT_EQ(zem::CalcDotDistance(&a, &b), 5.0);
    EXPECT_EQ(zem::CalcDotDistance(&b, &a), 5.0);
    EXPECT_EQ(zem::CalcDotDistance(&a, &a), 0.0);
    const D_DOT c{0.1, -0.7};
    const D_DOT d{-3.3, 2.9};
    // These differences are rounded, but swapping the points only flips their signs and the
    // squares stay identical, so exact equality still holds.
    EXPECT_EQ(zem::CalcDotDistance(&c, &d), zem::CalcDotDistance(&d, &c));
}

}  // namespace
