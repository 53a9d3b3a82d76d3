// Tracking points keep their lines from one Snap to the next where
// generating them again would give the same records: the polar lines while
// the step and the point stay, the extension lines of a polyline that
// answers bounds until it reports a change. What the tools see is what they
// would see if every Snap dropped the lines first.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"
#include "support/scripted_tool.h"

namespace {

using zemtest::AddLine;
using zemtest::ScriptedTool;
using zemtest::TestLine;

std::vector<CZemAnalyzeLine*> Records(CZemAnalyzeLineList& list) {
    std::vector<CZemAnalyzeLine*> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out.push_back(list.GetNext(pos));
    return out;
}

class TraceCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        CZemSnapTracePoint::s_dAngleStep = 90.0;
        pLine = AddLine(*manager.GetSnapBuffer(), {{-10.0, 0.0}, {0.0, 0.0}, {0.0, 10.0}});
        pLine->bBounds = true;
        // The full set, and last a tool that reads the lines as the tracking
        // tools do; the cursor is placed where nothing else snaps.
        pReader = static_cast<ScriptedTool*>(manager.GetToolAt(manager.AppendTool(RUNTIME_CLASS(ScriptedTool))));
        pReader->onSnap = [this] {
            CZemSnapTracePoint* pTrace = TracePoint();
            CZemAnalyzeLineList poles, extensions;
            pTrace->ExportPoleLine(&poles);
            pTrace->ExportExtension(&extensions);
            seenPoles = Records(poles);
            seenExtensions = Records(extensions);
            if (!seenExtensions.empty()) firstExtensionStart = seenExtensions.front()->m_dotStart;
        };
        // A vertex snap at the corner, acquired by two dwell steps: the
        // tracking point's tool is the library's vertex tool.
        D_DOT corner{0.05, 0.05};
        ASSERT_EQ(manager.Snap(&corner, 1.0, nullptr), SNAPTYPE_PORTPNT);
        manager.SetTracePoint();
        manager.SetTracePoint();
        ASSERT_NE(TracePoint(), nullptr);
    }
    void TearDown() override { CZemSnapTracePoint::s_dAngleStep = 90.0; }

    CZemSnapTracePoint* TracePoint() {
        CZemTracePointList* pList = manager.GetSnapTraceBuffer()->GetTracePointList();
        return pList->IsEmpty() ? nullptr : pList->GetHead();
    }
    // A cursor off every tracking line and far from the polyline.
    void SnapAway() {
        D_DOT cursor{30.0, 17.0};
        ASSERT_EQ(manager.Snap(&cursor, 1.0, nullptr), SNAPTYPE_NONE);
    }

    CZemSnapManager manager;
    TestLine* pLine = nullptr;
    ScriptedTool* pReader = nullptr;
    std::vector<CZemAnalyzeLine*> seenPoles;
    std::vector<CZemAnalyzeLine*> seenExtensions;
    D_DOT firstExtensionStart{0.0, 0.0};
};

TEST_F(TraceCacheTest, PolarLinesAreKeptUntilTheStepOrThePointChanges) {
    SnapAway();
    const std::vector<CZemAnalyzeLine*> first = seenPoles;
    ASSERT_EQ(first.size(), 4u);
    SnapAway();
    EXPECT_EQ(seenPoles, first);

    CZemSnapTracePoint::s_dAngleStep = 45.0;
    SnapAway();
    ASSERT_EQ(seenPoles.size(), 8u);
    EXPECT_EQ(seenPoles[1]->m_dotEnd.x,
              seenPoles[1]->m_dotStart.x + 1000.0 * std::cos(45.0 / 180.0 * 3.141592653589793));

    TracePoint()->GetSnapResult().GetPosition()->x = 0.5;  // the point itself changed
    SnapAway();
    ASSERT_EQ(seenPoles.size(), 8u);
    EXPECT_EQ(seenPoles[0]->m_dotStart.x, 0.5);
}

