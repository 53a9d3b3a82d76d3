// The geometry of analysis-line records: the crossing of two records by
// their kinds and order, and the projection onto one. Each table row names
// its case; every "no point" row also checks that the output was left as it
// was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "geometry/ZemTolerance.h"
#include "model/ZemAnalyzeLineGeometry.h"

namespace {

// No row expects this point, and it is only copied, never calculated with, so an exact comparison
// tells whether the output was written.
constexpr D_DOT kSentinel{-777.0, 888.0};

void ExpectUntouched(const D_DOT& out) {
    EXPECT_EQ(out.x, kSentinel.x);
    EXPECT_EQ(out.y, kSentinel.y);
}

// ---- IntersectAnalyzeLine --------------------------------------------------

CZemAnalyzeLine Record(D_DOT start, D_DOT end, int nKind) {
    // The record is filled by hand instead of through the builders, so a fault in those cannot
    // disturb the geometry cases.
    CZemAnalyzeLine record;
    record.m_dotStart = start;
    record.m_dotEnd = end;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Coinciding points would give 0 / 0 here; they get a sine of 0, as in a record never filled.
    record.m_dSine = length > 0 ? dy / length : 0.0;
    record.m_nKind = nKind;
    return record;
}

// The point is compared only where expected is 1; the other rows leave it empty.
struct AnalyzeCase {
    const char* name;
    CZemAnalyzeLine first, second;
    int expected;
    D_DOT point;
};

constexpr int SEG = ANALYZELINE_SEGMENT;
constexpr int LINE = ANALYZELINE_LINE;

// With two segments only the second one bounds the crossing: (0,0)-(1,0) then (2,-1)-(2,1) meet at
// (2, 0), past the first's end, while the swapped order gives nothing. With a segment and a line
// the segment is the bound in either order, and two lines have no bound. Swapping the arguments
// can therefore change the answer.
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
        // Reset for each row, so that a point left by an earlier row can neither pass as a result
        // nor spoil the untouched check.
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
    // For directions (1, 1) and (1, 1 + delta) the cross product is delta and the lengths multiply
    // to about 2, so the sine is about delta / 2: 1.4e-8 gives 0.7e-8 and is refused, 2.4e-8 gives
    // 1.2e-8 and passes. Both signs are tried because the tolerance applies to the magnitude.
    struct Case {
        double delta;  // slope of the second line is 1 + delta
        int expected;
    };
    const Case cases[] = {{1.4e-8, 0}, {2.4e-8, 1}, {-1.4e-8, 0}, {-2.4e-8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const CZemAnalyzeLine first = Record({0, 0}, {1, 1}, LINE);
        // These lines meet at x = -1 / delta, tens of millions of units away, where rounding in
        // the slope shifts the point noticeably; hence only the answer is checked, not the
        // coordinates.
        const CZemAnalyzeLine second = Record({0, 1}, {1, 2 + c.delta}, LINE);
        const D_DOT a[2] = {first.m_dotStart, first.m_dotEnd};
        const D_DOT b[2] = {second.m_dotStart, second.m_dotEnd};
        D_DOT out = kSentinel;
        // Without this precondition a 0 from IntersectAnalyzeLine could come from the slope test
        // and would prove nothing about the pre-test.
        ASSERT_EQ(zem::IntersectLine(a, b, &out), 1) << "the slopes alone differ enough";
        // The call above has written its crossing here, so the sentinel must be restored before
        // the untouched check.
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
    // The second line is vertical with a true sine of 1; giving it the first's 0 would make the
    // two look parallel to code that compared stored sines.
    second.m_dSine = first.m_dSine;
    D_DOT out = kSentinel;
    ASSERT_EQ(zem::IntersectAnalyzeLine(&first, &second, &out), 1);
    EXPECT_EQ(out.x, 5.0);
    EXPECT_EQ(out.y, 0.0);

    CZemAnalyzeLine parallel = Record({0, 1}, {10, 1}, LINE);
    // The opposite trap: the lines are parallel, but sines of 0 and 0.5 would suggest that they
    // cross.
    parallel.m_dSine = 0.5;
    out = kSentinel;
    EXPECT_EQ(zem::IntersectAnalyzeLine(&first, &parallel, &out), 0);
    ExpectUntouched(out);
}

// ---- ProjectToAnalyzeLine ----------------------------------------------------

TEST(ProjectToAnalyzeLine, DistanceToTheFootOnTheUnboundedCarrier) {
    // The foot at x = 5 lies beyond the record's end at x = 1, yet each kind accepts it, the
    // segment kind and even ANALYZELINE_NONE included. A caller that needs the foot within a
    // segment must check that itself.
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
    // Projecting (0, 2) on the direction (4, 4) gives the parameter 8 / 32 = 0.25, so the foot is
    // (1, 1) at a distance of sqrt(2).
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
        // Infinity is not less than any double, so a caller that keeps only feet nearer than some
        // limit drops such a record without a separate check.
        EXPECT_FALSE(d < zem::kNoCandidateDistance) << "must fail every aperture test";
        ExpectUntouched(foot);
    }
}

}  // namespace
