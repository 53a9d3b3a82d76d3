// The web engine's arc entity: a circle or a counterclockwise arc, carrying
// its engine id.
//
// Inside rule: an arc is inside a rectangle when the rectangle meets the
// arc's bounds (GetBoundRect) and either holds its center or may hold a
// point of the arc. The second test is generous: it accepts every rectangle
// the arc meets and some that lie within kArcRectSlack (relative) of it, so
// that no rounding in the library's own arc points makes a snap depend on
// this test. Accepting a little more only makes the arc a candidate; the
// tools measure its points themselves. The bounds, the circle's box widened
// by kArcBoundsSlack relative to the arc's own magnitude, hold all of that
// whenever the rectangle's sides are no larger in magnitude than 1.6 times
// the arc's center and radius (the generous test then reaches at most
// (1 + sqrt 2) kArcRectSlack * 1.6 of that magnitude beyond the circle); only
// beyond that, where the generous test's slack grows with the rectangle
// alone, does the first condition refuse more than the second would.
#pragma once

#include <ZemSnapMng/ZemSnapMng.h>

class CZemWebArc : public CZemSnapBaseArc {
    DECLARE_DYNCREATE(CZemWebArc)

public:
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override;
    int IsInsideRect(D_RECT* pRect) override;
    // The key is an int*: matches when it points at this entity's id.
    int Compare(void* pKey) override;
    // The bounds the inside rule starts from: never unknown for an arc that
    // is Set (they may be infinite, which the library counts as unknown).
    int GetBoundRect(D_RECT* pRect) override;

    // The arc from dStartDeg counterclockwise to dEndDeg (degrees from +x);
    // equal angles, modulo 360, make the full circle. Everything must be
    // finite and the radius > 0 (IsValid).
    void Set(int nId, D_DOT center, double dRadius, double dStartDeg, double dEndDeg);
    int GetId() const { return m_nId; }

    static bool IsValid(D_DOT center, double dRadius, double dStartDeg, double dEndDeg);

protected:
    CZemWebArc() = default;
    ~CZemWebArc() override = default;

private:
    int m_nId = -1;
    D_DOT m_center{0.0, 0.0};
    double m_dRadius = 1.0;
    double m_dStartDeg = 0.0;
    double m_dSweepDeg = 360.0;  // in (0, 360]
    D_RECT m_bounds{0.0, 0.0, 0.0, 0.0};
};

namespace zemweb {

// The generous part of the inside rule, relative to the largest magnitude
// among the arc's center and radius and the rectangle's sides: a rectangle
// that far from the arc still counts as meeting it. Inclusive.
constexpr double kArcRectSlack = 1e-12;
// How far the bounds reach beyond the circle's box, relative to the largest
// magnitude among the arc's center coordinates and radius. Inclusive.
constexpr double kArcBoundsSlack = 4.0 * kArcRectSlack;

// Registers a web arc in the buffer and fills it (CZemWebArc::Set). Throws
// std::bad_alloc when the buffer refuses the append.
CZemWebArc* AddWebArc(CZemSnapBuffer& buffer, int nId, D_DOT center, double dRadius, double dStartDeg, double dEndDeg);

// The engine id of an arc a result names; -1 for null or a foreign class.
int WebArcId(const CZemSnapBaseArc* pArc);

}  // namespace zemweb
