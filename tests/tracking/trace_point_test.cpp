// The tracking point: extension lines through the acquiring tool, polar lines
// at multiples of the angle step, the cache between RemoveAllAnalyzeLine calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

using zemtest::TestLine;

// Checks which lines a CZemSnapTracePoint exports, and how long it keeps them. Acquire gives a
// point a result made of tool, line, vertex and position; the exports then append pointers to the
// point's kept records to a caller's list, and ToVector flattens that list for indexed checks.
// Extension lines depend on the tool and the line's vertices, polar lines on the result's position
// and the static angle step. That step is shared by all trace points, so the fixture sets it back
// to 90 after each test. Kept lines survive a new step or result until RemoveAllAnalyzeLine is
// called.
std::vector<CZemAnalyzeLine*> ToVector(const CZemAnalyzeLineList& list) {
    std::vector<CZemAnalyzeLine*> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out.push_back(list.GetNext(pos));
    return out;
}

// Direction of a polar line in degrees, in [0, 360).
double DirectionDegrees(const CZemAnalyzeLine& line) {
    // atan2 answers from -180 to 180, so a line pointing straight down comes out as -90 and is
    // turned into 270 below.
    double d = std::atan2(line.m_dotEnd.y - line.m_dotStart.y, line.m_dotEnd.x - line.m_dotStart.x) * 180.0 /
               3.141592653589793;
    // The small margin leaves a rounding error such as -1e-12 near 0; without it, that direction
    // would jump to almost 360.
    if (d < -1e-9) d += 360.0;
    return d;
}

// One library tool, created through its runtime class as the manager does.
struct Tool {
    explicit Tool(const char* name) : pObject(CRuntimeClass::FromName(name)->CreateObject()) {}
    CZemBaseSnapTool* get() const { return static_cast<CZemBaseSnapTool*>(pObject.get()); }
    std::unique_ptr<CObject> pObject;
};

// A trace point subclass that can be built on the stack and shows its lists.
class ProbeTracePoint : public CZemSnapTracePoint {
public:
    // Reads the kept list directly. Counting through an export would generate the lines when the
    // list is empty and so hide that state.
    int ExtensionCount() const { return m_listExtension.GetCount(); }
    int PoleCount() const { return m_listPoleLine.GetCount(); }
};

class TracePointTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a step set by one test does not leak into the next.
    void TearDown() override { CZemSnapTracePoint::s_dAngleStep = 90.0; }

    // The polyline (0, 0), (10, 0), (10, 10).
    TestLine* Corner() { return zemtest::AddLine(buffer, {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}); }

    // A result of the tool at vertex lSection of pLine, positioned at the vertex.
    void Acquire(CZemSnapTracePoint& point, CZemBaseSnapTool* pTool, TestLine* pLine, long lSection) {
        CZemSnapResult result;
        result.SetBaseSnapTool(pTool);
        result.AppendLine(pLine, lSection);
        // The section doubles as the vertex index, so it must lie within the line's vertices.
        // Tests that need a bad section build their result by hand.
        result.SetPosition(&pLine->vertices[static_cast<std::size_t>(lSection)]);
        point.SetSnapResult(result);
    }

    // Expects the export to succeed, so it does not suit results without polar lines. The pointers
    // are the point's own records and should not be read after RemoveAllAnalyzeLine.
    std::vector<CZemAnalyzeLine*> Poles(CZemSnapTracePoint& point) {
        CZemAnalyzeLineList list;
        EXPECT_EQ(point.ExportPoleLine(&list), 1);
        return ToVector(list);
    }

    CZemSnapBuffer buffer;
    Tool portPnt{"CZemPortPntSnapTool"};
    Tool pointTool{"CZemPointSnapTool"};
    Tool midPnt{"CZemMidPntSnapTool"};
};

