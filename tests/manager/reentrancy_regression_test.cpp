// Regression cases found by fuzzing the public API (fuzz/api_fuzzer.cpp):
// host code that calls back into the manager from the draw-trace procedure
// while the manager releases tracking points.
//
// A procedure that appends entities while a removal releases the tracking
// points that name the doomed ones: the appends may move the buffer's
// storage, which the release used to read the doomed entities from (a heap
// use after free under AddressSanitizer), and a removal of all entities used
// to drop the appended ones without destroying them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

using zemtest::AddLine;
using zemtest::AddPoint;
using zemtest::TestLine;
using zemtest::TestPoint;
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

// Points P0 (0, 0) and P1 (5, 5) and the corner (30, 0) of a polyline are
// tracking points, oldest first; the current result names P1. The host's
// reaction to the first release it hears of: enough new points and
// polylines to make both of the buffer's arrays grow.
struct AppendingHost {
    static constexpr int kAppended = 40;

    void Build() {
        AddPoint(Buffer(), {0, 0});
        AddPoint(Buffer(), {5, 5});
        AddLine(Buffer(), {{20, 0}, {30, 0}, {30, 10}});
        Acquire({0, 0}, SNAPTYPE_POINT);
        Acquire({30, 0}, SNAPTYPE_PORTPNT);
        Acquire({5, 5}, SNAPTYPE_POINT);
        ASSERT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 3);
        host.Install(m);
        host.react = [this](const TraceEvent& e) {
            if (e.bAdded != 0 || bAppended) return;
            bAppended = true;
            for (int i = 0; i < kAppended; ++i) {
                AddPoint(Buffer(), {100.0 + i, 100.0});
                AddLine(Buffer(), {{100.0 + i, 200.0}, {100.0 + i, 210.0}});
            }
        };
    }
    void Acquire(D_DOT at, enum_ZemSnapType expected) {
        ASSERT_EQ(m.Snap(&at, 1.0, nullptr), expected);
        m.SetTracePoint();
        m.SetTracePoint();
    }
    CZemSnapBuffer& Buffer() { return *m.GetSnapBuffer(); }

    CZemSnapManager m;
    ReactingHost host;
    bool bAppended = false;
};

TEST(AppendWhileReleasing, EveryRemovalDestroysWhatItRemovesAndKeepsTheRest) {
    constexpr int kAppended = AppendingHost::kAppended;
    struct Case {
        const char* what;
        std::function<void(CZemSnapBuffer&)> remove;
        int nPointsLeft;  // in the buffer afterwards, each alive
        int nLinesLeft;
        int nTracePointsLeft;
    };
    const Case cases[] = {
        {"RemovePointAt", [](CZemSnapBuffer& b) { b.RemovePointAt(0, 1); }, 1 + kAppended, 1 + kAppended, 2},
        {"RemoveLineAt", [](CZemSnapBuffer& b) { b.RemoveLineAt(0, 1); }, 2 + kAppended, kAppended, 2},
        {"RemoveAllPoint", [](CZemSnapBuffer& b) { b.RemoveAllPoint(); }, 0, 1 + kAppended, 1},
        {"RemoveAllLine", [](CZemSnapBuffer& b) { b.RemoveAllLine(); }, 2 + kAppended, 0, 2},
        {"Clear", [](CZemSnapBuffer& b) { b.Clear(); }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            AppendingHost fixture;
            fixture.Build();
            c.remove(fixture.Buffer());
            ASSERT_TRUE(fixture.bAppended);
            EXPECT_EQ(fixture.Buffer().GetPointCount(), c.nPointsLeft);
            EXPECT_EQ(fixture.Buffer().GetLineCount(), c.nLinesLeft);
            EXPECT_EQ(TestPoint::s_nLive, c.nPointsLeft);
            EXPECT_EQ(TestLine::s_nLive, c.nLinesLeft);
            EXPECT_EQ(fixture.m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), c.nTracePointsLeft);
        }
        EXPECT_EQ(TestPoint::s_nLive, 0);
        EXPECT_EQ(TestLine::s_nLive, 0);
    }
}

}  // namespace
