// Replay time: the tip window's timer ticks at 500, 1000, 1500 ... ms of
// simulated time from the start of the run, every tick is delivered, and the
// second tick after a snap acquires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/ZemDemoScene.h"
#include "host/ZemReplay.h"
#include "host/ZemReplayOutput.h"
#include "host/ZemScene.h"

namespace {

using zemsnap::Event;
using zemsnap::EventKind;
using zemsnap::ToolChoice;

// Which events announced a tracking point, and how.
class TraceRecorder : public zemsnap::IReplayListener {
public:
    void OnTrace(int event, bool bAdded, const D_DOT&) override {
        traces.push_back(std::to_string(event) + (bAdded ? "+" : "-"));
    }
    void OnMove(const zemsnap::MoveRecord& record) override { moves.push_back(record); }
    void OnEventDone(int, const Event&, const std::vector<D_DOT>&) override {}

    std::vector<std::string> traces;
    std::vector<zemsnap::MoveRecord> moves;
};

Event Move(double x, double y) {
    Event e;
    e.kind = EventKind::Move;
    e.position = {x, y};
    return e;
}

Event Wait(long long ms) {
    Event e;
    e.kind = EventKind::Wait;
    e.count = ms;
    return e;
}

std::vector<std::string> TracesOf(std::vector<Event> events) {
    zemsnap::Scene scene;
    scene.geometry.polylines = {{{0, 0}, {10, 0}, {10, 10}}};
    scene.events = std::move(events);
    TraceRecorder recorder;
    zemsnap::RunReplay(scene, scene.geometry, {&recorder});
    return recorder.traces;
}

TEST(ReplayTime, TheSecondTickAfterASnapAcquires) {
    // Snap at 0: ticks at 500 and 1000.
    EXPECT_EQ(TracesOf({Move(9.8, 0.1), Wait(999)}), std::vector<std::string>{});
    EXPECT_EQ(TracesOf({Move(9.8, 0.1), Wait(999), Wait(1)}), std::vector<std::string>{"2+"});
    // One long wait delivers every tick: acquired, then released by a new
    // snap and two more ticks.
    EXPECT_EQ(TracesOf({Move(9.8, 0.1), Wait(60000), Move(9.9, 0.2), Wait(1000)}),
              (std::vector<std::string>{"1+", "3-"}));
    // The timer keeps its phase from the start of the run: a snap at 250 is
    // acquired at the tick of 1000, 750 ms later.
    EXPECT_EQ(TracesOf({Wait(250), Move(9.8, 0.1), Wait(500), Wait(249)}), std::vector<std::string>{});
    EXPECT_EQ(TracesOf({Wait(250), Move(9.8, 0.1), Wait(500), Wait(250)}), std::vector<std::string>{"3+"});
}

TEST(ReplayTime, EachRunStartsAtTimeZeroAndRestoresTheAngleStep) {
    CZemSnapTracePoint::s_dAngleStep = 90.0;
    zemsnap::Scene scene;
    scene.angleStep = 30.0;
    scene.geometry.polylines = {{{0, 0}, {10, 0}, {10, 10}}};
    scene.events = {Wait(700), Move(9.8, 0.1), Wait(800)};  // ticks 1000, 1500
    TraceRecorder first;
    zemsnap::RunReplay(scene, scene.geometry, {&first});
    TraceRecorder second;
    zemsnap::RunReplay(scene, scene.geometry, {&second});
    EXPECT_EQ(first.traces, std::vector<std::string>{"2+"});
    EXPECT_EQ(second.traces, first.traces);
    EXPECT_EQ(CZemSnapTracePoint::s_dAngleStep, 90.0);
}

std::string JsonOf(const zemsnap::Scene& scene) {
    std::ostringstream out;
    zemsnap::JsonLinesWriter writer(out);
    zemsnap::RunReplay(scene, scene.geometry, {&writer});
    return out.str();
}

// Without arcs the set of all tools snaps, tracks and prints exactly as the
// full set: on the demo plan without its curves, and on generated plans with
// paths that rest on what they snap to. A run without arcs prints no "arcs".
TEST(ReplayAllTools, MatchesTheFullSetWithoutArcs) {
    std::vector<zemsnap::Scene> scenes{zemsnap::DemoScene()};
    scenes[0].geometry.arcs.clear();
    // Its base events offer perpendiculars, which the full set does not have.
    std::vector<Event>& demoEvents = scenes[0].events;
    demoEvents.erase(
        std::remove_if(demoEvents.begin(), demoEvents.end(), [](const Event& e) { return e.kind == EventKind::Base; }),
        demoEvents.end());
    std::mt19937_64 random(1415);
    std::uniform_real_distribution<double> coordinate(0.0, 40.0);
    for (int n = 0; n < 20; ++n) {
        zemsnap::Scene scene;
        scene.angleStep = n % 2 == 0 ? 45.0 : 30.0;
        for (int k = 0; k < 12; ++k) {
            std::vector<D_DOT> line;
            for (int v = 0; v < 3; ++v) line.push_back({coordinate(random), coordinate(random)});
            scene.geometry.polylines.push_back(line);
        }
        for (int k = 0; k < 4; ++k) scene.geometry.points.push_back({coordinate(random), coordinate(random)});
        for (int e = 0; e < 60; ++e) {
            const auto& line = scene.geometry.polylines[random() % 12];
            const D_DOT& near = line[random() % 3];
            scene.events.push_back(Move(e % 3 == 0 ? coordinate(random) : near.x + 0.3, near.y - 0.2));
            if (e % 4 == 0) scene.events.push_back(Wait(1000));
        }
        scenes.push_back(scene);
    }
    // Its crossing tool, which crosses arcs too, reports the crossing of two
    // segments with its own type and name.
    const auto asFull = [](std::string text) {
        const std::string all = "\"type\": 18, \"tool\": \"CZemCurveIntersectSnapTool\"";
        const std::string full = "\"type\": 4, \"tool\": \"CZemLineIntersectSnapTool\"";
        for (std::size_t at = text.find(all); at != std::string::npos; at = text.find(all, at)) {
            text.replace(at, all.size(), full);
        }
        return text;
    };
    for (zemsnap::Scene& scene : scenes) {
        scene.tools.kind = ToolChoice::Kind::Full;
        const std::string full = JsonOf(scene);
        scene.tools.kind = ToolChoice::Kind::All;
        EXPECT_EQ(asFull(JsonOf(scene)), full);
        EXPECT_EQ(full.find("\"arcs\""), std::string::npos);
        EXPECT_NE(full.find("\"trace\": \"add\""), std::string::npos) << "the paths acquire tracking points";
    }
}

Event Base(std::optional<D_DOT> base) {
    Event e;
    e.kind = EventKind::Base;
    e.base = base;
    return e;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A circle of radius 5 about (0, 0) and a wall y = -10 from x = -20 to 20.
// From the base point (6, 8), 10 from the center, the tangent points lie 60
// degrees either side of the center's line to it (53.13 degrees), and the
// perpendiculars reach the circle at (3, 4) and (-3, -4) and the wall at
// (6, -10).
zemsnap::Scene BaseScene(ToolChoice::Kind tools) {
    zemsnap::Scene scene;
    scene.tools.kind = tools;
    scene.aperture = 0.3;
    scene.geometry.polylines = {{{-20, -10}, {20, -10}}};
    scene.geometry.arcs = {zemsnap::Arc{{0, 0}, 5.0, true, 0.0, 0.0}};
    const double toBase = std::atan2(8.0, 6.0);
    const double pi = std::acos(-1.0);
    const D_DOT t1{5 * std::cos(toBase + pi / 3), 5 * std::sin(toBase + pi / 3)};
    const D_DOT t2{5 * std::cos(toBase - pi / 3), 5 * std::sin(toBase - pi / 3)};
    scene.events = {Move(t1.x + 0.1, t1.y + 0.1),
                    Base(D_DOT{6, 8}),
                    Move(t1.x + 0.1, t1.y + 0.1),
                    Move(t2.x - 0.1, t2.y + 0.1),
                    Move(6.2, -9.8),
                    Move(-3.1, -3.9),
                    Move(3.1, 4.1),
                    Base(std::nullopt),
                    Move(t1.x + 0.1, t1.y + 0.1),
                    Move(6.2, -9.8),
                    Base(D_DOT{2, 1}),
                    Move(t1.x + 0.1, t1.y + 0.1)};
    return scene;
}

// The set of all tools offers tangent (21) and perpendicular (22) points
// from the base point while one is set, and the nearest point on the curve
// or the foot of the cursor without it; a base event prints the base point
// it leaves before the trace buffer.
TEST(ReplayBasePoint, TangentAndPerpendicularComeAndGoWithIt) {
    const std::vector<std::string> lines = LinesOf(JsonOf(BaseScene(ToolChoice::Kind::All)));
    ASSERT_EQ(lines.size(), 12u);
    const double toBase = std::atan2(8.0, 6.0);
    const double pi = std::acos(-1.0);
    struct Expected {
        std::size_t line;
        int type;
        const char* tool;
        D_DOT pos;  // where the type is 17, any point on the circle
    };
    const Expected moves[] = {
        {0, 17, "CZemNearCurveSnapTool", {}},
        {2, 21, "CZemTangentSnapTool", {5 * std::cos(toBase + pi / 3), 5 * std::sin(toBase + pi / 3)}},
        {3, 21, "CZemTangentSnapTool", {5 * std::cos(toBase - pi / 3), 5 * std::sin(toBase - pi / 3)}},
        {4, 22, "CZemPerpendicularSnapTool", {6, -10}},
        {5, 22, "CZemPerpendicularSnapTool", {-3, -4}},
        {6, 22, "CZemPerpendicularSnapTool", {3, 4}},
        {8, 17, "CZemNearCurveSnapTool", {}},
        {9, 5, "CZemNearLineFootSnapTool", {6.2, -10}},
        // Inside the circle there are no tangents.
        {11, 17, "CZemNearCurveSnapTool", {}},
    };
    for (const Expected& m : moves) {
        SCOPED_TRACE(lines[m.line]);
        const nlohmann::json j = nlohmann::json::parse(lines[m.line]);
        EXPECT_EQ(j.at("type"), m.type);
        EXPECT_EQ(j.at("tool"), m.tool);
        // The wall is polyline 0 (segment 0), the circle arc 0 (a point on the curve).
        const bool bWall = std::string(m.tool) == "CZemNearLineFootSnapTool" || m.pos.y == -10;
        EXPECT_EQ(j.at(bWall ? "lines" : "arcs"), nlohmann::json::parse(bWall ? "[[0, 0]]" : "[[0, 8]]"));
        EXPECT_EQ(j.at(bWall ? "arcs" : "lines"), nlohmann::json::array());
        if (m.type == 17) continue;
        EXPECT_NEAR(j.at("pos")[0].get<double>(), m.pos.x, 1e-14);
        EXPECT_NEAR(j.at("pos")[1].get<double>(), m.pos.y, 1e-14);
    }
    EXPECT_EQ(lines[1], "{\"event\": 1, \"base\": [6.0, 8.0], \"tracePoints\": []}");
    EXPECT_EQ(lines[7], "{\"event\": 7, \"base\": null, \"tracePoints\": []}");
    EXPECT_EQ(lines[10], "{\"event\": 10, \"base\": [2.0, 1.0], \"tracePoints\": []}");
}

// The full set never reads the base point: its moves print as they do with
// the base events left out.
TEST(ReplayBasePoint, TheFullSetIgnoresIt) {
    zemsnap::Scene scene = BaseScene(ToolChoice::Kind::Full);
    const std::vector<std::string> withBase = LinesOf(JsonOf(scene));
    std::vector<Event> moves;
    for (const Event& e : scene.events)
        if (e.kind == EventKind::Move) moves.push_back(e);
    scene.events = moves;
    std::vector<std::string> moveLines;
    for (const std::string& line : withBase)
        if (line.find("\"base\"") == std::string::npos) moveLines.push_back(line);
    std::vector<std::string> without = LinesOf(JsonOf(scene));
    ASSERT_EQ(moveLines.size(), without.size());
    // Event numbers differ; the rest of each line is the same.
    for (std::size_t i = 0; i < without.size(); ++i) {
        EXPECT_EQ(moveLines[i].substr(moveLines[i].find("\"move\"")), without[i].substr(without[i].find("\"move\"")));
    }
}

}  // namespace
