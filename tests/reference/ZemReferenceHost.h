// What the differential test and the benchmark share: a plain host (point,
// polyline and arc entities with a scene id), a scene description that can be loaded
// into any number of managers alike, and the outcome of one Snap in a form
// that compares across managers (entities by scene id, the position by its
// bits, the tool by its library class).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"

// A point entity: inside a rectangle when it lies in it, borders included.
// Its bounds are its position, unless m_bAnswerBounds is cleared.
class CZemRefPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(CZemRefPoint)

public:
    int GetPointPosition(D_DOT* pDot) override;
    int IsInsideRect(D_RECT* pRect) override;
    int GetBoundRect(D_RECT* pRect) override;

    int m_nId = -1;
    D_DOT m_position{0.0, 0.0};
    bool m_bAnswerBounds = true;

protected:
    CZemRefPoint() = default;
    ~CZemRefPoint() override = default;
};

// A polyline entity. Inside a rectangle when a vertex lies in it or a segment
// crosses or touches it (its bounding box first), or always when
// m_bAlwaysInside is set; a polyline with a non-finite coordinate is always
// inside, so that such geometry reaches the tools. Its bounds are its
// vertices' box, unless m_bAnswerBounds is cleared or it is always inside.
class CZemRefPolyline : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(CZemRefPolyline)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override;
    int IsInsideRect(D_RECT* pRect) override;
    int GetBoundRect(D_RECT* pRect) override;

    void Set(int nId, const std::vector<D_DOT>& vertices, bool bAlwaysInside);

    int m_nId = -1;
    std::vector<D_DOT> m_vertices;
    bool m_bAlwaysInside = false;
    bool m_bNonFinite = false;
    bool m_bAnswerBounds = true;
    D_RECT m_bounds{0.0, 0.0, 0.0, 0.0};

protected:
    CZemRefPolyline() = default;
    ~CZemRefPolyline() override = default;
};

// An arc entity: inside a rectangle when zemref::ArcMeetsRect says so, or
// always when m_bAlwaysInside is set. With m_bAnswerBounds (off by default,
// so that code that changes the fields after a snap needs no update call) it
// answers zemref::ArcBounds as its bounds, and the rectangle must also meet
// them to be inside.
class CZemRefArc : public CZemSnapBaseArc {
    DECLARE_DYNCREATE(CZemRefArc)

public:
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override;
    int IsInsideRect(D_RECT* pRect) override;
    int GetBoundRect(D_RECT* pRect) override;

    int m_nId = -1;
    D_DOT m_center{0.0, 0.0};
    double m_dRadius = 1.0;
    double m_dStartDeg = 0.0;
    double m_dSweepDeg = 360.0;
    bool m_bAlwaysInside = false;
    bool m_bAnswerBounds = false;

protected:
    CZemRefArc() = default;
    ~CZemRefArc() override = default;
};

namespace zemref {

// The polyline's rule for one segment: the segment's bounding box overlaps
// the closed rectangle and the rectangle's corners do not all lie strictly on
// one side of its carrier.
bool SegmentTouches(const D_DOT& a, const D_DOT& b, const D_RECT& r);

// Whether the closed rectangle holds the arc's center or a point of the arc
// (an end, a quadrant point, or a point where the circle crosses an edge,
// kept where the arc covers it), as the library's kernel computes them: the
// rule the library asks of a host's arcs. Geometry the library refuses meets
// nothing.
bool ArcMeetsRect(D_DOT center, double dRadius, double dStartDeg, double dSweepDeg, const D_RECT& rect);

// The box of the arc's whole circle widened by twice the kernel's touching
// allowance at the arc's own magnitude: it holds what ArcMeetsRect accepts of
// every rectangle no larger in magnitude than the arc (and may be NaN or
// infinite for geometry the library refuses).
D_RECT ArcBounds(D_DOT center, double dRadius);

// An arc of a scene, as CZemSnapBaseArc::GetArcGeometry gives it.
struct ArcPlan {
    D_DOT center{0.0, 0.0};
    double dRadius = 1.0;
    double dStartDeg = 0.0;
    double dSweepDeg = 360.0;
};

// A tracking point of a scene: a result of the tracing tool naming polyline
// nLine at vertex lSection (no line when nLine is -1), arc nArc with part
// lArcPart (no arc when nArc is -1) and, when nPoint is not -1, that point
// entity; its position is the vertex, or else the arc's part, when bAtVertex
// is set (and it exists), else position.
struct TracePlan {
    int nLine = -1;
    long lSection = 0;
    int nPoint = -1;
    bool bAtVertex = true;
    D_DOT position{0.0, 0.0};
    int nArc = -1;
    long lArcPart = ARCPART_CENTER;
};

struct Scene {
    std::vector<D_DOT> points;
    std::vector<std::vector<D_DOT>> polylines;
    std::vector<ArcPlan> arcs;
    std::vector<TracePlan> traces;  // oldest first
    double dAngleStep = 90.0;       // CZemSnapTracePoint::s_dAngleStep while the scene is snapped
    bool bAlwaysInside = false;     // every polyline and arc accepts every rectangle
};

// Replaces the manager's entities with the scene's (ids = their index in the
// scene, buffer index = id) and acquires its tracking points with pTraceTool as their
// results' tool (which must outlive the manager's tracking points). The
// trace buffer's maximum is raised to hold them all.
void LoadScene(CZemSnapManager& manager, const Scene& scene, CZemBaseSnapTool* pTraceTool);

// Replaces the manager's tracking points with traces (on the entities a
// LoadScene of scene registered first in the buffer).
void SetTraces(CZemSnapManager& manager, const Scene& scene, const std::vector<TracePlan>& traces,
               CZemBaseSnapTool* pTraceTool);

// The outcome of one Snap or one tool's OnSnap.
struct Outcome {
    bool bSnapped = false;
    int nType = 0;            // the returned snap type (a reference tool: its library twin's)
    std::string toolClass;    // the library class of the winning tool
    std::vector<int> points;  // scene ids
    std::vector<int> lines;   // scene ids (an arc's, for an arc's part line)
    std::vector<long> sections;
    std::vector<long> lineParts;  // per line: the arc part when it is an arc's part line, else -1
    std::vector<int> arcs;        // scene ids
    std::vector<long> arcParts;
    std::uint64_t xBits = 0, yBits = 0;
    double x = 0.0, y = 0.0;

    bool operator==(const Outcome& other) const;
    bool operator!=(const Outcome& other) const { return !(*this == other); }
    std::string Describe() const;
};

// The outcome of a manager's Snap: pTool is what Snap wrote to its tool
// argument (null before the call), type what it returned.
Outcome CaptureSnap(CZemSnapManager& manager, enum_ZemSnapType type, CZemBaseSnapTool* pTool);
// The outcome of a tool's OnSnap with the result it filled.
Outcome CaptureTool(int nReturned, const CZemSnapResult& result);

// One Snap of the manager, captured.
Outcome SnapOnce(CZemSnapManager& manager, D_DOT cursor, double dAperture);

}  // namespace zemref
