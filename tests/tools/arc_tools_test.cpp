// The five curve tools, driven directly: the nearest point strictly inside
// the aperture, which arcs offer which points, ties, degenerate arcs,
// what the result holds and painting.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tools/entity_tool_fixture.h"

namespace {

using zemtest::EntityToolFixture;
using zemtest::kNaN;

constexpr const char* kCenterTool = "CZemArcCenterSnapTool";
constexpr const char* kQuadrantTool = "CZemQuadrantSnapTool";
constexpr const char* kEndTool = "CZemArcEndSnapTool";
constexpr const char* kMidTool = "CZemArcMidPntSnapTool";
constexpr const char* kNearTool = "CZemNearCurveSnapTool";
// Drives the tests that must hold for every curve tool; a tool left out of this list escapes the
// degenerate-arc and empty-list checks.
constexpr const char* kCurveTools[] = {kCenterTool, kQuadrantTool, kEndTool, kMidTool, kNearTool};

constexpr double kInf = std::numeric_limits<double>::infinity();

// With the defaults, {{x, y}, r} is a full circle. A negative sweep runs clockwise: start 90 with
// sweep -90 ends at 0 degrees.
struct ArcSpec {
    D_DOT center;
    double radius;
    double startDeg = 0.0;
    double sweepDeg = 360.0;
};

// Checks each tool's class, its trace answer, its behaviour when called through the plain tool
// interface, and its marker. The first three tools answer 1 to OnQueryTrace; the midpoint and
// near-curve tools answer 0.
TEST(ArcTools, ClassesAreCurveToolsAndTrackCentersQuadrantsAndEnds) {
    struct Case {
        const char* tool;
        int nQueryTrace;
        const char* paint;
    };
    const Case cases[] = {
        {kCenterTool, 1, "PaintCenterPnt"}, {kQuadrantTool, 1, "PaintQuadrantPnt"}, {kEndTool, 1, "PaintArcEndPnt"},
        {kMidTool, 0, "PaintArcMidPnt"},    {kNearTool, 0, "PaintNearCurvePnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EntityToolFixture f(c.tool);
        // Must be an ASSERT, because the lines after it dereference the tool.
        ASSERT_NE(f.Tool(), nullptr);
        EXPECT_TRUE(f.Tool()->IsKindOf(RUNTIME_CLASS(CZemCurveSnapTool)));
        EXPECT_EQ(f.Tool()->OnQueryTrace(), c.nQueryTrace);
        // Called as a plain tool, it has no arcs to snap to.
        f.Arc({0, 0}, 1, 0, 90);
        D_DOT cursor{0.5, 0.5};
        // The arc is already in the fixture and the aperture of 100 easily reaches it, so a 0 here
        // cannot come from distance. This signature carries only point, line and trace lists, so
        // the arc never gets to the tool. The same arc does snap through f.Snap below, which shows
        // it was usable.
        EXPECT_EQ(f.Tool()->OnSnap(&cursor, 100.0, &f.points, &f.lines, &f.traces, &f.result), 0);
        f.ExpectUntouched();
        // Painting: the tool's own marker at the result's position.
        ASSERT_EQ(f.Snap({0.5, 0.5}, 100.0), 1);
        // Relies on the successful snap just before it, which put the position to be painted into
        // the result.
        f.ExpectPaintsOnce(c.paint);
    }
}

// The winning point lies exactly 5 from the cursor at (0, 0) (a 3-4-5
// triangle): an aperture of 5 refuses it, a little more takes it.
TEST(ArcTools, EqualDistanceToTheApertureDoesNotSnap) {
    struct Case {
        const char* tool;
        ArcSpec arc;
    };
    // Each arc puts its nearest offer at (3, 4). Center (5, 4) with radius 2 has quadrant 2 at (3,
    // 4), while its next nearest, (5, 2), is about 5.39 away. The end case starts at (3, 4) and
    // ends at (5, 2). The midpoint angle is 45 + 90 / 2 = 90 degrees. The last center lies 10 from
    // the cursor, so radius 5 puts the foot halfway, at about 233 degrees, within the arc's 180 to
    // 300.
    const Case cases[] = {
        {kCenterTool, {{3, 4}, 1}},          // the center
        {kQuadrantTool, {{5, 4}, 2}},        // quadrant 2; the others lie farther
        {kEndTool, {{3, 2}, 2, 90, -90}},    // end 0 at 90 degrees; end 1 lies farther
        {kMidTool, {{3, 2}, 2, 45, 90}},     // midpoint at 90 degrees
        {kNearTool, {{6, 8}, 5, 180, 120}},  // the foot of (0, 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // 5.0 pins the strict comparison at the border itself, and 4.0 is a plain miss. Each try
        // gets a new fixture, so no arc or result carries over.
        for (double dAperture : {5.0, 4.0}) {
            EntityToolFixture f(c.tool);
            f.Arc(c.arc.center, c.arc.radius, c.arc.startDeg, c.arc.sweepDeg);
            EXPECT_EQ(f.Snap({0, 0}, dAperture), 0) << dAperture;
            f.ExpectUntouched();
        }
        EntityToolFixture f(c.tool);
        f.Arc(c.arc.center, c.arc.radius, c.arc.startDeg, c.arc.sweepDeg);
        // The same arc with barely more aperture must snap. This shows that the refusals above
        // came from the distance and not from an arc that offers nothing.
        EXPECT_EQ(f.Snap({0, 0}, 5.000001), 1);
        f.ExpectPosition({3, 4}, 1e-14);
    }
}

// Which point wins, or none: the arc's coverage, the direction of its sweep,
// full circles, the nearest of several, ties (arcs in list order, then parts
// in part order).
TEST(ArcTools, EachToolFindsTheNearestPointItsArcsOffer) {
    // The name in what labels a failure. When nWinner is -1, lPart and position are placeholders
    // that the loop never compares.
    struct Case {
        const char* what;
        const char* tool;
        std::vector<ArcSpec> arcs;
        D_DOT cursor;
        double dAperture;
        int nWinner;  // index of the winning arc, -1 for no snap
        long lPart;
        D_DOT position;
    };
    // Tie rows need truly equal distances: from (7, 7) both (10, 0) and (0, 10) are about 7.62
    // away, inside the aperture of 8, so part 0 wins. In the hiding row the first arc covers 100
    // to 180 degrees and must not offer (0, 10), though that is only 0.36 from the cursor; the
    // second circle's (0, 10.5), at 0.42, wins instead. A clockwise midpoint is halved with its
    // sign: 90 - 180 / 2 = 0 degrees, giving (10, 0).
    const double s = 7.0710678118654752;  // 10 * cos(45 degrees)
    // clang-format off
    const Case cases[] = {
        {"center", kCenterTool, {{{10, 0}, 5}}, {10.3, 0.4}, 1, 0, ARCPART_CENTER, {10, 0}},
        {"center too far", kCenterTool, {{{10, 0}, 5}}, {11, 0.5}, 1, -1, 0, {}},
        {"center of an arc", kCenterTool, {{{10, 0}, 5, 10, 20}}, {10.3, 0.4}, 1, 0, ARCPART_CENTER, {10, 0}},
        {"the nearer center", kCenterTool, {{{0, 0}, 1}, {{1.5, 0}, 1}}, {1, 0}, 2, 1, ARCPART_CENTER, {1.5, 0}},
        {"equal centers: the first arc", kCenterTool, {{{0, 0}, 1}, {{2, 0}, 3}}, {1, 0}, 2, 0, ARCPART_CENTER, {0, 0}},

        {"quadrant 1 of a circle", kQuadrantTool, {{{0, 0}, 10}}, {0.3, 10.2}, 1, 0, ARCPART_QUADRANT1, {0, 10}},
        {"quadrant 3 of a circle", kQuadrantTool, {{{0, 0}, 10}}, {0.3, -10.2}, 1, 0, ARCPART_QUADRANT3, {0, -10}},
        {"an arc that misses 90 degrees", kQuadrantTool, {{{0, 0}, 10, 100, 80}}, {0.3, 10.2}, 1, -1, 0, {}},
        {"an arc that ends at 180 degrees", kQuadrantTool, {{{0, 0}, 10, 100, 80}}, {-10.2, 0.3}, 1, 0,
         ARCPART_QUADRANT2, {-10, 0}},
        {"an arc that starts just past 180", kQuadrantTool, {{{0, 0}, 10, 180.000001, 80}}, {-10.2, 0.3}, 1, -1, 0, {}},
        {"a clockwise arc", kQuadrantTool, {{{0, 0}, 10, 180, -90}}, {0.3, 10.2}, 1, 0, ARCPART_QUADRANT1, {0, 10}},
        {"a clockwise arc misses 0", kQuadrantTool, {{{0, 0}, 10, 180, -90}}, {10.2, 0.3}, 1, -1, 0, {}},
        {"a sweep past 360 is a circle", kQuadrantTool, {{{0, 0}, 10, 45, 720}}, {10.2, 0.3}, 1, 0, ARCPART_QUADRANT0,
         {10, 0}},
        {"equal quadrants: the lower part", kQuadrantTool, {{{0, 0}, 10}}, {7, 7}, 8, 0, ARCPART_QUADRANT0, {10, 0}},
        {"equal quadrants of two arcs: the first", kQuadrantTool, {{{0, 0}, 10, 80, 20}, {{0, 20}, 10}}, {0, 10}, 1, 0,
         ARCPART_QUADRANT1, {0, 10}},
        {"a nearer quadrant the arc misses does not hide a farther one", kQuadrantTool,
         {{{0, 0}, 10, 100, 80}, {{0, 0.5}, 10}}, {0.3, 10.2}, 1, 1, ARCPART_QUADRANT1, {0, 10.5}},

        {"end 1 of a quarter", kEndTool, {{{0, 0}, 10, 0, 90}}, {0.3, 10.2}, 1, 0, ARCPART_END, {0, 10}},
        {"end 0 of a quarter", kEndTool, {{{0, 0}, 10, 0, 90}}, {10.3, 0.2}, 1, 0, ARCPART_START, {10, 0}},
        {"a clockwise arc's end 1", kEndTool, {{{0, 0}, 10, 90, -90}}, {10.3, 0.2}, 1, 0, ARCPART_END, {10, 0}},
        {"a circle has no ends", kEndTool, {{{0, 0}, 10, 30, 360}}, {s * 1.2, s * 0.6}, 20, -1, 0, {}},
        {"equal ends: end 0", kEndTool, {{{0, 0}, 10, 0, 180}}, {0, -1}, 20, 0, ARCPART_START, {10, 0}},
        {"the nearer arc's end", kEndTool, {{{0, 0}, 10, 0, 90}, {{0, 0}, 10.5, 0, 90}}, {10.4, 0}, 1, 1,
         ARCPART_START, {10.5, 0}},

        {"midpoint of a quarter", kMidTool, {{{0, 0}, 10, 0, 90}}, {s + 0.2, s}, 1, 0, ARCPART_MID, {s, s}},
        {"midpoint of a clockwise arc", kMidTool, {{{0, 0}, 10, 90, -180}}, {10.2, 0.2}, 1, 0, ARCPART_MID, {10, 0}},
        {"a circle has no midpoint", kMidTool, {{{0, 0}, 10}}, {10, 0}, 20, -1, 0, {}},

        {"foot on a circle", kNearTool, {{{0, 0}, 10}}, {12, 0}, 3, 0, ARCPART_CURVE, {10, 0}},
        {"foot at the aperture", kNearTool, {{{0, 0}, 10}}, {12, 0}, 2, -1, 0, {}},
        {"foot from inside", kNearTool, {{{0, 0}, 10}}, {0, -9.5}, 1, 0, ARCPART_CURVE, {0, -10}},
        {"foot off the arc", kNearTool, {{{0, 0}, 10, 0, 90}}, {-12, 1}, 5, -1, 0, {}},
        {"foot at the arc's end direction", kNearTool, {{{0, 0}, 10, 0, 90}}, {0, 10.5}, 1, 0, ARCPART_CURVE, {0, 10}},
        {"a cursor at the center has no foot", kNearTool, {{{0, 0}, 0.5}}, {0, 0}, 1, -1, 0, {}},
        {"the nearer of two circles", kNearTool, {{{0, 0}, 10}, {{0, 0}, 12}}, {10.8, 0}, 2, 0, ARCPART_CURVE,
         {10, 0}},
        {"equal circles: the first", kNearTool, {{{0, 0}, 10}, {{0, 0}, 10}}, {10.8, 0}, 2, 0, ARCPART_CURVE, {10, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityToolFixture f(c.tool);
        std::vector<zemtest::TestArc*> arcs;
        // Arcs are added in table order, which the tie rows depend on, and their pointers are kept
        // so that nWinner can be turned into an identity check.
        for (const ArcSpec& a : c.arcs) arcs.push_back(f.Arc(a.center, a.radius, a.startDeg, a.sweepDeg));
        const int nSnapped = f.Snap(c.cursor, c.dAperture);
        // A case without a winner ends here, after checking that the failed snap wrote nothing
        // into the result.
        if (c.nWinner < 0) {
            EXPECT_EQ(nSnapped, 0);
            f.ExpectUntouched();
            continue;
        }
        // Stops the test on a miss, since the checks below read entry 0 of the result.
        ASSERT_EQ(nSnapped, 1);
        EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
        // Counts are not negative, so a sum of 0 means that both lists are empty: a curve snap
        // names its arc and no other entity.
        EXPECT_EQ(f.result.GetPointCount() + f.result.GetLineCount(), 0);
        ASSERT_EQ(f.result.GetArcCount(), 1);
        // Compares addresses, not geometry. With two identical circles this is the only check that
        // can tell the first from the second.
        EXPECT_EQ(f.result.GetSnapArc(0), arcs[static_cast<std::size_t>(c.nWinner)]);
        // The part separates points that the position alone may not, such as a quadrant of one arc
        // lying on the same spot as another quadrant of the next.
        EXPECT_EQ(f.result.GetSnapArcPart(0), c.lPart);
        f.ExpectPosition(c.position, 1e-14);
    }
}

// The center and the quadrant points come without trigonometry: exactly the
// center, and the center plus or minus the radius on one axis.
TEST(ArcTools, CentersAndQuadrantPointsAreExact) {
    // Neither these coordinates nor 1/3 are exact in binary, so a detour through sine and cosine
    // could easily change the last bits. Round numbers might hide that.
    const D_DOT center{1234.5678, -0.1};
    const double r = 1.0 / 3.0;
    struct Case {
        const char* tool;
        D_DOT cursor;
        D_DOT expected;
    };
    const Case cases[] = {
        {kCenterTool, {center.x + 0.01, center.y}, center},
        {kQuadrantTool, {center.x + r, center.y + 0.01}, {center.x + r, center.y}},
        {kQuadrantTool, {center.x, center.y + r + 0.01}, {center.x, center.y + r}},
        {kQuadrantTool, {center.x - r, center.y - 0.01}, {center.x - r, center.y}},
        {kQuadrantTool, {center.x + 0.01, center.y - r}, {center.x, center.y - r}},
    };
    // Each cursor is about 0.01 off its target with an aperture of 0.1. Neighbouring quadrants are
    // about 0.47 apart at this radius, so just one of them is in reach.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EntityToolFixture f(c.tool);
        f.Arc(center, r);
        ASSERT_EQ(f.Snap(c.cursor, 0.1), 1);
        // Exact equality is intended here, unlike the 1e-14 tolerance elsewhere. The expected
        // values are built with the same single addition or subtraction, so a correct result
        // matches to the last bit.
        EXPECT_EQ(f.result.GetPosition()->x, c.expected.x);
        EXPECT_EQ(f.result.GetPosition()->y, c.expected.y);
    }
}

// Geometry the host may not hand out is refused, never snapped: the arc
// offers nothing to any tool, and a valid arc after it still wins.
TEST(ArcTools, DegenerateArcsOfferNothing) {
    struct Case {
        const char* what;
        ArcSpec arc;
        bool bHasGeometry;
    };
    // Each row takes the valid quarter arc of radius 1 at the origin and spoils a single thing, so
    // a failure points at one check. The first row keeps good numbers and only has the host answer
    // 0. Sweep -0.0 compares equal to 0 but has its sign bit set, so a test on the sign alone
    // would miss it.
    const Case cases[] = {
        {"GetArcGeometry answers 0", {{0, 0}, 1, 0, 90}, false},
        {"radius 0", {{0, 0}, 0, 0, 90}, true},
        {"negative radius", {{0, 0}, -1, 0, 90}, true},
        {"NaN radius", {{0, 0}, kNaN, 0, 90}, true},
        {"infinite radius", {{0, 0}, kInf, 0, 90}, true},
        {"NaN center", {{kNaN, 0}, 1, 0, 90}, true},
        {"infinite center", {{0, -kInf}, 1, 0, 90}, true},
        {"NaN start", {{0, 0}, 1, kNaN, 90}, true},
        {"infinite start", {{0, 0}, 1, kInf, 90}, true},
        {"NaN sweep", {{0, 0}, 1, 0, kNaN}, true},
        {"infinite sweep", {{0, 0}, 1, 0, kInf}, true},
        {"sweep 0", {{0, 0}, 1, 0, 0}, true},
        {"sweep -0", {{0, 0}, 1, 0, -0.0}, true},
    };
    for (const char* tool : kCurveTools) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool) + ": " + c.what);
            EntityToolFixture f(tool);
            zemtest::TestArc* pBad = f.Arc(c.arc.center, c.arc.radius, c.arc.startDeg, c.arc.sweepDeg);
            pBad->bHasGeometry = c.bHasGeometry;
            // Always makes the arc claim to be inside any rectangle without computing its
            // geometry. Together with the huge aperture below, this leaves the bad geometry as the
            // reason for refusal, not a rectangle filter or the distance.
            pBad->inside = zemtest::Inside::Always;
            EXPECT_EQ(f.Snap({0.5, 0.5}, 1e300), 0);
            // Has to run before the next snap, which fills the same result.
            f.ExpectUntouched();
            // The valid arc joins the same list behind the bad one, so finding it proves that the
            // tool skips a bad entry instead of giving up. The cursor is about 0.71 from its
            // center, well within 10.
            zemtest::TestArc* pGood = f.Arc({100, 100}, 1, 0, 90);
            EXPECT_EQ(f.Snap({100.5, 100.5}, 10), 1);
            EXPECT_EQ(f.result.GetSnapArc(0), pGood);
        }
    }
}

