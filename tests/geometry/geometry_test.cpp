// The planar geometry kernel: side tests, carrier and segment crossings, the
// perpendicular foot, analysis-line crossings and projections. Each table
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

void ExpectUntouched(const D_DOT& out) {
    EXPECT_EQ(out.x, kSentinel.x);
    EXPECT_EQ(out.y, kSentinel.y);
}

// ---- CalcPointSide, CheckSameSide ---------------------------------------

struct SideCase {
    const char* name;
    double x0, y0, x1, y1, x2, y2;
    int expected;
};

TEST(CalcPointSide, SideOfThePointWithTheCrossProductTolerance) {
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
    D_DOT a0, a1, b0, b1;
    int expected;
    D_DOT point;  // when expected is 1
};

void CheckCrossings(std::int16_t (*fn)(const D_DOT*, const D_DOT*, D_DOT*), const std::vector<CrossCase>& cases) {
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        const D_DOT a[2] = {c.a0, c.a1};
        const D_DOT b[2] = {c.b0, c.b1};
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
    EXPECT_EQ(zem::kAxisTolerance, static_cast<double>(1e-8f));
    EXPECT_LT(zem::kAxisTolerance, 1e-8);

    const D_DOT horizontal[2] = {{-1, 0.5}, {1, 0.5}};
    D_DOT out = kSentinel;

    // Below the float value: vertical, the crossing takes the first x as is.
    const D_DOT nearlyVertical[2] = {{0, 0}, {9.9999999e-9, 1}};
    ASSERT_EQ(zem::IntersectLine(nearlyVertical, horizontal, &out), 1);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.5);

    // Between the float value and 1e-8: a (steep) slope, so x moves off 0.
    const D_DOT steep[2] = {{0, 0}, {9.999999995e-9, 1}};
    out = kSentinel;
    ASSERT_EQ(zem::IntersectLine(steep, horizontal, &out), 1);
    EXPECT_GT(out.x, 0.0);
    EXPECT_NEAR(out.x, 5e-9, 1e-15);
    EXPECT_NEAR(out.y, 0.5, 1e-12);
}

TEST(IntersectLineSeg, TheSegmentMustReachTheLinesCarrier) {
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
    int expected;
    D_DOT foot;  // when expected is 1 or -1
};

TEST(CalcLineFoot, FootIsWrittenInsideAndOutside) {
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
    EXPECT_EQ(zem::CalcLineFoot(seg, 1, 1, nullptr), 0);
}

// Exactly horizontal and vertical segments take the exact branches: the foot
// keeps the segment's own coordinate bit for bit.
TEST(CalcLineFoot, AxisSegmentsKeepTheirCoordinateExactly) {
    const D_DOT horizontal[2] = {{0.1, 0.3}, {7.7, 0.3}};
    D_DOT foot = kSentinel;
    ASSERT_EQ(zem::CalcLineFoot(horizontal, 3.3, 9.1, &foot), 1);
    EXPECT_EQ(foot.x, 3.3);
    EXPECT_EQ(foot.y, 0.3);

    const D_DOT vertical[2] = {{0.7, -2.0}, {0.7, 5.0}};
    ASSERT_EQ(zem::CalcLineFoot(vertical, -4.4, 1.9, &foot), 1);
    EXPECT_EQ(foot.x, 0.7);
    EXPECT_EQ(foot.y, 1.9);
}

// ---- IntersectAnalyzeLine --------------------------------------------------

CZemAnalyzeLine Record(D_DOT start, D_DOT end, int nKind) {
    CZemAnalyzeLine record;
    record.m_dotStart = start;
    record.m_dotEnd = end;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    record.m_dSine = length > 0 ? dy / length : 0.0;
    record.m_nKind = nKind;
    return record;
}

struct AnalyzeCase {
    const char* name;
    CZemAnalyzeLine first, second;
    int expected;
    D_DOT point;
};

constexpr int SEG = ANALYZELINE_SEGMENT;
constexpr int LINE = ANALYZELINE_LINE;

