// The tool base: the catalogue of runtime classes and the export of
// extension lines at a vertex and for a whole result.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

using zemtest::TestLine;

// A polyline whose GetLinePosition stops answering after a number of calls,
// as a host's geometry may change between two calls of one export.
class FlakyLine : public TestLine {
    // The buffer creates its lines from a runtime class, so this class has to be registered before
    // AppendLine can make one.
    DECLARE_DYNCREATE(FlakyLine)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        // The count is tested before it is lowered: a value of 1 answers one more call and refuses
        // those after it. A refusal leaves both outputs unwritten.
        if (nAnswersLeft-- <= 0) return 0;
        return TestLine::GetLinePosition(ppDots, pCount);
    }
    // Large enough that calls made before a test lowers it all succeed.
    int nAnswersLeft = 1000;

protected:
    FlakyLine() = default;
    ~FlakyLine() override = default;
};
IMPLEMENT_DYNCREATE(FlakyLine, TestLine)

namespace {

using zemtest::AddLine;

struct ObjectDeleter {
    // The delete goes through CObject, whose virtual destructor reaches that of the derived tool.
    void operator()(CObject* p) const { delete p; }
};
using ToolPtr = std::unique_ptr<CObject, ObjectDeleter>;

// An unchecked downcast that borrows the pointer: the object must have been created from a tool
// class, and the ToolPtr must outlive the use.
CZemBaseSnapTool* Tool(const ToolPtr& p) { return static_cast<CZemBaseSnapTool*>(p.get()); }
// The name must belong to a registered class that supports dynamic creation, since the class
// pointer is used without a check.
ToolPtr MakeTool(const char* name) { return ToolPtr(CRuntimeClass::FromName(name)->CreateObject()); }

// Owned records handed to the export as a borrowed pointer array.
struct Records {
    // Each record is allocated separately, so the raw pointers in the array stay valid while the
    // owning vector grows. An export may shorten the array; the records it drops are still freed
    // through owned.
    explicit Records(int n) {
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<CZemAnalyzeLine>());
            array.Add(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<CZemAnalyzeLine>> owned;
    CZemAnalyzeLineArray array;
};

// The start is the vertex asked about and the end is its neighbour, so the sine belongs to the
// direction leaving the vertex. Coordinates are compared exactly because they are copied from the
// vertices.
void ExpectLine(const CZemAnalyzeLine& line, D_DOT start, D_DOT end, double sine, const TestLine* pSource,
                long section) {
    EXPECT_EQ(line.m_nKind, ANALYZELINE_LINE);
    EXPECT_EQ(line.m_dotStart.x, start.x);
    EXPECT_EQ(line.m_dotStart.y, start.y);
    EXPECT_EQ(line.m_dotEnd.x, end.x);
    EXPECT_EQ(line.m_dotEnd.y, end.y);
    EXPECT_DOUBLE_EQ(line.m_dSine, sine);
    EXPECT_EQ(line.m_pSnapLine, pSource);
    EXPECT_EQ(line.m_lSection, section);
}

// The base class is not in this list, because the catalogue test demands that each entry has it as
// its direct base; the null-cursor test adds it separately.
const char* const kToolNames[] = {"CZemPointSnapTool",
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
                                  "CZemPoleTraceSnapTool"};

TEST(BaseSnapTool, EveryCatalogueClassDerivesDirectlyFromTheBase) {
    for (const char* name : kToolNames) {
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        ASSERT_NE(pClass, nullptr) << name;
        // Stricter than the IsKindOf check below, which would also accept a class derived through
        // another tool.
        EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CZemBaseSnapTool)) << name;
        // The schema number that MFC gives to classes that can be created dynamically but not
        // serialised.
        EXPECT_EQ(pClass->m_wSchema, 0xFFFFu) << name;
        ToolPtr tool(pClass->CreateObject());
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_EQ(tool->GetRuntimeClass(), pClass) << name;
        EXPECT_TRUE(tool->IsKindOf(RUNTIME_CLASS(CZemBaseSnapTool))) << name;
        // Only the entity point and vertex tools let their results become tracking points; the
        // other ten must answer 0.
        const int expectedTrace =
            (std::string(name) == "CZemPointSnapTool" || std::string(name) == "CZemPortPntSnapTool");
        EXPECT_EQ(Tool(tool)->OnQueryTrace(), expectedTrace) << name;
    }
}

