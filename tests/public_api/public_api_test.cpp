// A host that sees only the installed headers and the shared library: every
// class it needs must be exported, and the internal tools must be reachable
// by name.
#include <gtest/gtest.h>

#include <cmath>

#include <ZemSnapMng/ZemSnapMng.h>

#include <vector>

// The constructor is protected, so a test can't declare one directly: it passes the runtime class
// to AppendPoint and casts what GetPointAt returns.
class HostPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(HostPoint)

public:
    int GetPointPosition(D_DOT* pDot) override {
        *pDot = position;
        return 1;
    }
    // The rectangle is closed: a point at (3, 4) is inside one whose minX is 3.
    int IsInsideRect(D_RECT* r) override {
        return position.x >= r->minX && position.x <= r->maxX && position.y >= r->minY && position.y <= r->maxY;
    }
    D_DOT position{0.0, 0.0};

protected:
    HostPoint() = default;
    ~HostPoint() override = default;
};
IMPLEMENT_DYNCREATE(HostPoint, CZemSnapBasePoint)

// A circle, as a host that has curves writes it.
class HostCircle : public CZemSnapBaseArc {
    DECLARE_DYNCREATE(HostCircle)

public:
    // A full circle is an arc that starts at 0 degrees and sweeps 360; angles are in degrees, not
    // radians.
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override {
        *pCenter = center;
        *pRadius = radius;
        *pStartDeg = 0.0;
        *pSweepDeg = 360.0;
        return 1;
    }
    // Accepting every rectangle keeps the circle a candidate wherever the cursor is, so the tests
    // depend on the tools' own distance checks.
    int IsInsideRect(D_RECT*) override { return 1; }
    D_DOT center{0.0, 0.0};
    double radius = 1.0;

protected:
    HostCircle() = default;
    ~HostCircle() override = default;
};
IMPLEMENT_DYNCREATE(HostCircle, CZemSnapBaseArc)

// A host's own curve tool: it snaps onto the first candidate arc's center.
class HostCurveTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(HostCurveTool)

public:
    // Cursor and aperture are ignored. With the circle at (10, 0) and the cursor at (15.2, 0.1) it
    // snaps to the center, more than 5 away, although the aperture is 1.0. Without an arc it
    // returns 0 and leaves the result untouched.
    int OnSnapCurves(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemSnapArcList* pArcList,
                     CZemTracePointList*, CZemSnapResult* pResult) override {
        if (pArcList->IsEmpty()) return 0;
        CZemSnapBaseArc* pArc = pArcList->GetHead();
        D_DOT center;
        double r = 0, s = 0, w = 0;
        pArc->GetArcGeometry(&center, &r, &s, &w);
        // The result must name the tool, the arc with its part, and the position, because the test
        // reads the part and the position back from the manager.
        pResult->SetBaseSnapTool(this);
        pResult->AppendArc(pArc, ARCPART_CENTER);
        pResult->SetPosition(&center);
        return 1;
    }

protected:
    HostCurveTool() = default;
    ~HostCurveTool() override = default;
};
IMPLEMENT_DYNCREATE(HostCurveTool, CZemCurveSnapTool)

// A proxy of the eight operations every host implements, counting the calls
// of the curve markers it chooses to draw.
class HostProxy : public CZemPaintProxy {
public:
    int PaintPortPnt(D_DOT*) override { return 0; }
    int PaintExtendLine(D_DOT*, D_DOT*) override { return 0; }
    int PaintPoleLine(D_DOT*, D_DOT*) override { return 0; }
    int PaintIntersectPnt(D_DOT*) override { return 0; }
    int PaintTracePnt(D_DOT*) override { return 0; }
    int PaintMidPnt(D_DOT*) override { return 0; }
    int PaintFootPnt(D_DOT*) override { return 0; }
    int PaintPoint(D_DOT*) override { return 0; }
    // The increment comes before the return, so the value is non-zero from the first call on and
    // the counter equals the number of calls.
    int PaintQuadrantPnt(D_DOT*) override { return ++nQuadrants; }
    int PaintTangentPnt(D_DOT*) override { return ++nTangents; }
    int nQuadrants = 0;
    int nTangents = 0;
};

