// Tracking from curves with the set of all tools: tracking points acquired at
// a center, a quadrant point or an arc end, their polar lines, an arc end's
// tangent as its extension line, the tracking tools following and crossing
// them, and the stand-in polylines through which the lines name the arc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tools/tracking_tool_fixture.h"

using zemtest::TestArc;

// An arc that stops answering after nAnswersLeft calls.
class FickleArc : public TestArc {
    DECLARE_DYNCREATE(FickleArc)

public:
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override {
        if (nAnswersLeft-- <= 0) return 0;
        return TestArc::GetArcGeometry(pCenter, pRadius, pStartDeg, pSweepDeg);
    }
    int nAnswersLeft = 1000;

protected:
    FickleArc() = default;
    ~FickleArc() override = default;
};
IMPLEMENT_DYNCREATE(FickleArc, TestArc)

namespace zemtest {
namespace tracking {
namespace {

constexpr double kNear = 1e-9;
const double kCos30 = std::sqrt(3.0) / 2.0;

// A scene snapping with every tool.
struct CurveScene : TrackingScene {
    CurveScene() { manager.SetAllSnapTool(); }

    // The arc and part the result's line k stands for, or (null, -1).
    std::pair<CZemSnapBaseArc*, long> PartOfLine(int k) {
        long lPart = -1;
        CZemSnapBaseArc* pArc = CZemSnapBaseArc::FromPartLine(Result().GetSnapLine(k), &lPart);
        return {pArc, lPart};
    }
};

TEST(ArcTracking, ACenterBecomesATrackingPointWithPolarLines) {
    CurveScene scene;
    TestArc* pCircle = scene.Arc({0, 0}, 10);
    scene.Dwell({0, 0}, SNAPTYPE_ARCCENTER);
    ASSERT_EQ(scene.TraceCount(), 1);
    ASSERT_EQ(scene.recorder.events.size(), 1u);
    EXPECT_EQ(scene.recorder.events[0].bAdded, 1);
    EXPECT_EQ(scene.recorder.events[0].x, 0.0);

    // Along its polar line at 0 degrees, far beyond the circle.
    EXPECT_EQ(scene.Snap({30, 0.3}, 1), SNAPTYPE_POLETRACE);
    scene.ExpectPosition({30, 0}, kNear);
    ASSERT_EQ(scene.Result().GetLineCount(), 1);
    EXPECT_EQ(scene.Result().GetSnapLineSection(0), 0);
    EXPECT_EQ(scene.PartOfLine(0), std::make_pair(static_cast<CZemSnapBaseArc*>(pCircle), long{ARCPART_CENTER}));
    // The polar line is painted from the center.
    ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintTracePnt", "PaintPoleLine"}));
    EXPECT_EQ(scene.proxy.calls[1].a.x, 0.0);
    EXPECT_EQ(scene.proxy.calls[1].a.y, 0.0);
    EXPECT_EQ(scene.proxy.calls[1].b.x, 30.0);
    // And at 90 degrees.
    EXPECT_EQ(scene.Snap({-0.2, -40}, 1), SNAPTYPE_POLETRACE);
    scene.ExpectPosition({0, -40}, kNear);

    // Dwelling on the center again releases it.
    scene.Dwell({0, 0}, SNAPTYPE_ARCCENTER);
    EXPECT_EQ(scene.TraceCount(), 0);
    EXPECT_EQ(scene.Snap({30, 0.3}, 1), SNAPTYPE_NONE);
}

TEST(ArcTracking, AQuadrantPointBecomesATrackingPointWithPolarLines) {
    CurveScene scene;
    TestArc* pCircle = scene.Arc({50, 50}, 5);
    scene.Dwell({50, 55}, SNAPTYPE_QUADRANT);
    ASSERT_EQ(scene.TraceCount(), 1);
    EXPECT_EQ(scene.Snap({80, 55.3}, 1), SNAPTYPE_POLETRACE);
    scene.ExpectPosition({80, 55}, kNear);
    EXPECT_EQ(scene.PartOfLine(0), std::make_pair(static_cast<CZemSnapBaseArc*>(pCircle), long{ARCPART_QUADRANT1}));
    EXPECT_EQ(scene.proxy.calls[1].a.y, 55.0);
}

// The arc from 30 to 90 degrees around (0, 0) with radius 10: end 0 at E =
// (10 cos 30, 5), where the tangent runs at -60 degrees.
struct TangentScene : CurveScene {
    TangentScene() {
        pArc = Arc({0, 0}, 10, 30, 60);
        Dwell(E, SNAPTYPE_ARCEND);
    }
    // The point t along the tangent from E, outward, and off it by n.
    static D_DOT Along(double t, double n = 0.0) {
        return D_DOT{E.x + t * 0.5 + n * kCos30, E.y - t * kCos30 + n * 0.5};
    }
    static constexpr D_DOT E{8.660254037844387, 5.0};
    TestArc* pArc = nullptr;
};
constexpr D_DOT TangentScene::E;

TEST(ArcTracking, AnArcEndOffersItsTangentAsExtensionLine) {
    TangentScene scene;
    ASSERT_EQ(scene.TraceCount(), 1);
    // Beyond the end, and back across the arc's side.
    for (double t : {20.0, -30.0}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(scene.Snap(TangentScene::Along(t, 0.3), 1), SNAPTYPE_EXTENDTRACE);
        scene.ExpectPosition(TangentScene::Along(t), 1e-12);
        EXPECT_EQ(scene.PartOfLine(0), std::make_pair(static_cast<CZemSnapBaseArc*>(scene.pArc), long{ARCPART_START}));
        ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintTracePnt", "PaintExtendLine"}));
        EXPECT_NEAR(scene.proxy.calls[1].a.x, TangentScene::E.x, kNear);
        EXPECT_NEAR(scene.proxy.calls[1].a.y, TangentScene::E.y, kNear);
    }
    // Its polar lines too.
    EXPECT_EQ(scene.Snap({30, 5.2}, 1), SNAPTYPE_POLETRACE);
    scene.ExpectPosition({30, 5}, kNear);
}

TEST(ArcTracking, TheCrossingToolsCrossTheTangentUnchanged) {
    TangentScene scene;
    // A wall at x = 20, which the tangent crosses at t = (20 - E.x) / 0.5.
    TestLine* pWall = scene.Line({{20, -40}, {20, 0}});
    const D_DOT crossing = TangentScene::Along((20 - TangentScene::E.x) / 0.5);
    EXPECT_EQ(scene.Snap({20.2, crossing.y + 0.1}, 1), SNAPTYPE_EXTENDLINEINTERSECT);
    scene.ExpectPosition(crossing, 1e-12);
    ASSERT_EQ(scene.Result().GetLineCount(), 2);
    EXPECT_EQ(scene.Result().GetSnapLine(0), pWall);
    EXPECT_EQ(scene.PartOfLine(1), std::make_pair(static_cast<CZemSnapBaseArc*>(scene.pArc), long{ARCPART_START}));
    ASSERT_EQ(scene.proxy.Ops(), (std::vector<std::string>{"PaintIntersectPnt", "PaintExtendLine"}));
    EXPECT_NEAR(scene.proxy.calls[1].a.x, TangentScene::E.x, kNear);

    // The other end's tangent (at end 1, (0, 10), horizontal, as is its polar
    // line at 0 degrees) crosses the first: the polar-with-extension tool,
    // earlier in the set than the extension-with-extension one, takes it.
    scene.Dwell({0, 10}, SNAPTYPE_ARCEND);
    ASSERT_EQ(scene.TraceCount(), 2);
    // y = 10 on the first tangent: t = (E.y - 10) / cos 30.
    const D_DOT both = TangentScene::Along((TangentScene::E.y - 10) / kCos30);
    EXPECT_EQ(scene.Snap({both.x + 0.2, both.y - 0.1}, 1), SNAPTYPE_POLEEXTINTERSECT);
    scene.ExpectPosition(both, 1e-12);
    EXPECT_EQ(scene.PartOfLine(0).second, ARCPART_START);
    EXPECT_EQ(scene.PartOfLine(1).second, ARCPART_END);
}

TEST(ArcTracking, MidpointsAndFeetOnCurvesAreNotAcquired) {
    CurveScene scene;
    scene.Arc({0, 0}, 10, 0, 90);
    const double s = 10 * std::sqrt(0.5);
    scene.Dwell({s, s}, SNAPTYPE_ARCMIDPNT);
    scene.Dwell({5.05, 8.75}, SNAPTYPE_NEARCURVE);
    EXPECT_EQ(scene.TraceCount(), 0);
    EXPECT_TRUE(scene.recorder.events.empty());
}

// The arc end tool's export, driven directly.
TEST(ArcTracking, TheArcEndToolExportsOneTangentPerEnd) {
    CZemSnapBuffer buffer;
    TestArc* pQuarter = AddArc(buffer, {0, 0}, 10, 0, 90);
    TestArc* pCircle = AddArc(buffer, {0, 0}, 10);
    OwnedTool tool("CZemArcEndSnapTool");
    std::vector<std::unique_ptr<CZemAnalyzeLine>> owned;
    auto Records = [&owned](int n) {
        CZemAnalyzeLineArray array;
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<CZemAnalyzeLine>());
            array.Add(owned.back().get());
        }
        return array;
    };

