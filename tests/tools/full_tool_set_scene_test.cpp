// The full tool set over a small drawing, driven the way a user works: a
// scripted cursor path that dwells on vertices and points to acquire and
// release tracking points, and moves along and across the tracking lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/tracking_tool_fixture.h"

namespace zemtest {
namespace tracking {
namespace {

constexpr double kNear = 1e-9;

// The drawing: an L-shaped polyline, a closed rectangle that straddles the
// L's horizontal extension line, and three point entities, one of them on
// the L's first vertex.
struct Drawing : TrackingScene {
    Drawing() {
        pL = Line({{0, 0}, {40, 0}, {40, 40}});
        pR = Line({{60, -10}, {80, -10}, {80, 15}, {60, 15}, {60, -10}});
        Point({0, 0});
        Point({20, 15});
        Point({100, 40});
    }
    CZemSnapBaseLine* Entity(char name) const { return name == 'L' ? pL : pR; }

    TestLine* pL = nullptr;
    TestLine* pR = nullptr;
};

struct LineRef {
    char entity;  // 'L' or 'R'
    long lSection;
};

struct Step {
    const char* what;
    bool bDwell;  // a snap right on the cursor, then two dwell steps
    D_DOT cursor;
    enum_ZemSnapType type;
    const char* tool;  // the winner, null when none
    D_DOT position;
    std::vector<LineRef> lines;
    int nTracePoints;  // after the step
};

// The first paint call of each tool's sequence.
const std::map<std::string, std::string> kFirstPaint = {
    {"CZemPointSnapTool", "PaintPoint"},
    {"CZemPortPntSnapTool", "PaintPortPnt"},
    {"CZemExtendLineIntersectSnapTool", "PaintIntersectPnt"},
    {"CZemPoleExtIntersectSnapTool", "PaintExtendLine"},
    {"CZemExtendTraceSnapTool", "PaintTracePnt"},
    {"CZemPoleTraceSnapTool", "PaintTracePnt"},
};

void RunScript(Drawing& drawing, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const enum_ZemSnapType type = drawing.Snap(step.cursor, step.bDwell ? Drawing::kDwellAperture : 1.0);
        EXPECT_EQ(type, step.type);
        if (step.bDwell) {
            drawing.manager.SetTracePoint();
            drawing.manager.SetTracePoint();
        }
        EXPECT_EQ(drawing.TraceCount(), step.nTracePoints);
        if (step.tool == nullptr) {
            EXPECT_EQ(drawing.pTool, nullptr);
            EXPECT_TRUE(drawing.proxy.calls.empty());
            continue;
        }
        EXPECT_STREQ(ClassName(drawing.pTool), step.tool);
        drawing.ExpectPosition(step.position, kNear);
        std::vector<std::pair<CZemSnapBaseLine*, long>> expected;
        for (const LineRef& ref : step.lines) expected.emplace_back(drawing.Entity(ref.entity), ref.lSection);
        EXPECT_EQ(drawing.Lines(), expected);
        ASSERT_FALSE(drawing.proxy.calls.empty());
        EXPECT_EQ(drawing.proxy.calls[0].op, kFirstPaint.at(step.tool));
    }
}

TEST(FullToolSetScene, ScriptedCursorPathOverTheDrawing) {
    Drawing drawing;
    const char* const kVertex = "CZemPortPntSnapTool";
    const char* const kPoint = "CZemPointSnapTool";
    const char* const kExtendTrace = "CZemExtendTraceSnapTool";
    const char* const kPoleTrace = "CZemPoleTraceSnapTool";
    const char* const kExtendCross = "CZemExtendLineIntersectSnapTool";
    const char* const kPoleExtCross = "CZemPoleExtIntersectSnapTool";
    // One step per entry, read as the script it is.
    // clang-format off
    const std::vector<Step> steps = {
        {"nothing tracked yet, nothing near", false, {55, 0.4}, SNAPTYPE_NONE, nullptr, {}, {}, 0},
        {"acquire the L's corner", true, {40, 0}, SNAPTYPE_PORTPNT, kVertex, {40, 0}, {{'L', 1}}, 1},
        {"along its horizontal, past the corner", false, {55, 0.4}, SNAPTYPE_EXTENDTRACE, kExtendTrace, {55, 0},
         {{'L', 1}}, 1},
        {"where it crosses the rectangle's left side", false, {60.3, 0.4}, SNAPTYPE_EXTENDLINEINTERSECT, kExtendCross,
         {60, 0}, {{'R', 3}, {'L', 1}}, 1},
        {"inside the rectangle, still on the line", false, {70.3, 0.4}, SNAPTYPE_EXTENDTRACE, kExtendTrace,
         {70.3, 0}, {{'L', 1}}, 1},
        {"down its vertical, behind the corner", false, {40.3, -20.4}, SNAPTYPE_EXTENDTRACE, kExtendTrace,
         {40, -20.4}, {{'L', 1}}, 1},
        {"acquire the rectangle's upper right corner", true, {80, 15}, SNAPTYPE_PORTPNT, kVertex, {80, 15},
         {{'R', 2}}, 2},
        {"its top edge's line crosses the L's vertical", false, {40.3, 15.4}, SNAPTYPE_EXTENDLINEINTERSECT,
         kExtendCross, {40, 15}, {{'L', 1}, {'R', 2}}, 2},
        {"between the two, on the top edge's line", false, {50.3, 15.4}, SNAPTYPE_EXTENDTRACE, kExtendTrace,
         {50.3, 15}, {{'R', 2}}, 2},
        {"the L's horizontal crosses the right side", false, {80.4, 0.3}, SNAPTYPE_EXTENDLINEINTERSECT, kExtendCross,
         {80, 0}, {{'R', 1}, {'L', 1}}, 2},
        {"a point entity on a tracking line wins", false, {20.2, 15.3}, SNAPTYPE_POINT, kPoint, {20, 15}, {}, 2},
        {"acquire the point on the L's first vertex", true, {0, 0}, SNAPTYPE_POINT, kPoint, {0, 0}, {{'L', 0}}, 3},
        {"down its vertical polar line", false, {0.4, -20}, SNAPTYPE_POLETRACE, kPoleTrace, {0, -20}, {{'L', 0}}, 3},
        {"its vertical meets the top edge's extension", false, {0.3, 15.2}, SNAPTYPE_POLEEXTINTERSECT, kPoleExtCross,
         {0, 15}, {{'R', 2}, {'L', 0}}, 3},
        {"release the L's corner", true, {40, 0}, SNAPTYPE_PORTPNT, kVertex, {40, 0}, {{'L', 1}}, 2},
        {"the horizontal now comes from the first vertex", false, {55, 0.4}, SNAPTYPE_EXTENDTRACE, kExtendTrace,
         {55, 0}, {{'L', 0}}, 2},
        {"the corner's vertical is gone", false, {40.3, -20.4}, SNAPTYPE_NONE, nullptr, {}, {}, 2},
        {"far from everything", false, {200, 200}, SNAPTYPE_NONE, nullptr, {}, {}, 2},
    };
    // clang-format on
    RunScript(drawing, steps);

    // Each acquisition and the release were announced to the host.
    ASSERT_EQ(drawing.recorder.events.size(), 4u);
    const int flags[] = {1, 1, 1, 0};
    const D_DOT at[] = {{40, 0}, {80, 15}, {0, 0}, {40, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawing.recorder.events[i].bAdded, flags[i]);
        EXPECT_EQ(drawing.recorder.events[i].x, at[i].x);
        EXPECT_EQ(drawing.recorder.events[i].y, at[i].y);
    }
}

TEST(FullToolSetScene, AMissKeepsTheLastSnapButNoLongerAcquires) {
    Drawing drawing;
    // clang-format off
    RunScript(drawing, {
        {"acquire the L's corner", true, {40, 0}, SNAPTYPE_PORTPNT, "CZemPortPntSnapTool", {40, 0}, {{'L', 1}}, 1},
        {"along the horizontal", false, {55, 0.4}, SNAPTYPE_EXTENDTRACE, "CZemExtendTraceSnapTool", {55, 0},
         {{'L', 1}}, 1},
    });
    // clang-format on
    EXPECT_EQ(drawing.Snap({200, 200}, 1.0), SNAPTYPE_NONE);
    EXPECT_EQ(drawing.Result().GetSnapType(), SNAPTYPE_EXTENDTRACE);
    // Dwelling on a tracking snap never acquires, nor after a miss.
    drawing.manager.SetTracePoint();
    drawing.manager.SetTracePoint();
    EXPECT_EQ(drawing.TraceCount(), 1);
    EXPECT_EQ(drawing.Snap({55, 0.4}, 1.0), SNAPTYPE_EXTENDTRACE);
    drawing.manager.SetTracePoint();
    drawing.manager.SetTracePoint();
    EXPECT_EQ(drawing.TraceCount(), 1);
}

TEST(FullToolSetScene, ANewAngleStepTakesEffectAtTheNextSnap) {
    Drawing drawing;
    drawing.Dwell({40, 0});
    ASSERT_EQ(drawing.TraceCount(), 1);
    // (60.3, 20.1) lies 0.14 from the 45-degree line y = x - 40 through the
    // corner, far from every line at a multiple of 90 degrees.
    EXPECT_EQ(drawing.Snap({60.3, 20.1}, 1.0), SNAPTYPE_NONE);
    {
        AngleStepScope step(45);
        EXPECT_EQ(drawing.Snap({60.3, 20.1}, 1.0), SNAPTYPE_POLETRACE);
        drawing.ExpectPosition({60.2, 20.2}, kNear);
    }
    EXPECT_EQ(drawing.Snap({60.3, 20.1}, 1.0), SNAPTYPE_NONE);
}

}  // namespace
}  // namespace tracking
}  // namespace zemtest
