// Driving the tracking snap tools: a drawing in a snap manager that a test
// works the way a user does (snap onto a vertex, dwell two steps, move the
// cursor), and, for cases the full tool set never lets through, a hand-built
// trace list to call one tool's OnSnap with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace zemtest {
namespace tracking {

struct ObjectDeleter {
    void operator()(CObject* p) const { delete p; }
};
using OwnedObject = std::unique_ptr<CObject, ObjectDeleter>;

// A library tool created from its class name, as the tool sets create it.
class OwnedTool {
public:
    explicit OwnedTool(const char* name) {
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        if (pClass != nullptr) m_object.reset(pClass->CreateObject());
    }
    CZemBaseSnapTool* get() const { return static_cast<CZemBaseSnapTool*>(m_object.get()); }
    CZemBaseSnapTool* operator->() const { return get(); }

private:
    OwnedObject m_object;
};

inline const char* ClassName(const CZemBaseSnapTool* pTool) {
    return pTool == nullptr ? "(none)" : pTool->GetRuntimeClass()->m_lpszClassName;
}

constexpr D_DOT kUnwritten{-12345.0, 6789.0};

// A tracking point whose records a test writes itself (they are exported as
// they stand, since a point generates lines only while it has none).
class RecordTracePoint : public CZemSnapTracePoint {
public:
    void AddExtension(const CZemAnalyzeLine& record) { m_listExtension.AddTail(new CZemAnalyzeLine(record)); }
    void AddPole(const CZemAnalyzeLine& record) { m_listPoleLine.AddTail(new CZemAnalyzeLine(record)); }
    int ExtensionCount() const { return m_listExtension.GetCount(); }
    int PoleCount() const { return m_listPoleLine.GetCount(); }
};

// A filled tracking line record from a to b with its source.
inline CZemAnalyzeLine Record(D_DOT a, D_DOT b, CZemSnapBaseLine* pSource, long lSection,
                              int nKind = ANALYZELINE_LINE) {
    CZemAnalyzeLine record;
    record.m_dotStart = a;
    record.m_dotEnd = b;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dLength = std::sqrt(dx * dx + dy * dy);
    if (dLength > 0.0) record.m_dSine = dy / dLength;
    record.m_nKind = nKind;
    record.m_pSnapLine = pSource;
    record.m_lSection = lSection;
    return record;
}

// A trace list built by hand, oldest first, and one tool's call on it.
class DirectTracking {
public:
    DirectTracking() : m_portTool("CZemPortPntSnapTool") { result.SetPosition(&kUnwritten); }
    ~DirectTracking() {
        for (CZemSnapTracePoint* pPoint : m_owned) delete pPoint;
    }
    DirectTracking(const DirectTracking&) = delete;
    DirectTracking& operator=(const DirectTracking&) = delete;

    TestLine* Line(std::vector<D_DOT> vertices) { return AddLine(buffer, std::move(vertices)); }
    // Makes the line a candidate of the call.
    TestLine* Candidate(std::vector<D_DOT> vertices) {
        TestLine* pLine = Line(std::move(vertices));
        lines.AddTail(pLine);
        return pLine;
    }

    // A tracking point acquired on vertex lSection of pLine by the vertex tool.
    RecordTracePoint* Acquire(TestLine* pLine, long lSection) {
        CZemSnapResult acquired;
        acquired.SetBaseSnapTool(m_portTool.get());
        acquired.AppendLine(pLine, lSection);
        acquired.SetPosition(&pLine->vertices[static_cast<std::size_t>(lSection)]);
        return Append(acquired);
    }
    // A tracking point with no lines of its own: the records come from AddExtension / AddPole.
    RecordTracePoint* Blank() { return Append(CZemSnapResult()); }
    void AddNull() { traces.AddTail(static_cast<CZemSnapTracePoint*>(nullptr)); }