TEST_F(TracePointTest, ExtensionLinesFollowTheVertexAndTheResultLineOrder) {
    TestLine* pCorner = Corner();
    // Two vertices, so section 0 is an end and contributes a single line.
    TestLine* pOther = zemtest::AddLine(buffer, {{0.0, 5.0}, {-3.0, 9.0}});

    CZemSnapTracePoint interior;
    Acquire(interior, portPnt.get(), pCorner, 1);
    CZemAnalyzeLineList list;
    ASSERT_EQ(interior.ExportExtension(&list), 1);
    std::vector<CZemAnalyzeLine*> lines = ToVector(list);
    ASSERT_EQ(lines.size(), 2u);
    // Towards the previous vertex first, always starting at the vertex.
    EXPECT_EQ(lines[0]->m_dotEnd.x, 0.0);
    EXPECT_EQ(lines[0]->m_dotEnd.y, 0.0);
    EXPECT_EQ(lines[1]->m_dotEnd.x, 10.0);
    EXPECT_EQ(lines[1]->m_dotEnd.y, 10.0);
    for (CZemAnalyzeLine* p : lines) {
        EXPECT_EQ(p->m_dotStart.x, 10.0);
        EXPECT_EQ(p->m_dotStart.y, 0.0);
        EXPECT_EQ(p->m_nKind, ANALYZELINE_LINE);
        EXPECT_EQ(p->m_pSnapLine, pCorner);
        EXPECT_EQ(p->m_lSection, 1);
    }

    CZemSnapTracePoint end;
    Acquire(end, portPnt.get(), pCorner, 2);
    CZemAnalyzeLineList endList;
    ASSERT_EQ(end.ExportExtension(&endList), 1);
    ASSERT_EQ(endList.GetCount(), 1);
    EXPECT_EQ(endList.GetHead()->m_dotEnd.y, 0.0);
    // The last vertex has just its predecessor: from (10, 10) to (10, 0) the direction is (0, -1),
    // hence a sine of -1.
    EXPECT_EQ(endList.GetHead()->m_dSine, -1.0);

    // A point-tool result with two lines: the interior vertex's two lines,
    // then the end vertex's one.
    CZemSnapResult result;
    // No position is set on this result, and the extension lines are still exported.
    result.SetBaseSnapTool(pointTool.get());
    result.AppendLine(pCorner, 1);
    result.AppendLine(pOther, 0);
    CZemSnapTracePoint two;
    two.SetSnapResult(result);
    CZemAnalyzeLineList twoList;
    ASSERT_EQ(two.ExportExtension(&twoList), 1);
    lines = ToVector(twoList);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->m_pSnapLine, pCorner);
    EXPECT_EQ(lines[1]->m_pSnapLine, pCorner);
    EXPECT_EQ(lines[2]->m_pSnapLine, pOther);
    EXPECT_EQ(lines[2]->m_lSection, 0);
}

