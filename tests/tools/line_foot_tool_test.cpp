// The perpendicular foot tool, driven directly: feet on and off the
// segment, corners, ties, the aperture boundary and segments that offer
// nothing.
#include <gtest/gtest.h>

#include "tools/entity_tool_fixture.h"

namespace {

using zemtest::EntityToolFixture;
using zemtest::kNaN;
using LineList = std::vector<std::pair<CZemSnapBaseLine*, long>>;

constexpr const char* kTool = "CZemNearLineFootSnapTool";

// When expected is 0, foot and lSection are never read, so those rows leave them as {} and -1.
struct FootCase {
    const char* name;
    std::vector<D_DOT> vertices;
    D_DOT cursor;
    int expected;
    D_DOT foot;
    long lSection;
};

// Runs each row in its own fixture, so no result or candidate carries over to the next. A failed
// ASSERT_EQ leaves this helper and skips the remaining rows; a row expecting no snap only has to
// leave the result untouched.
void CheckFeet(const std::vector<FootCase>& cases) {
    for (const FootCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(kTool);
        zemtest::TestLine* pLine = f.Line(c.vertices);
        ASSERT_EQ(f.Snap(c.cursor, 1), c.expected);
        if (c.expected == 0) {
            f.ExpectUntouched();
            continue;
        }
        EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
        EXPECT_EQ(f.result.GetPointCount(), 0);
        EXPECT_EQ(f.Lines(), (LineList{{pLine, c.lSection}}));
        // An oblique foot goes through rounding, hence the tolerance: (5, 5.6) on the diagonal
        // gives (5 + 5.6) / 2 = 5.3 for both coordinates.
        f.ExpectPosition(c.foot, 1e-12);
    }
}

TEST(NearLineFootSnapTool, FootOnTheSegmentOnly) {
    // At the corner, (9.8, 0.3) is 0.3 from its foot on segment 0 but 0.2 from its foot on segment
    // 1, so section 1 wins. A zero-length segment has no foot but still uses up an index, which is
    // why the row after the repeated vertex expects section 2.
    CheckFeet({
        {"inside", {{0, 0}, {10, 0}}, {5, 0.3}, 1, {5, 0}, 0},
        {"on the end vertex", {{0, 0}, {10, 0}}, {10, 0.3}, 1, {10, 0}, 0},
        {"beyond the end, though the vertex is near", {{0, 0}, {10, 0}}, {10.4, 0.3}, 0, {}, -1},
        {"before the start", {{0, 0}, {10, 0}}, {-0.1, 0.3}, 0, {}, -1},
        {"vertical, beyond the end", {{0, 0}, {0, 10}}, {0.5, 12}, 0, {}, -1},
        {"vertical, on the end vertex", {{0, 0}, {0, 10}}, {0.5, 10}, 1, {0, 10}, 0},
        {"oblique", {{0, 0}, {10, 10}}, {5, 5.6}, 1, {5.3, 5.3}, 0},
        {"on the segment itself", {{0, 0}, {10, 10}}, {2, 2}, 1, {2, 2}, 0},
        {"nearer segment of a corner", {{0, 0}, {10, 0}, {10, 10}}, {9.8, 0.3}, 1, {10, 0.3}, 1},
        // Beyond the end of one segment and before the start of the next.
        {"outer region of a corner", {{0, 0}, {10, 0}, {10, 10}}, {10.3, -0.3}, 0, {}, -1},
        {"repeated vertex: before it", {{0, 0}, {5, 0}, {5, 0}, {5, 10}}, {4, 0.2}, 1, {4, 0}, 0},
        {"repeated vertex: after it", {{0, 0}, {5, 0}, {5, 0}, {5, 10}}, {5.2, 3}, 1, {5, 3}, 2},
        {"repeated vertex alone", {{3, 3}, {3, 3}}, {3, 3}, 0, {}, -1},
    });
}

TEST(NearLineFootSnapTool, TiesGoToTheSegmentVisitedFirst) {
    {
        EntityToolFixture f(kTool);
        zemtest::TestLine* pA = f.Line({{0, 0}, {10, 0}});
        f.Line({{0, 1}, {10, 1}});
        ASSERT_EQ(f.Snap({5, 0.5}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pA, 0}}));
        f.ExpectPosition({5, 0});
        f.ExpectPaintsOnce("PaintFootPnt");
    }
    {
        // The same two lines added in the opposite order: the winner changes with them, so the
        // list order decides and not the coordinates.
        EntityToolFixture f(kTool);
        zemtest::TestLine* pB = f.Line({{0, 1}, {10, 1}});
        f.Line({{0, 0}, {10, 0}});
        ASSERT_EQ(f.Snap({5, 0.5}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pB, 0}}));
        f.ExpectPosition({5, 1});
    }
    {
        // One polyline doubling back: segments 0 and 2 are equally near, the
        // lower index wins.
        EntityToolFixture f(kTool);
        // Segment 1, the short end piece at x = 10, is 5 away and outside the aperture, so only 0
        // and 2 compete.
        zemtest::TestLine* pLine = f.Line({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
        ASSERT_EQ(f.Snap({5, 0.5}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pLine, 0}}));
    }
}