TEST(BaseSnapTool, TheBaseNeverSnapsOrPaints) {
    ToolPtr tool = MakeTool("CZemBaseSnapTool");
    D_DOT cursor{0, 0};
    CZemSnapPointList points;
    CZemSnapLineList lines;
    CZemTracePointList traces;
    CZemSnapResult result;
    zemtest::RecordingProxy proxy;
    EXPECT_EQ(Tool(tool)->OnSnap(&cursor, 1e9, &points, &lines, &traces, &result), 0);
    EXPECT_EQ(result.IsNull(), 1);
    EXPECT_EQ(Tool(tool)->OnPaintResult(&proxy, &result), 0);
    EXPECT_TRUE(proxy.calls.empty());
    EXPECT_EQ(Tool(tool)->OnQueryTrace(), 0);
}

// Whatever the candidates and tracking points, a null cursor gets 0 from
// every tool, with the result as it was handed in.
TEST(BaseSnapTool, EveryToolAnswersZeroForANullCursor) {
    // The setup offers something to snap to at the origin: a point, two lines crossing there, and
    // a tracking point. With an aperture of 1e9, distance cannot be the reason for the zeros.
    CZemSnapBuffer buffer;
    CZemSnapPointList points;
    CZemSnapLineList lines;
    CZemTracePointList traces;
    points.AddTail(zemtest::AddPoint(buffer, {0, 0}));
    lines.AddTail(AddLine(buffer, {{-1, -1}, {1, 1}}));
    lines.AddTail(AddLine(buffer, {{-1, 1}, {1, -1}}));
    // Owned here because the result receives only a bare pointer to the tool; it has to stay alive
    // while acquired and tracePoint are in use.
    ToolPtr vertexTool = MakeTool("CZemPortPntSnapTool");
    CZemSnapResult acquired;
    acquired.SetBaseSnapTool(Tool(vertexTool));
    // Section 1 is the vertex (1, 1) of the first line, which agrees with the position set below.
    acquired.AppendLine(lines.GetHead(), 1);
    const D_DOT corner{1, 1};
    acquired.SetPosition(&corner);
    CZemSnapTracePoint tracePoint;
    tracePoint.SetSnapResult(acquired);
    traces.AddTail(&tracePoint);

    std::vector<const char*> names(std::begin(kToolNames), std::end(kToolNames));
    names.push_back("CZemBaseSnapTool");
    for (const char* name : names) {
        ToolPtr tool = MakeTool(name);
        CZemSnapResult result;
        // A marker for the position. Setting it does not make the result non-null, so the IsNull
        // check below still holds for an untouched result.
        const D_DOT unwritten{-7, 7};
        result.SetPosition(&unwritten);
        EXPECT_EQ(Tool(tool)->OnSnap(nullptr, 1e9, &points, &lines, &traces, &result), 0) << name;
        EXPECT_EQ(result.IsNull(), 1) << name;
        EXPECT_EQ(result.GetPointCount() + result.GetLineCount(), 0) << name;
        EXPECT_EQ(result.GetPosition()->x, unwritten.x) << name;
    }
}

// The section is a vertex index. An inner vertex gives two records, towards the previous neighbour
// and then towards the next; the first and last vertices have one neighbour and give one.
TEST(BaseSnapTool, ExportsTheLinesThatMeetAVertex) {
    CZemSnapBuffer buffer;
    TestLine* pLine = AddLine(buffer, {{0, 0}, {10, 0}, {10, 10}});
    ToolPtr tool = MakeTool("CZemBaseSnapTool");

    // With a null array the call only counts, which tells a caller how many records to supply for
    // the filling call.
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 1, nullptr), 2);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 0, nullptr), 1);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 2, nullptr), 1);

    Records interior(2);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 1, &interior.array), 2);
    ExpectLine(*interior.owned[0], {10, 0}, {0, 0}, 0.0, pLine, 1);
    ExpectLine(*interior.owned[1], {10, 0}, {10, 10}, 1.0, pLine, 1);

    Records first(1);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 0, &first.array), 1);
    ExpectLine(*first.owned[0], {0, 0}, {10, 0}, 0.0, pLine, 0);

    Records last(1);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 2, &last.array), 1);
    // The same edge as the second record of vertex 1, but left from its other end, so the sine is
    // -1 instead of 1.
    ExpectLine(*last.owned[0], {10, 10}, {10, 0}, -1.0, pLine, 2);

    // Vertex 1 needs two records. An array that is too short is refused as a whole, not filled as
    // far as it goes.
    Records tooFew(1);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 1, &tooFew.array), 0);
    EXPECT_EQ(tooFew.owned[0]->m_nKind, ANALYZELINE_NONE);  // nothing written
}

