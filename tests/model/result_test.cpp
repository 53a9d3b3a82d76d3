// The snap result: the null state, lines and sections in step, copies by
// assignment, typing by exact tool class, and repainting.
#include <gtest/gtest.h>

#include <memory>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

// A host tool derived from a library tool: its results are not typed.
class HostVertexTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(HostVertexTool)

public:
    // Adds 1 to the proxy's answer so that a test can tell the value came back through this
    // override and not straight from the proxy.
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override {
        return pProxy->PaintPortPnt(pResult->GetPosition()) + 1;
    }

protected:
    // Protected, so instances come from CreateObject, as MakeTool does it.
    HostVertexTool() = default;
    ~HostVertexTool() override = default;
};
// Makes the class known by name, which MakeTool needs for its lookup through
// CRuntimeClass::FromName.
IMPLEMENT_DYNCREATE(HostVertexTool, CZemBaseSnapTool)

namespace {

// Deletes through CObject, whose virtual destructor reaches the protected ones of the tool
// classes; deleting through a HostVertexTool pointer would not compile here.
struct ToolDeleter {
    void operator()(CObject* p) const { delete p; }
};
using ToolPtr = std::unique_ptr<CObject, ToolDeleter>;

// Gives the caller ownership of a new tool, or an empty pointer if the name is not registered.
ToolPtr MakeTool(const char* name) {
    CRuntimeClass* pClass = CRuntimeClass::FromName(name);
    return ToolPtr(pClass == nullptr ? nullptr : pClass->CreateObject());
}

// An unchecked cast that passes no ownership: the ToolPtr still deletes the tool, so it has to
// outlive any use of the result that points to it.
CZemBaseSnapTool* AsTool(const ToolPtr& p) { return static_cast<CZemBaseSnapTool*>(p.get()); }

TEST(SnapResult, ANewResultIsNullAndAnswersEveryIndexSafely) {
    CZemSnapResult result;
    zemtest::RecordingProxy proxy;
    EXPECT_EQ(result.IsNull(), 1);
    EXPECT_EQ(result.GetSnapType(), SNAPTYPE_NONE);
    EXPECT_EQ(result.GetSnapPoint(0), nullptr);
    EXPECT_EQ(result.GetSnapLine(0), nullptr);
    // Sections and arc parts answer -1 outside the stored range, while the entity getters answer
    // null.
    EXPECT_EQ(result.GetSnapLineSection(0), -1);
    EXPECT_EQ(result.GetSnapLineSection(-1), -1);
    EXPECT_EQ(result.GetArcCount(), 0);
    EXPECT_EQ(result.GetSnapArc(0), nullptr);
    EXPECT_EQ(result.GetSnapArcPart(0), -1);
    // GetPosition gives a usable pointer even in the null state, so callers may read it without a
    // check.
    EXPECT_EQ(result.GetPosition()->x, 0.0);
    EXPECT_EQ(result.GetPosition()->y, 0.0);
    EXPECT_EQ(result.Paint(&proxy), 0);
    EXPECT_TRUE(proxy.calls.empty());
}

TEST(SnapResult, LinesAndSectionsStayInStep) {
    CZemSnapBuffer buffer;
    zemtest::TestLine* pLine = zemtest::AddLine(buffer, {{0, 0}, {1, 0}});
    CZemSnapResult result;
    EXPECT_EQ(result.AppendLine(pLine, 5), 0);
    // A null line still takes a slot and keeps its section. GetSnapLine(1) is then null just as an
    // index past the end would be; only the section tells them apart, 2 here against -1 for index
    // 2.
    EXPECT_EQ(result.AppendLine(nullptr, 2), 1);
    EXPECT_EQ(result.GetSnapLine(0), pLine);
    EXPECT_EQ(result.GetSnapLineSection(0), 5);
    EXPECT_EQ(result.GetSnapLine(1), nullptr);
    EXPECT_EQ(result.GetSnapLineSection(1), 2);
    EXPECT_EQ(result.GetSnapLineSection(2), -1);
    zemtest::TestArc* pArc = zemtest::AddArc(buffer, {0, 0}, 1);
    EXPECT_EQ(result.AppendArc(pArc, ARCPART_QUADRANT2), 0);
    EXPECT_EQ(result.AppendArc(nullptr, ARCPART_CURVE), 1);
    EXPECT_EQ(result.GetSnapArc(0), pArc);
    EXPECT_EQ(result.GetSnapArcPart(0), ARCPART_QUADRANT2);
    EXPECT_EQ(result.GetSnapArc(1), nullptr);
    EXPECT_EQ(result.GetSnapArcPart(1), ARCPART_CURVE);
    EXPECT_EQ(result.GetSnapArc(2), nullptr);
    EXPECT_EQ(result.GetSnapArcPart(-1), -1);
    EXPECT_EQ(result.GetLineCount(), 2);        // the arcs have their own arrays
    EXPECT_EQ(result.AppendPoint(nullptr), 0);  // a null point is stored too
    EXPECT_EQ(result.GetPointCount(), 1);
    EXPECT_EQ(result.GetSnapPoint(0), nullptr);
    EXPECT_EQ(result.IsNull(), 1);  // entries but no tool
    D_DOT where{3, 4};
    EXPECT_EQ(result.SetPosition(&where), 1);
    // A null position is refused with 0 and leaves the earlier one, so x is still 3 below.
    EXPECT_EQ(result.SetPosition(nullptr), 0);
    EXPECT_EQ(result.GetPosition()->x, 3.0);
    result.SetNull();
    EXPECT_EQ(result.GetLineCount(), 0);
    EXPECT_EQ(result.GetPointCount(), 0);
    EXPECT_EQ(result.GetArcCount(), 0);
    EXPECT_EQ(result.GetSnapArcPart(0), -1);
    EXPECT_EQ(result.GetPosition()->y, 0.0);
}

TEST(SnapResult, AssignmentCopiesEverythingAndSurvivesTheSource) {
    // The buffer owns the entities and the results merely point to them. Declared first, it is
    // destroyed last, after both results and the tool.
    CZemSnapBuffer buffer;
    zemtest::TestPoint* pPoint = zemtest::AddPoint(buffer, {1, 2});
    zemtest::TestLine* pLine = zemtest::AddLine(buffer, {{0, 0}, {1, 0}});
    ToolPtr tool = MakeTool("CZemPortPntSnapTool");
    zemtest::TestArc* pArc = zemtest::AddArc(buffer, {0, 0}, 1, 0, 90);
    CZemSnapResult a;
    a.AppendLine(nullptr, 9);  // old content must not survive
    // Two arcs here against one in the source: an assignment that appended would leave three, and
    // one that only overwrote the front would leave two.
    a.AppendArc(nullptr, ARCPART_MID);
    a.AppendArc(nullptr, ARCPART_MID);
    CZemSnapResult b;
    b.SetBaseSnapTool(AsTool(tool));
    b.AppendPoint(pPoint);
    b.AppendLine(pLine, 1);
    b.AppendArc(pArc, ARCPART_END);
    D_DOT where{7, 8};
    b.SetPosition(&where);
    a = b;
    // Empties the source before anything is read from the copy, so arrays shared between the two
    // results would show up as missing entries.
    b.SetNull();
    EXPECT_EQ(a.GetBaseSnapTool(), AsTool(tool));
    EXPECT_EQ(a.GetPointCount(), 1);
    EXPECT_EQ(a.GetSnapPoint(0), pPoint);
    EXPECT_EQ(a.GetLineCount(), 1);
    EXPECT_EQ(a.GetSnapLine(0), pLine);
    EXPECT_EQ(a.GetSnapLineSection(0), 1);
    EXPECT_EQ(a.GetArcCount(), 1);
    EXPECT_EQ(a.GetSnapArc(0), pArc);
    EXPECT_EQ(a.GetSnapArcPart(0), ARCPART_END);
    EXPECT_EQ(a.GetPosition()->x, 7.0);
    // Assigns the object to itself through an alias. Code that cleared the target before copying
    // would lose its only line and its tool here.
    const CZemSnapResult& self = a;
    a = self;
    EXPECT_EQ(a.GetLineCount(), 1);
    EXPECT_EQ(a.GetSnapType(), SNAPTYPE_PORTPNT);
}

// The type is worked out from the tool's class alone; no point, line or position is set. Two
// classes share SNAPTYPE_TRACEINTERSECT, so the type does not always lead back to a single tool
// class.
TEST(SnapResult, TypeFollowsTheExactToolClass) {
    struct Case {
        const char* tool;
        enum_ZemSnapType type;
    };
    const Case cases[] = {
        {"CZemPointSnapTool", SNAPTYPE_POINT},
        {"CZemPortPntSnapTool", SNAPTYPE_PORTPNT},
        {"CZemMidPntSnapTool", SNAPTYPE_MIDPNT},
        {"CZemLineIntersectSnapTool", SNAPTYPE_LINEINTERSECT},
        {"CZemNearLineFootSnapTool", SNAPTYPE_NEARLINEFOOT},
        {"CZemExtendTraceSnapTool", SNAPTYPE_EXTENDTRACE},
        {"CZemExtIntersectSnapTool", SNAPTYPE_TRACEINTERSECT},
        {"CZemPoleIntersectSnapTool", SNAPTYPE_TRACEINTERSECT},
        {"CZemExtendLineIntersectSnapTool", SNAPTYPE_EXTENDLINEINTERSECT},
        {"CZemPoleLineIntersectSnapTool", SNAPTYPE_POLELINEINTERSECT},
        {"CZemPoleExtIntersectSnapTool", SNAPTYPE_POLEEXTINTERSECT},
        {"CZemPoleTraceSnapTool", SNAPTYPE_POLETRACE},
        {"CZemArcCenterSnapTool", SNAPTYPE_ARCCENTER},
        {"CZemQuadrantSnapTool", SNAPTYPE_QUADRANT},
        {"CZemArcEndSnapTool", SNAPTYPE_ARCEND},
        {"CZemArcMidPntSnapTool", SNAPTYPE_ARCMIDPNT},
        {"CZemNearCurveSnapTool", SNAPTYPE_NEARCURVE},
        {"CZemBaseSnapTool", SNAPTYPE_NONE},
        {"CZemCurveSnapTool", SNAPTYPE_NONE},
        {"HostVertexTool", SNAPTYPE_NONE},
    };
    for (const Case& c : cases) {
        ToolPtr tool = MakeTool(c.tool);
        // Stops the test on a name that cannot be created, before a null tool reaches the result
        // and makes the checks below misleading.
        ASSERT_NE(tool, nullptr) << c.tool;
        CZemSnapResult result;
        result.SetBaseSnapTool(AsTool(tool));
        // Having a tool is what makes a result non-null, even for the last three cases, whose type
        // is SNAPTYPE_NONE. A host cannot use the type to test for a null result.
        EXPECT_EQ(result.IsNull(), 0) << c.tool;
        EXPECT_EQ(result.GetSnapType(), c.type) << c.tool;
    }
}

TEST(SnapResult, PaintGoesThroughTheToolWithTheResultsOwnPosition) {
    ToolPtr tool = MakeTool("HostVertexTool");
    CZemSnapResult result;
    result.SetBaseSnapTool(AsTool(tool));
    D_DOT where{2, 3};
    result.SetPosition(&where);
    zemtest::RecordingProxy proxy;
    proxy.nReturn = 40;
    // Must return before the tool is called, since HostVertexTool uses the proxy without a check.
    EXPECT_EQ(result.Paint(nullptr), 0);
    // The proxy answers 40 and the tool adds 1, so Paint hands back the tool's return value
    // unchanged.
    EXPECT_EQ(result.Paint(&proxy), 41);
    ASSERT_EQ(proxy.Ops(), (std::vector<std::string>{"PaintPortPnt"}));
    // Compares addresses, not coordinates: the tool was given this very result and not a copy of
    // it.
    EXPECT_EQ(proxy.calls[0].pA, result.GetPosition());

    ToolPtr base = MakeTool("CZemBaseSnapTool");
    // Replaces the tool in a result already in use. The first tool is not deleted by this, as its
    // ToolPtr still holds it.
    result.SetBaseSnapTool(AsTool(base));
    EXPECT_EQ(result.Paint(&proxy), 0);  // the base paints nothing
    // Still the one call from the first tool, so neither the null proxy nor the base tool added
    // any.
    EXPECT_EQ(proxy.calls.size(), 1u);
}

}  // namespace
