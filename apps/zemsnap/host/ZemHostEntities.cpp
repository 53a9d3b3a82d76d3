#include "host/ZemHostEntities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "host/ZemExactGeometry.h"
#include "host/ZemScene.h"

// The runtime classes defined here let the buffer create entities from RUNTIME_CLASS and let the
// id functions recognize them with IsKindOf.
IMPLEMENT_DYNCREATE(CZemHostPoint, CZemSnapBasePoint)
IMPLEMENT_DYNCREATE(CZemHostPolyline, CZemSnapBaseLine)
IMPLEMENT_DYNCREATE(CZemHostArc, CZemSnapBaseArc)

int CZemHostPoint::GetPointPosition(D_DOT* pDot) {
    if (pDot == nullptr) return 0;
    *pDot = m_position;
    return 1;
}

int CZemHostPoint::IsInsideRect(D_RECT* pRect) {
    return pRect != nullptr && zemsnap::PointInRect(m_position, *pRect) ? 1 : 0;
}

// The key is read as an int, so the caller must pass a pointer to one; null matches nothing.
int CZemHostPoint::Compare(void* pKey) { return pKey != nullptr && *static_cast<int*>(pKey) == m_nId ? 1 : 0; }

void CZemHostPoint::Set(int nId, D_DOT position) {
    m_nId = nId;
    m_position = position;
}

// Lends the polyline's own storage instead of a copy: the pointer holds only until Set replaces
// the vertices or the entity is destroyed.
int CZemHostPolyline::GetLinePosition(D_DOT** ppDots, long* pCount) {
    if (ppDots == nullptr || pCount == nullptr || m_vertices.empty()) return 0;
    *ppDots = m_vertices.data();
    *pCount = static_cast<long>(m_vertices.size());
    return 1;
}

int CZemHostPolyline::IsInsideRect(D_RECT* pRect) {
    if (pRect == nullptr || m_vertices.empty()) return 0;
    const D_RECT& r = *pRect;
    // The vertices' bounding box misses the rectangle: no segment can touch it.
    if (zemsnap::BlockBounds::MissesBox(m_bounds, r)) return 0;
    if (m_vertices.size() == 1) return zemsnap::PointInRect(m_vertices.front(), r) ? 1 : 0;
    if (m_vertices.size() >= kBlockedMinVertices &&
        (m_blocks.IsBuilt() || m_blocks.Build(m_vertices.data(), m_vertices.size())))
        return TouchesByBlocks(r) ? 1 : 0;
    return TouchesSegments(0, m_vertices.size() - 1, r) ? 1 : 0;
}

bool CZemHostPolyline::TouchesSegments(std::size_t nFirst, std::size_t nEnd, const D_RECT& r) const {
    for (std::size_t i = nFirst; i < nEnd; ++i) {
        if (zemsnap::SegmentTouchesRect(m_vertices[i], m_vertices[i + 1], r)) return true;
    }
    return false;
}

// SegmentTouchesRect first clips the rectangle to the segment's box with
// exact max and min, so it refuses a rectangle lying wholly to one side of
// that box: the condition under which the blocks skip only refused segments.
bool CZemHostPolyline::TouchesByBlocks(const D_RECT& r) const {
    return m_blocks.AnyTouches(r, m_vertices.size() - 1,
                               [&](std::size_t nFirst, std::size_t nEnd) { return TouchesSegments(nFirst, nEnd, r); });
}

int CZemHostPolyline::Compare(void* pKey) { return pKey != nullptr && *static_cast<int*>(pKey) == m_nId ? 1 : 0; }

void CZemHostPolyline::Set(int nId, std::vector<D_DOT> vertices) {
    m_nId = nId;
    m_vertices = std::move(vertices);
    // The block bounds belong to the old vertices; the next IsInsideRect of a
    // long polyline builds them anew.
    m_blocks.Clear();
    if (m_vertices.empty()) {
        m_bounds = D_RECT{0.0, 0.0, 0.0, 0.0};
        return;
    }
    m_bounds = D_RECT{m_vertices[0].x, m_vertices[0].y, m_vertices[0].x, m_vertices[0].y};
    for (const D_DOT& v : m_vertices) {
        m_bounds.minX = std::min(m_bounds.minX, v.x);
        m_bounds.minY = std::min(m_bounds.minY, v.y);
        m_bounds.maxX = std::max(m_bounds.maxX, v.x);
        m_bounds.maxY = std::max(m_bounds.maxY, v.y);
    }
}

