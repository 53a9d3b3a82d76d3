// A tracking point's polar lines ordered by direction, so that a tool can
// reach the lines that pass near the cursor without visiting the others.
//
// Every polar line of a point runs through the point's position P. The
// distance from the cursor C to a line through P at direction psi is
// |PC| |sin(psi - phi)|, phi the direction of PC, and |sin| grows with the
// angular gap (taken modulo pi) on [0, pi/2]. So for a reach X only the lines
// whose direction lies within asin(X / |PC|) of phi (modulo pi) can pass
// within X of C. The view keeps the directions sorted and answers that
// window, widened so that the answer is a proven superset.
//
// What Window promises (the tools' proofs start here)
// ---------------------------------------------------
// For every record i it leaves out, both of these lines pass farther than
// the reach X from the cursor (exact geometry):
//   (a) the line through the record's two stored points;
//   (b) the line the crossing kernel derives from them: x = X0 when it deems
//       the record vertical (|X0 - X1| < kAxisTolerance), else the line
//       y = k x + b with the doubles k = (Y0 - Y1) / (X0 - X1) and
//       b = Y0 - k X0 (IntersectLine's expressions).
// Why: a record is windowed ("regular") only when its start is P to the bit
// and its end is finite. Its stored angle psi~ is atan(k) (folded into
// [0, pi)) or pi/2 for a vertical record. The line of (b) has the direction
// atan(k) exactly, or pi/2, and passes within off = 4 u (K |Px| + |Py|) +
// kPolarOffsetFloor of P (b's two roundings; K the largest |k| of the
// regular records). The line of (a) passes through P; its direction differs
// from atan(k) by the rounding of k (3 u relative, below 1e-15 radians),
// and from pi/2, for a vertical record, by at most atan(|dx| / |dy|), which
// a regular record keeps below kPolarMaxVerticalTilt. atan, atan2, asin and
// hypot are within a few ulps; kPolarAngleSlack (1e-12 radians) covers all
// of these angle errors and the roundings of the window's ends many times.
// With l~ the computed |PC| (relative error below 4 u) and
//   ratio = (X + off) / (l~ (1 - 2^-40)) (1 + 2^-40),
//   alpha = asin(ratio) (1 + 2^-30) + tilt + kPolarAngleSlack,
// a record outside [phi~ - alpha, phi~ + alpha] modulo pi has a true angular
// gap g in [asin(ratio), pi/2] to PC for both lines, so
// |PC| sin g >= |PC| ratio > X + off, and either line, passing within off of
// P, stays farther than X from C. The windows around phi~ and phi~ +- pi
// are disjoint (ratio < kPolarWindowMaxRatio keeps alpha below pi / 4), so
// no record is listed twice.
// A record that is not regular (start not P, an end not finite, a slope
// above kPolarMaxWindowSlope, a vertical record tilted more than
// kPolarMaxVerticalTilt) is always listed, as is every record when P or C is
// not finite, when the ratio reaches kPolarWindowMaxRatio (the cursor near
// P, or a reach as large as |PC|), when an offset of C from P overflows or
// when X is not a number.
#pragma once

#include <cstdint>
#include <vector>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"

namespace zem {

// Directions within this (radians) of the computed ones are taken in: it
// covers the rounding of atan, atan2, asin, of the slopes and of the window's
// ends (each below 1e-15) with a wide margin. Inclusive.
constexpr double kPolarAngleSlack = 1e-12;

// A vertical record (per the kernel) whose stored direction is tilted from
// the vertical by more than this (as |dx| / |dy|) is not windowed. Inclusive.
constexpr double kPolarMaxVerticalTilt = 1e-9;

// A record whose slope |k| exceeds this is not windowed: the error terms of
// the tools' bounds grow with |k|. Inclusive.
constexpr double kPolarMaxWindowSlope = 1e6;

// At a ratio of reach to distance this large or more, every record is
// listed: the window would cover most directions anyway. Strict.
constexpr double kPolarWindowMaxRatio = 0.5;

// b's two roundings put the kernel's line within this many u times
// (K |Px| + |Py|) of P, plus the floor for products below the normal range.
constexpr double kPolarOffsetUlps = 4.0;
constexpr double kPolarOffsetFloor = 1e-300;

// The relative widening of the computed |PC| and ratio, and of asin's
// result: far beyond the few roundings each stands for.
constexpr double kPolarRatioSlack = 0x1p-40;
constexpr double kPolarAsinSlack = 0x1p-30;

// A record a tool may snap onto or cross: filled (a kind and a source
// polyline) and with a direction (its two points at least kMinLineLength
// apart, the bound the builders use; NaN coordinates fail). Any other record
// has no meaningful foot or crossing and is passed over.
bool IsUsableTrackingLine(const CZemAnalyzeLine* pLine);

class PolarLineView {
public:
    // From the point's polar list (in its order) and its position. Out of
    // memory raises std::bad_alloc and leaves the view empty.
    void Build(const CZemAnalyzeLineList& lines, const D_DOT& origin);
    void Clear();
    // Whether the view was built from this list as it stands: the same
    // count, first and last record (a derived tracking point may fill its
    // list itself), and the same origin.
    bool IsBuiltFrom(const CZemAnalyzeLineList& lines, const D_DOT& origin) const;

    // The usable records, in the list's order: what every tool visits.
    const std::vector<const CZemAnalyzeLine*>& Records() const { return m_records; }

    // Appends to *pOut, ascending, the index (into Records()) of every record
    // the window cannot leave out for the cursor and reach dReach (see the
    // promise above). Allocates only when *pOut must grow.
    void Window(const D_DOT& cursor, double dReach, std::vector<std::uint32_t>* pOut) const;

    const D_DOT& Origin() const { return m_origin; }
    // K: the largest |k| among the regular non-vertical records.
    double MaxWindowSlope() const { return m_dWindowSlope; }
    // Over every usable record the kernel deems non-vertical: the largest
    // finite |k| and the largest finite |b| (0 when there is none).
    double MaxSlope() const { return m_dMaxSlope; }
    double MaxIntercept() const { return m_dMaxIntercept; }
    // The largest coordinate magnitude of the origin and the records' points.
    double Magnitude() const { return m_dMagnitude; }

private:
    struct Entry {
        double dAngle;  // [0, pi)
        std::uint32_t nIndex;
    };
    void AppendRange(double dLow, double dHigh, std::vector<std::uint32_t>* pOut) const;

    bool m_bBuilt = false;
    int m_nListCount = 0;
    const CZemAnalyzeLine* m_pListHead = nullptr;
    const CZemAnalyzeLine* m_pListTail = nullptr;
    std::vector<const CZemAnalyzeLine*> m_records;
    std::vector<Entry> m_entries;            // the regular records, by angle
    std::vector<std::uint32_t> m_irregular;  // listed always
    D_DOT m_origin{0.0, 0.0};
    bool m_bOriginFinite = false;
    double m_dWindowSlope = 0.0;
    double m_dVerticalTilt = 0.0;  // the largest among the regular vertical records
    double m_dMaxSlope = 0.0;
    double m_dMaxIntercept = 0.0;
    double m_dMagnitude = 0.0;
};

}  // namespace zem
