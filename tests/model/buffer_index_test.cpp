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

// Placed after the scripted tool: records the candidate arcs it is offered,
// and never snaps.
class CZemArcCandidateRecorder : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemArcCandidateRecorder)

public:
    int OnSnapCurves(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemSnapArcList* pArcList,
                     CZemTracePointList*, CZemSnapResult*) override {
        for (POSITION pos = pArcList->GetHeadPosition(); pos != nullptr;) offered.push_back(pArcList->GetNext(pos));
        return 0;
    }
    std::vector<CZemSnapBaseArc*> offered;

protected:
    CZemArcCandidateRecorder() = default;
    ~CZemArcCandidateRecorder() override = default;
};
IMPLEMENT_DYNCREATE(CZemArcCandidateRecorder, CZemCurveSnapTool)

namespace {

using zemtest::AddArc;
using zemtest::AddLine;
using zemtest::AddPoint;
using zemtest::Inside;
using zemtest::InstallScriptedTools;
using zemtest::ScriptedTool;
using zemtest::TestArc;
using zemtest::TestLine;
using zemtest::TestPoint;

class BufferIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        pTool = InstallScriptedTools(manager, {"t"})[0];
        pArcs = static_cast<CZemArcCandidateRecorder*>(
            manager.GetToolAt(manager.AppendTool(RUNTIME_CLASS(CZemArcCandidateRecorder))));
    }

    CZemSnapBuffer& Buffer() { return *manager.GetSnapBuffer(); }
    TestPoint* Point(double x, double y, bool bBounds = true) {
        TestPoint* p = AddPoint(Buffer(), {x, y});
        p->bBounds = bBounds;
        return p;
    }
    TestArc* Arc(D_DOT center, double radius, double startDeg = 0.0, double sweepDeg = 360.0, bool bBounds = true) {
        TestArc* p = AddArc(Buffer(), center, radius, startDeg, sweepDeg);
        p->bBounds = bBounds;
        return p;
    }
    std::vector<CZemSnapBaseArc*> Arcs(std::initializer_list<TestArc*> arcs) { return {arcs.begin(), arcs.end()}; }
    // Without a candidate no tool runs; the lists then stay empty.
    void SnapAt(double x, double y, double dAperture = 1.0) {
        pTool->offeredPoints.clear();
        pTool->offeredLines.clear();
        pArcs->offered.clear();
        D_DOT cursor{x, y};
        manager.Snap(&cursor, dAperture, nullptr);
    }

    CZemSnapManager manager;
    ScriptedTool* pTool = nullptr;
    CZemArcCandidateRecorder* pArcs = nullptr;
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

// Arcs are the index's third half: the same candidates, in the same order,
// as asking every arc.
TEST_F(BufferIndexTest, OnlyArcsWhoseBoundsMeetTheApertureOrWithoutBoundsAreAsked) {
    TestArc* pFar = Arc({100.0, 100.0}, 2.0);
    TestArc* pUnbounded = Arc({200.0, 0.0}, 1.0, 0.0, 360.0, false);
    pUnbounded->inside = zemtest::Inside::Always;
    TestArc* pThrough = Arc({3.0, 0.0}, 3.0);                  // the curve passes through the cursor
    TestArc* pAround = Arc({5.0, 0.0}, 10.0);                  // its box holds the aperture, its curve does not
    TestArc* pCenterOnly = Arc({0.5, 0.5}, 30.0, 10.0, 20.0);  // only its center is in the aperture
    TestArc* pBoxCorner = Arc({-3.0, -3.0}, 2.0);              // its box's corner meets the aperture's

    SnapAt(0.0, 0.0);
    EXPECT_EQ(pFar->nInsideCalls, 0);
    for (TestArc* p : {pUnbounded, pThrough, pAround, pCenterOnly, pBoxCorner}) EXPECT_EQ(p->nInsideCalls, 1);
    EXPECT_EQ(pArcs->offered, Arcs({pUnbounded, pThrough, pCenterOnly}));

    Buffer().SetSpatialIndex(FALSE);
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pFar->nInsideCalls, 1);
    EXPECT_EQ(pArcs->offered, Arcs({pUnbounded, pThrough, pCenterOnly}));
    // Switched on again, the index takes in every arc already there.
    Buffer().SetSpatialIndex(TRUE);
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pFar->nInsideCalls, 1);
    EXPECT_EQ(pArcs->offered, Arcs({pUnbounded, pThrough, pCenterOnly}));
    SnapAt(100.0, 98.0);
    EXPECT_EQ(pArcs->offered, Arcs({pFar, pUnbounded}));
}

