// The entity snap tools through the manager, where the order of the tool set
// decides which of several tools that would all snap wins, and which snaps a
// dwell turns into tracking points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

class EntityToolsThroughManager : public testing::Test {
protected:
    void SetUp() override { manager.SetExternalPaint(&proxy); }

    zemtest::TestPoint* Point(D_DOT position) { return zemtest::AddPoint(*manager.GetSnapBuffer(), position); }
    zemtest::TestLine* Line(std::vector<D_DOT> vertices) {
        return zemtest::AddLine(*manager.GetSnapBuffer(), std::move(vertices));
    }

    enum_ZemSnapType Snap(D_DOT cursor, double dAperture) {
        proxy.calls.clear();
        pWinner = nullptr;
        return manager.Snap(&cursor, dAperture, &pWinner);
    }

    std::string WinnerName() const {
        return pWinner == nullptr ? std::string() : std::string(pWinner->GetRuntimeClass()->m_lpszClassName);
    }

    // Two dwell steps after a snap hand its result to the trace buffer.
    int DwellAndCountTracePoints() {
        manager.SetTracePoint();
        manager.SetTracePoint();
        return manager.GetSnapTraceBuffer()->GetTracePointList()->GetCount();
    }

    CZemSnapManager manager;
    zemtest::RecordingProxy proxy;
    CZemBaseSnapTool* pWinner = nullptr;
};

// A point entity on a polyline's vertex: the point tool, first in the set,
// wins over the vertex tool and lists the vertex.
TEST_F(EntityToolsThroughManager, PointToolComesBeforeTheVertexTool) {
    zemtest::TestPoint* pPoint = Point({10, 0});
    zemtest::TestLine* pLine = Line({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(Snap({10.1, 0.1}, 1), SNAPTYPE_POINT);
    EXPECT_EQ(WinnerName(), "CZemPointSnapTool");
    const CZemSnapResult* pResult = manager.GetSnapResult();
    EXPECT_EQ(pResult->GetSnapPoint(0), pPoint);
    ASSERT_EQ(pResult->GetLineCount(), 1);
    EXPECT_EQ(pResult->GetSnapLine(0), pLine);
    EXPECT_EQ(pResult->GetSnapLineSection(0), 1);
    EXPECT_EQ(proxy.Ops(), std::vector<std::string>{"PaintPoint"});
}

// A polyline corner is also the crossing of its two segments; the vertex
// tool comes first.
TEST_F(EntityToolsThroughManager, VertexToolComesBeforeTheCrossingTool) {
    zemtest::TestLine* pLine = Line({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(Snap({10.1, 0.1}, 1), SNAPTYPE_PORTPNT);
    EXPECT_EQ(WinnerName(), "CZemPortPntSnapTool");
    const CZemSnapResult* pResult = manager.GetSnapResult();
    ASSERT_EQ(pResult->GetLineCount(), 1);
    EXPECT_EQ(pResult->GetSnapLine(0), pLine);
    EXPECT_EQ(pResult->GetSnapLineSection(0), 1);
    EXPECT_EQ(pResult->GetPosition()->x, 10.0);
    EXPECT_EQ(pResult->GetPosition()->y, 0.0);
}

// Two segments crossing at both their midpoints: the midpoint tool comes
// first; away from the midpoints the crossing tool beats the foot tool.
TEST_F(EntityToolsThroughManager, MidpointThenCrossingThenFoot) {
    Line({{0, 0}, {10, 0}});
    Line({{5, -5}, {5, 5}});
    ASSERT_EQ(Snap({5.1, 0.1}, 1), SNAPTYPE_MIDPNT);
    EXPECT_EQ(proxy.Ops(), std::vector<std::string>{"PaintMidPnt"});

    manager.GetSnapBuffer()->Clear();
    zemtest::TestLine* pA = Line({{0, 0}, {20, 0}});
    zemtest::TestLine* pB = Line({{7, -7}, {7, 13}});
    ASSERT_EQ(Snap({7.2, 0.1}, 1), SNAPTYPE_LINEINTERSECT);
    const CZemSnapResult* pResult = manager.GetSnapResult();
    ASSERT_EQ(pResult->GetLineCount(), 2);
    EXPECT_EQ(pResult->GetSnapLine(0), pA);
    EXPECT_EQ(pResult->GetSnapLine(1), pB);
    EXPECT_EQ(pResult->GetPosition()->x, 7.0);
    EXPECT_EQ(pResult->GetPosition()->y, 0.0);
    EXPECT_EQ(proxy.Ops(), std::vector<std::string>{"PaintIntersectPnt"});

    ASSERT_EQ(Snap({12, 0.3}, 1), SNAPTYPE_NEARLINEFOOT);
    EXPECT_EQ(manager.GetSnapResult()->GetSnapLine(0), pA);
    EXPECT_EQ(proxy.Ops(), std::vector<std::string>{"PaintFootPnt"});
}

// The simple set is the point tool and the foot tool: near a crossing it
// snaps to the nearer segment's foot, never the crossing, and corners are
// not vertices to it.
TEST_F(EntityToolsThroughManager, SimpleSetSnapsToFeetOnly) {
    manager.SetSimpleSnapTool();
    zemtest::TestLine* pA = Line({{0, 0}, {20, 0}});
    Line({{7, -7}, {7, 13}});
    ASSERT_EQ(Snap({7.2, 0.1}, 1), SNAPTYPE_NEARLINEFOOT);
    const CZemSnapResult* pResult = manager.GetSnapResult();
    EXPECT_EQ(pResult->GetSnapLine(0), pA);
    EXPECT_EQ(pResult->GetPosition()->x, 7.2);
    EXPECT_EQ(pResult->GetPosition()->y, 0.0);

    manager.GetSnapBuffer()->Clear();
    Line({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(Snap({10.3, -0.3}, 1), SNAPTYPE_NONE) << "outside both segments of the corner";

    zemtest::TestPoint* pPoint = Point({10.2, -0.2});
    ASSERT_EQ(Snap({10.3, -0.3}, 1), SNAPTYPE_POINT);
    EXPECT_EQ(manager.GetSnapResult()->GetSnapPoint(0), pPoint);
}

// Dwelling on a point-entity or vertex snap acquires a tracking point;
// dwelling on a midpoint, crossing or foot snap changes nothing.
TEST_F(EntityToolsThroughManager, OnlyPointAndVertexSnapsBecomeTrackingPoints) {
    struct Case {
        const char* name;
        D_DOT cursor;
        enum_ZemSnapType type;
        int nTracePoints;
    };
    const Case cases[] = {
        {"midpoint", {20.1, 5.1}, SNAPTYPE_MIDPNT, 0},    {"crossing", {20.1, 0.1}, SNAPTYPE_LINEINTERSECT, 0},
        {"foot", {2, 0.3}, SNAPTYPE_NEARLINEFOOT, 0},     {"vertex", {0.1, 0.1}, SNAPTYPE_PORTPNT, 1},
        {"point entity", {30.1, 5.1}, SNAPTYPE_POINT, 2},
    };
    Line({{0, 0}, {25, 0}});
    Line({{20, -5}, {20, 15}});  // midpoint (20, 5), away from the crossing (20, 0)
    Point({30, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Snap(c.cursor, 1), c.type);
        EXPECT_EQ(DwellAndCountTracePoints(), c.nTracePoints);
    }
}

}  // namespace