    CZemSnapResult result;
    result.SetBaseSnapTool(tool.get());
    result.AppendArc(pQuarter, ARCPART_END);
    result.AppendArc(pCircle, ARCPART_START);  // a circle has no ends: no line
    result.AppendArc(pQuarter, ARCPART_QUADRANT0);
    result.AppendArc(pQuarter, ARCPART_START);
    ASSERT_EQ(tool->ExportAnalyzeLine(&result, nullptr), 2);
    CZemAnalyzeLineArray tooMany = Records(3);
    EXPECT_EQ(tool->ExportAnalyzeLine(&result, &tooMany), 0);
    EXPECT_EQ(tooMany.GetAt(0)->m_nKind, ANALYZELINE_NONE);

    CZemAnalyzeLineArray array = Records(2);
    ASSERT_EQ(tool->ExportAnalyzeLine(&result, &array), 2);
    // End 1 at (0, 10): the tangent runs from it into the arc, towards +x.
    const CZemAnalyzeLine* pEnd = array.GetAt(0);
    EXPECT_EQ(pEnd->m_nKind, ANALYZELINE_LINE);
    EXPECT_NEAR(pEnd->m_dotStart.x, 0.0, kNear);
    EXPECT_EQ(pEnd->m_dotStart.y, 10.0);
    EXPECT_NEAR(pEnd->m_dotEnd.x, 1000.0, kNear);
    EXPECT_NEAR(pEnd->m_dotEnd.y, 10.0, kNear);
    EXPECT_NEAR(pEnd->m_dSine, 0.0, kNear);
    EXPECT_EQ(pEnd->m_pSnapLine, pQuarter->GetPartLine(ARCPART_END));
    EXPECT_EQ(pEnd->m_lSection, 0);
    // End 0 at (10, 0): towards +y.
    const CZemAnalyzeLine* pStart = array.GetAt(1);
    EXPECT_EQ(pStart->m_dotStart.x, 10.0);
    EXPECT_NEAR(pStart->m_dSine, 1.0, kNear);
    EXPECT_EQ(pStart->m_pSnapLine, pQuarter->GetPartLine(ARCPART_START));

