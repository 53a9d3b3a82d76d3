// Driving one entity snap tool directly: a candidate buffer, the candidate
// lists of one snap in the order the test adds entities, and a result whose
// position starts at a sentinel so that a tool writing it on failure shows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"
#include "support/raw_count_line.h"

namespace zemtest {

struct ToolDeleter {
    void operator()(CObject* p) const { delete p; }
};
using ToolPtr = std::unique_ptr<CObject, ToolDeleter>;

inline ToolPtr MakeTool(const char* name) {
    CRuntimeClass* pClass = CRuntimeClass::FromName(name);
    return ToolPtr(pClass == nullptr ? nullptr : pClass->CreateObject());
}

constexpr D_DOT kUnwritten{-12345.0, 6789.0};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class EntityToolFixture {
public:
    explicit EntityToolFixture(const char* toolName) : m_tool(MakeTool(toolName)) { result.SetPosition(&kUnwritten); }

    CZemBaseSnapTool* Tool() const { return static_cast<CZemBaseSnapTool*>(m_tool.get()); }

    // Adds an entity to the buffer and, as a candidate, to the end of its list.
    TestPoint* Point(D_DOT position) {
        TestPoint* pPoint = AddPoint(buffer, position);
        points.AddTail(pPoint);
        return pPoint;
    }
    TestLine* Line(std::vector<D_DOT> vertices) {
        TestLine* pLine = AddLine(buffer, std::move(vertices));
        lines.AddTail(pLine);
        return pLine;
    }
    TestArc* Arc(D_DOT center, double radius, double startDeg = 0.0, double sweepDeg = 360.0) {
        TestArc* pArc = AddArc(buffer, center, radius, startDeg, sweepDeg);
        arcs.AddTail(pArc);
        return pArc;
    }

    // A curve tool is offered the candidate arcs too, as the manager does.
    int Snap(D_DOT cursor, double dAperture) {
        if (Tool()->IsKindOf(RUNTIME_CLASS(CZemCurveSnapTool)))
            return static_cast<CZemCurveSnapTool*>(Tool())->OnSnapCurves(&cursor, dAperture, &points, &lines, &arcs,
                                                                         &traces, &result);
        return Tool()->OnSnap(&cursor, dAperture, &points, &lines, &traces, &result);
    }

    // The result as a failing tool must leave it: no tool, no entities, the
    // sentinel position.
    void ExpectUntouched() const {
        EXPECT_EQ(result.GetBaseSnapTool(), nullptr);
        EXPECT_EQ(result.GetPointCount(), 0);
        EXPECT_EQ(result.GetLineCount(), 0);
        EXPECT_EQ(result.GetArcCount(), 0);
        EXPECT_EQ(result.GetPosition()->x, kUnwritten.x);
        EXPECT_EQ(result.GetPosition()->y, kUnwritten.y);
    }

    void ExpectPosition(D_DOT expected, double tolerance = 0.0) const {
        EXPECT_NEAR(result.GetPosition()->x, expected.x, tolerance);
        EXPECT_NEAR(result.GetPosition()->y, expected.y, tolerance);
    }

    // The lines of the result with their sections, in order.
    std::vector<std::pair<CZemSnapBaseLine*, long>> Lines() const {
        std::vector<std::pair<CZemSnapBaseLine*, long>> out;
        for (int i = 0; i < result.GetLineCount(); ++i)
            out.emplace_back(result.GetSnapLine(i), result.GetSnapLineSection(i));
        return out;
    }

    // Paints the result with the tool and checks it made exactly one call,
    // `op`, at the address of the result's own position, and returned the
    // proxy's answer.
    void ExpectPaintsOnce(const char* op) {
        RecordingProxy proxy;
        proxy.nReturn = 41;
        EXPECT_EQ(Tool()->OnPaintResult(&proxy, &result), 41);
        ASSERT_EQ(proxy.calls.size(), 1u);
        EXPECT_EQ(proxy.calls[0].op, op);
        EXPECT_EQ(proxy.calls[0].pA, result.GetPosition());
    }

    CZemSnapBuffer buffer;
    CZemSnapPointList points;
    CZemSnapLineList lines;
    CZemSnapArcList arcs;
    CZemTracePointList traces;
    CZemSnapResult result;

private:
    ToolPtr m_tool;
};

// Polylines that offer no vertex (or, for the segment tools, no segment):
// every polyline tool must pass them over without reading past the count.
// Each is placed so that it would snap if its vertices were read.
struct DegenerateLine {
    const char* name;
    std::vector<D_DOT> vertices;
    bool bHasPosition;
    long nCount;  // reported as it stands, whatever the array holds
};

inline std::vector<DegenerateLine> LinesOfferingNoVertex() {
    return {
        {"GetLinePosition answers 0", {{0, 0}, {1, 0}, {1, 1}}, false, 3},
        {"no vertices", {}, true, 0},
        {"null vertex array with a count", {}, true, 3},
        {"count 0", {{0, 0}, {1, 0}, {1, 1}}, true, 0},
        {"negative count", {{0, 0}, {1, 0}, {1, 1}}, true, -2},
        {"most negative count", {{0, 0}, {1, 0}, {1, 1}}, true, std::numeric_limits<long>::min()},
    };
}

inline std::vector<DegenerateLine> LinesOfferingNoSegment() {
    std::vector<DegenerateLine> cases = LinesOfferingNoVertex();
    cases.push_back({"count 1", {{0.5, 0.5}, {1, 0}, {1, 1}}, true, 1});
    cases.push_back({"one vertex", {{0.5, 0.5}}, true, 1});
    return cases;
}

// Runs each degenerate polyline alone through the named tool with a cursor
// at (0.5, 0.5) and a wide aperture; none may snap or touch the result.
inline void ExpectDegenerateLinesOfferNothing(const char* toolName, const std::vector<DegenerateLine>& cases) {
    for (const DegenerateLine& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(toolName);
        RawCountLine* pLine = AddRawCountLine(f.buffer, c.vertices, c.nCount);
        pLine->bHasPosition = c.bHasPosition;
        f.lines.AddTail(pLine);
        EXPECT_EQ(f.Snap({0.5, 0.5}, 100.0), 0);
        f.ExpectUntouched();
    }
}

}  // namespace zemtest