// Null entries, an empty list and a NaN cursor snap nowhere.
TEST(ArcTools, NothingToMeasureSnapsNowhere) {
    // The steps build on one fixture: an empty list, then a null entry, then a real arc behind it.
    // Their order matters, because each step adds to what the previous one left.
    for (const char* tool : kCurveTools) {
        SCOPED_TRACE(tool);
        EntityToolFixture f(tool);
        EXPECT_EQ(f.Snap({0.5, 0.5}, 100), 0);  // no arcs
        // The cast gives the null the type of an arc pointer, so the call adds a single null
        // element.
        f.arcs.AddTail(static_cast<CZemSnapBaseArc*>(nullptr));
        EXPECT_EQ(f.Snap({0.5, 0.5}, 100), 0);
        // Added before the NaN probes so that there is something to snap to, leaving NaN as the
        // cause of the two misses that follow.
        f.Arc({0, 0}, 1, 0, 90);
        EXPECT_EQ(f.Snap({kNaN, 0.5}, 100), 0);
        // A comparison with NaN is false, so no distance counts as less than this aperture.
        EXPECT_EQ(f.Snap({0.5, 0.5}, kNaN), 0);
        // Covers the four failed snaps above at once, and must come before the final snap, which
        // writes to the result.
        f.ExpectUntouched();
        EXPECT_EQ(f.Snap({0.5, 0.5}, 100), 1);  // the null entry is passed over
    }
}

}  // namespace