    // An arc that loses its end between the two calls: the array no longer
    // has the size of the count, nothing is written.
    CZemSnapResult one;
    one.SetBaseSnapTool(tool.get());
    one.AppendArc(pQuarter, ARCPART_END);
    ASSERT_EQ(tool->ExportAnalyzeLine(&one, nullptr), 1);
    pQuarter->sweepDeg = 360;
    CZemAnalyzeLineArray stale = Records(1);
    EXPECT_EQ(tool->ExportAnalyzeLine(&one, &stale), 0);
    EXPECT_EQ(stale.GetAt(0)->m_nKind, ANALYZELINE_NONE);
    // One that loses it within the filling call, after its count there: what
    // it cannot fill leaves the array.
    auto* pFickle = static_cast<FickleArc*>(buffer.GetArcAt(buffer.AppendArc(RUNTIME_CLASS(FickleArc))));
    pFickle->radius = 10;
    pFickle->sweepDeg = 90;
    CZemSnapResult fickle;
    fickle.SetBaseSnapTool(tool.get());
    fickle.AppendArc(pFickle, ARCPART_END);
    pFickle->nAnswersLeft = 1;
    CZemAnalyzeLineArray shrinking = Records(1);
    EXPECT_EQ(tool->ExportAnalyzeLine(&fickle, &shrinking), 0);
    EXPECT_EQ(shrinking.GetSize(), 0);

