// Regression cases found by fuzzing the public API: a draw-trace procedure
// that changes the trace buffer while the buffer is announcing a release.
//
// The buffer refuses such a call with CInvalidArgException; before it did,
// the release deleted, a second time, the point the procedure had already
// deleted. Whatever the answer, there must be no fault, and at the end no
// tracking point and a consistent buffer.
#include <gtest/gtest.h>

#include <functional>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

using zemtest::AddLine;

// Calls the host's reaction on every release announced, once at a time.
struct ReleaseReaction {
    std::function<void()> react;
    bool busy = false;

    static void Proc(long, double, double, int bAdded, long lUser) {
        ReleaseReaction* self = reinterpret_cast<ReleaseReaction*>(lUser);
        if (bAdded != 0 || self->busy || !self->react) return;
        self->busy = true;
        try {
            self->react();
        } catch (const CInvalidArgException&) {
            // a refusal is one of the acceptable answers
        }
        self->busy = false;
    }
};

// An L whose corner (10, 0) is a tracking point.
class ClearFromReleaseAnnouncement : public ::testing::Test {
protected:
    void SetUp() override {
        AddLine(*m.GetSnapBuffer(), {{0, 0}, {10, 0}, {10, 10}});
        m.SetDrawTraceProc(nullptr, &ReleaseReaction::Proc, reinterpret_cast<long>(&reaction));
        D_DOT cursor{9.8, 0.1};
        ASSERT_EQ(m.Snap(&cursor, 1.0, nullptr), SNAPTYPE_PORTPNT);
        m.SetTracePoint();
        m.SetTracePoint();
        ASSERT_EQ(Trace().GetTracePointList()->GetCount(), 1);
        reaction.react = [this] { Trace().RemoveAllTracePoint(); };
    }
    CZemSnapTraceBuffer& Trace() { return *m.GetSnapTraceBuffer(); }

    CZemSnapManager m;
    ReleaseReaction reaction;
};

TEST_F(ClearFromReleaseAnnouncement, WhileTheManagerReleasesForARemovedEntity) {
    m.GetSnapBuffer()->RemoveLineAt(0, 1);

    EXPECT_EQ(m.GetSnapBuffer()->GetLineCount(), 0);
    EXPECT_EQ(Trace().GetTracePointList()->GetCount(), 0);
}

TEST_F(ClearFromReleaseAnnouncement, WhileTheHostRemovesTheTrackingPoint) {
    Trace().RemoveTracePoint(Trace().GetTracePointList()->GetHeadPosition());

    EXPECT_EQ(Trace().GetTracePointList()->GetCount(), 0);
}

// Every list-changing call from inside an announcement is refused and leaves
// the buffer as the announcement describes it.
TEST(TraceBufferAnnouncement, RefusesListChangesFromInsideTheProcedure) {
    CZemSnapManager manager;
    AddLine(*manager.GetSnapBuffer(), {{0, 0}, {10, 0}, {10, 10}});
    CZemSnapTraceBuffer& trace = *manager.GetSnapTraceBuffer();
    struct Probe {
        CZemSnapTraceBuffer* pTrace;
        CZemSnapResult* pResult;
        int nRefused = 0;
        int nCounts[2] = {-1, -1};
        static void Proc(long, double, double, int bAdded, long lUser) {
            Probe* self = reinterpret_cast<Probe*>(lUser);
            self->nCounts[bAdded] = self->pTrace->GetTracePointList()->GetCount();
            const std::function<void()> calls[] = {
                [self] { self->pTrace->SetTracePoint(*self->pResult); },
                [self] { self->pTrace->AppendTracePoint(*self->pResult); },
                [self] { self->pTrace->RemoveTracePoint(self->pTrace->GetTracePointList()->GetHeadPosition()); },
                [self] { self->pTrace->RemoveAllTracePoint(); },
            };
            for (const auto& call : calls) {
                try {
                    call();
                } catch (const CInvalidArgException&) {
                    ++self->nRefused;
                }
            }
        }
    };
    D_DOT cursor{9.8, 0.1};
    ASSERT_EQ(manager.Snap(&cursor, 1.0, nullptr), SNAPTYPE_PORTPNT);
    Probe probe{&trace, manager.GetSnapResult()};
    trace.SetDrawTraceProc(nullptr, &Probe::Proc, reinterpret_cast<long>(&probe));

    EXPECT_EQ(trace.SetTracePoint(*manager.GetSnapResult()), 1);
    EXPECT_EQ(probe.nCounts[1], 0);  // announced before it is linked
    EXPECT_EQ(trace.GetTracePointList()->GetCount(), 1);
    EXPECT_EQ(trace.SetTracePoint(*manager.GetSnapResult()), 0);
    EXPECT_EQ(probe.nCounts[0], 1);  // announced while still linked
    EXPECT_EQ(trace.GetTracePointList()->GetCount(), 0);
    EXPECT_EQ(probe.nRefused, 8);
}

}  // namespace