TEST_F(TracePointTest, MidPointToolOverrideExportsNoExtensionButPolarLinesStay) {
    CZemSnapTracePoint point;
    // The same vertex gives two extension lines with the port-point tool, so the refusal below
    // comes from the tool and not from the geometry.
    Acquire(point, midPnt.get(), Corner(), 1);
    CZemAnalyzeLineList list;
    EXPECT_EQ(point.ExportExtension(&list), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(point.ExportPoleLine(&list), 1);
    // The refused export left the list empty, so these four are the polar lines at 0, 90, 180 and
    // 270 degrees.
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(TracePointTest, ExportAppendsWithoutClearingAndGeneratesOnce) {
    TestLine* pCorner = Corner();
    CZemSnapTracePoint point;
    Acquire(point, portPnt.get(), pCorner, 1);

    CZemAnalyzeLine sentinel;
    CZemAnalyzeLineList list;
    list.AddTail(&sentinel);
    ASSERT_EQ(point.ExportExtension(&list), 1);
    // Reading the vertices is the visible trace of generating extension lines, so an unchanged
    // call count means that the kept ones were used.
    const int nCallsAfterFirst = pCorner->nPositionCalls;
    ASSERT_EQ(point.ExportExtension(&list), 1);
    EXPECT_EQ(pCorner->nPositionCalls, nCallsAfterFirst);  // nothing regenerated

    std::vector<CZemAnalyzeLine*> lines = ToVector(list);
    // The sentinel plus two lines from each export. Equal pointers at 1 and 3, and at 2 and 4,
    // show that the same records were handed out twice.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], &sentinel);
    EXPECT_EQ(lines[1], lines[3]);
    EXPECT_EQ(lines[2], lines[4]);

    std::vector<CZemAnalyzeLine*> poles = Poles(point);
    EXPECT_EQ(Poles(point), poles);

    point.RemoveAllAnalyzeLine();
    CZemAnalyzeLineList again;
    ASSERT_EQ(point.ExportExtension(&again), 1);
    EXPECT_GT(pCorner->nPositionCalls, nCallsAfterFirst);  // generated anew
}

TEST_F(TracePointTest, CachedLinesIgnoreNewStepAndNewResultUntilRemoved) {
    TestLine* pCorner = Corner();
    ProbeTracePoint point;
    Acquire(point, portPnt.get(), pCorner, 1);
    ASSERT_EQ(Poles(point).size(), 4u);
    CZemAnalyzeLineList ext;
    ASSERT_EQ(point.ExportExtension(&ext), 1);

    CZemSnapTracePoint::s_dAngleStep = 45.0;
    // SetSnapResult replaces the result but leaves the kept lines alone: the section reads 2 while
    // the two extension lines of vertex 1 and the four 90-degree polar lines remain.
    Acquire(point, portPnt.get(), pCorner, 2);  // an end vertex: one extension line
    EXPECT_EQ(Poles(point).size(), 4u);
    EXPECT_EQ(point.ExtensionCount(), 2);
    EXPECT_EQ(point.GetSnapResult().GetSnapLineSection(0), 2);

    point.RemoveAllAnalyzeLine();
    EXPECT_EQ(point.ExtensionCount(), 0);
    EXPECT_EQ(point.PoleCount(), 0);
    // Now both changes show: 360 / 45 gives eight polar lines, and end vertex 2 gives one
    // extension line.
    EXPECT_EQ(Poles(point).size(), 8u);
    CZemAnalyzeLineList ext2;
    ASSERT_EQ(point.ExportExtension(&ext2), 1);
    EXPECT_EQ(ext2.GetCount(), 1);
}

struct StepCase {
    const char* name;
    double dStep;
    std::size_t nLines;
    double dLastDegrees;  // direction of the last line
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PolarStepTest : public TracePointTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PolarStepTest, CountAndAnglesOfPolarLines) {
    const StepCase& c = GetParam();
    TestLine* pCorner = Corner();
    CZemSnapTracePoint point;
    Acquire(point, portPnt.get(), pCorner, 1);
    // Moves the position away from vertex (10, 0), so a line starting at the vertex would fail the
    // checks below.
    point.GetSnapResult().GetPosition()->x = 3.5;  // the origin is the position, not the vertex
    point.GetSnapResult().GetPosition()->y = -2.0;

    CZemSnapTracePoint::s_dAngleStep = c.dStep;
    std::vector<CZemAnalyzeLine*> lines = Poles(point);
    ASSERT_EQ(lines.size(), c.nLines);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const CZemAnalyzeLine& line = *lines[k];
        EXPECT_EQ(line.m_dotStart.x, 3.5);
        EXPECT_EQ(line.m_dotStart.y, -2.0);
        EXPECT_EQ(line.m_nKind, ANALYZELINE_LINE);
        EXPECT_EQ(line.m_pSnapLine, pCorner);
        EXPECT_EQ(line.m_lSection, 1);
        // The last line is left to the check after the loop: with a step of 1/3 it lies a rounding
        // error below 360 and reads as about 0, not as k times the step.
        if (k + 1 < lines.size() || c.nLines == 1) {
            // A single line is compared with 0 without using the step, because 0 times NaN or
            // infinity is NaN and would fail the comparison.
            EXPECT_NEAR(DirectionDegrees(line), static_cast<double>(k) * (c.nLines == 1 ? 0.0 : c.dStep), 1e-9)
                << "line " << k;
        }
    }
    EXPECT_NEAR(std::fmod(DirectionDegrees(*lines.back()), 360.0), c.dLastDegrees, 1e-9);
    // The first line runs at angle 0 for 1000 units, and 3.5 + 1000 is exact in a double.
    EXPECT_EQ(lines.front()->m_dotEnd.x, 1003.5);
    EXPECT_EQ(lines.front()->m_dSine, 0.0);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Lines are made for angles below 360: a step of 7 gives 52, the last at 51 * 7 = 357, and 100
// gives 0, 100, 200 and 300. A step of 360 or more, zero, negative or not finite leaves the single
// line at 0.
INSTANTIATE_TEST_SUITE_P(Steps, PolarStepTest,
                         ::testing::Values(StepCase{"Default90", 90.0, 4, 270.0}, StepCase{"Step45", 45.0, 8, 315.0},
                                           StepCase{"Step7", 7.0, 52, 357.0}, StepCase{"Step100", 100.0, 4, 300.0},
                                           StepCase{"Step360", 360.0, 1, 0.0}, StepCase{"Step400", 400.0, 1, 0.0},
                                           // 1080 additions of 1/3 stay a rounding error below 360.
                                           StepCase{"StepThird", 1.0 / 3.0, 1081, 0.0}, StepCase{"Zero", 0.0, 1, 0.0},
                                           StepCase{"Negative", -15.0, 1, 0.0}, StepCase{"NaN", kNaN, 1, 0.0},
                                           StepCase{"PlusInfinity", kInf, 1, 0.0},
                                           StepCase{"MinusInfinity", -kInf, 1, 0.0}),
                         [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST_F(TracePointTest, StepBelowTenthCountsAsTenth) {
    TestLine* pCorner = Corner();
    CZemSnapTracePoint tiny;
    Acquire(tiny, portPnt.get(), pCorner, 1);
    CZemSnapTracePoint tenth;
    Acquire(tenth, portPnt.get(), pCorner, 1);

    CZemSnapTracePoint::s_dAngleStep = 0.01;
    std::vector<CZemAnalyzeLine*> tinyLines = Poles(tiny);
    // Taken literally, such a step would never bring the angle to 360, since adding it to any
    // sizeable angle changes nothing. Raised to a tenth, it yields the same number of lines as
    // 0.1.
    CZemSnapTracePoint::s_dAngleStep = 1e-300;
    CZemSnapTracePoint subnormal;
    Acquire(subnormal, portPnt.get(), pCorner, 1);
    const std::size_t nSubnormal = Poles(subnormal).size();
    CZemSnapTracePoint::s_dAngleStep = 0.1;
    std::vector<CZemAnalyzeLine*> tenthLines = Poles(tenth);

    // A tenth is not exact in binary, so the sum after 3600 additions may fall just below 360 and
    // admit one more line.
    EXPECT_GE(tenthLines.size(), 3600u);
    EXPECT_LE(tenthLines.size(), 3601u);
    ASSERT_EQ(tinyLines.size(), tenthLines.size());
    EXPECT_EQ(nSubnormal, tenthLines.size());
    // Exact equality is expected because both points share the same origin and effectively the
    // same step, so the same arithmetic runs for both.
    for (std::size_t k = 0; k < tinyLines.size(); ++k) {
        EXPECT_EQ(tinyLines[k]->m_dotEnd.x, tenthLines[k]->m_dotEnd.x);
        EXPECT_EQ(tinyLines[k]->m_dotEnd.y, tenthLines[k]->m_dotEnd.y);
    }
    EXPECT_NEAR(DirectionDegrees(*tinyLines[1]), 0.1, 1e-9);
}

// What each family yields for a result that lacks something.
struct MissingCase {
    const char* name;
    bool bTool;
    bool bLine;      // a line entry at all
    bool bNullLine;  // the entry's line is null
    // Passed on with a null line as well; it has no effect when bLine is false.
    long lSection;
    bool bLineAnswers;  // GetLinePosition answers 1
    int nExtension;     // lines exported, 0 for a refused export
    int nPole;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingPartTest : public TracePointTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPartTest, ExportsOnlyWhatTheResultSupports) {
    const MissingCase& c = GetParam();
    TestLine* pCorner = Corner();
    pCorner->bHasPosition = c.bLineAnswers;
    CZemSnapResult result;
    if (c.bTool) result.SetBaseSnapTool(portPnt.get());
    if (c.bLine) result.AppendLine(c.bNullLine ? nullptr : pCorner, c.lSection);
    zemtest::TestPoint* pPoint = zemtest::AddPoint(buffer, {10.0, 0.0});
    // Present in every case, so the PointOnly case shows that a point entity without a line
    // supports neither kind of export.
    result.AppendPoint(pPoint);
    const D_DOT at{10.0, 0.0};
    result.SetPosition(&at);
    CZemSnapTracePoint point;
    point.SetSnapResult(result);

    // Put at the head of each list to show that an export, refused or not, leaves the caller's
    // earlier entries in place.
    CZemAnalyzeLine sentinel;
    for (int nRound = 0; nRound < 2; ++nRound) {  // a failed family is tried again
        CZemAnalyzeLineList ext;
        ext.AddTail(&sentinel);
        EXPECT_EQ(point.ExportExtension(&ext), c.nExtension > 0 ? 1 : 0);
        EXPECT_EQ(ext.GetCount(), 1 + c.nExtension);
        EXPECT_EQ(ext.GetHead(), &sentinel);
        CZemAnalyzeLineList pole;
        pole.AddTail(&sentinel);
        EXPECT_EQ(point.ExportPoleLine(&pole), c.nPole > 0 ? 1 : 0);
        EXPECT_EQ(pole.GetCount(), 1 + c.nPole);
        EXPECT_EQ(pole.GetHead(), &sentinel);
    }
}

// Polar lines need a non-null first line and a section that is not negative, but not the vertices:
// section 3 of a three-vertex line and a line that refuses its positions still give four.
// Extension lines also need the tool and a readable vertex, so both of those cases give none.
INSTANTIATE_TEST_SUITE_P(Results, MissingPartTest,
                         ::testing::Values(MissingCase{"Complete", true, true, false, 1, true, 2, 4},
                                           MissingCase{"NoTool", false, true, false, 1, true, 0, 4},
                                           MissingCase{"PointOnly", true, false, false, 0, true, 0, 0},
                                           MissingCase{"NullFirstLine", true, true, true, 1, true, 0, 0},
                                           MissingCase{"NegativeSection", true, true, false, -1, true, 0, 0},
                                           MissingCase{"SectionPastTheEnd", true, true, false, 3, true, 0, 4},
                                           MissingCase{"LinePositionRefused", true, true, false, 1, false, 0, 4}),
                         [](const ::testing::TestParamInfo<MissingCase>& param) {
                             return std::string(param.param.name);
                         });

// A host polyline whose geometry changes while the tool exports: after its
// nChangeAfter-th answer it reports fewer vertices, or refuses to answer.
class ShrinkingLine : public TestLine {
public:
    ShrinkingLine() = default;
    ~ShrinkingLine() override = default;
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        // The base class does the counting, so the calls answered so far are compared: with
        // nChangeAfter = 1 the first call sees the full line and the second the changed one. A
        // refusal returns before the base is reached, so the count stands still and the line keeps
        // refusing.
        if (nPositionCalls >= nChangeAfter) {
            if (bRefuse) return 0;
            nReportedCount = nShrunkCount;
        }
        return TestLine::GetLinePosition(ppDots, pCount);
    }
    int nChangeAfter = 1;
    long nShrunkCount = -1;
    bool bRefuse = false;
};

TEST_F(TracePointTest, RecordsLeftUnfilledByTheToolAreDropped) {
    // The tool counts once for the trace point and once more inside its
    // filling call. Counted as an interior vertex twice (2 lines), then filled
    // as an end vertex (1 line): the second record stays unfilled.
    ShrinkingLine shrinking;
    shrinking.vertices = {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}};
    // Calls one and two see three vertices and announce two lines. The third sees two vertices,
    // which makes vertex 1 the last one and leaves one line to fill.
    shrinking.nChangeAfter = 2;
    shrinking.nShrunkCount = 2;
    CZemSnapResult result;
    result.SetBaseSnapTool(portPnt.get());
    result.AppendLine(&shrinking, 1);
    ProbeTracePoint point;
    point.SetSnapResult(result);
    CZemAnalyzeLineList list;
    ASSERT_EQ(point.ExportExtension(&list), 1);
    EXPECT_EQ(shrinking.nPositionCalls, 3);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(point.ExtensionCount(), 1);
    EXPECT_EQ(list.GetHead()->m_nKind, ANALYZELINE_LINE);
    EXPECT_EQ(list.GetHead()->m_pSnapLine, &shrinking);
    // The line that was filled runs to the previous vertex, the one neighbour vertex 1 still has.
    EXPECT_EQ(list.GetHead()->m_dotEnd.x, 0.0);

    // Shrunk before the filling call counts again, or refused from then on:
    // the filling call writes nothing, nothing is kept, the caller's list is
    // untouched.
    for (bool bRefuse : {false, true}) {
        ShrinkingLine changing;
        changing.vertices = shrinking.vertices;
        // The change now comes one call earlier: two records are counted for the trace point, but
        // the filling call's own count finds a single line or gets no answer.
        changing.nChangeAfter = 1;
        changing.nShrunkCount = 2;
        changing.bRefuse = bRefuse;
        // Clears the line entry of the previous round; AppendLine would otherwise add a second
        // line beside it.
        result.SetNull();
        result.SetBaseSnapTool(portPnt.get());
        result.AppendLine(&changing, 1);
        ProbeTracePoint empty;
        empty.SetSnapResult(result);
        CZemAnalyzeLineList none;
        EXPECT_EQ(empty.ExportExtension(&none), 0) << bRefuse;
        EXPECT_TRUE(none.IsEmpty());
        EXPECT_EQ(empty.ExtensionCount(), 0);
    }
}

}  // namespace