TEST(NearLineFootSnapTool, EqualDistanceToTheApertureDoesNotSnap) {
    // The foot (5, 0) is 0.5 away, a value binary holds exactly, so the first round tests true
    // equality.
    for (double dAperture : {0.5, 0.4}) {
        EntityToolFixture f(kTool);
        f.Line({{0, 0}, {10, 0}});
        EXPECT_EQ(f.Snap({5, 0.5}, dAperture), 0);
        f.ExpectUntouched();
    }
    EntityToolFixture f(kTool);
    f.Line({{0, 0}, {10, 0}});
    EXPECT_EQ(f.Snap({5, 0.5}, 0.5000001), 1);
}

TEST(NearLineFootSnapTool, PolylinesThatOfferNoSegmentArePassedOver) {
    zemtest::ExpectDegenerateLinesOfferNothing(kTool, zemtest::LinesOfferingNoSegment());

    EntityToolFixture f(kTool);
    EXPECT_EQ(f.Snap({0, 0}, 10), 0) << "no candidate";
    f.lines.AddTail(static_cast<CZemSnapBaseLine*>(nullptr));
    zemtest::TestLine* pSilent = f.Line({{0, 0}, {10, 0}});
    // This line passes through the cursor. Were it read, its distance of 0 would beat pFar, which
    // is 2 away.
    pSilent->bHasPosition = false;
    zemtest::TestLine* pFar = f.Line({{0, 2}, {10, 2}});
    ASSERT_EQ(f.Snap({5, 0}, 3), 1);
    EXPECT_EQ(f.Lines(), (LineList{{pFar, 0}}));
}

TEST(NearLineFootSnapTool, NaNNeverSnaps) {
    EntityToolFixture f(kTool);
    f.Line({{0, 0}, {kNaN, 0}});
    f.Line({{kNaN, kNaN}, {10, 10}});
    // The huge aperture would admit a foot at any ordinary distance, so only the NaN comparisons
    // can refuse here.
    EXPECT_EQ(f.Snap({5, 0}, 1e300), 0);
    f.ExpectUntouched();

    // The NaN lines stay ahead of this one in the list. If a NaN distance were ever kept as the
    // best so far, 0.5 would not compare below it and this line would be lost.
    zemtest::TestLine* pReal = f.Line({{0, 0.5}, {10, 0.5}});
    ASSERT_EQ(f.Snap({5, 0}, 1), 1);
    EXPECT_EQ(f.Lines(), (LineList{{pReal, 0}}));

    EntityToolFixture cursor(kTool);
    cursor.Line({{0, 0}, {10, 0}});
    cursor.Line({{0, 0}, {10, 10}});
    EXPECT_EQ(cursor.Snap({kNaN, 0}, 1e300), 0);
    EXPECT_EQ(cursor.Snap({0, kNaN}, 1e300), 0);
    cursor.ExpectUntouched();
}

}  // namespace
