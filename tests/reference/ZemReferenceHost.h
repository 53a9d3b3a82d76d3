// What the differential test and the benchmark share: a plain host (point and
// polyline entities with a scene id), a scene description that can be loaded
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

namespace zemref {

// A tracking point of a scene: a result of the tracing tool naming polyline
// nLine at vertex lSection (no line when nLine is -1) and, when nPoint is not
// -1, that point entity; its position is the vertex when bAtVertex is set
// (and the vertex exists), else position.
struct TracePlan {
    int nLine = -1;
    long lSection = 0;
    int nPoint = -1;
    bool bAtVertex = true;
    D_DOT position{0.0, 0.0};
};

struct Scene {
    std::vector<D_DOT> points;
    std::vector<std::vector<D_DOT>> polylines;
    std::vector<TracePlan> traces;  // oldest first
    double dAngleStep = 90.0;       // CZemSnapTracePoint::s_dAngleStep while the scene is snapped
    bool bAlwaysInside = false;     // every polyline accepts every rectangle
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
    std::vector<int> lines;   // scene ids
    std::vector<long> sections;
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