int CZemHostPoint::GetBoundRect(D_RECT* pRect) {
    if (pRect == nullptr) return 0;
    *pRect = D_RECT{m_position.x, m_position.y, m_position.x, m_position.y};
    return 1;
}

int CZemHostPolyline::GetBoundRect(D_RECT* pRect) {
    if (pRect == nullptr || m_vertices.empty()) return 0;
    *pRect = m_bounds;
    return 1;
}

int CZemHostArc::GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) {
    // Checked together before the first write, so a refused call leaves all outputs untouched.
    if (pCenter == nullptr || pRadius == nullptr || pStartDeg == nullptr || pSweepDeg == nullptr) return 0;
    *pCenter = m_center;
    *pRadius = m_dRadius;
    *pStartDeg = m_dStartDeg;
    *pSweepDeg = m_dSweepDeg;
    return 1;
}

int CZemHostArc::IsInsideRect(D_RECT* pRect) { return pRect != nullptr && m_exact.TouchesRect(*pRect) ? 1 : 0; }

// Sound bounds: IsInsideRect is ExactArc::TouchesRect, whose first test
// refuses, as it stands, every rectangle that lies wholly to one side of the
// box GetBox hands out (rect.minX > box.maxX, rect.maxX < box.minX, and the
// same in y): exactly the rectangles that do not meet the closed box. So
// whatever IsInsideRect accepts meets the rectangle answered here, borders
// included. The box is also true to the rule: each of its sides is the
// double nearest c - r (or c + r), within half a unit in the last place,
// moved outwards by 2^-50 of its magnitude (at least four units in the last
// place) and 2^-1000 more, before the one rounding of that sum, which costs
// at most half a unit more (2^-1075 below the normal range). It therefore
// holds the exact circle's box, and with it the center and every point of
// the arc, which are all the rule can accept. Geometry the rule refuses
// altogether (ExactArc's unusable arcs) answers "unknown": its IsInsideRect
// refuses every rectangle anyway.
int CZemHostArc::GetBoundRect(D_RECT* pRect) {
    if (pRect == nullptr) return 0;
    return m_exact.GetBox(pRect) ? 1 : 0;
}

int CZemHostArc::Compare(void* pKey) { return pKey != nullptr && *static_cast<int*>(pKey) == m_nId ? 1 : 0; }

void CZemHostArc::Set(int nId, const zemsnap::Arc& arc) {
    m_nId = nId;
    m_center = arc.center;
    m_dRadius = arc.radius;
    m_dStartDeg = arc.bFull ? 0.0 : arc.startDeg;
    m_dSweepDeg = zemsnap::ArcSweep(arc);
    // Rebuilt last, from the members just stored: IsInsideRect consults only m_exact, which would
    // otherwise still describe the previous arc.
    m_exact = zemsnap::ExactArc(m_center, m_dRadius, m_dStartDeg, m_dSweepDeg);
}

