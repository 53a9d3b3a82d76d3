// Host-side test fixtures: what a drawing program would write to use the
// library, with every answer settable so that tests can provoke edge cases.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"

namespace zemtest {

// How an entity answers IsInsideRect.
enum class Inside {
    Geometry,  // by its geometry: closed rectangle, borders included
    Always,
    Never,
};

// Host point entity: a position, a key for Compare, settable answers.
class TestPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(TestPoint)

public:
    int GetPointPosition(D_DOT* pDot) override;
    int IsInsideRect(D_RECT* pRect) override;
    int Compare(void* pKey) override;
    // With bBounds: the position as a rectangle (after onBounds has run).
    int GetBoundRect(D_RECT* pRect) override;

    D_DOT position{0.0, 0.0};
    bool bHasPosition = true;  // false: GetPointPosition answers 0
    Inside inside = Inside::Geometry;
    int nKey = 0;  // Compare matches an int* key of this value
    int nCompareCalls = 0;
    bool bBounds = false;
    int nInsideCalls = 0;
    std::function<void()> onIsInsideRect;  // host code run first by IsInsideRect
    std::function<void()> onGetPointPosition;
    std::function<void()> onBounds;  // host code run first by GetBoundRect

    static int s_nLive;  // constructed and not yet destroyed

protected:
    TestPoint();
    ~TestPoint() override;
};

// A class derived from TestPoint, for the exact-class rules.
class DerivedTestPoint : public TestPoint {
    DECLARE_DYNCREATE(DerivedTestPoint)

protected:
    DerivedTestPoint() = default;
    ~DerivedTestPoint() override = default;
};

// Host polyline entity: its vertices, settable answers.
class TestLine : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(TestLine)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override;
    int IsInsideRect(D_RECT* pRect) override;
    int Compare(void* pKey) override;
    // With bBounds: the vertices' box (0 without vertices).
    int GetBoundRect(D_RECT* pRect) override;

    std::vector<D_DOT> vertices;
    bool bBounds = false;
    int nInsideCalls = 0;
    bool bHasPosition = true;  // false: GetLinePosition answers 0
    long nReportedCount = -1;  // >= 0: the count GetLinePosition reports instead of the real one
    Inside inside = Inside::Geometry;
    int nKey = 0;
    int nCompareCalls = 0;
    int nPositionCalls = 0;
    std::function<void()> onGetLinePosition;  // host code run first by GetLinePosition

    static int s_nLive;

protected:
    TestLine();
    ~TestLine() override;
};

// Host arc entity: its geometry as GetArcGeometry hands it out, settable
// answers. Inside a rectangle by zemref::ArcMeetsRect; with bBounds, by
// zemref::ArcBounds too, which it then answers as its bounds.
class TestArc : public CZemSnapBaseArc {
    DECLARE_DYNCREATE(TestArc)

public:
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override;
    int IsInsideRect(D_RECT* pRect) override;
    int Compare(void* pKey) override;
    // With bBounds: zemref::ArcBounds (after onBounds has run).
    int GetBoundRect(D_RECT* pRect) override;

    D_DOT center{0.0, 0.0};
    double radius = 1.0;
    double startDeg = 0.0;
    double sweepDeg = 360.0;
    bool bHasGeometry = true;  // false: GetArcGeometry answers 0
    Inside inside = Inside::Geometry;
    int nKey = 0;
    int nCompareCalls = 0;
    int nGeometryCalls = 0;
    bool bBounds = false;
    int nInsideCalls = 0;
    std::function<void()> onIsInsideRect;  // host code run first by IsInsideRect
    std::function<void()> onBounds;        // host code run first by GetBoundRect

    static int s_nLive;

protected:
    TestArc();
    ~TestArc() override;
};

// A class derived from TestArc, for the exact-class rules.
class DerivedTestArc : public TestArc {
    DECLARE_DYNCREATE(DerivedTestArc)

protected:
    DerivedTestArc() = default;
    ~DerivedTestArc() override = default;
};

// Polyline-rectangle rule of the fixtures (and of zemsnap): a vertex in the
// closed rectangle, or a segment that crosses or touches it.
bool SegmentTouchesRect(const D_DOT& a, const D_DOT& b, const D_RECT& r);

// Registers a host point or polyline in the buffer and fills it.
TestPoint* AddPoint(CZemSnapBuffer& buffer, D_DOT position);
TestLine* AddLine(CZemSnapBuffer& buffer, std::vector<D_DOT> vertices);
// Registers a host arc (a full circle by default) in the buffer and fills it.
TestArc* AddArc(CZemSnapBuffer& buffer, D_DOT center, double radius, double startDeg = 0.0, double sweepDeg = 360.0);

// One call the library made on the paint proxy.
struct PaintCall {
    std::string op;             // "PaintPoint", "PaintExtendLine", ...
    D_DOT a{0.0, 0.0};          // position, or "from"
    D_DOT b{0.0, 0.0};          // "to" of the line operations
    const D_DOT* pA = nullptr;  // the addresses the library passed
    const D_DOT* pB = nullptr;
};

// Paint proxy that records every call and answers nReturn.
class RecordingProxy : public CZemPaintProxy {
public:
    int PaintPortPnt(D_DOT* p) override { return Record("PaintPortPnt", p); }
    int PaintArcEndPnt(D_DOT* p) override { return Record("PaintArcEndPnt", p); }
    int PaintExtendLine(D_DOT* f, D_DOT* t) override { return Record("PaintExtendLine", f, t); }
    int PaintPoleLine(D_DOT* f, D_DOT* t) override { return Record("PaintPoleLine", f, t); }
    int PaintIntersectPnt(D_DOT* p) override { return Record("PaintIntersectPnt", p); }
    int PaintTracePnt(D_DOT* p) override { return Record("PaintTracePnt", p); }
    int PaintMidPnt(D_DOT* p) override { return Record("PaintMidPnt", p); }
    int PaintFootPnt(D_DOT* p) override { return Record("PaintFootPnt", p); }
    int PaintPoint(D_DOT* p) override { return Record("PaintPoint", p); }
    int PaintCenterPnt(D_DOT* p) override { return Record("PaintCenterPnt", p); }
    int PaintQuadrantPnt(D_DOT* p) override { return Record("PaintQuadrantPnt", p); }
    int PaintArcMidPnt(D_DOT* p) override { return Record("PaintArcMidPnt", p); }
    int PaintNearCurvePnt(D_DOT* p) override { return Record("PaintNearCurvePnt", p); }
    int PaintTangentPnt(D_DOT* p) override { return Record("PaintTangentPnt", p); }
    int PaintPerpendicularPnt(D_DOT* p) override { return Record("PaintPerpendicularPnt", p); }

    // The operation names, in call order.
    std::vector<std::string> Ops() const;

    std::vector<PaintCall> calls;
    int nReturn = 7;

private:
    int Record(const char* op, D_DOT* a, D_DOT* b = nullptr);
};

// One call of the draw-trace procedure.
struct TraceEvent {
    long hWnd;
    double x;
    double y;
    int bAdded;
    long lUser;
};

// Records DrawTraceProc calls. Install with Install(); the user value
// carries the recorder's address.
class TraceRecorder {
public:
    static void Proc(long hWnd, double x, double y, int bAdded, long lUser);
    void Install(CZemSnapTraceBuffer& buffer, HWND hWnd = nullptr);
    void Install(CZemSnapManager& manager, HWND hWnd = nullptr);
    long UserValue() const;

    std::vector<TraceEvent> events;
};

}  // namespace zemtest