    // One call of the named tool's OnSnap on a fresh result; the tool lives
    // as long as the fixture, so the result may name it.
    int Snap(const char* toolName, D_DOT cursor, double dAperture) {
        m_tools.push_back(std::make_unique<OwnedTool>(toolName));
        pTool = m_tools.back()->get();
        result.SetNull();
        result.SetPosition(&kUnwritten);
        return pTool->OnSnap(&cursor, dAperture, &points, &lines, &traces, &result);
    }
    // Drops the tracking points' lines, as the manager does at each Snap.
    void DropLines() {
        for (CZemSnapTracePoint* pPoint : m_owned) pPoint->RemoveAllAnalyzeLine();
    }

    void ExpectUntouched() const {
        EXPECT_EQ(result.GetBaseSnapTool(), nullptr);
        EXPECT_EQ(result.GetPointCount(), 0);
        EXPECT_EQ(result.GetLineCount(), 0);
        EXPECT_EQ(result.GetPosition()->x, kUnwritten.x);
        EXPECT_EQ(result.GetPosition()->y, kUnwritten.y);
    }

    std::vector<std::pair<CZemSnapBaseLine*, long>> Lines() const {
        std::vector<std::pair<CZemSnapBaseLine*, long>> out;
        for (int i = 0; i < result.GetLineCount(); ++i)
            out.emplace_back(result.GetSnapLine(i), result.GetSnapLineSection(i));
        return out;
    }

    CZemSnapBuffer buffer;
    CZemSnapPointList points;
    CZemSnapLineList lines;
    CZemTracePointList traces;
    CZemSnapResult result;
    CZemBaseSnapTool* pTool = nullptr;  // of the last Snap

private:
    RecordTracePoint* Append(const CZemSnapResult& acquired) {
        auto pPoint = std::make_unique<RecordTracePoint>();
        pPoint->SetSnapResult(acquired);
        m_owned.push_back(pPoint.get());
        traces.AddTail(pPoint.release());
        return static_cast<RecordTracePoint*>(m_owned.back());
    }

    OwnedTool m_portTool;
    std::vector<std::unique_ptr<OwnedTool>> m_tools;
    std::vector<CZemSnapTracePoint*> m_owned;
};

// A drawing in a snap manager with the full tool set, a recording proxy and
// a recording draw-trace procedure.
class TrackingScene {
public:
    TrackingScene() {
        manager.SetExternalPaint(&proxy);
        recorder.Install(manager);
    }

    TestLine* Line(std::vector<D_DOT> vertices) { return AddLine(*manager.GetSnapBuffer(), std::move(vertices)); }
    TestPoint* Point(D_DOT position) { return AddPoint(*manager.GetSnapBuffer(), position); }
    TestArc* Arc(D_DOT center, double radius, double startDeg = 0.0, double sweepDeg = 360.0) {
        return AddArc(*manager.GetSnapBuffer(), center, radius, startDeg, sweepDeg);
    }

    // One mouse move; the proxy keeps only this snap's painting.
    enum_ZemSnapType Snap(D_DOT cursor, double dAperture) {
        proxy.calls.clear();
        pTool = nullptr;
        return manager.Snap(&cursor, dAperture, &pTool);
    }

    // The user rests on a vertex or point entity until it is acquired or
    // released: a snap right on it, then two dwell steps.
    void Dwell(D_DOT at, enum_ZemSnapType expected = SNAPTYPE_PORTPNT) {
        ASSERT_EQ(Snap(at, kDwellAperture), expected) << "at (" << at.x << ", " << at.y << ")";
        manager.SetTracePoint();
        manager.SetTracePoint();
    }

    int TraceCount() { return manager.GetSnapTraceBuffer()->GetTracePointList()->GetCount(); }
    CZemSnapResult& Result() { return *manager.GetSnapResult(); }

