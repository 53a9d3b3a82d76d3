// Regression cases found by fuzzing the public API: a draw-trace procedure
// that changes the trace buffer while the buffer is announcing a release.
//
// DISABLED until the trace buffer decides how it meets such a call (refuse
// it with CInvalidArgException, or let it work): today the release deletes,
// a second time, the point the procedure has already deleted. The cases
// assert only what holds either way: no fault, and at the end no tracking
// point and a consistent buffer.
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

TEST_F(ClearFromReleaseAnnouncement, DISABLED_WhileTheManagerReleasesForARemovedEntity) {
    m.GetSnapBuffer()->RemoveLineAt(0, 1);

    EXPECT_EQ(m.GetSnapBuffer()->GetLineCount(), 0);
    EXPECT_EQ(Trace().GetTracePointList()->GetCount(), 0);
}

TEST_F(ClearFromReleaseAnnouncement, DISABLED_WhileTheHostRemovesTheTrackingPoint) {
    Trace().RemoveTracePoint(Trace().GetTracePointList()->GetHeadPosition());

    EXPECT_EQ(Trace().GetTracePointList()->GetCount(), 0);
}

}  // namespace
