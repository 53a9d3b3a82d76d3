// The host's snappable entities: a point and a polyline that carry their
// scene id, and answer the library with the documented inside rules.
//
// Inside rules (part of the scene format, so that others can reproduce a
// replay):
//  - a point is inside a rectangle when it lies in it, borders included;
//  - a polyline is inside when one of its vertices lies in the closed
//    rectangle or one of its segments crosses or touches it, decided
//    exactly (no rounding error changes the answer).
// Both answer their bounds (the position; the vertices' box), so the
// library's spatial index narrows every snap down to what is near the
// cursor. They are filled once, right after they are appended, which the
// buffer takes in before the next snap without an update call.
//
// Entities are created by CZemSnapBuffer from their runtime class; use
// AddHostPoint / AddHostPolyline to register and fill one.
#pragma once

#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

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

class CZemHostPolyline : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(CZemHostPolyline)

public:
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
    int m_nId = -1;
    std::vector<D_DOT> m_vertices;
    D_RECT m_bounds{0.0, 0.0, 0.0, 0.0};  // of the vertices; meaningless when there are none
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

// The scene id of an entity a result names; -1 for null or a foreign class.
int HostPointId(const CZemSnapBasePoint* pPoint);
int HostPolylineId(const CZemSnapBaseLine* pLine);

}  // namespace zemsnap
