// The table of tools: every reader (the tool sets, the result's snap type,
// the fuzzer's names) takes what it knows of a tool from the tool's one line,
// and a tool joins them all with its unit and one more line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "model/ZemToolCatalog.h"
#include "support/host_fixture.h"
#include "tools/ZemToolSets.h"
#include "tools/ZemToolTable.h"

// A test-only tool, as a new tool's unit would be: it snaps onto the cursor.
class CZemExperimentalSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemExperimentalSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*,
               CZemSnapResult* pResult) override {
        if (!(dAperture > 0.0)) return 0;
        pResult->SetBaseSnapTool(this);
        pResult->SetPosition(pCursor);
        return 1;
    }

protected:
    CZemExperimentalSnapTool() = default;
    ~CZemExperimentalSnapTool() override = default;
};
IMPLEMENT_DYNCREATE(CZemExperimentalSnapTool, CZemBaseSnapTool)

namespace {

constexpr zem::ToolDescriptor kLibraryTools[] = {ZEM_TOOL_TABLE(ZEM_TOOL_DESCRIPTOR)};

constexpr int SetSize(zem::ToolSetPosition pPosition) {
    int nCount = 0;
    for (const zem::ToolDescriptor& tool : kLibraryTools)
        if (tool.*pPosition > 0) ++nCount;
    return nCount;
}
constexpr int kLastFull = SetSize(&zem::ToolDescriptor::nFullPosition);
constexpr int kLastSimple = SetSize(&zem::ToolDescriptor::nSimplePosition);
constexpr int kLastAll = SetSize(&zem::ToolDescriptor::nAllPosition);

// The library's lines and one more: the experimental tool last in every set.
// clang-format off
constexpr zem::ToolDescriptor kExtendedTools[] = {
    ZEM_TOOL_TABLE(ZEM_TOOL_DESCRIPTOR)
    ZEM_TOOL_DESCRIPTOR(CZemExperimentalSnapTool, SNAPTYPE_RESERVED10, kLastFull + 1, kLastSimple + 1, kLastAll + 1,
                        CZemExperimentalSnapTool)
};
// clang-format on
constexpr std::size_t kExtendedCount = sizeof(kExtendedTools) / sizeof(kExtendedTools[0]);
static_assert(zem::PositionsAreASequence(kExtendedTools, kExtendedCount, &zem::ToolDescriptor::nFullPosition), "");
static_assert(zem::PositionsAreASequence(kExtendedTools, kExtendedCount, &zem::ToolDescriptor::nSimplePosition), "");

std::vector<CRuntimeClass*> SetOf(const zem::ToolTable& table, zem::ToolSetPosition pPosition) {
    std::vector<CRuntimeClass*> classes(table.nCount);
    classes.resize(zem::ToolSetClasses(table, pPosition, classes.data(), classes.size()));
    return classes;
}

std::vector<CRuntimeClass*> Classes(CRuntimeClass* const* (*pfnSet)(std::size_t*)) {
    std::size_t nCount = 0;
    CRuntimeClass* const* ppClasses = pfnSet(&nCount);
    return std::vector<CRuntimeClass*>(ppClasses, ppClasses + nCount);
}

std::vector<CRuntimeClass*> ManagerTools(const CZemSnapManager& manager) {
    std::vector<CRuntimeClass*> classes;
    for (int i = 0; i < manager.GetToolCount(); ++i) classes.push_back(manager.GetToolAt(i)->GetRuntimeClass());
    return classes;
}

TEST(ToolTable, EveryLineNamesALibraryToolByItsOwnNameAndTypesItsResults) {
    const zem::ToolTable table = zem::LibraryToolTable();
    ASSERT_EQ(table.nCount, sizeof(kLibraryTools) / sizeof(kLibraryTools[0]));
    for (std::size_t i = 0; i < table.nCount; ++i) {
        const zem::ToolDescriptor& tool = table.pEntries[i];
        SCOPED_TRACE(tool.lpszClassName);
        EXPECT_EQ(CRuntimeClass::FromName(tool.lpszClassName), tool.pClass);
        // The curve tools see arcs through their own base.
        const bool bCurveTool = tool.nFullPosition == 0 && tool.nSimplePosition == 0;
        EXPECT_EQ(tool.pClass->m_pBaseClass,
                  bCurveTool ? RUNTIME_CLASS(CZemCurveSnapTool) : RUNTIME_CLASS(CZemBaseSnapTool));
        EXPECT_EQ(zem::FindTool(table, tool.pClass), &tool);
        // The result's type is the line's.
        CObject* pObject = tool.pClass->CreateObject();
        ASSERT_NE(pObject, nullptr);
        CZemSnapResult result;
        result.SetBaseSnapTool(static_cast<CZemBaseSnapTool*>(pObject));
        EXPECT_EQ(result.GetSnapType(), tool.snapType);
        delete pObject;
    }
    EXPECT_EQ(zem::FindTool(table, RUNTIME_CLASS(CZemBaseSnapTool)), nullptr);
    EXPECT_EQ(zem::FindTool(table, nullptr), nullptr);
}

TEST(ToolTable, TheManagersToolSetsAreTheTablesPositions) {
    const zem::ToolTable table = zem::LibraryToolTable();
    CZemSnapManager manager;
    EXPECT_EQ(ManagerTools(manager), SetOf(table, &zem::ToolDescriptor::nFullPosition));
    EXPECT_EQ(Classes(&zem::FullSnapToolClasses), SetOf(table, &zem::ToolDescriptor::nFullPosition));
    manager.SetSimpleSnapTool();
    const std::vector<CRuntimeClass*> simple = {RUNTIME_CLASS(CZemPointSnapTool),
                                                CRuntimeClass::FromName("CZemNearLineFootSnapTool")};
    EXPECT_EQ(ManagerTools(manager), simple);
    EXPECT_EQ(Classes(&zem::SimpleSnapToolClasses), simple);
}

// The set of all tools keeps the full set's order and puts each curve tool
// right after its straight counterpart.
TEST(ToolTable, TheSetOfAllToolsIsTheFullSetWithTheCurveToolsBesideTheirCounterparts) {
    const std::vector<std::string> all = {
        "CZemPointSnapTool",
        "CZemPortPntSnapTool",
        "CZemArcEndSnapTool",  // after the vertex
        "CZemMidPntSnapTool",
        "CZemArcMidPntSnapTool",  // after the midpoint, then center and quadrant
        "CZemArcCenterSnapTool",
        "CZemQuadrantSnapTool",
        "CZemCurveIntersectSnapTool",  // in the segment crossing's place
        "CZemExtendLineIntersectSnapTool",
        "CZemExtendCurveIntersectSnapTool",
        "CZemPoleLineIntersectSnapTool",
        "CZemPoleCurveIntersectSnapTool",
        "CZemPoleExtIntersectSnapTool",
        "CZemPoleIntersectSnapTool",
        "CZemExtIntersectSnapTool",
        "CZemTangentSnapTool",  // the base-point tools before the perpendicular foot
        "CZemPerpendicularSnapTool",
        "CZemNearLineFootSnapTool",
        "CZemNearCurveSnapTool",  // after the perpendicular foot
        "CZemExtendTraceSnapTool",
        "CZemPoleTraceSnapTool",
    };
    CZemSnapManager manager;
    manager.SetAllSnapTool();
    std::vector<std::string> names;
    std::vector<std::string> straight;
    for (CRuntimeClass* pClass : ManagerTools(manager)) {
        names.push_back(pClass->m_lpszClassName);
        if (!pClass->IsDerivedFrom(RUNTIME_CLASS(CZemCurveSnapTool))) straight.push_back(pClass->m_lpszClassName);
    }
    EXPECT_EQ(names, all);
    // Without the curve tools it is the full set, in its order, but for the
    // segment crossing tool, whose place the curve crossing tool holds.
    manager.SetFullSnapTool();
    std::vector<std::string> full;
    for (CRuntimeClass* pClass : ManagerTools(manager))
        if (pClass != RUNTIME_CLASS(CZemLineIntersectSnapTool)) full.push_back(pClass->m_lpszClassName);
    EXPECT_EQ(straight, full);
}

TEST(ToolTable, ATestOnlyToolJoinsEveryReaderWithOneLine) {
    const zem::ToolTable library = zem::LibraryToolTable();
    const zem::ToolTable extended{kExtendedTools, kExtendedCount};

    std::vector<CRuntimeClass*> full = SetOf(library, &zem::ToolDescriptor::nFullPosition);
    full.push_back(RUNTIME_CLASS(CZemExperimentalSnapTool));
    EXPECT_EQ(SetOf(extended, &zem::ToolDescriptor::nFullPosition), full);
    std::vector<CRuntimeClass*> simple = SetOf(library, &zem::ToolDescriptor::nSimplePosition);
    simple.push_back(RUNTIME_CLASS(CZemExperimentalSnapTool));
    EXPECT_EQ(SetOf(extended, &zem::ToolDescriptor::nSimplePosition), simple);

    const zem::ToolDescriptor* pTool = zem::FindTool(extended, RUNTIME_CLASS(CZemExperimentalSnapTool));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->snapType, SNAPTYPE_RESERVED10);
    EXPECT_EQ(CRuntimeClass::FromName(pTool->lpszClassName), RUNTIME_CLASS(CZemExperimentalSnapTool));
    EXPECT_EQ(zem::FindTool(library, RUNTIME_CLASS(CZemExperimentalSnapTool)), nullptr);

