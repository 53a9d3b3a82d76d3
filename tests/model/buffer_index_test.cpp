// The candidate buffer's spatial index as a host sees it through Snap: which
// entities are asked IsInsideRect, what the tools are offered (and in which
// order), how appends, updates and the index switch take effect, and what
// host code may do while the buffer collects candidates.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"
#include "support/scripted_tool.h"

namespace {

using zemtest::AddLine;
using zemtest::AddPoint;
using zemtest::Inside;
using zemtest::InstallScriptedTools;
using zemtest::ScriptedTool;
using zemtest::TestLine;
using zemtest::TestPoint;

class BufferIndexTest : public ::testing::Test {
protected:
    void SetUp() override { pTool = InstallScriptedTools(manager, {"t"})[0]; }

    CZemSnapBuffer& Buffer() { return *manager.GetSnapBuffer(); }
    TestPoint* Point(double x, double y, bool bBounds = true) {
        TestPoint* p = AddPoint(Buffer(), {x, y});
        p->bBounds = bBounds;
        return p;
    }
    // Without a candidate no tool runs; the lists then stay empty.
    void SnapAt(double x, double y, double dAperture = 1.0) {
        pTool->offeredPoints.clear();
        pTool->offeredLines.clear();
        D_DOT cursor{x, y};
        manager.Snap(&cursor, dAperture, nullptr);
    }

    CZemSnapManager manager;
    ScriptedTool* pTool = nullptr;
};

TEST_F(BufferIndexTest, OnlyEntitiesNearTheCursorOrWithoutBoundsAreAsked) {
    TestPoint* pFar = Point(100.0, 100.0);
    TestPoint* pUnbounded = Point(200.0, 200.0, false);
    pUnbounded->inside = Inside::Always;
    TestPoint* pNear = Point(0.5, 0.0);
    TestPoint* pBorder = Point(1.0, -1.0);  // on the aperture square's corner
    TestLine* pFarLine = AddLine(Buffer(), {{50.0, 0.0}, {60.0, 0.0}});
    pFarLine->bBounds = true;
    TestLine* pCrossing = AddLine(Buffer(), {{-5.0, 0.5}, {5.0, 0.5}});
    pCrossing->bBounds = true;

    SnapAt(0.0, 0.0);
    EXPECT_EQ(pFar->nInsideCalls, 0);
    EXPECT_EQ(pFarLine->nInsideCalls, 0);
    EXPECT_EQ(pUnbounded->nInsideCalls, 1);
    EXPECT_EQ(pNear->nInsideCalls, 1);
    EXPECT_EQ(pBorder->nInsideCalls, 1);
    // In buffer order, the entity without bounds among them.
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{pUnbounded, pNear, pBorder}));
    EXPECT_EQ(pTool->offeredLines, (std::vector<CZemSnapBaseLine*>{pCrossing}));

    Buffer().SetSpatialIndex(FALSE);
    EXPECT_FALSE(Buffer().IsSpatialIndexEnabled());
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pFar->nInsideCalls, 1);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{pUnbounded, pNear, pBorder}));
    Buffer().SetSpatialIndex(TRUE);
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pFar->nInsideCalls, 1);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{pUnbounded, pNear, pBorder}));
}

TEST_F(BufferIndexTest, ACursorOrApertureThatIsNotFiniteAsksEveryEntity) {
    TestPoint* pFar = Point(100.0, 100.0);
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    int nExpected = 0;
    for (const D_DOT& c : {D_DOT{kNaN, 0.0}, D_DOT{0.0, kInf}}) {
        SnapAt(c.x, c.y);
        EXPECT_EQ(pFar->nInsideCalls, ++nExpected);
    }
    SnapAt(0.0, 0.0, kInf);
    EXPECT_EQ(pFar->nInsideCalls, ++nExpected);
    SnapAt(0.0, 0.0, -1.0);  // an inverted square
    EXPECT_EQ(pFar->nInsideCalls, ++nExpected);
}

TEST_F(BufferIndexTest, AnEntityFilledAfterItsAppendIsFoundWithoutAnUpdateCall) {
    const int i = Buffer().AppendPoint(RUNTIME_CLASS(TestPoint));
    auto* p = static_cast<TestPoint*>(Buffer().GetPointAt(i));
    p->bBounds = true;
    p->position = D_DOT{30.0, 30.0};
    SnapAt(30.0, 30.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{p}));
}

