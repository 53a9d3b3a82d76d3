// The trace-line and entity intersection tools: where an extension or polar
// line of a tracking point crosses a segment of a polyline near the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "tools/tracking_tool_fixture.h"

namespace zemtest {
namespace tracking {

// A host polyline whose GetLinePosition raises on demand.
class ThrowingTestLine : public TestLine {
    // Instances are made through the runtime class, since the constructor is protected; the test
    // passes RUNTIME_CLASS to the buffer's AppendLine and gets the line back by index.
    DECLARE_DYNCREATE(ThrowingTestLine)

public:
    // Throws before the base class is reached, so pCount and ppDots stay unwritten on a failing
    // call.
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        if (bThrow) throw std::runtime_error("host failure");
        return TestLine::GetLinePosition(ppDots, pCount);
    }
    // Starts true so that the first call raises; clearing it turns the same object into an
    // ordinary line, and the same call can then be repeated.
    bool bThrow = true;

protected:
    ThrowingTestLine() = default;
    ~ThrowingTestLine() override = default;
};

IMPLEMENT_DYNCREATE(ThrowingTestLine, TestLine)

namespace {

using LineList = std::vector<std::pair<CZemSnapBaseLine*, long>>;

// Tolerance for polar crossings. Extension crossings in these scenes are compared exactly, because
// ExpectPosition defaults to a tolerance of zero.
constexpr double kNear = 1e-9;

// The next representable double above d, which makes it the smallest aperture that still admits a
// crossing at distance d when the limit itself is excluded.
double JustAbove(double d) { return std::nextafter(d, std::numeric_limits<double>::infinity()); }

const char* const kSegmentTools[] = {"CZemExtendLineIntersectSnapTool", "CZemPoleLineIntersectSnapTool"};

// A horizontal polyline acquired at its right end: its extension line is
// y = 0, pointing left. A vertical segment at x = 20 crosses that line
// behind the tracking point.
struct BehindScene : TrackingScene {
    // Both lines must be in the drawing before Dwell, which snaps on the vertex (10, 0) and then
    // takes two dwell steps to make it a tracking point.
    BehindScene() {
        pTracked = Line({{0, 0}, {10, 0}});
        pCrossed = Line({{20, -3}, {20, 7}});
        Dwell({10, 0});
    }
    TestLine* pTracked = nullptr;
    TestLine* pCrossed = nullptr;
};

// A diagonal polyline acquired at (10, 10): its extension line is y = x,
// its polar lines y = 10 and x = 10. A vertical segment at x = 30 crosses
// only the horizontal polar line.
struct PolarScene : TrackingScene {
    PolarScene() {
        pTracked = Line({{0, 0}, {10, 10}});
        // The segment stops at y = 25, so the extension line y = x, which would reach x = 30 only
        // at y = 30, misses it.
        pCrossed = Line({{30, 5}, {30, 25}});
        Dwell({10, 10});
    }
    TestLine* pTracked = nullptr;
    TestLine* pCrossed = nullptr;
};

TEST(TraceLineIntersectTools, ExtensionLineCrossesASegmentBehindTheTrackingPoint) {
    BehindScene scene;
    // The cursor is 0.5 from the crossing (20, 0) but only 0.3 from its foot (20, 0.4) on the
    // segment. The crossing still wins, so the choice between the two kinds of snap does not go by
    // distance.
    EXPECT_EQ(scene.Snap({20.3, 0.4}, 1.0), SNAPTYPE_EXTENDLINEINTERSECT);
    EXPECT_STREQ(ClassName(scene.pTool), "CZemExtendLineIntersectSnapTool");
    scene.ExpectPosition({20, 0});
    // The crossed polyline and segment first, the tracking vertex second.
    EXPECT_EQ(scene.Lines(), (LineList{{scene.pCrossed, 0}, {scene.pTracked, 1}}));
    EXPECT_EQ(scene.Result().GetPointCount(), 0);
    // An ASSERT, because the lines below index calls[1] and need both entries to exist.
    ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintIntersectPnt", "PaintExtendLine"}));
    // For the tracking line, a is the tracking vertex and b the crossing, so the line is drawn
    // from the vertex towards the snap.
    EXPECT_EQ(scene.proxy.calls[1].a.x, 10.0);
    EXPECT_EQ(scene.proxy.calls[1].a.y, 0.0);
    EXPECT_EQ(scene.proxy.calls[1].b.x, 20.0);
}

TEST(TraceLineIntersectTools, PolarLineCrossesASegment) {
    PolarScene scene;
    // The cursor is 0.5 from (30, 10), where the polar line y = 10 meets the segment.
    EXPECT_EQ(scene.Snap({30.3, 10.4}, 1.0), SNAPTYPE_POLELINEINTERSECT);
    EXPECT_STREQ(ClassName(scene.pTool), "CZemPoleLineIntersectSnapTool");
    scene.ExpectPosition({30, 10}, kNear);
    EXPECT_EQ(scene.Lines(), (LineList{{scene.pCrossed, 0}, {scene.pTracked, 1}}));
    ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintIntersectPnt", "PaintPoleLine"}));
    EXPECT_EQ(scene.proxy.calls[1].a.x, 10.0);
    EXPECT_EQ(scene.proxy.calls[1].a.y, 10.0);
}

TEST(TraceLineIntersectTools, ACrossingExactlyAtTheApertureIsNotSnapped) {
    // The cursor lies on the crossed segment, 0.5 from the crossing: at an
    // aperture of 0.5 the perpendicular foot takes it instead.
    {
        BehindScene scene;
        EXPECT_EQ(scene.Snap({20, 0.5}, 0.5), SNAPTYPE_NEARLINEFOOT);
        // The distance 0.5 is exact in binary, so moving the aperture up by one representable step
        // is enough to change the answer: a crossing must be strictly nearer than the aperture.
        EXPECT_EQ(scene.Snap({20, 0.5}, JustAbove(0.5)), SNAPTYPE_EXTENDLINEINTERSECT);
        scene.ExpectPosition({20, 0});
    }
    {
        PolarScene scene;
        EXPECT_EQ(scene.Snap({30, 10.5}, 0.5), SNAPTYPE_NEARLINEFOOT);
        EXPECT_EQ(scene.Snap({30, 10.5}, JustAbove(0.5)), SNAPTYPE_POLELINEINTERSECT);
        scene.ExpectPosition({30, 10}, kNear);
    }
}

TEST(TraceLineIntersectTools, TiesGoToTheOlderTrackingPoint) {
    // Extension lines y = 0 and y = 2 cross the segment x = 20 equally far
    // from the cursor.
    for (bool bLowerFirst : {true, false}) {
        SCOPED_TRACE(bLowerFirst ? "lower acquired first" : "upper acquired first");
        TrackingScene scene;
        TestLine* pLower = scene.Line({{0, 0}, {10, 0}});
        TestLine* pUpper = scene.Line({{0, 2}, {10, 2}});
        TestLine* pCrossed = scene.Line({{20, -3}, {20, 9}});
        // The order of these two Dwell calls sets the age of the tracking points, which is the
        // only thing that differs between the two rounds.
        scene.Dwell(bLowerFirst ? D_DOT{10, 0} : D_DOT{10, 2});
        scene.Dwell(bLowerFirst ? D_DOT{10, 2} : D_DOT{10, 0});
        // Both crossings, (20, 0) and (20, 2), are sqrt(0.25 + 1), about 1.118, from the cursor
        // and inside the aperture of 1.5.
        EXPECT_EQ(scene.Snap({20.5, 1}, 1.5), SNAPTYPE_EXTENDLINEINTERSECT);
        scene.ExpectPosition({20, bLowerFirst ? 0.0 : 2.0});
        EXPECT_EQ(scene.Lines(), (LineList{{pCrossed, 0}, {bLowerFirst ? pLower : pUpper, 1}}));
    }
}

TEST(TraceLineIntersectTools, TiesFollowCandidateLineSegmentAndRecordOrder) {
    // The tracking line is y = 0 from (10, 0); the cursor is equally far from
    // two crossings.
    struct Case {
        const char* what;
        std::vector<std::vector<D_DOT>> candidates;
        bool bSecondRecord;  // the tracking point also has a line y = 2
        D_DOT cursor;
        D_DOT crossing;
        // Index into candidates of the line expected to win.
        int nLine;
        long lSection;
        // The first record carries section 1 and the second section 0, so this value also tells
        // which record won.
        long lTrackingSection;
    };
    // In the first two cases the polyline crosses y = 0 at x = 20 and at x = 21, each about 0.64
    // from the cursor at (20.5, 0.4). Reversing the vertices swaps which crossing belongs to
    // segment 0, and the expected position moves with it, so the order of segments decides and not
    // the coordinates.
    const Case cases[] = {
        {"earlier segment", {{{20, -3}, {20, 3}, {22, -3}}}, false, {20.5, 0.4}, {20, 0}, 0, 0, 1},
        {"earlier segment, reversed", {{{22, -3}, {20, 3}, {20, -3}}}, false, {20.5, 0.4}, {21, 0}, 0, 0, 1},
        {"earlier candidate line", {{{21, -3}, {21, 3}}, {{20, -3}, {20, 3}}}, false, {20.5, 0.4}, {21, 0}, 0, 0, 1},
        {"earlier record", {{{20, -3}, {20, 9}}}, true, {20.5, 1}, {20, 0}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectTracking direct;
        TestLine* pTracked = direct.Line({{0, 0}, {10, 0}});
        std::vector<TestLine*> candidates;
        for (const auto& vertices : c.candidates) candidates.push_back(direct.Candidate(vertices));
        RecordTracePoint* pPoint = direct.Blank();
        // The record runs from (10, 0) towards (0, 0), while the crossings lie at x = 20 and
        // beyond, so the tracking line counts as unbounded in both directions.
        pPoint->AddExtension(Record({10, 0}, {0, 0}, pTracked, 1));
        if (c.bSecondRecord) pPoint->AddExtension(Record({10, 2}, {0, 2}, pTracked, 0));
        ASSERT_EQ(direct.Snap("CZemExtendLineIntersectSnapTool", c.cursor, 1.5), 1);
        EXPECT_EQ(direct.result.GetPosition()->x, c.crossing.x);
        EXPECT_EQ(direct.result.GetPosition()->y, c.crossing.y);
        EXPECT_EQ(direct.Lines(), (LineList{{candidates[static_cast<std::size_t>(c.nLine)], c.lSection},
                                            {pTracked, c.lTrackingSection}}));
    }
}

TEST(TraceLineIntersectTools, ASegmentMustReachTheTrackingLine) {
    struct Case {
        const char* what;
        std::vector<D_DOT> segment;
        // Expected return of Snap; at 0 the result must also stay as it was before the call.
        int nSnapped;
    };
    // The first segment stops 0.001 short of the line although that end is well inside the
    // aperture, so a segment is not prolonged to meet the line. The last two bracket the minimum
    // length: 5e-9 in total is too short, 2e-8 is enough.
    const Case cases[] = {
        {"strictly on one side", {{20, 0.001}, {20, 7}}, 0},
        {"ending on the line", {{20, 0}, {20, 7}}, 1},
        {"crossing it", {{20, -7}, {20, 7}}, 1},
        {"shorter than the minimum length, across it", {{20, -2.5e-9}, {20, 2.5e-9}}, 0},
        {"just long enough, across it", {{20, -1e-8}, {20, 1e-8}}, 1},
    };
    for (const char* tool : kSegmentTools) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool) + ": " + c.what);
            DirectTracking direct;
            TestLine* pTracked = direct.Line({{0, 0}, {10, 0}});
            // Both kinds of line include y = 0, so one table of cases serves both tools.
            direct.Acquire(pTracked, 1);  // extension y = 0 to the left; polar y = 0 and x = 10
            direct.Candidate(c.segment);
            EXPECT_EQ(direct.Snap(tool, {20, 0.05}, 1.0), c.nSnapped);
            if (c.nSnapped == 0) {
                direct.ExpectUntouched();
                continue;
            }
            EXPECT_EQ(direct.result.GetPosition()->x, 20.0);
            EXPECT_NEAR(direct.result.GetPosition()->y, 0.0, kNear);
        }
    }
}

