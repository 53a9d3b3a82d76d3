// Replay time: the tip window's timer ticks at 500, 1000, 1500 ... ms of
// simulated time from the start of the run, every tick is delivered, and the
// second tick after a snap acquires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ZemReplay.h"
#include "host/ZemScene.h"

namespace {

using zemsnap::Event;
using zemsnap::EventKind;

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

}  // namespace
