// Replay time: the tip window's timer ticks at 500, 1000, 1500 ... ms of
// simulated time from the start of the run, every tick is delivered, and the
// second tick after a snap acquires.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