TEST(IntersectAnalyzeLine, DispatchByKindsAndTheOrderOfTheRecords) {
    const AnalyzeCase cases[] = {
        {"crossing diagonals", Record({0, 0}, {1, 1}, SEG), Record({0, 1}, {1, 0}, SEG), 1, {0.5, 0.5}},
        // Equal sines, directions mirrored about the vertical: still crossing.
        {"mirrored directions cross", Record({0, 0}, {1, 1}, SEG), Record({1, 0}, {0, 1}, SEG), 1, {0.5, 0.5}},
        {"mirrored X of 10", Record({0, 0}, {10, 10}, SEG), Record({10, 0}, {0, 10}, SEG), 1, {5, 5}},
        {"second beyond the first's end", Record({0, 0}, {1, 0}, SEG), Record({2, -1}, {2, 1}, SEG), 1, {2, 0}},
        {"first short of the second: nothing", Record({2, -1}, {2, 1}, SEG), Record({0, 0}, {1, 0}, SEG), 0, {}},
        {"segment then line: the segment must reach the line",
         Record({2, -1}, {2, 1}, SEG),
         Record({0, 0}, {1, 0}, LINE),
         1,
         {2, 0}},
        {"segment then line, segment off the line", Record({2, 1}, {2, 3}, SEG), Record({0, 0}, {1, 0}, LINE), 0, {}},
        {"line then segment", Record({0, 0}, {1, 0}, LINE), Record({2, -1}, {2, 1}, SEG), 1, {2, 0}},
        {"line then segment off the line", Record({0, 0}, {1, 0}, LINE), Record({2, 1}, {2, 3}, SEG), 0, {}},
        {"two lines meet anywhere", Record({0, 0}, {1, 0}, LINE), Record({2, 1}, {2, 3}, LINE), 1, {2, 0}},
        {"kind none", Record({0, 0}, {1, 0}, ANALYZELINE_NONE), Record({2, -1}, {2, 1}, SEG), 0, {}},
        {"kind above two", Record({0, 0}, {1, 0}, LINE), Record({2, -1}, {2, 1}, 3), 0, {}},
        {"parallel, same way", Record({0, 0}, {1, 1}, LINE), Record({0, 1}, {1, 2}, LINE), 0, {}},
        {"parallel, opposite ways", Record({0, 0}, {1, 1}, LINE), Record({1, 2}, {0, 1}, LINE), 0, {}},
        {"collinear, opposite ways", Record({0, 0}, {5, 0}, SEG), Record({10, 0}, {5, 0}, SEG), 0, {}},
        {"first record's points coincide", Record({1, 1}, {1, 1}, LINE), Record({0, 2}, {2, 0}, LINE), 0, {}},
        {"second record's points coincide", Record({0, 0}, {2, 2}, LINE), Record({1, 1}, {1, 1}, LINE), 0, {}},
    };
    for (const AnalyzeCase& c : cases) {
        SCOPED_TRACE(c.name);
        D_DOT out = kSentinel;
        EXPECT_EQ(zem::IntersectAnalyzeLine(&c.first, &c.second, &out), c.expected);
        if (c.expected == 1) {
            EXPECT_NEAR(out.x, c.point.x, 1e-12);
            EXPECT_NEAR(out.y, c.point.y, 1e-12);
        } else {
            ExpectUntouched(out);
        }
    }
}