// An arc's point stands in for the vertex through its part line: a tracking
// point moved to another arc (or another part) at the same position gets
// lines that name the new part line, never the kept ones of the old arc.
TEST_F(TraceCacheTest, PolarLinesOfAnArcPointFollowTheArcAndThePart) {
    CZemSnapBuffer& buffer = *manager.GetSnapBuffer();
    zemtest::TestArc* pFirst = zemtest::AddArc(buffer, {-40.0, -40.0}, 1.0);
    zemtest::TestArc* pSecond = zemtest::AddArc(buffer, {-40.0, -40.0}, 1.0);
    const D_DOT position{-39.0, -40.0};
    auto track = [&](zemtest::TestArc* pArc, long lPart) {
        CZemSnapResult& result = TracePoint()->GetSnapResult();
        result.SetNull();
        result.SetBaseSnapTool(pReader);
        result.AppendArc(pArc, lPart);
        result.SetPosition(&position);
        SnapAway();
        ASSERT_EQ(seenPoles.size(), 4u);
        for (const CZemAnalyzeLine* pPole : seenPoles) EXPECT_EQ(pPole->m_pSnapLine, pArc->GetPartLine(lPart));
    };
    track(pFirst, ARCPART_QUADRANT0);
    track(pSecond, ARCPART_QUADRANT0);
    track(pSecond, ARCPART_START);
}

TEST_F(TraceCacheTest, AStepChangedByHostCodeBeforeTheToolsAskIsSeenByThem) {
    SnapAway();
    ASSERT_EQ(seenPoles.size(), 4u);
    // A point inside the aperture square but outside the aperture: asked
    // IsInsideRect before any tool runs, never snapped to.
    zemtest::TestPoint* pChanger = zemtest::AddPoint(*manager.GetSnapBuffer(), {30.9, 17.9});
    pChanger->onIsInsideRect = [] { CZemSnapTracePoint::s_dAngleStep = 20.0; };
    SnapAway();
    EXPECT_EQ(seenPoles.size(), 18u);

    // Host code that runs after the snap began and before the first tracking
    // tool asks: a candidate far away whose vertices the vertex tool reads.
    pChanger->onIsInsideRect = nullptr;
    TestLine* pFar = AddLine(*manager.GetSnapBuffer(), {{1000.0, 1000.0}, {1001.0, 1000.0}});
    pFar->inside = zemtest::Inside::Always;
    pFar->onGetLinePosition = [pFar] {
        CZemSnapTracePoint::s_dAngleStep = 40.0;
        pFar->onGetLinePosition = nullptr;
    };
    SnapAway();
    EXPECT_EQ(seenPoles.size(), 9u);
}

TEST_F(TraceCacheTest, ExtensionLinesOfAPolylineWithBoundsAreKeptUntilItReportsAChange) {
    SnapAway();
    const std::vector<CZemAnalyzeLine*> first = seenExtensions;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(firstExtensionStart.x, 0.0);
    SnapAway();
    EXPECT_EQ(seenExtensions, first);

    // Moved and reported: generated again from the new vertices.
    pLine->vertices[1] = D_DOT{1.0, 0.0};
    manager.GetSnapBuffer()->UpdateLineAt(0);
    SnapAway();
    EXPECT_EQ(firstExtensionStart.x, 1.0);

    // Moved without the report: the promise is broken, the old lines stay.
    pLine->vertices[1] = D_DOT{2.0, 0.0};
    SnapAway();
    EXPECT_EQ(firstExtensionStart.x, 1.0);
}

TEST_F(TraceCacheTest, ExtensionLinesAreGeneratedAtEverySnapWithoutBoundsOrWithoutTheIndex) {
    pLine->bBounds = false;
    manager.GetSnapBuffer()->UpdateLineAt(0);
    SnapAway();
    pLine->vertices[1] = D_DOT{1.0, 0.0};
    SnapAway();
    EXPECT_EQ(firstExtensionStart.x, 1.0);

    pLine->bBounds = true;
    manager.GetSnapBuffer()->UpdateLineAt(0);
    manager.GetSnapBuffer()->SetSpatialIndex(FALSE);
    SnapAway();
    pLine->vertices[1] = D_DOT{2.0, 0.0};
    SnapAway();
    EXPECT_EQ(firstExtensionStart.x, 2.0);
}

TEST_F(TraceCacheTest, ExtensionLinesOfAHostToolAreGeneratedAtEverySnap) {
    // A tracking point whose tool is not one of the library's tracing tools.
    CZemSnapResult result;
    result.SetBaseSnapTool(pReader);
    result.AppendLine(pLine, 1);
    result.SetPosition(&pLine->vertices[1]);
    manager.GetSnapTraceBuffer()->RemoveAllTracePoint();
    manager.GetSnapTraceBuffer()->AppendTracePoint(result);
    SnapAway();
    ASSERT_EQ(seenExtensions.size(), 2u);
    pLine->vertices[1] = D_DOT{3.0, 0.0};
    SnapAway();
    EXPECT_EQ(firstExtensionStart.x, 3.0);
}

}  // namespace
