// The trace-following tools: the cursor's foot on the nearest extension or
// polar line of the tracking points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/tracking_tool_fixture.h"

namespace zemtest {
namespace tracking {
namespace {

// Slack for coordinates a tool has to calculate. Coordinates handed on from a vertex are compared
// exactly instead.
constexpr double kNear = 1e-9;

// The next double above d, the smallest step the type allows. With it a test can set the aperture
// just past a distance, so a pass at this value and a miss at d itself show that the comparison is
// strict.
double JustAbove(double d) { return std::nextafter(d, std::numeric_limits<double>::infinity()); }

// A polyline that rises and falls, acquired at its apex: diagonal extension
// lines y = x and y = 20 - x, polar lines y = 10 and x = 10.
struct ApexScene : TrackingScene {
    // The dwell on the apex is what turns it into a tracking point. Both sections end there, so
    // one tracking point gives both diagonal extension lines, and results name the polyline with
    // the apex's vertex index, 1.
    ApexScene() {
        pLine = Line({{0, 0}, {10, 10}, {20, 0}});
        Dwell({10, 10});
    }
    TestLine* pLine = nullptr;
};

// The foot may lie far outside the drawn sections. For the cursor (25, 25.5) and y = x both foot
// coordinates are the mean, 25.25, about 0.35 away and inside the aperture of 1. For (25, -5.5)
// and y = 20 - x the sum 19.5 lacks 0.5, so each coordinate grows by 0.25.
TEST(TraceFollowTools, ExtensionFootLiesAnywhereOnTheUnboundedLine) {
    struct Case {
        const char* where;
        D_DOT cursor;
        D_DOT foot;
    };
    const Case cases[] = {
        {"behind the tracking point", {25, 25.5}, {25.25, 25.25}},
        {"beyond the far vertex", {-5, -5.5}, {-5.25, -5.25}},
        {"on the other extension line", {25, -5.5}, {25.25, -5.25}},
    };
    // Each case gets its own scene, so no tracking point or snap is carried over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ApexScene scene;
        ASSERT_EQ(scene.TraceCount(), 1);
        EXPECT_EQ(scene.Snap(c.cursor, 1.0), SNAPTYPE_EXTENDTRACE);
        EXPECT_STREQ(ClassName(scene.pTool), "CZemExtendTraceSnapTool");
        scene.ExpectPosition(c.foot, kNear);
        // The foot belongs to a line only, so the result holds no snap point, just the polyline
        // and the index of the tracking vertex.
        EXPECT_EQ(scene.Result().GetPointCount(), 0);
        EXPECT_EQ(scene.Lines(), (std::vector<std::pair<CZemSnapBaseLine*, long>>{{scene.pLine, 1}}));
        // An assertion rather than an expectation, because the lines below index into the recorded
        // calls.
        ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintTracePnt", "PaintExtendLine"}));
        EXPECT_EQ(scene.proxy.calls[1].a.x, 10.0);
        EXPECT_EQ(scene.proxy.calls[1].a.y, 10.0);
        EXPECT_NEAR(scene.proxy.calls[1].b.x, c.foot.x, kNear);
        EXPECT_NEAR(scene.proxy.calls[1].b.y, c.foot.y, kNear);
    }
}

TEST(TraceFollowTools, PolarFootOnTheHorizontalOrVerticalThroughThePoint) {
    struct Case {
        const char* where;
        D_DOT cursor;
        D_DOT foot;
    };
    // The cursors are 0.2 to 0.4 from a polar line and more than 10 from both diagonals, so no
    // extension line can take the snap. The foot keeps the cursor's coordinate along the line and
    // takes the apex's 10 for the other.
    const Case cases[] = {
        {"0 degrees", {30, 10.4}, {30, 10}},
        {"180 degrees", {-10.4, 10.2}, {-10.4, 10}},
        {"90 degrees", {10.3, 40}, {10, 40}},
        {"270 degrees", {9.7, -40}, {10, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ApexScene scene;
        // The polar tool has a snap type of its own.
        EXPECT_EQ(scene.Snap(c.cursor, 1.0), SNAPTYPE_POLETRACE);
        EXPECT_STREQ(ClassName(scene.pTool), "CZemPoleTraceSnapTool");
        EXPECT_EQ(scene.Result().GetSnapType(), SNAPTYPE_POLETRACE);
        scene.ExpectPosition(c.foot, kNear);
        EXPECT_EQ(scene.Lines(), (std::vector<std::pair<CZemSnapBaseLine*, long>>{{scene.pLine, 1}}));
        ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintTracePnt", "PaintPoleLine"}));
        EXPECT_EQ(scene.proxy.calls[1].a.x, 10.0);
        EXPECT_EQ(scene.proxy.calls[1].a.y, 10.0);
    }
}

// The offset of 0.5 is exact in binary, so the first Snap compares equal values and must miss, and
// the second, one representable step wider, must hit. A tolerance or a non-strict comparison in
// the tool would break the first half.
TEST(TraceFollowTools, ALineExactlyAtTheApertureIsNotSnapped) {
    struct Case {
        const char* tool;
        std::vector<D_DOT> line;
        D_DOT vertex;
        D_DOT cursor;  // 0.5 from the tracking line, exactly
        D_DOT foot;
        enum_ZemSnapType type;
    };
    // In the extension case a polar line runs along y = 0 as well, at the same distance. The
    // expected type shows that the extension trace takes the snap there.
    const Case cases[] = {
        {"extension", {{0, 0}, {10, 0}, {10, 10}}, {10, 0}, {20, 0.5}, {20, 0}, SNAPTYPE_EXTENDTRACE},
        {"polar", {{0, 0}, {10, 10}, {20, 0}}, {10, 10}, {30, 10.5}, {30, 10}, SNAPTYPE_POLETRACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TrackingScene scene;
        scene.Line(c.line);
        scene.Dwell(c.vertex);
        EXPECT_EQ(scene.Snap(c.cursor, 0.5), SNAPTYPE_NONE);
        EXPECT_TRUE(scene.proxy.calls.empty());
        EXPECT_EQ(scene.Result().GetSnapType(), SNAPTYPE_PORTPNT);  // the dwell's snap stays current

        // The same scene is used again, so the aperture is the only thing that changed between the
        // miss and the hit.
        EXPECT_EQ(scene.Snap(c.cursor, JustAbove(0.5)), c.type);
        scene.ExpectPosition(c.foot);
    }
}

// The cursor (30, 1) is exactly 1 from both lines. The lower polyline is created first in both
// passes and only the order of the dwells changes, so the winner follows the age of the tracking
// point and not that of the polyline.
TEST(TraceFollowTools, TiesGoToTheOlderTrackingPointThenToItsEarlierRecord) {
    // Two parallel extension lines, y = 0 and y = 2, the cursor midway.
    for (bool bLowerFirst : {true, false}) {
        SCOPED_TRACE(bLowerFirst ? "lower acquired first" : "upper acquired first");
        TrackingScene scene;
        TestLine* pLower = scene.Line({{0, 0}, {10, 0}});
        TestLine* pUpper = scene.Line({{0, 2}, {10, 2}});
        scene.Dwell(bLowerFirst ? D_DOT{0, 0} : D_DOT{0, 2});
        scene.Dwell(bLowerFirst ? D_DOT{0, 2} : D_DOT{0, 0});
        ASSERT_EQ(scene.TraceCount(), 2);
        EXPECT_EQ(scene.Snap({30, 1}, 1.5), SNAPTYPE_EXTENDTRACE);
        scene.ExpectPosition({30, bLowerFirst ? 0.0 : 2.0});
        EXPECT_EQ(scene.Result().GetSnapLine(0), bLowerFirst ? pLower : pUpper);
    }

    // A point entity where two polylines meet: one tracking point with an
    // extension line from each, both y = 0; the first polyline's comes first.
    TrackingScene scene;
    // The shared vertex has index 1 here and index 0 in the second polyline, so the expected index
    // tells which record won although both feet are the same.
    TestLine* pLeft = scene.Line({{0, 0}, {10, 0}});
    scene.Line({{10, 0}, {20, 0}});
    scene.Point({10, 0});
    scene.Dwell({10, 0}, SNAPTYPE_POINT);
    ASSERT_EQ(scene.TraceCount(), 1);
    EXPECT_EQ(scene.Snap({30, 0.5}, 1.0), SNAPTYPE_EXTENDTRACE);
    scene.ExpectPosition({30, 0});
    EXPECT_EQ(scene.Lines(), (std::vector<std::pair<CZemSnapBaseLine*, long>>{{pLeft, 1}}));
}

// Within one Snap the first tool that asks generates a tracking point's
// extension lines and every later tool reuses them: the tracking polyline,
// far from the cursor, is read only by one generation and by the painting.
TEST(TraceFollowTools, TrackingLinesAreGeneratedOncePerSnap) {
    // The test counts vertex reads on the polyline. It first measures what one generation costs,
    // then compares a whole Snap with that figure.
    TrackingScene scene;
    TestLine* pLine = scene.Line({{0, 0}, {10, 0}, {10, 10}});
    scene.Dwell({10, 0});

    CZemSnapTracePoint* pTracePoint = scene.manager.GetSnapTraceBuffer()->GetTracePointList()->GetHead();
    // Drops the lines already held, so that the export below has to generate them and its reads
    // can be counted.
    pTracePoint->RemoveAllAnalyzeLine();
    const int nBefore = pLine->nPositionCalls;
    CZemAnalyzeLineList records;
    pTracePoint->ExportExtension(&records);
    const int nOneGeneration = pLine->nPositionCalls - nBefore;
    // A cost of zero would let the final comparison hold without showing any reuse.
    ASSERT_GT(nOneGeneration, 0);

    const int nBeforeSnap = pLine->nPositionCalls;
    // Three tools ask for extension lines here: polar-with-extension,
    // extension-with-extension and the extension trace, which wins.
    EXPECT_EQ(scene.Snap({20, 0.3}, 0.5), SNAPTYPE_EXTENDTRACE);
    // The extra read is the painting's, for the tracking vertex. If each of the three tools
    // generated the lines for itself, the count would be three generations plus one.
    EXPECT_EQ(pLine->nPositionCalls - nBeforeSnap, nOneGeneration + 1);
}

const char* const kFollowTools[] = {"CZemExtendTraceSnapTool", "CZemPoleTraceSnapTool"};

// Puts a record where the named tool looks for its lines, so one test body can give both tools the
// same geometry. Any name but the extension tool's goes to the polar lines.
void AddTrackingLine(RecordTracePoint* pPoint, const char* tool, const CZemAnalyzeLine& record) {
    if (std::string(tool) == "CZemExtendTraceSnapTool")
        pPoint->AddExtension(record);
    else
        pPoint->AddPole(record);
}

// The usable line y = 0 is only 0.1 from the cursor, so it would win by itself. With the null
// last, the answer is still 0 and the result untouched: a candidate met earlier in the list is
// dropped too.
TEST(TraceFollowTools, ANullTrackingPointEndsTheCall) {
    for (const char* tool : kFollowTools) {
        for (bool bNullFirst : {true, false}) {
            SCOPED_TRACE(std::string(tool) + (bNullFirst ? ", null first" : ", null last"));
            DirectTracking direct;
            TestLine* pLine = direct.Line({{0, 0}, {10, 0}});
            if (bNullFirst) direct.AddNull();
            AddTrackingLine(direct.Blank(), tool, Record({0, 0}, {10, 0}, pLine, 0));
            if (!bNullFirst) direct.AddNull();
            EXPECT_EQ(direct.Snap(tool, {5, 0.1}, 1.0), 0);
            direct.ExpectUntouched();
        }
    }
}

TEST(TraceFollowTools, RecordsWithoutAUsableLineArePassedOver) {
    DirectTracking direct;
    TestLine* pLine = direct.Line({{0, 0}, {10, 0}});
    struct Case {
        const char* what;
        CZemAnalyzeLine record;  // 0.1 from the cursor, where a usable line would win
    };
    // Each record fails for one reason. The last one has two distinct points, but 5e-9 apart,
    // which is too short to give a direction.
    const Case cases[] = {
        {"never filled", CZemAnalyzeLine()},
        {"no kind", Record({0, 0.1}, {10, 0.1}, pLine, 0, ANALYZELINE_NONE)},
        {"no source", Record({0, 0.1}, {10, 0.1}, nullptr, 0)},
        {"coinciding points", Record({5, 0.1}, {5, 0.1}, pLine, 0)},
        {"points closer than the minimum length", Record({5, 0.1}, {5 + 5e-9, 0.1}, pLine, 0)},
    };
    for (const char* tool : kFollowTools) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool) + ": " + c.what);
            // First the bad record by itself: it must give no snap and leave the result as it was.
            DirectTracking alone;
            AddTrackingLine(alone.Blank(), tool, c.record);
            EXPECT_EQ(alone.Snap(tool, {5, 0}, 1.0), 0);
            alone.ExpectUntouched();

            // With a usable line farther away, the tool snaps onto that one.
            DirectTracking both;
            RecordTracePoint* pPoint = both.Blank();
            AddTrackingLine(pPoint, tool, c.record);
            // The usable line carries index 1 and y = 0.5, against index 0 and y = 0.1 in the
            // filled bad records, so the checks below tell which record was used. It comes second,
            // so the bad one must be skipped without ending the search.
            AddTrackingLine(pPoint, tool, Record({0, 0.5}, {10, 0.5}, pLine, 1));
            ASSERT_EQ(both.Snap(tool, {5, 0}, 1.0), 1);
            EXPECT_EQ(both.Lines(), (std::vector<std::pair<CZemSnapBaseLine*, long>>{{pLine, 1}}));
            EXPECT_EQ(both.result.GetPosition()->y, 0.5);
        }
    }
}

TEST(TraceFollowTools, NothingToFollowGivesNothing) {
    for (const char* tool : kFollowTools) {
        SCOPED_TRACE(tool);
        // With no tracking point in the list at all, the tool answers 0 and writes nothing.
        DirectTracking empty;
        EXPECT_EQ(empty.Snap(tool, {0, 0}, 1.0), 0);
        empty.ExpectUntouched();

        // A tracking point whose result holds no line has no lines at all.
        DirectTracking noLines;
        noLines.Blank();
        EXPECT_EQ(noLines.Snap(tool, {0, 0}, 1.0), 0);
        noLines.ExpectUntouched();
    }
}

TEST(TraceFollowTools, PaintingDrawsFromTheTrackingVertexToTheResult) {
    const struct {
        const char* tool;
        const char* lineOp;
    } cases[] = {{"CZemExtendTraceSnapTool", "PaintExtendLine"}, {"CZemPoleTraceSnapTool", "PaintPoleLine"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        DirectTracking direct;
        TestLine* pLine = direct.Line({{0, 0}, {10, 0}, {10, 10}});
        // Vertex 1 is the corner (10, 0). An extension line and a polar line both run along y = 0
        // from it, so one cursor and one foot, (20, 0), serve both tools.
        direct.Acquire(pLine, 1);
        ASSERT_EQ(direct.Snap(c.tool, {20, 0.25}, 1.0), 1);
        EXPECT_EQ(direct.result.GetBaseSnapTool(), direct.pTool);
        EXPECT_EQ(direct.result.GetPosition()->x, 20.0);
        EXPECT_NEAR(direct.result.GetPosition()->y, 0.0, kNear);

        RecordingProxy proxy;
        // An arbitrary value that shows the tool passes on the proxy's answer as its own.
        proxy.nReturn = 41;
        EXPECT_EQ(direct.pTool->OnPaintResult(&proxy, &direct.result), 41);
        ASSERT_EQ(proxy.Ops(), (std::vector<std::string>{"PaintTracePnt", c.lineOp}));
        // Addresses are compared, not coordinates: the proxy must get the result's own position
        // and the polyline's own vertex, and a copy with equal values would fail.
        EXPECT_EQ(proxy.calls[0].pA, direct.result.GetPosition());
        EXPECT_EQ(proxy.calls[1].pA, &pLine->vertices[1]);
        EXPECT_EQ(proxy.calls[1].pB, direct.result.GetPosition());

        ExpectPaintRefusals(direct.pTool, {0});
    }
}

}  // namespace
}  // namespace tracking
}  // namespace zemtest