TEST_F(BufferIndexTest, AnArcIsFoundWhereItIsOnceReportedAndABadIndexRaises) {
    // Filled after its append, as hosts do: no update call needed.
    const int i = Buffer().AppendArc(RUNTIME_CLASS(TestArc));
    auto* p = static_cast<TestArc*>(Buffer().GetArcAt(i));
    p->bBounds = true;
    p->center = D_DOT{30.0, 30.0};
    SnapAt(31.0, 30.0);
    EXPECT_EQ(pArcs->offered, Arcs({p}));

    // Moved without the update call: at worst the snap misses.
    p->center = D_DOT{-40.0, 0.0};
    SnapAt(-39.0, 0.0);
    EXPECT_TRUE(pArcs->offered.empty());
    Buffer().UpdateArcAt(0);
    SnapAt(-39.0, 0.0);
    EXPECT_EQ(pArcs->offered, Arcs({p}));
    SnapAt(31.0, 30.0);
    EXPECT_TRUE(pArcs->offered.empty());

    // An arc that stops answering bounds is asked at every snap from then on.
    p->bBounds = false;
    p->inside = zemtest::Inside::Always;
    Buffer().UpdateArcAt(0);
    SnapAt(500.0, 500.0);
    EXPECT_EQ(pArcs->offered, Arcs({p}));

    EXPECT_THROW(Buffer().UpdateArcAt(1), CInvalidArgException);
    EXPECT_THROW(Buffer().UpdateArcAt(-1), CInvalidArgException);
}

// Host code inside the arcs' walk, from their IsInsideRect or their bounds:
// a change reported meanwhile makes the rest of the walk ask every arc, a
// removal or a switch of the index is refused, an append waits for the next
// snap, and an exception passes through and leaves the bounds to be read
// again.
TEST_F(BufferIndexTest, HostCodeInsideTheArcsWalkIsAnsweredAsForTheOtherKinds) {
    TestArc* pFirst = Arc({0.0, 0.0}, 0.5);
    TestArc* pMover = Arc({80.0, 80.0}, 0.5);
    int nRefused = 0;
    pFirst->onIsInsideRect = [&] {
        pMover->center = D_DOT{0.2, 0.2};
        Buffer().UpdateArcAt(1);
        for (auto call :
             {+[](CZemSnapBuffer& b) { b.SetSpatialIndex(FALSE); }, +[](CZemSnapBuffer& b) { b.RemoveArcAt(0, 1); },
              +[](CZemSnapBuffer& b) { b.RemoveAllArc(); }, +[](CZemSnapBuffer& b) { b.Clear(); }}) {
            try {
                call(Buffer());
            } catch (const CInvalidArgException&) {
                ++nRefused;
            }
        }
        AddArc(Buffer(), {0.0, 0.0}, 0.25)->bBounds = true;
        pFirst->onIsInsideRect = nullptr;
    };
    SnapAt(0.0, 0.0);
    EXPECT_EQ(nRefused, 4);
    EXPECT_TRUE(Buffer().IsSpatialIndexEnabled());
    ASSERT_EQ(Buffer().GetArcCount(), 3);
    EXPECT_EQ(pArcs->offered, Arcs({pFirst, pMover}));
    auto* pAppended = static_cast<TestArc*>(Buffer().GetArcAt(2));
    SnapAt(0.0, 0.0);
    EXPECT_EQ(pArcs->offered, Arcs({pFirst, pMover, pAppended}));

    bool bThrow = true;
    pMover->onBounds = [&] {
        if (bThrow) throw std::runtime_error("host");
    };
    pMover->center = D_DOT{50.0, 0.0};
    Buffer().UpdateArcAt(1);
    D_DOT cursor{50.0, 0.5};
    EXPECT_THROW(manager.Snap(&cursor, 1.0, nullptr), std::runtime_error);
    bThrow = false;
    SnapAt(50.0, 0.5);
    EXPECT_EQ(pArcs->offered, Arcs({pMover}));
}

TEST_F(BufferIndexTest, ArcRemovalsAndClearsKeepTheIndexInStepWithTheBuffer) {
    std::vector<TestArc*> arcs;
    for (int i = 0; i < 100; ++i) arcs.push_back(Arc({i * 10.0, 0.0}, 1.0));
    TestPoint* pPoint = Point(0.0, 0.0);
    SnapAt(0.0, 0.0);
    Buffer().RemoveArcAt(0, 1);    // the others move down one index
    Buffer().RemoveArcAt(10, 70);  // enough for the index to pack a new tree
    SnapAt(51.0, 0.0);
    EXPECT_EQ(pArcs->offered, Arcs({arcs[5]}));
    SnapAt(851.0, 0.0);
    EXPECT_EQ(pArcs->offered, Arcs({arcs[85]}));
    SnapAt(801.0, 0.0);
    EXPECT_TRUE(pArcs->offered.empty());
    // The other halves keep theirs.
    Buffer().RemoveAllArc();
    SnapAt(0.0, 0.0);
    EXPECT_TRUE(pArcs->offered.empty());
    EXPECT_EQ(pTool->offeredPoints, (std::vector<CZemSnapBasePoint*>{pPoint}));
    TestArc* pAfter = Arc({800.0, 0.0}, 1.0);
    SnapAt(801.0, 0.0);
    EXPECT_EQ(pArcs->offered, Arcs({pAfter}));
    Buffer().Clear();
    TestArc* pLast = Arc({800.0, 0.0}, 1.0);
    SnapAt(801.0, 0.0);
    EXPECT_EQ(pArcs->offered, Arcs({pLast}));
    EXPECT_TRUE(pTool->offeredPoints.empty());
}

}  // namespace
