// The host's snappable entities: a point, a polyline and an arc that carry
// their scene id, and answer the library with the documented inside rules.
//
// Inside rules (part of the scene format, so that others can reproduce a
// replay):
//  - a point is inside a rectangle when it lies in it, borders included;
//  - a polyline is inside when one of its vertices lies in the closed
//    rectangle or one of its segments crosses or touches it;
//  - an arc (a circle included) is inside when its center lies in the closed
//    rectangle or the closed arc shares a point with it (ZemExactArc.h);
// all decided exactly (no rounding error changes the answer).
// Every entity answers its bounds (the position; the vertices' box; the
// box of an arc's whole circle), so the library's spatial index narrows
// every snap down to what is near the cursor. They are filled once, right
// after they are appended, which the buffer takes in before the next snap
// without an update call; a host that fills one again afterwards (Set)
// makes the buffer's update call for it.
//
// Entities are created by CZemSnapBuffer from their runtime class; use
// AddHostPoint / AddHostPolyline / AddHostArc to register and fill one.
#pragma once

#include <cstddef>
#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

#include "host/ZemBlockBounds.h"
#include "host/ZemExactArc.h"

namespace zemsnap {
struct Arc;
}

class CZemHostPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(CZemHostPoint)

public:
    int GetPointPosition(D_DOT* pDot) override;
    int IsInsideRect(D_RECT* pRect) override;
    // The key is an int*: matches when it points at this entity's id.
    int Compare(void* pKey) override;
    int GetBoundRect(D_RECT* pRect) override;

    void Set(int nId, D_DOT position);
    int GetId() const { return m_nId; }
    const D_DOT& GetPosition() const { return m_position; }

protected:
    CZemHostPoint() = default;
    ~CZemHostPoint() override = default;

private:
    int m_nId = -1;
    D_DOT m_position{0.0, 0.0};
};

// A long polyline answers IsInsideRect through the bounds of blocks of
// consecutive segments, and of groups of blocks, instead of walking every
// segment: built on the first call after Set (which drops them, and is the
// only way its vertices change), they skip only segments the rule refuses
// anyway, so every answer is the walk's.
class CZemHostPolyline : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(CZemHostPolyline)

public:
    // Polylines of at least this many vertices keep block bounds; shorter
    // ones walk their segments.
    static constexpr std::size_t kBlockedMinVertices = 256;
    // Segments per block (the last one may hold fewer) and blocks per group.
    static constexpr std::size_t kSegmentsPerBlock = zemsnap::BlockBounds::kSegmentsPerBlock;
    static constexpr std::size_t kBlocksPerGroup = zemsnap::BlockBounds::kBlocksPerGroup;
    static constexpr std::size_t kGroupsPerSection = zemsnap::BlockBounds::kGroupsPerSection;

    // Hands out the vertex array; 0 (nothing written) for a polyline without
    // vertices.
    int GetLinePosition(D_DOT** ppDots, long* pCount) override;
    int IsInsideRect(D_RECT* pRect) override;
    // The key is an int*: matches when it points at this entity's id.
    int Compare(void* pKey) override;
    // The vertices' box; 0 (unknown) for a polyline without vertices.
    int GetBoundRect(D_RECT* pRect) override;

    void Set(int nId, std::vector<D_DOT> vertices);
    int GetId() const { return m_nId; }
    const std::vector<D_DOT>& GetVertices() const { return m_vertices; }

protected:
    CZemHostPolyline() = default;
    ~CZemHostPolyline() override = default;

private:
    bool TouchesSegments(std::size_t nFirst, std::size_t nEnd, const D_RECT& r) const;
    bool TouchesByBlocks(const D_RECT& r) const;

    int m_nId = -1;
    std::vector<D_DOT> m_vertices;
    D_RECT m_bounds{0.0, 0.0, 0.0, 0.0};  // of the vertices; meaningless when there are none
    zemsnap::BlockBounds m_blocks;        // empty until the first IsInsideRect of a long polyline
};

// An arc or a circle: the library gets the scene's center and radius, the
// start angle and the sweep of zemsnap::ArcSweep (counterclockwise, above 0
// and at most 360; 360 is the full circle).
class CZemHostArc : public CZemSnapBaseArc {
    DECLARE_DYNCREATE(CZemHostArc)

public:
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override;
    int IsInsideRect(D_RECT* pRect) override;
    // The key is an int*: matches when it points at this entity's id.
    int Compare(void* pKey) override;
    // The box of the whole circle, widened for rounding (ExactArc::GetBox);
    // 0 (unknown) for geometry that touches no rectangle.
    int GetBoundRect(D_RECT* pRect) override;

    void Set(int nId, const zemsnap::Arc& arc);
    int GetId() const { return m_nId; }
    const D_DOT& GetCenter() const { return m_center; }
    double GetRadius() const { return m_dRadius; }
    double GetStartDeg() const { return m_dStartDeg; }
    double GetSweepDeg() const { return m_dSweepDeg; }

protected:
    CZemHostArc() = default;
    ~CZemHostArc() override = default;

private:
    int m_nId = -1;
    D_DOT m_center{0.0, 0.0};
    double m_dRadius = 1.0;
    double m_dStartDeg = 0.0;
    double m_dSweepDeg = 360.0;
    zemsnap::ExactArc m_exact{D_DOT{0.0, 0.0}, 1.0, 0.0, 360.0};
};

namespace zemsnap {

// The closed-rectangle test of a point, borders included.
bool PointInRect(const D_DOT& p, const D_RECT& r);

// True when the segment a-b (closed) and the closed rectangle share a point,
// decided exactly: no rounding changes the answer, so any other exact
// implementation of the rule agrees on every input. A segment of zero length
// is its end point; a rectangle with minX > maxX or minY > maxY (a negative
// aperture) holds no point, nor does one with a NaN side.
bool SegmentTouchesRect(const D_DOT& a, const D_DOT& b, const D_RECT& r);

// Registers a host entity in the buffer and fills it. Throws std::bad_alloc
// when the buffer refuses the append (the only way it can: a failed creation).
CZemHostPoint* AddHostPoint(CZemSnapBuffer& buffer, int nId, D_DOT position);
CZemHostPolyline* AddHostPolyline(CZemSnapBuffer& buffer, int nId, std::vector<D_DOT> vertices);
CZemHostArc* AddHostArc(CZemSnapBuffer& buffer, int nId, const Arc& arc);

// The scene id of an entity a result names; -1 for null or a foreign class.
int HostPointId(const CZemSnapBasePoint* pPoint);
int HostPolylineId(const CZemSnapBaseLine* pLine);
int HostArcId(const CZemSnapBaseArc* pArc);
// For the stand-in line of a host arc's point (CZemSnapBaseArc::GetPartLine,
// which tracking lines from that point name): the arc's scene id, with the
// part through pPart; -1 (and *pPart untouched) for any other line.
int HostArcIdOfPartLine(const CZemSnapBaseLine* pLine, long* pPart);

}  // namespace zemsnap
