// Regression cases found by fuzzing the public API (fuzz/api_fuzzer.cpp):
// host code that calls back into the manager from the draw-trace procedure
// while the manager releases tracking points.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

using zemtest::AddLine;
using zemtest::TraceEvent;

// A draw-trace procedure that records every announcement and then runs the
// host's reaction to it.
struct ReactingHost {
    std::vector<TraceEvent> events;
    std::function<void(const TraceEvent&)> react;

    static void Proc(long hWnd, double x, double y, int bAdded, long lUser) {
        ReactingHost* self = reinterpret_cast<ReactingHost*>(lUser);
        self->events.push_back(TraceEvent{hWnd, x, y, bAdded, lUser});
        if (self->react) self->react(self->events.back());
    }
    void Install(CZemSnapManager& m) { m.SetDrawTraceProc(nullptr, &Proc, reinterpret_cast<long>(this)); }
};

// Snaps to vertex (10, 0) of an L and dwells until it is a tracking point,
// then snaps to the same vertex again and makes one dwell step, so that the
// next dwell step would hand that position to the trace buffer (and release
// the tracking point there).
class ReleaseWhileDwelling : public ::testing::Test {
protected:
    void SetUp() override {
        AddLine(*m.GetSnapBuffer(), {{0, 0}, {10, 0}, {10, 10}});
        host.Install(m);
        D_DOT cursor{9.8, 0.1};
        ASSERT_EQ(m.Snap(&cursor, 1.0, nullptr), SNAPTYPE_PORTPNT);
        m.SetTracePoint();
        m.SetTracePoint();
        ASSERT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 1);
        ASSERT_EQ(m.Snap(&cursor, 1.0, nullptr), SNAPTYPE_PORTPNT);
        m.SetTracePoint();
        host.events.clear();
        // The host's reaction to a release: a dwell step, as a host that
        // drives the dwell steps itself might make from anywhere.
        host.react = [this](const TraceEvent& e) {
            if (e.bAdded == 0) m.SetTracePoint();
        };
    }

    // Every release announced matches an acquisition announced before it.
    void ExpectBalancedAnnouncements(int nAcquiredBefore) const {
        int live = nAcquiredBefore;
        for (const TraceEvent& e : host.events) {
            live += e.bAdded == 1 ? 1 : -1;
            EXPECT_GE(live, 0) << "a release without an acquisition";
        }
        EXPECT_EQ(live, 0);
    }

    CZemSnapManager m;
    ReactingHost host;
};

TEST_F(ReleaseWhileDwelling, RemovingTheEntityReleasesTheTrackingPointOnce) {
    m.GetSnapBuffer()->RemoveLineAt(0, 1);

    EXPECT_EQ(m.GetSnapBuffer()->GetLineCount(), 0);
    EXPECT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 0);
    EXPECT_TRUE(m.GetSnapResult()->IsNull());
    ExpectBalancedAnnouncements(1);
}

TEST_F(ReleaseWhileDwelling, RemovingTheToolReleasesTheTrackingPointOnce) {
    m.RemoveTool(CRuntimeClass::FromName("CZemPortPntSnapTool"));

    EXPECT_EQ(m.GetToolCount(), 11);
    EXPECT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 0);
    EXPECT_TRUE(m.GetSnapResult()->IsNull());
    ExpectBalancedAnnouncements(1);
}

}  // namespace