// The pre-test refuses directions whose normalised cross product is below
// 1e-8, even where the slope test of IntersectLine alone would still find a
// crossing. Near 45 degrees the slope difference is about twice the sine.
TEST(IntersectAnalyzeLine, ParallelPreTestIsTheSineToleranceOnTheDirections) {
    struct Case {
        double delta;  // slope of the second line is 1 + delta
        int expected;
    };
    const Case cases[] = {{1.4e-8, 0}, {2.4e-8, 1}, {-1.4e-8, 0}, {-2.4e-8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const CZemAnalyzeLine first = Record({0, 0}, {1, 1}, LINE);
        const CZemAnalyzeLine second = Record({0, 1}, {1, 2 + c.delta}, LINE);
        const D_DOT a[2] = {first.m_dotStart, first.m_dotEnd};
        const D_DOT b[2] = {second.m_dotStart, second.m_dotEnd};
        D_DOT out = kSentinel;
        ASSERT_EQ(zem::IntersectLine(a, b, &out), 1) << "the slopes alone differ enough";
        out = kSentinel;
        EXPECT_EQ(zem::IntersectAnalyzeLine(&first, &second, &out), c.expected);
        if (c.expected == 0) ExpectUntouched(out);
    }
}

// The stored sines play no part: a record with a stale sine is judged by its
// points.
TEST(IntersectAnalyzeLine, StoredSinesAreNotConsulted) {
    CZemAnalyzeLine first = Record({0, 0}, {10, 0}, LINE);
    CZemAnalyzeLine second = Record({5, -5}, {5, 5}, LINE);
    second.m_dSine = first.m_dSine;
    D_DOT out = kSentinel;
    ASSERT_EQ(zem::IntersectAnalyzeLine(&first, &second, &out), 1);
    EXPECT_EQ(out.x, 5.0);
    EXPECT_EQ(out.y, 0.0);

    CZemAnalyzeLine parallel = Record({0, 1}, {10, 1}, LINE);
    parallel.m_dSine = 0.5;
    out = kSentinel;
    EXPECT_EQ(zem::IntersectAnalyzeLine(&first, &parallel, &out), 0);
    ExpectUntouched(out);
}

// ---- ProjectToAnalyzeLine, CalcDotDistance ----------------------------------

TEST(ProjectToAnalyzeLine, DistanceToTheFootOnTheUnboundedCarrier) {
    for (int nKind : {int{ANALYZELINE_NONE}, int{ANALYZELINE_SEGMENT}, int{ANALYZELINE_LINE}, 5}) {
        SCOPED_TRACE(nKind);
        const CZemAnalyzeLine record = Record({0, 0}, {1, 0}, nKind);
        const D_DOT point{5, 3};
        D_DOT foot = kSentinel;
        EXPECT_EQ(zem::ProjectToAnalyzeLine(&record, &point, &foot), 3.0);
        EXPECT_EQ(foot.x, 5.0);
        EXPECT_EQ(foot.y, 0.0);
    }
    const CZemAnalyzeLine oblique = Record({0, 0}, {4, 4}, LINE);
    const D_DOT point{0, 2};
    D_DOT foot = kSentinel;
    EXPECT_NEAR(zem::ProjectToAnalyzeLine(&oblique, &point, &foot), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(foot.x, 1.0, 1e-12);
    EXPECT_NEAR(foot.y, 1.0, 1e-12);
}

TEST(ProjectToAnalyzeLine, RecordWithoutAFootGivesInfinityAndLeavesTheFoot) {
    const D_DOT point{5, 3};
    const CZemAnalyzeLine neverFilled;
    const CZemAnalyzeLine coinciding = Record({2, 2}, {2, 2}, LINE);
    for (const CZemAnalyzeLine* pRecord : {&neverFilled, &coinciding}) {
        D_DOT foot = kSentinel;
        const double d = zem::ProjectToAnalyzeLine(pRecord, &point, &foot);
        EXPECT_TRUE(std::isinf(d) && d > 0);
        EXPECT_FALSE(d < zem::kNoCandidateDistance) << "must fail every aperture test";
        ExpectUntouched(foot);
    }
}

TEST(CalcDotDistance, EuclideanAndSymmetric) {
    const D_DOT a{1, 2};
    const D_DOT b{4, 6};
    EXPECT_EQ(zem::CalcDotDistance(&a, &b), 5.0);
    EXPECT_EQ(zem::CalcDotDistance(&b, &a), 5.0);
    EXPECT_EQ(zem::CalcDotDistance(&a, &a), 0.0);
    const D_DOT c{0.1, -0.7};
    const D_DOT d{-3.3, 2.9};
    EXPECT_EQ(zem::CalcDotDistance(&c, &d), zem::CalcDotDistance(&d, &c));
}

}  // namespace
