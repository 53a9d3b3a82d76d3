// The exact inside rule of the host's arcs: whether a closed circular arc, or
// its center, shares a point with a closed rectangle.
//
// The arc is the set of points center + radius (cos t, sin t) for every
// angle t, in degrees taken as real numbers, from the start angle through
// the sweep (both ends included; |sweep| >= 360 is the whole circle). The
// answer is that of exact real arithmetic on the doubles as given: the start
// plus the sweep is their exact sum, the cosine and sine of an end are those
// of the real angle, the rectangle's sides are closed. So any other exact
// implementation of the rule agrees on every input.
//
// How it stays exact. Where the answer needs only the center, the radius and
// the rectangle (the circle against the rectangle, where the circle crosses
// an edge), it is a sign of a polynomial in the doubles: a filter in doubles
// with a proven error bound decides it, else an exact sum in integers. Where
// an end's angle takes part, the sign is of a cos(t) + b sin(t) + c with a, b
// and c such numbers or square roots of them. When the end lies at a
// multiple of 30 degrees its cosine and sine are 0, 1/2, the square root of
// 3 over 2 or 1 (with a sign), and the sign is decided exactly by squaring.
// At any other angle the expression cannot be 0 (by Niven's theorem the
// cosine of a rational number of degrees is rational only at multiples of 60
// and 90, and its sine only at multiples of 30 and 90; a zero would make one
// of them rational), so evaluating it to enough bits decides it: first in
// doubles with a proven bound (taking the C library's cos and sin within
// kTrigFilterError of the true value, far above the error of any of them),
// then in integer fixed point with 128, 256, ... bits. Should
// kMaxExactPrecisionBits bits not settle a sign, the rule counts the point
// as on the boundary, so inside; no input is known that comes near.
#pragma once

#include <ZemSnapMng/ZemSnapMng.h>

namespace zemsnap {

// The absolute error assumed of std::cos and std::sin in the filter, on the
// angles below 13 radians the filter gives them; inclusive.
constexpr double kTrigFilterError = 0x1p-40;
// The most bits of fixed-point precision the exact evaluation of an end's
// sine and cosine goes to before counting a point as on the boundary.
constexpr int kMaxExactPrecisionBits = 8192;

// An arc prepared for rectangle tests: its ends' cosines and sines are
// computed once.
class ExactArc {
public:
    // How a test may decide: through the filters where they suffice (as the
    // host does), or always by the exact evaluations (for tests of the
    // filters).
    enum class Evaluation { Filtered, ExactOnly };

    // The arc as CZemSnapBaseArc::GetArcGeometry reports it. Geometry the
    // library refuses (a radius not finite or <= 0, a center or an angle not
    // finite, a sweep of 0), and an arc that reaches beyond 2^1000 in either
    // coordinate, touches no rectangle.
    ExactArc(const D_DOT& center, double radius, double startDeg, double sweepDeg);

    // True when the center lies in the closed rectangle or the closed arc
    // shares a point with it. A rectangle with minX > maxX or minY > maxY
    // (from a negative aperture), or with a NaN side, holds no point; an
    // infinite side is no bound.
    bool TouchesRect(const D_RECT& rect, Evaluation evaluation = Evaluation::Filtered) const {
        // Most rectangles lie beside the circle's box: refused here, inline,
        // for a Snap with the index switched off asks every arc. This test
        // is what makes GetBox sound bounds: keep it first.
        if (rect.minX > m_box.maxX || rect.maxX < m_box.minX || rect.minY > m_box.maxY || rect.maxY < m_box.minY) {
            return false;
        }
        return TouchesRectNearBox(rect, evaluation);
    }

    // The rectangle whose miss TouchesRect decides inline: it holds the
    // whole circle, so the center and every point of the arc, and TouchesRect
    // refuses every rectangle that does not meet it (borders included).
    // False, with *pBox untouched, for an arc that touches no rectangle.
    bool GetBox(D_RECT* pBox) const {
        if (!m_bUsable) return false;
        *pBox = m_box;
        return true;
    }

    // One end of the arc: an angle (the exact sum hi + lo, in degrees) with
    // its cosine and sine in doubles and what the exact evaluations need.
    struct End {
        double hi = 0.0;
        double lo = 0.0;
        double cosine = 1.0;  // of hi + lo, within kTrigFilterError
        double sine = 0.0;
        int nMultipleOf30 = -1;  // 0 to 11 when hi + lo is 30 k degrees modulo 360, else -1
    };

private:
    bool TouchesRectNearBox(const D_RECT& rect, Evaluation evaluation) const;
    // Where the circle meets the rectangle: 1 when every direction from the
    // center into the rectangle lies strictly inside the arc's, -1 when none
    // does, 0 when the filter cannot tell (the corners are too near an end's
    // direction, or straddle it).
    int ConeFilter(double x0, double y0, double x1, double y1) const;

    bool m_bUsable = false;
    bool m_bFull = false;
    double m_cx = 0.0;
    double m_cy = 0.0;
    double m_r = 1.0;
    double m_sweep = 360.0;  // |sweep|, degrees
    // Holds the whole circle, widened for rounding; empty (inverted) for an
    // arc that touches nothing.
    D_RECT m_box{kEmptyBox, kEmptyBox, -kEmptyBox, -kEmptyBox};
    static constexpr double kEmptyBox = 1e308;
    End m_ends[2];  // counterclockwise: from m_ends[0] through m_sweep to m_ends[1]
};

}  // namespace zemsnap