namespace zemsnap {

bool PointInRect(const D_DOT& p, const D_RECT& r) {
    // A NaN coordinate or side fails its comparison, so the point counts as outside.
    return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
}

bool SegmentTouchesRect(const D_DOT& a, const D_DOT& b, const D_RECT& r) {
    // The part of the rectangle inside the segment's bounding box: the
    // segment touches the rectangle exactly when it touches that part, whose
    // corners are finite and near the segment whatever the rectangle's size.
    // max and min are exact; a NaN in the rectangle empties the part.
    const double minX = std::max(r.minX, std::min(a.x, b.x));
    const double maxX = std::min(r.maxX, std::max(a.x, b.x));
    const double minY = std::max(r.minY, std::min(a.y, b.y));
    const double maxY = std::min(r.maxY, std::max(a.y, b.y));
    // std::max and std::min return their first argument when a comparison with NaN fails, so the
    // rectangle's side must stay first above; the negated test then refuses the NaN.
    if (!(minX <= maxX && minY <= maxY)) return false;
    // Exact shortcuts: an end point in the rectangle, or a segment along an
    // axis, which is its own bounding box.
    if (PointInRect(a, r) || PointInRect(b, r) || a.x == b.x || a.y == b.y) return true;
    // The segment misses the box exactly when all four corners lie strictly
    // on one side of its carrier; the signs are exact.
    const D_DOT corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    // A corner on the carrier has sign 0 and joins neither count, so mere contact is a touch. For
    // (0, 0)-(4, 4) and the rectangle 3..6 by 0..1, the part is 3..4 by 0..1; its corners give
    // -12, -16, -12 and -8, so nRight is 4 and the answer is false.
    int nLeft = 0;
    int nRight = 0;
    for (const D_DOT& corner : corners) {
        const int side = OrientationSign(a, b, corner);
        nLeft += side > 0 ? 1 : 0;
        nRight += side < 0 ? 1 : 0;
    }
    return nLeft < 4 && nRight < 4;
}

CZemHostPoint* AddHostPoint(CZemSnapBuffer& buffer, int nId, D_DOT position) {
    // The count before the append is the new entity's index; unless it grew by exactly one, there
    // is nothing to fetch and fill.
    const int nBefore = buffer.GetPointCount();
    buffer.AppendPoint(RUNTIME_CLASS(CZemHostPoint));
    if (buffer.GetPointCount() != nBefore + 1) throw std::bad_alloc();
    auto* pPoint = static_cast<CZemHostPoint*>(buffer.GetPointAt(nBefore));
    pPoint->Set(nId, position);
    return pPoint;
}

CZemHostPolyline* AddHostPolyline(CZemSnapBuffer& buffer, int nId, std::vector<D_DOT> vertices) {
    const int nBefore = buffer.GetLineCount();
    buffer.AppendLine(RUNTIME_CLASS(CZemHostPolyline));
    if (buffer.GetLineCount() != nBefore + 1) throw std::bad_alloc();
    auto* pLine = static_cast<CZemHostPolyline*>(buffer.GetLineAt(nBefore));
    // The vertices are moved on into the entity, so the parameter must not be read afterwards.
    pLine->Set(nId, std::move(vertices));
    return pLine;
}

CZemHostArc* AddHostArc(CZemSnapBuffer& buffer, int nId, const Arc& arc) {
    const int nBefore = buffer.GetArcCount();
    buffer.AppendArc(RUNTIME_CLASS(CZemHostArc));
    if (buffer.GetArcCount() != nBefore + 1) throw std::bad_alloc();
    auto* pArc = static_cast<CZemHostArc*>(buffer.GetArcAt(nBefore));
    pArc->Set(nId, arc);
    return pArc;
}

int HostPointId(const CZemSnapBasePoint* pPoint) {
    // The class check must precede the cast, as the library's pointer may name an entity of
    // another class.
    if (pPoint == nullptr || !pPoint->IsKindOf(RUNTIME_CLASS(CZemHostPoint))) return -1;
    return static_cast<const CZemHostPoint*>(pPoint)->GetId();
}

int HostPolylineId(const CZemSnapBaseLine* pLine) {
    if (pLine == nullptr || !pLine->IsKindOf(RUNTIME_CLASS(CZemHostPolyline))) return -1;
    return static_cast<const CZemHostPolyline*>(pLine)->GetId();
}

int HostArcId(const CZemSnapBaseArc* pArc) {
    if (pArc == nullptr || !pArc->IsKindOf(RUNTIME_CLASS(CZemHostArc))) return -1;
    return static_cast<const CZemHostArc*>(pArc)->GetId();
}

int HostArcIdOfPartLine(const CZemSnapBaseLine* pLine, long* pPart) {
    // The part goes to a local first, so the caller's variable changes only once a host arc with
    // an id of 0 or more is found.
    long lPart = 0;
    const int nId = HostArcId(CZemSnapBaseArc::FromPartLine(pLine, &lPart));
    if (nId >= 0 && pPart != nullptr) *pPart = lPart;
    return nId;
}

}  // namespace zemsnap
