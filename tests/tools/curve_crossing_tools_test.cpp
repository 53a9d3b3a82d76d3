// The crossing tools that see arcs, driven directly and through the set of
// all tools: each kind of crossing (segment with arc, arc with arc) with
// crossing, touching, near-touching and missing pairs and arcs that do not
// cover a crossing; the nearest across kinds and the tie rule; degenerate
// input; and tracking lines crossing circles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/entity_tool_fixture.h"
#include "tools/tracking_tool_fixture.h"

namespace {

using zemtest::EntityToolFixture;
using zemtest::TestArc;
using zemtest::TestLine;

constexpr const char* kCurveCrossing = "CZemCurveIntersectSnapTool";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ArcSpec {
    D_DOT center;
    double radius;
    double startDeg = 0.0;
    double sweepDeg = 360.0;
};

// One pair, a cursor and an aperture of 1: the crossing expected, or none.
struct PairCase {
    const char* name;
    std::vector<D_DOT> segment;  // empty: a second arc instead
    ArcSpec arc;
    ArcSpec second;
    D_DOT cursor;
    bool bSnaps;
    D_DOT expected;
};

TEST(CurveIntersectTool, EachKindOfPairCrossesTouchesOrMisses) {
    const double kHalfChord = std::sqrt(21.0);  // circles of 5 whose centers lie 4 apart
    const PairCase cases[] = {
        {"segment across a circle", {{-10, 0}, {10, 0}}, {{0, 0}, 5}, {}, {5.1, 0.1}, true, {5, 0}},
        {"segment tangent to a circle", {{-10, 5}, {10, 5}}, {{0, 0}, 5}, {}, {0.1, 5.2}, true, {0, 5}},
        {"segment within the touching tolerance",
         {{-10, 5 + 5e-9}, {10, 5 + 5e-9}},
         {{0, 0}, 5},
         {},
         {0.1, 5.2},
         true,
         {0, 5 + 5e-9}},
        {"segment just beyond the tolerance", {{-10, 5 + 1e-6}, {10, 5 + 1e-6}}, {{0, 0}, 5}, {}, {0, 5}, false, {}},
        {"segment stopping short of the circle", {{-10, 0}, {4.9, 0}}, {{0, 0}, 5}, {}, {5, 0}, false, {}},
        {"segment ending on the circle", {{-10, 0}, {-5, 0}}, {{0, 0}, 5}, {}, {-5.1, 0}, true, {-5, 0}},
        {"arc not covering the crossing", {{-10, 0}, {10, 0}}, {{0, 0}, 5, 90, 180}, {}, {5.1, 0}, false, {}},
        {"arc covering the other crossing", {{-10, 0}, {10, 0}}, {{0, 0}, 5, 90, 180}, {}, {-5.1, 0}, true, {-5, 0}},
        {"arc ending at the crossing", {{-10, 0}, {10, 0}}, {{0, 0}, 5, 0, 90}, {}, {5.1, 0}, true, {5, 0}},
        {"two circles crossing", {}, {{0, 0}, 5}, {{4, 0}, 5}, {2.1, kHalfChord + 0.1}, true, {2, kHalfChord}},
        {"circles touching outside", {}, {{0, 0}, 5}, {{10, 0}, 5}, {5.1, 0.1}, true, {5, 0}},
        {"circles touching inside", {}, {{0, 0}, 5}, {{2, 0}, 3}, {5.1, 0.1}, true, {5, 0}},
        {"circles near-touching within the tolerance",
         {},
         {{0, 0}, 5},
         {{10 + 5e-9, 0}, 5},
         {5, 0},
         true,
         {5 + 2.5e-9, 0}},
        {"circles apart beyond the tolerance", {}, {{0, 0}, 5}, {{10 + 1e-6, 0}, 5}, {5, 0}, false, {}},
        {"concentric circles", {}, {{0, 0}, 5}, {{0, 0}, 5}, {5, 0}, false, {}},
        {"one circle inside the other", {}, {{0, 0}, 5}, {{1, 0}, 2}, {3, 0}, false, {}},
        {"an arc not covering the circles' crossing",
         {},
         {{0, 0}, 5, 180, 90},
         {{4, 0}, 5},
         {2, kHalfChord},
         false,
         {}},
        {"the other arc's crossing covered",
         {},
         {{0, 0}, 5, 180, 180},
         {{4, 0}, 5},
         {2, -kHalfChord},
         true,
         {2, -kHalfChord}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(kCurveCrossing);
        TestLine* pLine = c.segment.empty() ? nullptr : f.Line(c.segment);
        TestArc* pFirst = f.Arc(c.arc.center, c.arc.radius, c.arc.startDeg, c.arc.sweepDeg);
        TestArc* pSecond =
            c.segment.empty() ? f.Arc(c.second.center, c.second.radius, c.second.startDeg, c.second.sweepDeg) : nullptr;
        const int nSnapped = f.Snap(c.cursor, 1.0);
        ASSERT_EQ(nSnapped, c.bSnaps ? 1 : 0);
        if (!c.bSnaps) {
            f.ExpectUntouched();
            continue;
        }
        f.ExpectPosition(c.expected, 1e-12);
        EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
        EXPECT_EQ(f.result.GetSnapType(), SNAPTYPE_CURVEINTERSECT);
        if (pLine != nullptr) {
            ASSERT_EQ(f.result.GetLineCount(), 1);
            EXPECT_EQ(f.result.GetSnapLine(0), pLine);
            EXPECT_EQ(f.result.GetSnapLineSection(0), 0);
            ASSERT_EQ(f.result.GetArcCount(), 1);
        } else {
            EXPECT_EQ(f.result.GetLineCount(), 0);
            ASSERT_EQ(f.result.GetArcCount(), 2);
            EXPECT_EQ(f.result.GetSnapArc(1), pSecond);
            EXPECT_EQ(f.result.GetSnapArcPart(1), ARCPART_CURVE);
        }
        EXPECT_EQ(f.result.GetSnapArc(0), pFirst);
        EXPECT_EQ(f.result.GetSnapArcPart(0), ARCPART_CURVE);
        f.ExpectPaintsOnce("PaintIntersectPnt");
    }
}

// The nearest crossing of whatever kinds wins; at equal distance the earlier
// in the enumeration: segment pairs, then segment with arc, then arc pairs.
TEST(CurveIntersectTool, TheNearestOfAllKindsWinsAndTiesGoToTheEarlierKind) {
    {
        // The segments cross at (0, 1); the circle (0, -3) r 2 touches the
        // third segment at (0, -1): both 1 from the cursor.
        EntityToolFixture f(kCurveCrossing);
        TestLine* pFirst = f.Line({{-1, 1}, {1, 1}});
        TestLine* pSecond = f.Line({{0, 0.5}, {0, 1.5}});
        f.Line({{-1, -1}, {1, -1}});
        f.Arc({0, -3}, 2);
        ASSERT_EQ(f.Snap({0, 0}, 2.0), 1);
        f.ExpectPosition({0, 1});
        EXPECT_EQ(f.result.GetArcCount(), 0);
        ASSERT_EQ(f.result.GetLineCount(), 2);
        EXPECT_EQ(f.result.GetSnapLine(0), pFirst);
        EXPECT_EQ(f.result.GetSnapLine(1), pSecond);
    }
    {
        // The same with the circle a little nearer: the touching point wins.
        EntityToolFixture f(kCurveCrossing);
        f.Line({{-1, 1}, {1, 1}});
        f.Line({{0, 0.5}, {0, 1.5}});
        TestLine* pTangent = f.Line({{-1, -0.9}, {1, -0.9}});
        TestArc* pCircle = f.Arc({0, -2.9}, 2);
        ASSERT_EQ(f.Snap({0, 0}, 2.0), 1);
        f.ExpectPosition({0, -0.9}, 1e-15);
        ASSERT_EQ(f.result.GetLineCount(), 1);
        EXPECT_EQ(f.result.GetSnapLine(0), pTangent);
        EXPECT_EQ(f.result.GetSnapArc(0), pCircle);
    }
    {
        // A segment through a circle's center: its two crossings tie; the
        // one nearer the segment's first vertex is the kernel's first.
        EntityToolFixture f(kCurveCrossing);
        f.Line({{2, 0}, {-2, 0}});
        f.Arc({0, 0}, 1);
        ASSERT_EQ(f.Snap({0, 0}, 2.0), 1);
        f.ExpectPosition({1, 0});
    }
    {
        // Equal distance exactly at the aperture does not snap.
        EntityToolFixture f(kCurveCrossing);
        f.Line({{-10, 0}, {10, 0}});
        f.Arc({0, 0}, 5);
        EXPECT_EQ(f.Snap({5, 3}, 3.0), 0);
        EXPECT_EQ(f.Snap({5, 3}, std::nextafter(3.0, 4.0)), 1);
    }
}

TEST(CurveIntersectTool, ArcsItRefusesAndExtremeInputOfferNothingAndNoNaN) {
    {
        EntityToolFixture f(kCurveCrossing);
        f.Line({{-10, 0}, {10, 0}});
        f.Arc({0, 0}, 0.0);        // radius 0
        f.Arc({0, 0}, kNaN);       // radius not finite
        f.Arc({kNaN, 0}, 5.0);     // center not finite
        f.Arc({0, 0}, 5.0, 0, 0);  // sweep 0
        TestArc* pSilent = f.Arc({0, 0}, 5.0);
        pSilent->bHasGeometry = false;
        EXPECT_EQ(f.Snap({5, 0}, 1.0), 0);
        f.ExpectUntouched();
    }
    for (double scale : {1e150, 1e200, 1e300}) {
        EntityToolFixture f(kCurveCrossing);
        f.Line({{-scale, 0}, {scale, 0}});
        f.Arc({0, 0}, scale / 2);
        f.Arc({scale / 4, 0}, scale / 2);
        if (f.Snap({scale / 2, 0}, scale) == 1) {
            EXPECT_TRUE(std::isfinite(f.result.GetPosition()->x)) << scale;
            EXPECT_TRUE(std::isfinite(f.result.GetPosition()->y)) << scale;
        }
    }
    {
        EntityToolFixture f(kCurveCrossing);
        f.Arc({0, 0}, 5);
        f.Arc({8, 0}, 5);
        EXPECT_EQ(f.Snap({kNaN, 0}, 1.0), 0);
        EXPECT_EQ(f.Snap({4, 3}, kNaN), 0);
        EXPECT_EQ(f.Snap({4, 3}, 0.0), 0);
        EXPECT_EQ(f.Tool()->OnSnap(nullptr, 1.0, &f.points, &f.lines, &f.traces, &f.result), 0);
        f.ExpectUntouched();
    }
}

// Without arcs the tool is the segment crossing tool, result for result.
TEST(CurveIntersectTool, WithoutArcsItFindsWhatTheSegmentCrossingToolFinds) {
    const std::vector<std::vector<D_DOT>> polylines = {
        {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, {{2, -1}, {2, 11}, {8, 11}}, {{-1, 4.9}, {12, 5.1}}};
    for (D_DOT cursor : {D_DOT{5, 5}, D_DOT{2, 2.1}, D_DOT{8, 10.5}, D_DOT{2, 5}, D_DOT{30, 30}}) {
        EntityToolFixture curve(kCurveCrossing);
        EntityToolFixture segment("CZemLineIntersectSnapTool");
        for (const auto& p : polylines) {
            curve.Line(p);
            segment.Line(p);
        }
        const int n = curve.Snap(cursor, 1.5);
        ASSERT_EQ(n, segment.Snap(cursor, 1.5));
        if (n == 0) continue;
        EXPECT_EQ(curve.result.GetPosition()->x, segment.result.GetPosition()->x);
        EXPECT_EQ(curve.result.GetPosition()->y, segment.result.GetPosition()->y);
        ASSERT_EQ(curve.result.GetLineCount(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(curve.result.GetSnapLineSection(i), segment.result.GetSnapLineSection(i));
    }
}

namespace tracking = zemtest::tracking;

struct CurveScene : tracking::TrackingScene {
    CurveScene() { manager.SetAllSnapTool(); }
};

TEST(TrackingAcrossCurves, AnExtensionLineCrossesACircleAnywhereAlongIt) {
    CurveScene scene;
    TestLine* pLine = scene.Line({{0, 0}, {10, 0}});
    TestArc* pCircle = scene.Arc({20, 1}, 3);
    scene.Dwell({10, 0});
    ASSERT_EQ(scene.TraceCount(), 1);
    const double x = 20 - std::sqrt(8.0);
    ASSERT_EQ(scene.Snap({x + 0.03, 0.05}, 0.3), SNAPTYPE_EXTENDCURVEINTERSECT);
    scene.ExpectPosition({x, 0}, 1e-12);
    ASSERT_EQ(scene.Lines().size(), 1u);
    EXPECT_EQ(scene.Lines()[0].first, pLine);
    EXPECT_EQ(scene.Lines()[0].second, 1);
    EXPECT_EQ(scene.Result().GetSnapArc(0), pCircle);
    EXPECT_EQ(scene.Result().GetSnapArcPart(0), ARCPART_CURVE);
    ASSERT_EQ(scene.proxy.calls.size(), 2u);
    EXPECT_EQ(scene.proxy.calls[0].op, "PaintIntersectPnt");
    EXPECT_EQ(scene.proxy.calls[1].op, "PaintExtendLine");
    EXPECT_EQ(scene.proxy.calls[1].a.x, 10.0);
    // Behind the tracking point too: the line is unbounded both ways.
    TestArc* pBehind = scene.Arc({-20, 1}, 3);
    ASSERT_EQ(scene.Snap({-x - 0.03, 0.05}, 0.3), SNAPTYPE_EXTENDCURVEINTERSECT);
    EXPECT_EQ(scene.Result().GetSnapArc(0), pBehind);
    // An arc that does not cover the crossing gives nothing there.
    pCircle->startDeg = 0;
    pCircle->sweepDeg = 90;
    EXPECT_NE(scene.Snap({x + 0.03, 0.05}, 0.3), SNAPTYPE_EXTENDCURVEINTERSECT);
}

TEST(TrackingAcrossCurves, APolarLineCrossesACircleAndTheNearestCrossingWins) {
    CurveScene scene;
    scene.Line({{0, 0}, {10, 0}});
    TestArc* pFar = scene.Arc({11, 20}, 3);
    TestArc* pNear = scene.Arc({9.7, 15.5}, 0.5);
    scene.Dwell({10, 0});
    const double y = 20 - std::sqrt(8.0);
    ASSERT_EQ(scene.Snap({10.05, y + 0.03}, 0.3), SNAPTYPE_POLECURVEINTERSECT);
    scene.ExpectPosition({10, y}, 1e-12);
    EXPECT_EQ(scene.Result().GetSnapArc(0), pFar);
    ASSERT_EQ(scene.proxy.calls.size(), 2u);
    EXPECT_EQ(scene.proxy.calls[1].op, "PaintPoleLine");
    // The small circle's crossing at (10, 15.1) lies nearer this cursor.
    ASSERT_EQ(scene.Snap({10.05, 15.15}, 0.3), SNAPTYPE_POLECURVEINTERSECT);
    EXPECT_EQ(scene.Result().GetSnapArc(0), pNear);
    scene.ExpectPosition({10, 15.1}, 1e-12);
}

}  // namespace
