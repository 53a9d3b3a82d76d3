// The trace-trace intersection tools: where two tracking lines cross, lines
// of one tracking point included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/tracking_tool_fixture.h"

namespace zemtest {
namespace tracking {
namespace {

using LineList = std::vector<std::pair<CZemSnapBaseLine*, long>>;

// Slack for crossings that have to be calculated. Where the numbers come out exactly, the tests
// compare without it.
constexpr double kNear = 1e-9;

// The next double above d, used to widen an aperture by the smallest possible step and so tell a
// strict comparison from a non-strict one.
double JustAbove(double d) { return std::nextafter(d, std::numeric_limits<double>::infinity()); }

// The tests that loop over these tools choose geometry or record lists by comparing the name, so a
// tool added here also needs its place in those conditions.
const char* const kCrossingTools[] = {"CZemExtIntersectSnapTool", "CZemPoleIntersectSnapTool",
                                      "CZemPoleExtIntersectSnapTool"};

// Two diagonal polylines acquired at their upper ends, A at (0, 0) and B at
// (20, 5): extension lines y = x and y = 25 - x, polar lines y = 0, x = 0,
// y = 5 and x = 20, which span the rectangle (0, 0), (20, 0), (20, 5), (0, 5).
struct RectangleScene : TrackingScene {
    // A is dwelt on first and is therefore the older tracking point. The tests rely on this order
    // where they expect A's line before B's.
    RectangleScene() {
        pA = Line({{0, 0}, {-10, -10}});
        pB = Line({{20, 5}, {30, -5}});
        Dwell({0, 0});
        Dwell({20, 5});
    }
    TestLine* pA = nullptr;
    TestLine* pB = nullptr;
};

// Each corner is tried twice: with the polar tool alone, which must find all four, and through the
// manager, where other tools may take the snap first.
TEST(TraceIntersectTools, PolarLinesOfTwoPointsMeetAtTheCornersOfTheirRectangle) {
    struct Corner {
        D_DOT at;
        // Two flags encode the expected pair. The first is true if the first line is A's, the
        // second is true if the second line is B's, so true and false together mean two lines of
        // A.
        bool bA_first, bB_second;  // which polylines the two result lines name
    };
    // The corner (20, 0) is A's horizontal with B's vertical, and (0, 5) is A's vertical with B's
    // horizontal. At the other two corners a tracking point's own horizontal and vertical meet.
    const Corner corners[] = {
        {{20, 0}, true, true},
        {{0, 5}, true, true},
        {{0, 0}, true, false},   // two lines of A
        {{20, 5}, false, true},  // two lines of B
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE("corner (" + std::to_string(c.at.x) + ", " + std::to_string(c.at.y) + ")");
        // About 0.36 from the corner and off both lines, so the expected position can't simply be
        // the cursor's.
        const D_DOT cursor{c.at.x + 0.3, c.at.y + 0.2};

        DirectTracking direct;
        TestLine* pA = direct.Line({{0, 0}, {-10, -10}});
        TestLine* pB = direct.Line({{20, 5}, {30, -5}});
        direct.Acquire(pA, 0);
        direct.Acquire(pB, 0);
        ASSERT_EQ(direct.Snap("CZemPoleIntersectSnapTool", cursor, 1.0), 1);
        EXPECT_NEAR(direct.result.GetPosition()->x, c.at.x, kNear);
        EXPECT_NEAR(direct.result.GetPosition()->y, c.at.y, kNear);
        EXPECT_EQ(direct.Lines(), (LineList{{c.bA_first ? pA : pB, 0}, {c.bB_second ? pB : pA, 0}}));

        // In the full tool set the vertex tool takes the two tracking points.
        RectangleScene scene;
        // True for the two corners that are polyline vertices themselves, where the vertex tool is
        // expected to win and the crossing checks below don't apply.
        const bool bVertex = !(c.bA_first && c.bB_second);
        EXPECT_EQ(scene.Snap(cursor, 1.0), bVertex ? SNAPTYPE_PORTPNT : SNAPTYPE_TRACEINTERSECT);
        scene.ExpectPosition(c.at, kNear);
        if (bVertex) continue;
        EXPECT_STREQ(ClassName(scene.pTool), "CZemPoleIntersectSnapTool");
        EXPECT_EQ(scene.Lines(), (LineList{{scene.pA, 0}, {scene.pB, 0}}));
        ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintPoleLine", "PaintPoleLine", "PaintIntersectPnt"}));
        EXPECT_EQ(scene.proxy.calls[0].a.x, 0.0);
        EXPECT_EQ(scene.proxy.calls[1].a.x, 20.0);
        EXPECT_EQ(scene.proxy.calls[1].a.y, 5.0);
    }
}

// Here the kind of line decides the order, not the age of the tracking point. In the second case
// B's extension y = 25 - x meets A's vertical x = 0 at (0, 25), and B is named first though A was
// acquired earlier.
TEST(TraceIntersectTools, PolarWithExtensionPutsTheExtensionLineFirst) {
    struct Case {
        const char* what;
        D_DOT cursor;
        D_DOT crossing;
        bool bExtensionOfA;
    };
    const Case cases[] = {
        // Behind A: its extension line runs from (0, 0) towards (-10, -10).
        {"A's extension with B's vertical", {20.3, 20.4}, {20, 20}, true},
        // B is the newer point, yet its extension line comes first.
        {"B's extension with A's vertical", {0.3, 25.2}, {0, 25}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectangleScene scene;
        EXPECT_EQ(scene.Snap(c.cursor, 1.0), SNAPTYPE_POLEEXTINTERSECT);
        EXPECT_STREQ(ClassName(scene.pTool), "CZemPoleExtIntersectSnapTool");
        scene.ExpectPosition(c.crossing, kNear);
        TestLine* pExtension = c.bExtensionOfA ? scene.pA : scene.pB;
        TestLine* pPolar = c.bExtensionOfA ? scene.pB : scene.pA;
        EXPECT_EQ(scene.Lines(), (LineList{{pExtension, 0}, {pPolar, 0}}));
        ASSERT_EQ(scene.proxy.Ops(),
                  (std::vector<std::string>{"PaintExtendLine", "PaintPoleLine", "PaintIntersectPnt"}));
        // The start points show that each line is drawn from its own tracking vertex: x is 0 for A
        // and 20 for B.
        EXPECT_EQ(scene.proxy.calls[0].a.x, pExtension->vertices[0].x);
        EXPECT_EQ(scene.proxy.calls[1].a.x, pPolar->vertices[0].x);
    }
}

// Diagonal polylines acquired at their upper ends on y = 0: extension lines
// y = x from A (0, 0), y = 20 - x from B (20, 0) and y = 24 - x from C
// (24, 0). A's line crosses B's at (10, 10) and C's at (12, 12).
struct DiagonalScene : TrackingScene {
    // The polylines are always created as A, B, C, and only the dwells follow the given order, so
    // a test can change the tracking points' age alone. Any name other than A or B stands for C.
    explicit DiagonalScene(const std::vector<char>& order) {
        pA = Line({{0, 0}, {-10, -10}});
        pB = Line({{20, 0}, {30, -10}});
        pC = Line({{24, 0}, {34, -10}});
        for (char name : order) Dwell(name == 'A' ? D_DOT{0, 0} : name == 'B' ? D_DOT{20, 0} : D_DOT{24, 0});
    }
    TestLine* pA = nullptr;
    TestLine* pB = nullptr;
    TestLine* pC = nullptr;
};

// The cursor (10, 10.5) is 0.5 from the crossing but only about 0.35 from each line. At an
// aperture of 0.5 the lines are in reach and the crossing is not.
TEST(TraceIntersectTools, ExtensionLinesCrossingExactlyAtTheApertureAreNotSnapped) {
    DiagonalScene scene({'A', 'B'});
    // At 0.5 from (10, 10) the cursor is nearer both lines: the extension
    // trace takes it.
    EXPECT_EQ(scene.Snap({10, 10.5}, 0.5), SNAPTYPE_EXTENDTRACE);
    // One step wider and the crossing is in reach. It wins although both lines are still nearer,
    // so a crossing goes before a trace whatever the distances.
    EXPECT_EQ(scene.Snap({10, 10.5}, JustAbove(0.5)), SNAPTYPE_TRACEINTERSECT);
    EXPECT_STREQ(ClassName(scene.pTool), "CZemExtIntersectSnapTool");
    scene.ExpectPosition({10, 10});
    EXPECT_EQ(scene.Lines(), (LineList{{scene.pA, 0}, {scene.pB, 0}}));
    ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintExtendLine", "PaintExtendLine", "PaintIntersectPnt"}));
    EXPECT_EQ(scene.proxy.calls[0].a.x, 0.0);
    EXPECT_EQ(scene.proxy.calls[1].a.x, 20.0);
    EXPECT_EQ(scene.proxy.calls[2].a.x, 10.0);
}

TEST(TraceIntersectTools, TiesGoToTheEarlierPair) {
    // The cursor is equally far from (10, 10) and (12, 12).
    struct Case {
        std::vector<char> order;
        D_DOT crossing;
        char second;
    };
    const Case cases[] = {
        {{'A', 'B', 'C'}, {10, 10}, 'B'},
        {{'A', 'C', 'B'}, {12, 12}, 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order.begin(), c.order.end()));
        DiagonalScene scene(c.order);
        ASSERT_EQ(scene.TraceCount(), 3);
        EXPECT_EQ(scene.Snap({10.5, 11.5}, 2.0), SNAPTYPE_TRACEINTERSECT);
        scene.ExpectPosition(c.crossing);
        // A is acquired first in both orders and so stays the first line. Only the second follows
        // the order of the dwells.
        EXPECT_EQ(scene.Lines(), (LineList{{scene.pA, 0}, {c.second == 'B' ? scene.pB : scene.pC, 0}}));
    }
}

// Lines of one tracking point all pass through its vertex, so a pair either meets there or is
// parallel and has no single crossing.
TEST(TraceIntersectTools, LinesOfOneTrackingPointMeetAtItUnlessParallel) {
    struct Case {
        const char* what;
        const char* tool;
        std::vector<D_DOT> line;
        long lSection;
        // The polar angle step in degrees: 90 gives four polar lines, 180 gives two that lie on
        // one straight line, and 360 leaves just one, with nothing to pair it with.
        double dStep;
        bool bSnaps;
    };
    const Case cases[] = {
        {"perpendicular extension lines", "CZemExtIntersectSnapTool", {{0, 0}, {10, 0}, {10, 10}}, 1, 90, true},
        {"collinear extension lines", "CZemExtIntersectSnapTool", {{0, 0}, {10, 0}, {20, 0}}, 1, 90, false},
        {"a single extension line", "CZemExtIntersectSnapTool", {{0, 0}, {10, 0}}, 1, 90, false},
        {"polar lines at 0, 90, 180, 270", "CZemPoleIntersectSnapTool", {{0, 0}, {10, 0}}, 1, 90, true},
        {"polar lines at 0 and 180", "CZemPoleIntersectSnapTool", {{0, 0}, {10, 0}}, 1, 180, false},
        {"a single polar line", "CZemPoleIntersectSnapTool", {{0, 0}, {10, 0}}, 1, 360, false},
        {"diagonal extension, polar lines", "CZemPoleExtIntersectSnapTool", {{0, 0}, {10, 10}}, 1, 90, true},
        {"horizontal extension, polar 0 and 180", "CZemPoleExtIntersectSnapTool", {{0, 0}, {10, 0}}, 1, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the vertex is acquired and in scope until the end of the pass, so acquiring
        // and snapping use the same step.
        AngleStepScope step(c.dStep);
        DirectTracking direct;
        TestLine* pLine = direct.Line(c.line);
        direct.Acquire(pLine, c.lSection);
        const D_DOT vertex = c.line[static_cast<std::size_t>(c.lSection)];
        EXPECT_EQ(direct.Snap(c.tool, {vertex.x + 0.3, vertex.y + 0.2}, 1.0), c.bSnaps ? 1 : 0);
        if (!c.bSnaps) {
            direct.ExpectUntouched();
            continue;
        }
        EXPECT_NEAR(direct.result.GetPosition()->x, vertex.x, kNear);
        EXPECT_NEAR(direct.result.GetPosition()->y, vertex.y, kNear);
        // Both entries name the same polyline and vertex. The pair is kept as two lines even
        // though they are equal.
        EXPECT_EQ(direct.Lines(), (LineList{{pLine, c.lSection}, {pLine, c.lSection}}));
    }
}

// The corner (10, 0) would give each tool a crossing about 0.14 from the cursor. The null
// suppresses it even when it comes after the complete tracking point, so no crossing found earlier
// is kept.
TEST(TraceIntersectTools, ANullTrackingPointEndsTheCall) {
    for (const char* tool : kCrossingTools) {
        for (bool bNullFirst : {true, false}) {
            SCOPED_TRACE(std::string(tool) + (bNullFirst ? ", null first" : ", null last"));
            DirectTracking direct;
            if (bNullFirst) direct.AddNull();
            direct.Acquire(direct.Line({{0, 0}, {10, 0}, {10, 10}}), 1);
            if (!bNullFirst) direct.AddNull();
            EXPECT_EQ(direct.Snap(tool, {10.1, 0.1}, 1.0), 0);
            direct.ExpectUntouched();
        }
    }
}

TEST(TraceIntersectTools, RecordsWithoutAUsableLineCrossNothing) {
    // y = 0 crosses the bad record at (0.1, 0), nearer the cursor than the
    // usable x = 0.5 at (0.5, 0).
    DirectTracking direct;
    TestLine* pLine = direct.Line({{0, 0}, {10, 0}});
    struct Case {
        const char* what;
        CZemAnalyzeLine record;
    };
    // Each filled record lies on x = 0.1 and differs from a usable one in one respect only: its
    // kind, its source, or a length of 5e-9.
    const Case cases[] = {
        {"no kind", Record({0.1, -1}, {0.1, 1}, pLine, 0, ANALYZELINE_NONE)},
        {"no source", Record({0.1, -1}, {0.1, 1}, nullptr, 0)},
        {"points closer than the minimum length", Record({0.1, 0}, {0.1, 5e-9}, pLine, 0)},
    };
    for (const char* tool : kCrossingTools) {
        const std::string name = tool;
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ": " + c.what);
            direct.traces.RemoveAll();  // the fixture still deletes the points
            RecordTracePoint* pPoint = direct.Blank();
            // These two flags choose the lists. The extension tool gets all records as extension
            // lines and the polar tool gets all as polar lines. The mixed tool gets the horizontal
            // as an extension line and the verticals as polar lines.
            const bool bPolarOnly = name == "CZemPoleIntersectSnapTool";
            const bool bBadIsPolar = name != "CZemExtIntersectSnapTool";
            // The horizontal carries index 1 and the vertical index 0, so the result shows which
            // line came first although both name the same polyline.
            const CZemAnalyzeLine horizontal = Record({-5, 0}, {5, 0}, pLine, 1);
            const CZemAnalyzeLine vertical = Record({0.5, -1}, {0.5, 1}, pLine, 0);
            if (bPolarOnly)
                pPoint->AddPole(horizontal);
            else
                pPoint->AddExtension(horizontal);
            if (bBadIsPolar) {
                // The bad record goes in ahead of the usable one, so the tool meets it first and
                // has to go on past it.
                pPoint->AddPole(c.record);
                pPoint->AddPole(vertical);
            } else {
                pPoint->AddExtension(c.record);
                pPoint->AddExtension(vertical);
            }
            // The bad record's crossing would be 0.05 from the cursor and the usable one is 0.45
            // away. Both are within the aperture, so getting x = 0.5 shows that the nearer one was
            // rejected.
            ASSERT_EQ(direct.Snap(tool, {0.05, 0}, 1.0), 1);
            EXPECT_EQ(direct.result.GetPosition()->x, 0.5);
            EXPECT_EQ(direct.result.GetPosition()->y, 0.0);
            EXPECT_EQ(direct.Lines(), (LineList{{pLine, 1}, {pLine, 0}}));
        }
    }
}

TEST(TraceIntersectTools, PaintingDrawsBothTrackingLinesThenTheMarker) {
    const struct {
        const char* tool;
        const char* firstOp;
        const char* secondOp;
    } cases[] = {{"CZemExtIntersectSnapTool", "PaintExtendLine", "PaintExtendLine"},
                 {"CZemPoleIntersectSnapTool", "PaintPoleLine", "PaintPoleLine"},
                 {"CZemPoleExtIntersectSnapTool", "PaintExtendLine", "PaintPoleLine"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        DirectTracking direct;
        TestLine* pFirst = direct.Line({{0, 0}, {-10, -10}});
        // Acquired below at its middle vertex, so this line is stored with index 1 and the first
        // with index 0. Painting that ignored the stored index would start from the wrong vertex.
        TestLine* pSecond = direct.Line({{-5, 20}, {20, 5}, {30, -5}});
        direct.Acquire(pFirst, 0);
        direct.Acquire(pSecond, 1);
        // Crossings of A's lines with B's near the cursor: (20, 20) for the
        // extension y = x and B's vertical, (20, 0) for A's horizontal and
        // B's vertical; (12.5, 12.5) for the two extension lines.
        const D_DOT cursor = std::string(c.tool) == "CZemExtIntersectSnapTool"    ? D_DOT{12.5, 12.7}
                             : std::string(c.tool) == "CZemPoleIntersectSnapTool" ? D_DOT{20.1, 0.1}
                                                                                  : D_DOT{20.1, 20.1};
        ASSERT_EQ(direct.Snap(c.tool, cursor, 1.0), 1);
        ASSERT_EQ(direct.Lines(), (LineList{{pFirst, 0}, {pSecond, 1}}));

        RecordingProxy proxy;
        proxy.nReturn = 0;  // the two-line sequences answer 1 whatever the proxy says
        EXPECT_EQ(direct.pTool->OnPaintResult(&proxy, &direct.result), 1);
        ASSERT_EQ(proxy.Ops(), (std::vector<std::string>{c.firstOp, c.secondOp, "PaintIntersectPnt"}));
        // Pointers are compared: each line must start at the polyline's own vertex and end at the
        // result's own position, which the marker uses as well.
        EXPECT_EQ(proxy.calls[0].pA, &pFirst->vertices[0]);
        EXPECT_EQ(proxy.calls[0].pB, direct.result.GetPosition());
        EXPECT_EQ(proxy.calls[1].pA, &pSecond->vertices[1]);
        EXPECT_EQ(proxy.calls[1].pB, direct.result.GetPosition());
        EXPECT_EQ(proxy.calls[2].pA, direct.result.GetPosition());

        ExpectPaintRefusals(direct.pTool, {0, 1});
    }
}

}  // namespace
}  // namespace tracking
}  // namespace zemtest