    // Results without arc ends export nothing.
    CZemSnapResult none;
    EXPECT_EQ(tool->ExportAnalyzeLine(&none, nullptr), 0);
    EXPECT_EQ(tool->ExportAnalyzeLine(nullptr, nullptr), 0);
}

TEST(ArcTracking, PartLinesLeadBackToTheirArcAndFollowItsGeometry) {
    CZemSnapBuffer buffer;
    TestArc* pArc = AddArc(buffer, {1, 2}, 3, 0, 90);
    TestLine* pLine = AddLine(buffer, {{0, 0}, {1, 0}});
    std::vector<CZemSnapBaseLine*> parts;
    for (long lPart = ARCPART_START; lPart <= ARCPART_QUADRANT3; ++lPart) {
        SCOPED_TRACE(lPart);
        CZemSnapBaseLine* pPart = pArc->GetPartLine(lPart);
        ASSERT_NE(pPart, nullptr);
        EXPECT_EQ(pArc->GetPartLine(lPart), pPart);  // one per part, kept
        long lFound = -1;
        EXPECT_EQ(CZemSnapBaseArc::FromPartLine(pPart, &lFound), pArc);
        EXPECT_EQ(lFound, lPart);
        EXPECT_TRUE(pPart->IsKindOf(RUNTIME_CLASS(CZemSnapBaseLine)));
        D_RECT everything{-1e300, -1e300, 1e300, 1e300};
        EXPECT_EQ(pPart->IsInsideRect(&everything), 0);  // never a candidate
        parts.push_back(pPart);
    }
    EXPECT_EQ(pArc->GetPartLine(ARCPART_CURVE), nullptr);
    EXPECT_EQ(pArc->GetPartLine(-1), nullptr);
    long lUntouched = 42;
    EXPECT_EQ(CZemSnapBaseArc::FromPartLine(pLine, &lUntouched), nullptr);
    EXPECT_EQ(CZemSnapBaseArc::FromPartLine(nullptr, &lUntouched), nullptr);
    EXPECT_EQ(lUntouched, 42);

    // One vertex, where the arc's part is now; nothing while it has none.
    auto Vertex = [](CZemSnapBaseLine* pPart, D_DOT* pOut) {
        D_DOT* pDots = nullptr;
        long nCount = 0;
        if (pPart->GetLinePosition(&pDots, &nCount) == 0) return false;
        EXPECT_EQ(nCount, 1);
        *pOut = pDots[0];
        return true;
    };
    D_DOT v{};
    ASSERT_TRUE(Vertex(parts[ARCPART_CENTER], &v));
    EXPECT_EQ(v.x, 1.0);
    ASSERT_TRUE(Vertex(parts[ARCPART_QUADRANT1], &v));
    EXPECT_EQ(v.y, 5.0);
    EXPECT_FALSE(Vertex(parts[ARCPART_QUADRANT2], &v));  // not covered
    pArc->center = D_DOT{10, 20};
    ASSERT_TRUE(Vertex(parts[ARCPART_START], &v));
    EXPECT_EQ(v.x, 13.0);
    EXPECT_EQ(v.y, 20.0);
    pArc->sweepDeg = 360;
    EXPECT_FALSE(Vertex(parts[ARCPART_END], &v));  // a circle has no ends
    EXPECT_TRUE(Vertex(parts[ARCPART_QUADRANT2], &v));
    pArc->bHasGeometry = false;
    EXPECT_FALSE(Vertex(parts[ARCPART_CENTER], &v));
}

// A tracking result painted after its arc lost the part paints nothing,
// as one whose polyline lost the vertex does.
TEST(ArcTracking, ATrackingLineFromAPartTheArcLostPaintsNothing) {
    CurveScene scene;
    TestArc* pArc = scene.Arc({0, 0}, 10, 0, 90);
    scene.Dwell({10, 0}, SNAPTYPE_ARCEND);
    ASSERT_EQ(scene.Snap({10.3, 30}, 1), SNAPTYPE_EXTENDTRACE);
    pArc->sweepDeg = 360;
    RecordingProxy proxy;
    EXPECT_EQ(scene.Result().Paint(&proxy), 0);
    EXPECT_TRUE(proxy.calls.empty());
}

}  // namespace
}  // namespace tracking
}  // namespace zemtest
