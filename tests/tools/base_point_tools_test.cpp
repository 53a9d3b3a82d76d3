// The tools that snap from the base point, driven directly and through the
// manager: tangent and perpendicular points with the base point outside, on
// and inside the circle, at its center, arcs that do not cover the points,
// segments whose foot lies beyond an end, ties, and what the manager hands
// its curve tools.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/entity_tool_fixture.h"

namespace {

using zemtest::EntityToolFixture;
using zemtest::TestArc;
using zemtest::TestLine;

constexpr const char* kTangent = "CZemTangentSnapTool";
constexpr const char* kPerpendicular = "CZemPerpendicularSnapTool";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kSin60 = std::sqrt(3.0) / 2.0;

int SnapFrom(EntityToolFixture& f, D_DOT base, D_DOT cursor, double dAperture) {
    static_cast<CZemCurveSnapTool*>(f.Tool())->SetSnapBasePoint(&base);
    return f.Snap(cursor, dAperture);
}

struct BaseCase {
    const char* name;
    double startDeg, sweepDeg;  // of the arc of radius 5 about (0, 0)
    D_DOT base;
    D_DOT cursor;
    bool bSnaps;
    D_DOT expected;
};

TEST(TangentTool, FromOutsideOnAndInsideTheCircle) {
    const BaseCase cases[] = {
        {"outside, upper point", 0, 360, {10, 0}, {2.6, 4.4}, true, {2.5, 5 * kSin60}},
        {"outside, lower point", 0, 360, {10, 0}, {2.6, -4.4}, true, {2.5, -5 * kSin60}},
        {"on the circle: the base point itself", 0, 360, {5, 0}, {5.1, 0.1}, true, {5, 0}},
        {"on the circle within the tolerance", 0, 360, {5 + 5e-9, 0}, {5.1, 0.1}, true, {5 + 5e-9, 0}},
        {"just inside beyond the tolerance", 0, 360, {5 - 1e-6, 0}, {5, 0}, false, {}},
        {"inside", 0, 360, {1, 0}, {5, 0}, false, {}},
        {"at the center", 0, 360, {0, 0}, {5, 0}, false, {}},
        {"arc not covering the point", 180, 180, {10, 0}, {2.6, 4.4}, false, {}},
        {"arc covering the other point", 180, 180, {10, 0}, {2.6, -4.4}, true, {2.5, -5 * kSin60}},
        {"the point on the circle not covered", 90, 90, {5, 0}, {5, 0}, false, {}},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(kTangent);
        TestArc* pArc = f.Arc({0, 0}, 5, c.startDeg, c.sweepDeg);
        ASSERT_EQ(SnapFrom(f, c.base, c.cursor, 0.5), c.bSnaps ? 1 : 0);
        if (!c.bSnaps) {
            f.ExpectUntouched();
            continue;
        }
        f.ExpectPosition(c.expected, 1e-12);
        EXPECT_EQ(f.result.GetSnapType(), SNAPTYPE_TANGENT);
        ASSERT_EQ(f.result.GetArcCount(), 1);
        EXPECT_EQ(f.result.GetSnapArc(0), pArc);
        EXPECT_EQ(f.result.GetSnapArcPart(0), ARCPART_CURVE);
        EXPECT_EQ(f.result.GetLineCount(), 0);
        f.ExpectPaintsOnce("PaintTangentPnt");
    }
}

TEST(PerpendicularTool, OnArcsFromOutsideOnInsideAndAtTheCenter) {
    const BaseCase cases[] = {
        {"outside, near point", 0, 360, {10, 0}, {5.1, 0.1}, true, {5, 0}},
        {"outside, far point", 0, 360, {10, 0}, {-5.1, 0.1}, true, {-5, 0}},
        {"inside, both points", 0, 360, {0, 1}, {0.1, -4.9}, true, {0, -5}},
        {"on the circle", 0, 360, {3, 4}, {3.1, 4.1}, true, {3, 4}},
        {"at the center: none", 0, 360, {0, 0}, {5, 0}, false, {}},
        {"arc not covering the near point", 90, 180, {10, 0}, {5.1, 0}, false, {}},
        {"arc covering the far point", 90, 180, {10, 0}, {-5.1, 0}, true, {-5, 0}},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(kPerpendicular);
        TestArc* pArc = f.Arc({0, 0}, 5, c.startDeg, c.sweepDeg);
        ASSERT_EQ(SnapFrom(f, c.base, c.cursor, 0.5), c.bSnaps ? 1 : 0);
        if (!c.bSnaps) {
            f.ExpectUntouched();
            continue;
        }
        f.ExpectPosition(c.expected, 1e-12);
        EXPECT_EQ(f.result.GetSnapType(), SNAPTYPE_PERPENDICULAR);
        EXPECT_EQ(f.result.GetSnapArc(0), pArc);
        EXPECT_EQ(f.result.GetSnapArcPart(0), ARCPART_CURVE);
        f.ExpectPaintsOnce("PaintPerpendicularPnt");
    }
}

TEST(PerpendicularTool, OnSegmentsWithinTheSegmentOnlyAndBeforeArcs) {
    {
        EntityToolFixture f(kPerpendicular);
        TestLine* pLine = f.Line({{0, 0}, {10, 0}, {10, 10}});
        ASSERT_EQ(SnapFrom(f, {4, 3}, {4.1, 0.2}, 0.5), 1);
        f.ExpectPosition({4, 0});
        ASSERT_EQ(f.result.GetLineCount(), 1);
        EXPECT_EQ(f.result.GetSnapLine(0), pLine);
        EXPECT_EQ(f.result.GetSnapLineSection(0), 0);
        EXPECT_EQ(f.result.GetArcCount(), 0);
        // On the second segment.
        ASSERT_EQ(SnapFrom(f, {4, 3}, {9.9, 3.1}, 0.5), 1);
        f.ExpectPosition({10, 3});
        EXPECT_EQ(f.result.GetSnapLineSection(1), 1);
    }
    {
        // The foot beyond the segment's end offers nothing.
        EntityToolFixture f(kPerpendicular);
        f.Line({{0, 0}, {10, 0}});
        EXPECT_EQ(SnapFrom(f, {12, 3}, {12, 0}, 0.5), 0);
        f.ExpectUntouched();
    }
    {
        // A foot on a segment and a perpendicular point of a circle at the
        // same place: the segment comes first.
        EntityToolFixture f(kPerpendicular);
        f.Arc({0, 0}, 5);
        TestLine* pLine = f.Line({{-10, 5}, {10, 5}});
        ASSERT_EQ(SnapFrom(f, {0, 10}, {0.1, 5.1}, 0.5), 1);
        EXPECT_EQ(f.result.GetSnapLine(0), pLine);
        EXPECT_EQ(f.result.GetArcCount(), 0);
    }
}

TEST(BasePointTools, WithoutAFiniteBasePointNeitherSnaps) {
    for (const char* name : {kTangent, kPerpendicular}) {
        SCOPED_TRACE(name);
        EntityToolFixture f(name);
        f.Arc({0, 0}, 5);
        f.Line({{-10, 5}, {10, 5}});
        EXPECT_EQ(f.Snap({5, 0}, 100.0), 0);  // none set
        EXPECT_EQ(SnapFrom(f, {kNaN, 10}, {5, 0}, 100.0), 0);
        EXPECT_EQ(SnapFrom(f, {std::numeric_limits<double>::infinity(), 0}, {5, 0}, 100.0), 0);
        f.ExpectUntouched();
        static_cast<CZemCurveSnapTool*>(f.Tool())->SetSnapBasePoint(nullptr);
        D_DOT got{1, 2};
        EXPECT_EQ(static_cast<CZemCurveSnapTool*>(f.Tool())->GetSnapBasePoint(&got), 0);
        EXPECT_EQ(got.x, 1.0);
    }
}

// A host's curve tool that records the base point each snap hands it.
class BaseRecordingTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(BaseRecordingTool)

public:
    int OnSnapCurves(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemSnapArcList*, CZemTracePointList*,
                     CZemSnapResult*) override {
        D_DOT base{0, 0};
        seen.push_back(GetSnapBasePoint(&base) != 0 ? base : D_DOT{kNaN, kNaN});
        return 0;
    }
    std::vector<D_DOT> seen;

protected:
    BaseRecordingTool() = default;
    ~BaseRecordingTool() override = default;
};
IMPLEMENT_DYNCREATE(BaseRecordingTool, CZemCurveSnapTool)