// The doubled vertex makes segment 0 of zero length. It yields no crossing but keeps its number,
// so the hit is reported on section 1.
TEST(TraceLineIntersectTools, RepeatedVerticesTakeNoPart) {
    BehindScene scene;
    TestLine* pCrossed = scene.Line({{25, -3}, {25, -3}, {25, 9}});
    EXPECT_EQ(scene.Snap({25.3, 0.4}, 1.0), SNAPTYPE_EXTENDLINEINTERSECT);
    scene.ExpectPosition({25, 0});
    EXPECT_EQ(scene.Lines(), (LineList{{pCrossed, 1}, {scene.pTracked, 1}}));
}

TEST(TraceLineIntersectTools, NoCandidateLineAsksForNoTrackingLines) {
    for (const char* tool : kSegmentTools) {
        SCOPED_TRACE(tool);
        DirectTracking direct;
        // The tracked line is only in the buffer, not among the candidates, so the candidate list
        // is still empty for the first call.
        RecordTracePoint* pPoint = direct.Acquire(direct.Line({{0, 0}, {10, 0}}), 1);
        EXPECT_EQ(direct.Snap(tool, {10, 0}, 1.0), 0);
        direct.ExpectUntouched();
        // A tracking point generates its lines when asked for them, so empty lists show that the
        // tool returned before asking. The sum covers both lists and lets one check serve either
        // tool.
        EXPECT_EQ(pPoint->ExtensionCount() + pPoint->PoleCount(), 0);

        direct.Candidate({{20, -3}, {20, 7}});
        EXPECT_EQ(direct.Snap(tool, {30, 30}, 1.0), 0);  // asked, nothing near
        EXPECT_GT(pPoint->ExtensionCount() + pPoint->PoleCount(), 0);
    }
}