TEST_F(BufferIndexTest, AMovedEntityIsFoundWhereItIsOnceReported) {
    TestPoint* p = Point(0.0, 0.0);
    SnapAt(0.0, 0.0);
    ASSERT_EQ(pTool->offeredPoints.size(), 1u);

    // Moved without the update call: the host broke its promise; at worst
    // the snap misses, and nothing breaks.
    p->position = D_DOT{40.0, 40.0};
    SnapAt(40.0, 40.0);
    EXPECT_TRUE(pTool->offeredPoints.empty());

    Buffer().UpdatePointAt(0);
    SnapAt(40.0, 40.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{p}));
    SnapAt(0.0, 0.0);
    EXPECT_TRUE(pTool->offeredPoints.empty());

    EXPECT_THROW(Buffer().UpdatePointAt(1), CInvalidArgException);
    EXPECT_THROW(Buffer().UpdateLineAt(0), CInvalidArgException);
}

TEST_F(BufferIndexTest, AnEntityReportedChangedDuringTheWalkIsAskedAsTheScanWould) {
    TestPoint* pFirst = Point(0.0, 0.0);
    TestPoint* pMover = Point(80.0, 80.0);
    // While it is asked, the first entity moves the second under the cursor
    // and reports it; the scan would ask the second afterwards and find it.
    pFirst->onIsInsideRect = [&] {
        pMover->position = D_DOT{0.2, 0.2};
        Buffer().UpdatePointAt(1);
        pFirst->onIsInsideRect = nullptr;
    };
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{pFirst, pMover}));
}

TEST_F(BufferIndexTest, HostCodeCannotRemoveEntitiesOrSwitchTheIndexWhileCandidatesAreCollected) {
    TestPoint* p = Point(0.0, 0.0);
    Point(0.5, 0.5);
    int nRefused = 0;
    p->onIsInsideRect = [&] {
        for (auto call : {+[](CZemSnapBuffer& b) { b.SetSpatialIndex(FALSE); },
                          +[](CZemSnapBuffer& b) { b.RemovePointAt(0, 1); }, +[](CZemSnapBuffer& b) { b.Clear(); }}) {
            try {
                call(*manager.GetSnapBuffer());
            } catch (const CInvalidArgException&) {
                ++nRefused;
            }
        }
        // Appending is allowed; the new entity is not asked in this snap.
        AddPoint(*manager.GetSnapBuffer(), {0.0, 0.0})->bBounds = true;
    };
    SnapAt(0.0, 0.0);
    EXPECT_EQ(nRefused, 3);
    EXPECT_TRUE(Buffer().IsSpatialIndexEnabled());
    EXPECT_EQ(Buffer().GetPointCount(), 3);
    EXPECT_EQ(pTool->offeredPoints.size(), 2u);
    p->onIsInsideRect = nullptr;
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pTool->offeredPoints.size(), 3u);
}

TEST_F(BufferIndexTest, BoundsThatAHostReadThrowsFromPassThroughSnapAndAreReadAgain) {
    TestPoint* p = Point(0.0, 0.0);
    bool bThrow = true;
    p->onBounds = [&] {
        if (bThrow) throw std::runtime_error("host");
    };
    D_DOT cursor{0.0, 0.0};
    EXPECT_THROW(manager.Snap(&cursor, 1.0, nullptr), std::runtime_error);
    bThrow = false;
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{p}));
}

TEST_F(BufferIndexTest, RemovalsAndClearKeepTheIndexInStepWithTheBuffer) {
    std::vector<TestPoint*> points;
    for (int i = 0; i < 100; ++i) points.push_back(Point(i * 10.0, 0.0));
    SnapAt(0.0, 0.0);
    Buffer().RemovePointAt(0, 1);  // the others move down one index
    Buffer().RemovePointAt(10, 60);
    SnapAt(50.0, 0.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{points[5]}));
    SnapAt(800.0, 0.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{points[80]}));
    Buffer().Clear();
    TestPoint* pAfter = Point(800.0, 0.0);
    SnapAt(800.0, 0.0);
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{pAfter}));
}

}  // namespace