namespace {

// The lookup goes by string, so the tool classes need no declaration here. The list has 22 names,
// one more than the 21 tools SetAllSnapTool gives below, so the two are not interchangeable.
TEST(PublicApi, EveryLibraryToolIsReachableByName) {
    const char* kNames[] = {"CZemPointSnapTool",
                            "CZemPortPntSnapTool",
                            "CZemMidPntSnapTool",
                            "CZemLineIntersectSnapTool",
                            "CZemExtendLineIntersectSnapTool",
                            "CZemPoleLineIntersectSnapTool",
                            "CZemPoleExtIntersectSnapTool",
                            "CZemPoleIntersectSnapTool",
                            "CZemExtIntersectSnapTool",
                            "CZemNearLineFootSnapTool",
                            "CZemExtendTraceSnapTool",
                            "CZemPoleTraceSnapTool",
                            "CZemArcCenterSnapTool",
                            "CZemQuadrantSnapTool",
                            "CZemArcEndSnapTool",
                            "CZemArcMidPntSnapTool",
                            "CZemNearCurveSnapTool",
                            "CZemCurveIntersectSnapTool",
                            "CZemExtendCurveIntersectSnapTool",
                            "CZemPoleCurveIntersectSnapTool",
                            "CZemTangentSnapTool",
                            "CZemPerpendicularSnapTool"};
    for (const char* name : kNames) {
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        // ASSERT rather than EXPECT, since the next line dereferences pClass; the streamed name
        // tells which entry failed.
        ASSERT_NE(pClass, nullptr) << name;
        EXPECT_TRUE(pClass->IsDerivedFrom(RUNTIME_CLASS(CZemBaseSnapTool))) << name;
    }
    // IMPLEMENT_DYNCREATE puts the host's class within reach of the same lookup as the library's,
    // and an unknown name gives null.
    EXPECT_EQ(CRuntimeClass::FromName("HostPoint"), RUNTIME_CLASS(HostPoint));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

TEST(PublicApi, HostRegistersEntitiesThroughTheManager) {
    CZemSnapManager manager;
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    // AppendPoint returns the new entity's index, 0 for the first; the next line relies on it,
    // hence the ASSERT.
    ASSERT_EQ(pBuffer->AppendPoint(RUNTIME_CLASS(HostPoint)), 0);
    static_cast<HostPoint*>(pBuffer->GetPointAt(0))->position = D_DOT{3.0, 4.0};
    EXPECT_EQ(pBuffer->GetPointCount(), 1);
    EXPECT_EQ(manager.GetToolCount(), 12);  // the full set, as it always was
}

// The steps build on one another: the same manager and circle are snapped with all tools, then
// with a base point, then without it, and last with the host's tool alone.
TEST(PublicApi, HostSnapsToItsArcsWithTheSetOfAllTools) {
    CZemSnapManager manager;
    manager.SetAllSnapTool();
    EXPECT_EQ(manager.GetToolCount(), 21);
    HostProxy proxy;
    manager.SetExternalPaint(&proxy);
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    ASSERT_EQ(pBuffer->AppendArc(RUNTIME_CLASS(HostCircle)), 0);
    auto* pCircle = static_cast<HostCircle*>(pBuffer->GetArcAt(0));
    pCircle->center = D_DOT{10.0, 0.0};
    pCircle->radius = 5.0;
    // The quadrant point at 0 degrees is (10 + 5, 0) = (15, 0), about 0.22 from this cursor and so
    // within the aperture of 1.0.
    D_DOT cursor{15.2, 0.1};
    EXPECT_EQ(manager.Snap(&cursor, 1.0, nullptr), SNAPTYPE_QUADRANT);
    EXPECT_EQ(manager.GetSnapResult()->GetSnapArc(0), pCircle);
    EXPECT_EQ(manager.GetSnapResult()->GetSnapArcPart(0), ARCPART_QUADRANT0);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, 15.0);
    EXPECT_EQ(proxy.nQuadrants, 1);

    // From a base point at (0, 0) the tangents touch the circle at (7.5,
    // +-4.33); near one of them the tangent wins over the curve itself.
    D_DOT base{0.0, 0.0};
    manager.SetBasePoint(&base);
    // Starts away from the base point, so that reading 0.0 below proves GetBasePoint wrote to it.
    D_DOT got{1.0, 1.0};
    ASSERT_EQ(manager.GetBasePoint(&got), 1);
    EXPECT_EQ(got.x, 0.0);
    // About 0.12 from the upper tangent point and 0.012 from the circle itself: both are within
    // 0.5, so the snap type shows which tool takes precedence.
    D_DOT nearTangent{7.6, 4.4};
    EXPECT_EQ(manager.Snap(&nearTangent, 0.5, nullptr), SNAPTYPE_TANGENT);
    // The base is 10 from the center and the radius is 5, so the tangent point lies 25 / 10 = 2.5
    // from the center towards the base: x = 10 - 2.5 = 7.5 and y = sqrt(25 - 6.25) = sqrt(18.75).
    EXPECT_NEAR(manager.GetSnapResult()->GetPosition()->x, 7.5, 1e-12);
    EXPECT_NEAR(manager.GetSnapResult()->GetPosition()->y, std::sqrt(18.75), 1e-12);
    EXPECT_EQ(proxy.nTangents, 1);
    // Without a base point there is no tangent to draw, so the same cursor now falls to the curve
    // itself.
    manager.ClearBasePoint();
    EXPECT_EQ(manager.GetBasePoint(&got), 0);
    EXPECT_EQ(manager.Snap(&nearTangent, 0.5, nullptr), SNAPTYPE_NEARCURVE);

    // A host's curve tool is offered the arcs too.
    manager.RemoveAllTool();
    ASSERT_EQ(manager.AppendTool(RUNTIME_CLASS(HostCurveTool)), 0);
    // The return value can't tell this snap from a miss, so the arc part and the position are
    // checked instead.
    EXPECT_EQ(manager.Snap(&cursor, 1.0, nullptr), SNAPTYPE_NONE);  // a host class has no type
    EXPECT_EQ(manager.GetSnapResult()->GetSnapArcPart(0), ARCPART_CENTER);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, 10.0);
    // The result refers to the arc by pointer, so removing the arcs has to empty it as well;
    // pCircle is not used after this.
    pBuffer->RemoveAllArc();
    EXPECT_EQ(manager.GetSnapResult()->IsNull(), 1);  // it named the arc
}

}  // namespace