// With the null last, the valid point before it already has a crossing 0.1 from the cursor. That
// crossing must not be returned or left in the result.
TEST(TraceLineIntersectTools, ANullTrackingPointEndsTheCall) {
    for (const char* tool : kSegmentTools) {
        for (bool bNullFirst : {true, false}) {
            SCOPED_TRACE(std::string(tool) + (bNullFirst ? ", null first" : ", null last"));
            DirectTracking direct;
            TestLine* pTracked = direct.Line({{0, 0}, {10, 0}});
            direct.Candidate({{20, -3}, {20, 7}});
            if (bNullFirst) direct.AddNull();
            direct.Acquire(pTracked, 1);
            if (!bNullFirst) direct.AddNull();
            EXPECT_EQ(direct.Snap(tool, {20, 0.1}, 1.0), 0);
            direct.ExpectUntouched();
        }
    }
}

TEST(TraceLineIntersectTools, RecordsWithoutAUsableLineCrossNothing) {
    DirectTracking direct;
    TestLine* pTracked = direct.Line({{0, 0}, {10, 0}});
    TestLine* pCrossed = direct.Candidate({{20, -3}, {20, 7}});
    struct Case {
        const char* what;
        CZemAnalyzeLine record;  // would cross at (20, 0.1), nearer than the usable line's (20, 0.5)
    };
    // Each unusable record would win by distance if it were accepted, 0.1 against 0.5, so a y of
    // 0.5 proves that it was passed over and that the records after it were still examined.
    const Case cases[] = {
        {"no kind", Record({0, 0.1}, {10, 0.1}, pTracked, 0, ANALYZELINE_NONE)},
        {"no source", Record({0, 0.1}, {10, 0.1}, nullptr, 0)},
        {"points closer than the minimum length", Record({0, 0.1}, {5e-9, 0.1}, pTracked, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new point for each case, with the unusable record added ahead of the usable one.
        RecordTracePoint* pPoint = direct.Blank();
        pPoint->AddExtension(c.record);
        pPoint->AddExtension(Record({0, 0.5}, {10, 0.5}, pTracked, 1));
        ASSERT_EQ(direct.Snap("CZemExtendLineIntersectSnapTool", {20, 0}, 1.0), 1);
        EXPECT_EQ(direct.result.GetPosition()->y, 0.5);
        EXPECT_EQ(direct.Lines(), (LineList{{pCrossed, 0}, {pTracked, 1}}));
        direct.traces.RemoveAll();  // the fixture still deletes the point
    }
}

TEST(TraceLineIntersectTools, AHostFailureWhileBuildingSegmentsLeaksNothing) {
    for (const char* tool : kSegmentTools) {
        SCOPED_TRACE(tool);
        DirectTracking direct;
        direct.Acquire(direct.Line({{0, 0}, {10, 0}}), 1);
        direct.Candidate({{20, -3}, {20, 7}});
        // The throwing line is appended after a good candidate, so the failure comes with a
        // crossing at x = 20 on offer. The exception has to reach the caller and the result has to
        // stay unwritten.
        const int nIndex = direct.buffer.AppendLine(RUNTIME_CLASS(ThrowingTestLine));
        auto* pThrowing = static_cast<ThrowingTestLine*>(direct.buffer.GetLineAt(nIndex));
        pThrowing->vertices = {{30, -3}, {30, 7}};
        direct.lines.AddTail(pThrowing);
        EXPECT_THROW(direct.Snap(tool, {20, 0.1}, 1.0), std::runtime_error);
        direct.ExpectUntouched();

        pThrowing->bThrow = false;
        // The same trace list and candidates work once the line stops raising, so the failed call
        // left them usable. The line at x = 30 is out of reach, and the hit is again at x = 20.
        EXPECT_EQ(direct.Snap(tool, {20, 0.1}, 1.0), 1);
    }
}

TEST(TraceLineIntersectTools, PaintingDrawsFromTheTrackingVertexOnly) {
    const struct {
        const char* tool;
        const char* lineOp;
    } cases[] = {{"CZemExtendLineIntersectSnapTool", "PaintExtendLine"},
                 {"CZemPoleLineIntersectSnapTool", "PaintPoleLine"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        DirectTracking direct;
        TestLine* pTracked = direct.Line({{0, 0}, {10, 0}, {10, 10}});
        direct.Acquire(pTracked, 1);  // lines y = 0 and x = 10 of both kinds
        direct.Candidate({{20, -3}, {20, 7}});
        ASSERT_EQ(direct.Snap(c.tool, {20.25, 0.25}, 1.0), 1);

        RecordingProxy proxy;
        // An arbitrary value that shows OnPaintResult hands back what the proxy returned.
        proxy.nReturn = 41;
        EXPECT_EQ(direct.pTool->OnPaintResult(&proxy, &direct.result), 41);
        ASSERT_EQ(proxy.Ops(), (std::vector<std::string>{"PaintIntersectPnt", c.lineOp}));
        // These checks compare addresses: the proxy is given the result's own position and the
        // vertex inside the polyline's own array, not copies.
        EXPECT_EQ(proxy.calls[0].pA, direct.result.GetPosition());
        EXPECT_EQ(proxy.calls[1].pA, &pTracked->vertices[1]);
        EXPECT_EQ(proxy.calls[1].pB, direct.result.GetPosition());

        ExpectPaintRefusals(direct.pTool, {1});
    }
}

}  // namespace
}  // namespace tracking
}  // namespace zemtest
