#include "ZemWebArc.h"

#include <algorithm>
#include <cmath>
#include <new>

IMPLEMENT_DYNCREATE(CZemWebArc, CZemSnapBaseArc)

namespace {

constexpr double kFullTurnDeg = 360.0;
constexpr double kQuarterTurnDeg = 90.0;
constexpr double kPi = 3.14159265358979323846;

double Radians(double dDeg) { return dDeg * (kPi / 180.0); }

D_DOT PointAt(D_DOT center, double dRadius, double dDeg) {
    const double a = Radians(dDeg);
    return D_DOT{center.x + dRadius * std::cos(a), center.y + dRadius * std::sin(a)};
}

// The distance from p to the nearest and to the farthest point of the
// rectangle.
void RectDistances(D_DOT p, const D_RECT& r, double* pNear, double* pFar) {
    const double nx = std::max({r.minX - p.x, 0.0, p.x - r.maxX});
    const double ny = std::max({r.minY - p.y, 0.0, p.y - r.maxY});
    const double fx = std::max(std::fabs(p.x - r.minX), std::fabs(p.x - r.maxX));
    const double fy = std::max(std::fabs(p.y - r.minY), std::fabs(p.y - r.maxY));
    *pNear = std::hypot(nx, ny);
    *pFar = std::hypot(fx, fy);
}

}  // namespace

int CZemWebArc::GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) {
    if (pCenter == nullptr || pRadius == nullptr || pStartDeg == nullptr || pSweepDeg == nullptr) return 0;
    *pCenter = m_center;
    *pRadius = m_dRadius;
    *pStartDeg = m_dStartDeg;
    *pSweepDeg = m_dSweepDeg;
    return 1;
}

int CZemWebArc::IsInsideRect(D_RECT* pRect) {
    if (pRect == nullptr) return 0;
    const D_RECT& r = *pRect;
    // An empty rectangle, or one with a NaN side, holds nothing.
    if (!(r.minX <= r.maxX && r.minY <= r.maxY)) return 0;
    // Beside the bounds: refused, which is what makes the bounds sound.
    if (r.minX > m_bounds.maxX || r.maxX < m_bounds.minX || r.minY > m_bounds.maxY || r.maxY < m_bounds.minY) return 0;
    // The center is one of the arc's snap points, reported as given: exact.
    if (m_center.x >= r.minX && m_center.x <= r.maxX && m_center.y >= r.minY && m_center.y <= r.maxY) return 1;

    const double dMagnitude = std::max({std::fabs(m_center.x), std::fabs(m_center.y), m_dRadius, std::fabs(r.minX),
                                        std::fabs(r.maxX), std::fabs(r.minY), std::fabs(r.maxY)});
    const double dSlack = zemweb::kArcRectSlack * dMagnitude;
    if (!std::isfinite(dSlack)) return 1;  // too large to tell: a candidate
    const D_RECT grown{r.minX - dSlack, r.minY - dSlack, r.maxX + dSlack, r.maxY + dSlack};

    // The circle misses the rectangle: every point of the rectangle is nearer
    // to the center than the radius, or farther.
    double dNear = 0.0, dFar = 0.0;
    RectDistances(m_center, grown, &dNear, &dFar);
    if (m_dRadius < dNear - dSlack || m_dRadius > dFar + dSlack) return 0;
    if (m_dSweepDeg >= kFullTurnDeg) return 1;

    // The arc lies in the box of its ends and of the quadrant points it
    // covers; a rectangle that misses the box misses the arc. The angles are
    // reduced first (fmod is exact); a quadrant point the rounding of dFrom
    // puts on the wrong side of an end lies within the slack of that end.
    const double dFrom = std::fmod(m_dStartDeg, kFullTurnDeg) + (m_dStartDeg < 0.0 ? kFullTurnDeg : 0.0);
    const double dTo = dFrom + m_dSweepDeg;
    const D_DOT start = PointAt(m_center, m_dRadius, dFrom);
    const D_DOT end = PointAt(m_center, m_dRadius, dTo);
    D_RECT box{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x), std::max(start.y, end.y)};
    for (double dQuadrant = 0.0; dQuadrant <= 2.0 * kFullTurnDeg; dQuadrant += kQuarterTurnDeg) {
        if (dQuadrant < dFrom || dQuadrant > dTo) continue;
        const D_DOT q = PointAt(m_center, m_dRadius, dQuadrant);
        box.minX = std::min(box.minX, q.x);
        box.minY = std::min(box.minY, q.y);
        box.maxX = std::max(box.maxX, q.x);
        box.maxY = std::max(box.maxY, q.y);
    }
    const bool bMisses =
        box.maxX < grown.minX || box.minX > grown.maxX || box.maxY < grown.minY || box.minY > grown.maxY;
    return bMisses ? 0 : 1;
}

int CZemWebArc::Compare(void* pKey) { return pKey != nullptr && *static_cast<int*>(pKey) == m_nId ? 1 : 0; }

int CZemWebArc::GetBoundRect(D_RECT* pRect) {
    if (pRect == nullptr) return 0;
    *pRect = m_bounds;
    return 1;
}

bool CZemWebArc::IsValid(D_DOT center, double dRadius, double dStartDeg, double dEndDeg) {
    return std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(dRadius) && dRadius > 0.0 &&
           std::isfinite(dStartDeg) && std::isfinite(dEndDeg);
}

void CZemWebArc::Set(int nId, D_DOT center, double dRadius, double dStartDeg, double dEndDeg) {
    m_nId = nId;
    m_center = center;
    m_dRadius = dRadius;
    m_dStartDeg = dStartDeg;
    // Each angle reduced first (fmod is exact), so that huge angles neither
    // overflow nor cancel; the sweep lands in (0, 360], 360 for equal angles.
    double dSweep = std::fmod(std::fmod(dEndDeg, kFullTurnDeg) - std::fmod(dStartDeg, kFullTurnDeg), kFullTurnDeg);
    if (dSweep <= 0.0) dSweep += kFullTurnDeg;
    m_dSweepDeg = dSweep;
    // Overflow makes a side infinite, which only widens the bounds.
    const double dReach =
        dRadius + zemweb::kArcBoundsSlack * std::max({std::fabs(center.x), std::fabs(center.y), dRadius});
    m_bounds = D_RECT{center.x - dReach, center.y - dReach, center.x + dReach, center.y + dReach};
}

namespace zemweb {

CZemWebArc* AddWebArc(CZemSnapBuffer& buffer, int nId, D_DOT center, double dRadius, double dStartDeg, double dEndDeg) {
    const int nBefore = buffer.GetArcCount();
    const int nIndex = buffer.AppendArc(RUNTIME_CLASS(CZemWebArc));
    if (buffer.GetArcCount() == nBefore) throw std::bad_alloc();
    auto* pArc = static_cast<CZemWebArc*>(buffer.GetArcAt(nIndex));
    pArc->Set(nId, center, dRadius, dStartDeg, dEndDeg);
    return pArc;
}

int WebArcId(const CZemSnapBaseArc* pArc) {
    if (pArc == nullptr || !pArc->IsKindOf(RUNTIME_CLASS(CZemWebArc))) return -1;
    return static_cast<const CZemWebArc*>(pArc)->GetId();
}

}  // namespace zemweb