TEST(BasePointTools, TheManagerHandsItsBasePointToEveryCurveToolAtEachSnap) {
    CZemSnapManager manager;
    D_DOT got{7, 7};
    EXPECT_EQ(manager.GetBasePoint(&got), 0);
    EXPECT_EQ(got.x, 7.0);
    manager.RemoveAllTool();
    manager.AppendTool(RUNTIME_CLASS(BaseRecordingTool));
    auto* pTool = static_cast<BaseRecordingTool*>(manager.GetToolAt(0));
    zemtest::AddArc(*manager.GetSnapBuffer(), {0, 0}, 5, 0, 360);
    D_DOT cursor{5, 0};
    manager.Snap(&cursor, 1.0, nullptr);
    D_DOT base{3, 4};
    manager.SetBasePoint(&base);
    base = D_DOT{-1, -1};  // the manager keeps its own copy
    manager.Snap(&cursor, 1.0, nullptr);
    ASSERT_EQ(manager.GetBasePoint(&got), 1);
    EXPECT_EQ(got.x, 3.0);
    EXPECT_EQ(manager.GetBasePoint(nullptr), 0);
    manager.SetBasePoint(nullptr);
    manager.Snap(&cursor, 1.0, nullptr);
    manager.SetBasePoint(&got);
    manager.ClearBasePoint();
    manager.Snap(&cursor, 1.0, nullptr);
    ASSERT_EQ(pTool->seen.size(), 4u);
    EXPECT_TRUE(std::isnan(pTool->seen[0].x));
    EXPECT_EQ(pTool->seen[1].x, 3.0);
    EXPECT_EQ(pTool->seen[1].y, 4.0);
    EXPECT_TRUE(std::isnan(pTool->seen[2].x));
    EXPECT_TRUE(std::isnan(pTool->seen[3].x));
}