    void ExpectPosition(D_DOT expected, double tolerance = 0.0) {
        EXPECT_NEAR(Result().GetPosition()->x, expected.x, tolerance);
        EXPECT_NEAR(Result().GetPosition()->y, expected.y, tolerance);
    }
    std::vector<std::pair<CZemSnapBaseLine*, long>> Lines() {
        std::vector<std::pair<CZemSnapBaseLine*, long>> out;
        for (int i = 0; i < Result().GetLineCount(); ++i)
            out.emplace_back(Result().GetSnapLine(i), Result().GetSnapLineSection(i));
        return out;
    }

    static constexpr double kDwellAperture = 0.5;

    CZemSnapManager manager;
    RecordingProxy proxy;
    TraceRecorder recorder;
    CZemBaseSnapTool* pTool = nullptr;
};

// Sets the polar step for one test and puts the old one back.
class AngleStepScope {
public:
    explicit AngleStepScope(double dStep) : m_dOld(CZemSnapTracePoint::s_dAngleStep) {
        CZemSnapTracePoint::s_dAngleStep = dStep;
    }
    ~AngleStepScope() { CZemSnapTracePoint::s_dAngleStep = m_dOld; }
    AngleStepScope(const AngleStepScope&) = delete;
    AngleStepScope& operator=(const AngleStepScope&) = delete;

private:
    double m_dOld;
};

// The refusals every painting sequence that draws tracking lines shares: for
// each result line index it paints from, a missing, null, negative,
// unreadable or out-of-range entry makes it paint nothing and return 0,
// while a broken entry at an index it does not paint from changes nothing.
// pTool paints a result of two lines over 3-vertex polylines.
inline void ExpectPaintRefusals(CZemBaseSnapTool* pTool, const std::vector<int>& usedIndices) {
    CZemSnapBuffer buffer;
    struct Case {
        const char* what;
        int nBroken;  // result line index the case breaks
        bool bPaints;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 2; ++k) {
        const bool bUsed = std::find(usedIndices.begin(), usedIndices.end(), k) != usedIndices.end();
        for (const char* what : {"null line", "section -1", "GetLinePosition fails", "section = count",
                                 "section = reported count", "null array"})
            cases.push_back(Case{what, k, !bUsed});
        // A result of k lines lacks every index from k on.
        const bool bLacksUsed = std::any_of(usedIndices.begin(), usedIndices.end(), [k](int n) { return n >= k; });
        cases.push_back(Case{"missing", k, !bLacksUsed});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ClassName(pTool)) + ": line " + std::to_string(c.nBroken) + " " + c.what);
        TestLine* pLines[2] = {AddLine(buffer, {{0, 0}, {1, 0}, {2, 0}}), AddLine(buffer, {{5, 0}, {6, 0}, {7, 0}})};
        long lSections[2] = {1, 2};
        const std::string what = c.what;
        TestLine* pBroken = pLines[c.nBroken];
        if (what == "GetLinePosition fails") pBroken->bHasPosition = false;
        if (what == "section -1") lSections[c.nBroken] = -1;
        if (what == "section = count") lSections[c.nBroken] = 3;
        if (what == "section = reported count") pBroken->nReportedCount = lSections[c.nBroken];
        if (what == "null array") {
            pBroken->vertices.clear();
            pBroken->nReportedCount = 3;
        }

        CZemSnapResult result;
        result.SetBaseSnapTool(pTool);
        const int nLines = what == "missing" ? c.nBroken : 2;
        for (int k = 0; k < nLines; ++k)
            result.AppendLine(what == "null line" && k == c.nBroken ? nullptr : pLines[k], lSections[k]);
        const D_DOT at{3.0, 4.0};
        result.SetPosition(&at);

        RecordingProxy proxy;
        const int nPainted = pTool->OnPaintResult(&proxy, &result);
        if (c.bPaints) {
            EXPECT_NE(nPainted, 0);
            EXPECT_FALSE(proxy.calls.empty());
        } else {
            EXPECT_EQ(nPainted, 0);
            EXPECT_TRUE(proxy.calls.empty());
        }
        buffer.RemoveAllLine();
    }
}

}  // namespace tracking
}  // namespace zemtest
