#include "host/ZemHostEntities.h"

#include <algorithm>
#include <new>
#include <utility>

IMPLEMENT_DYNCREATE(CZemHostPoint, CZemSnapBasePoint)
IMPLEMENT_DYNCREATE(CZemHostPolyline, CZemSnapBaseLine)

int CZemHostPoint::GetPointPosition(D_DOT* pDot) {
    if (pDot == nullptr) return 0;
    *pDot = m_position;
    return 1;
}

int CZemHostPoint::IsInsideRect(D_RECT* pRect) {
    return pRect != nullptr && zemsnap::PointInRect(m_position, *pRect) ? 1 : 0;
}

int CZemHostPoint::Compare(void* pKey) { return pKey != nullptr && *static_cast<int*>(pKey) == m_nId ? 1 : 0; }

void CZemHostPoint::Set(int nId, D_DOT position) {
    m_nId = nId;
    m_position = position;
}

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
    if (m_bounds.maxX < r.minX || m_bounds.minX > r.maxX || m_bounds.maxY < r.minY || m_bounds.minY > r.maxY) return 0;
    if (m_vertices.size() == 1) return zemsnap::PointInRect(m_vertices.front(), r) ? 1 : 0;
    for (std::size_t i = 0; i + 1 < m_vertices.size(); ++i) {
        if (zemsnap::SegmentTouchesRect(m_vertices[i], m_vertices[i + 1], r)) return 1;
    }
    return 0;
}

int CZemHostPolyline::Compare(void* pKey) { return pKey != nullptr && *static_cast<int*>(pKey) == m_nId ? 1 : 0; }

void CZemHostPolyline::Set(int nId, std::vector<D_DOT> vertices) {
    m_nId = nId;
    m_vertices = std::move(vertices);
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

namespace zemsnap {

bool PointInRect(const D_DOT& p, const D_RECT& r) {
    return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
}

namespace {

// Sign of the cross product (b - a) x (c - a): which side of the carrier of
// a-b the point c lies on (0 on it).
int SideOf(const D_DOT& a, const D_DOT& b, double cx, double cy) {
    const double cross = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
    return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
}

}  // namespace

bool SegmentTouchesRect(const D_DOT& a, const D_DOT& b, const D_RECT& r) {
    if (std::max(a.x, b.x) < r.minX || std::min(a.x, b.x) > r.maxX) return false;
    if (std::max(a.y, b.y) < r.minY || std::min(a.y, b.y) > r.maxY) return false;
    const int s1 = SideOf(a, b, r.minX, r.minY);
    const int s2 = SideOf(a, b, r.maxX, r.minY);
    const int s3 = SideOf(a, b, r.maxX, r.maxY);
    const int s4 = SideOf(a, b, r.minX, r.maxY);
    const bool allLeft = s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0;
    const bool allRight = s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0;
    return !allLeft && !allRight;
}

CZemHostPoint* AddHostPoint(CZemSnapBuffer& buffer, int nId, D_DOT position) {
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
    pLine->Set(nId, std::move(vertices));
    return pLine;
}

int HostPointId(const CZemSnapBasePoint* pPoint) {
    if (pPoint == nullptr || !pPoint->IsKindOf(RUNTIME_CLASS(CZemHostPoint))) return -1;
    return static_cast<const CZemHostPoint*>(pPoint)->GetId();
}

int HostPolylineId(const CZemSnapBaseLine* pLine) {
    if (pLine == nullptr || !pLine->IsKindOf(RUNTIME_CLASS(CZemHostPolyline))) return -1;
    return static_cast<const CZemHostPolyline*>(pLine)->GetId();
}

}  // namespace zemsnap