// In the set of all tools a cursor near a tangent point is near the curve
// too: the tangent wins; away from it, the curve; with no base point, the
// curve again. The full set never reads the base point.
TEST(BasePointTools, TheSetOfAllToolsPrefersTheTangentAndThePerpendicularToTheCurve) {
    CZemSnapManager manager;
    manager.SetAllSnapTool();
    zemtest::AddArc(*manager.GetSnapBuffer(), {0, 0}, 5, 0, 360);
    zemtest::AddLine(*manager.GetSnapBuffer(), {{-10, -8}, {20, -8}});
    // From (8, 6), 10 from the center: tangent points 60 degrees either side
    // of the base's direction, the far perpendicular point at (-4, -3).
    D_DOT base{8, 6};
    manager.SetBasePoint(&base);
    const double a = std::atan2(6.0, 8.0) + std::acos(0.5);
    D_DOT nearTangent{5 * std::cos(a) + 0.02, 5 * std::sin(a) + 0.03};
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_TANGENT);
    D_DOT nearFar{-4.02, -3.05};
    EXPECT_EQ(manager.Snap(&nearFar, 0.2, nullptr), SNAPTYPE_PERPENDICULAR);
    D_DOT onSegment{8, -7.9};
    EXPECT_EQ(manager.Snap(&onSegment, 0.2, nullptr), SNAPTYPE_PERPENDICULAR);  // the foot (8, -8)
    D_DOT elsewhere{0, 5.05};
    EXPECT_EQ(manager.Snap(&elsewhere, 0.2, nullptr), SNAPTYPE_QUADRANT);
    D_DOT onCurve{3, 4.02};
    EXPECT_EQ(manager.Snap(&onCurve, 0.2, nullptr), SNAPTYPE_NEARCURVE);
    manager.SetAllSnapTool();  // a new set keeps the base point
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_TANGENT);
    manager.ClearBasePoint();
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_NEARCURVE);
    manager.SetBasePoint(&base);
    manager.SetFullSnapTool();
    EXPECT_EQ(manager.Snap(&onSegment, 0.2, nullptr), SNAPTYPE_NEARLINEFOOT);
}

// A Snap uses the base point it was called with: one that host code sets
// while the candidates are collected (an entity's IsInsideRect) is the next
// Snap's, as one set by a tool's callbacks is.
TEST(BasePointTools, ABasePointSetWhileCandidatesAreCollectedIsTheNextSnaps) {
    CZemSnapManager manager;
    manager.SetAllSnapTool();
    TestArc* pArc = zemtest::AddArc(*manager.GetSnapBuffer(), {0, 0}, 5, 0, 360);
    const D_DOT base{8, 6};
    pArc->onIsInsideRect = [&manager, base] { manager.SetBasePoint(&base); };
    const double a = std::atan2(6.0, 8.0) + std::acos(0.5);
    D_DOT nearTangent{5 * std::cos(a) + 0.02, 5 * std::sin(a) + 0.03};
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_NEARCURVE);
    D_DOT got{0, 0};
    ASSERT_EQ(manager.GetBasePoint(&got), 1);
    EXPECT_EQ(got.x, 8.0);
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_TANGENT);
    pArc->onIsInsideRect = [&manager] { manager.ClearBasePoint(); };
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_TANGENT);
    EXPECT_EQ(manager.Snap(&nearTangent, 0.2, nullptr), SNAPTYPE_NEARCURVE);
}

}  // namespace