    // A manager given the extended full set: where no library tool snaps, the
    // new tool wins, and the table types its result.
    CZemSnapManager manager;
    manager.RemoveAllTool();
    for (CRuntimeClass* pClass : SetOf(extended, &zem::ToolDescriptor::nFullPosition)) manager.AppendTool(pClass);
    ASSERT_EQ(ManagerTools(manager), full);
    // A candidate in the aperture square's corner, too far for the point tool.
    zemtest::AddPoint(*manager.GetSnapBuffer(), D_DOT{100.9, 100.9});
    D_DOT cursor{100.0, 100.0};
    CZemBaseSnapTool* pWinner = nullptr;
    manager.Snap(&cursor, 1.0, &pWinner);
    ASSERT_NE(pWinner, nullptr);
    EXPECT_EQ(zem::FindTool(extended, pWinner->GetRuntimeClass())->snapType, SNAPTYPE_RESERVED10);
}

TEST(ToolTable, PositionsThatSkipOrRepeatFailTheCheck) {
    constexpr zem::ToolDescriptor kGap[] = {
        {RUNTIME_CLASS(CZemPointSnapTool), SNAPTYPE_POINT, 1, 0, 1, "CZemPointSnapTool"},
        {RUNTIME_CLASS(CZemExperimentalSnapTool), SNAPTYPE_NONE, 3, 0, 2, "CZemExperimentalSnapTool"},
    };
    constexpr zem::ToolDescriptor kRepeat[] = {
        {RUNTIME_CLASS(CZemPointSnapTool), SNAPTYPE_POINT, 1, 1, 1, "CZemPointSnapTool"},
        {RUNTIME_CLASS(CZemExperimentalSnapTool), SNAPTYPE_NONE, 2, 1, 2, "CZemExperimentalSnapTool"},
    };
    static_assert(!zem::PositionsAreASequence(kGap, 2, &zem::ToolDescriptor::nFullPosition), "");
    static_assert(zem::PositionsAreASequence(kGap, 2, &zem::ToolDescriptor::nSimplePosition), "");
    static_assert(zem::PositionsAreASequence(kRepeat, 2, &zem::ToolDescriptor::nFullPosition), "");
    static_assert(!zem::PositionsAreASequence(kRepeat, 2, &zem::ToolDescriptor::nSimplePosition), "");
    // A set read past a gap stops at it.
    EXPECT_EQ(SetOf(zem::ToolTable{kGap, 2}, &zem::ToolDescriptor::nFullPosition).size(), 1u);
}

}  // namespace