TEST(BaseSnapTool, LineExportRefusesWhatWouldReadOutsideTheVertices) {
    CZemSnapBuffer buffer;
    TestLine* pLine = AddLine(buffer, {{0, 0}, {10, 0}, {10, 10}});
    TestLine* pSingle = AddLine(buffer, {{5, 5}});
    TestLine* pEmpty = AddLine(buffer, {});
    TestLine* pSilent = AddLine(buffer, {{0, 0}, {1, 0}});
    pSilent->bHasPosition = false;
    TestLine* pLiar = AddLine(buffer, {{0, 0}, {1, 0}});
    // Both sections tried on this line exist in its real vertices, but the export must go by the
    // reported count, and a lone vertex has no neighbour to draw a line to.
    pLiar->nReportedCount = 1;  // reports fewer vertices than it has
    ToolPtr tool = MakeTool("CZemBaseSnapTool");
    struct Case {
        CZemSnapBaseLine* pLine;
        long section;
    };
    // The valid sections of pLine are 0 to 2, so -1 and 3 test the positions just outside each
    // end.
    const Case cases[] = {{nullptr, 0}, {pLine, -1},  {pLine, 3}, {pLine, 100}, {pSingle, 0},
                          {pEmpty, 0},  {pSilent, 0}, {pLiar, 0}, {pLiar, 1}};
    for (const Case& c : cases) {
        Records records(2);
        EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(c.pLine, c.section, nullptr), 0) << c.section;
        EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(c.pLine, c.section, &records.array), 0) << c.section;
        EXPECT_EQ(records.owned[0]->m_nKind, ANALYZELINE_NONE);
    }
}

// Vertices 0 and 1 coincide, so the first record has no length. It is still counted, which keeps
// the number filled equal to the number announced by the counting call.
TEST(BaseSnapTool, ADegenerateNeighbourStillGivesACountedRecord) {
    CZemSnapBuffer buffer;
    TestLine* pLine = AddLine(buffer, {{0, 0}, {0, 0}, {5, 0}});
    ToolPtr tool = MakeTool("CZemBaseSnapTool");
    Records records(2);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(pLine, 1, &records.array), 2);
    EXPECT_EQ(records.owned[0]->m_nKind, ANALYZELINE_LINE);
    EXPECT_EQ(records.owned[0]->m_dSine, 0.0);  // the builder refused; the sine keeps its value
    EXPECT_EQ(records.owned[0]->m_pSnapLine, pLine);
}

TEST(BaseSnapTool, ResultExportFillsLineAfterLine) {
    CZemSnapBuffer buffer;
    TestLine* pA = AddLine(buffer, {{0, 0}, {10, 0}, {10, 10}});
    TestLine* pB = AddLine(buffer, {{10, 0}, {20, 0}});
    ToolPtr tool = MakeTool("CZemPortPntSnapTool");

    // Both entries are end vertices, giving 1 + 1 records. They are different places, (0, 0) and
    // (20, 0): the export does not ask that the entries share a position.
    CZemSnapResult ends;
    ends.AppendLine(pA, 0);
    ends.AppendLine(pB, 1);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&ends, nullptr), 2);
    Records endRecords(2);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(&ends, &endRecords.array), 2);
    EXPECT_EQ(endRecords.owned[0]->m_pSnapLine, pA);
    EXPECT_EQ(endRecords.owned[1]->m_pSnapLine, pB);
    ExpectLine(*endRecords.owned[1], {20, 0}, {10, 0}, 0.0, pB, 1);

    // The inner vertex of pA gives two records and the end of pB one, so 2 + 1 = 3, in the order
    // in which the lines were appended.
    CZemSnapResult mixed;
    mixed.AppendLine(pA, 1);
    mixed.AppendLine(pB, 0);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&mixed, nullptr), 3);
    Records mixedRecords(3);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(&mixed, &mixedRecords.array), 3);
    EXPECT_EQ(mixedRecords.owned[0]->m_pSnapLine, pA);
    EXPECT_EQ(mixedRecords.owned[1]->m_pSnapLine, pA);
    EXPECT_EQ(mixedRecords.owned[2]->m_pSnapLine, pB);

    // The array must match the count exactly: four records for three lines are refused as well,
    // with nothing written.
    Records oneTooMany(4);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&mixed, &oneTooMany.array), 0);
    for (const auto& record : oneTooMany.owned) EXPECT_EQ(record->m_nKind, ANALYZELINE_NONE);
}

TEST(BaseSnapTool, ResultExportRefusesMissingLinesAndSections) {
    CZemSnapBuffer buffer;
    TestLine* pA = AddLine(buffer, {{0, 0}, {10, 0}});
    ToolPtr tool = MakeTool("CZemPortPntSnapTool");
    CZemSnapResult noLines;
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&noLines, nullptr), 0);
    CZemSnapResult badSection;
    badSection.AppendLine(pA, 0);
    // One invalid entry voids the whole result, although the entry before it could give a record
    // on its own.
    badSection.AppendLine(pA, -1);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&badSection, nullptr), 0);
    // One record would fit the valid entry alone, so this refusal comes from the bad section and
    // not from the array's size.
    Records records(1);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&badSection, &records.array), 0);
    CZemSnapResult nullLine;
    nullLine.AppendLine(nullptr, 0);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&nullLine, nullptr), 0);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(static_cast<CZemSnapResult*>(nullptr), nullptr), 0);
}

TEST(BaseSnapTool, ResultExportDropsRecordsALineFailsToFill) {
    CZemSnapBuffer buffer;
    TestLine* pA = AddLine(buffer, {{0, 0}, {10, 0}});
    buffer.AppendLine(RUNTIME_CLASS(FlakyLine));
    // Index 1, because AddLine has already put pA at index 0; the cast is valid since the line was
    // created from FlakyLine's runtime class.
    auto* pB = static_cast<FlakyLine*>(buffer.GetLineAt(1));
    pB->vertices = {{10, 0}, {20, 0}};
    ToolPtr tool = MakeTool("CZemPortPntSnapTool");
    CZemSnapResult result;
    result.AppendLine(pA, 0);
    result.AppendLine(pB, 0);
    ASSERT_EQ(Tool(tool)->ExportAnalyzeLine(&result, nullptr), 2);
    // The filling call counts again before it writes, and that uses up the single answer. The size
    // check therefore passes with two records, and pB fails only when its own record is to be
    // filled.
    pB->nAnswersLeft = 1;  // answers the counting pass, not the filling pass
    Records records(2);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&result, &records.array), 1);
    // The array is cut to the records that were filled, so a caller that walks it never meets an
    // unfilled one; the return value agrees with the new size.
    EXPECT_EQ(records.array.GetSize(), 1);
    EXPECT_EQ(records.array[0], records.owned[0].get());
    EXPECT_EQ(records.owned[1]->m_nKind, ANALYZELINE_NONE);
}

TEST(BaseSnapTool, MidPointResultsOfferNoExtensionLines) {
    CZemSnapBuffer buffer;
    TestLine* pA = AddLine(buffer, {{0, 0}, {10, 0}, {10, 10}});
    ToolPtr tool = MakeTool("CZemMidPntSnapTool");
    CZemSnapResult result;
    result.AppendLine(pA, 1);
    // The same line and section give 2 through the line overload below, so the zero comes from how
    // this tool treats a result, not from the geometry.
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&result, nullptr), 0);
    Records records(2);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(&result, &records.array), 0);
    EXPECT_EQ(records.owned[0]->m_nKind, ANALYZELINE_NONE);
    EXPECT_EQ(Tool(tool)->ExportAnalyzeLine(pA, 1, nullptr), 2);  // the line overload stays the base's
}

}  // namespace
