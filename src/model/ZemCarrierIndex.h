// The index a long polyline keeps over its segments' carrier lines, for the
// crossing tools: the segment crossing kernel intersects the earlier
// segment's *line* with the later segment, so what decides whether a segment
// can take part in a crossing near the cursor is where its carrier passes,
// not where the segment lies, and the bounds of runs of segments cannot tell.
//
// Every usable segment (one that becomes an analysis record) is one of:
//   vertical   (the kernel's test, |X0 - X1| < kAxisTolerance), kept with its
//              X0, sorted by it;
//   a line     with the kernel's finite slope k and intercept b (the doubles
//              MeasureCarrier computes), not steep;
//   steep      a finite |k| of kSteepSlope or more: only counted (HasSteep),
//              since one such record switches the crossing bounds off;
//   left out   a k or b that is not finite: such a record never reaches.
// The lines with |k| <= kShallowSlope are sorted by k and cut into slabs of
// consecutive slopes; inside a slab they are sorted by their line's value at
// the slab's reference abscissa x0, v = b + k x0. The steeper lines are
// transposed: sorted by m = fl(1 / k) and, inside a slab, by the abscissa at
// which they cross the slab's reference ordinate y0, w = fl(fl(y0 - b) / k).
// A slab ends when it holds kMaxSlabScale * sqrt(lines) lines, or earlier,
// once it holds kMinSlabLines, when its spread of parameters times the
// farthest a vertex its sheet serves lies from x0 (y0) would widen a screen's
// window by more than kSlabWideningLines of its lines (its spread of values
// taken as even): the widening, not the count, is what a screen far from x0
// pays per slab.
// The slabs make up sheets, each of which holds every line once, by slope
// and transposed, about its own (x0, y0). A screen walks the slabs by slope
// of the sheet whose x0 lies nearest the cursor's x and the transposed ones
// of the sheet whose y0 lies nearest its y (either sheet keeps the same
// lines: the exact test decides). An index of kMinTwoSheetLines lines or
// more has two sheets, at the quarter and three quarters of the lines'
// extent, which halves the farthest a cursor over the lines is from the
// reference it is screened about, and so the widening; a shorter one has
// one, at the middle.
// Each slab has a directory: its value range cut into about one bucket per
// kBucketLines lines, evenly, and for each bucket the first line whose
// value's bucket is at or after it (BucketOf, monotone in the value; a
// screen only starts its scan there, after checking the line before by its
// own test). What the index promises (the crossing search's skipping rests
// on it), for every line of a slab:
//   * the slab's dParamLo <= p <= dParamHi, with p = k, or p = fl(1 / k) in
//     a transposed slab (within u |p| of 1 / k);
//   * |b| <= the slab's dMaxIntercept, dMinSlope <= |k| <= dMaxSlope, |p| <=
//     dMaxParam;
//   * the line's value (ValueOf) is the computed fl(b + fl(k x0)), or w in a
//     transposed slab, non-decreasing along the slab's lines, and the exact
//     real value b + k x0, or (y0 - b) / k, lies within the slab's
//     dValueSlack of it;
//   * in a keyed slab (bKeyed: every |value| at most kMaxKeyedValue), the
//     line's key (Keys(), at the line's own position), fValue and fSlope,
//     holds its value and k (in a slab by slope) rounded to the nearest
//     float, so within kFloatRoundoff of each (relative) plus
//     kFloatSubnormalStep; fValue is non-decreasing along the slab, as
//     rounding is monotone. The keys are what a screen walks, 8 bytes a
//     line; it reads the lines (32 bytes, two to a cache line) only of the
//     few the keys leave in.
// The slack bounds the rounding of the computed value: at most
// u |k x0| + 1.01 u |v| + 2^-1074 for fl(b + fl(k x0)), at most 2.02 u |w|
// + 2^-1074 for w; kValueSlackUlps * u (|k|max |x0| + |v|max), or times
// |w|max, plus kValueSlackFloor, holds it with room for the rounding of
// subtracting or adding the slack itself.
//
// It is built from the array it indexes, which it does not keep (only its
// address and count, through the segment index that owns it).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZemSnapMng/core/ZemTypes.h"

namespace zem {

constexpr double kValueSlackUlps = 8.0;
// Lines up to this |k| are indexed by slope, steeper ones transposed.
constexpr double kShallowSlope = 1.0;
constexpr double kValueSlackFloor = 1e-300;
// The float keys: a slab is keyed when its values are at most this in
// magnitude (inclusive), far inside the float range; the relative rounding
// of a double to the nearest float, and its absolute rounding below the
// normal float range.
constexpr double kMaxKeyedValue = 0x1p100;
constexpr double kFloatRoundoff = 0x1p-24;
constexpr double kFloatSubnormalStep = 0x1p-149;

class CarrierIndex {
public:
    // A slab holds at most kMaxSlabScale * sqrt(lines) lines (at least
    // kMinSlabLines), and is cut earlier, once it holds kMinSlabLines, where
    // its spread of parameters would widen a screen by more than
    // kSlabWideningLines lines at the farthest vertex (see above): what
    // balances a screen's work per slab (finding its start) against the lines
    // the widening brings. The directory has a bucket per kBucketLines lines.
    static constexpr double kMaxSlabScale = 32.0;
    static constexpr long kMinSlabLines = 256;
    static constexpr double kSlabWideningLines = 16.0;
    static constexpr long kBucketLines = 4;
    // Two sheets from this many lines on (inclusive): below it the index is
    // small and a second sheet would not pay for its memory.
    static constexpr std::size_t kMinTwoSheetLines = 65536;
    // Segment numbers are held in 32 bits; a longer array gets no index.
    static constexpr long kMaxVertices = 0x7fffffffL;

    struct alignas(32) Line {  // so that a line lies within one cache line
        double dSlope;
        double dIntercept;
        std::uint32_t nSegment;
        // The segment's x range, what the side bound of segment pairs needs
        // without its vertices: fLowX <= the least x of its two points,
        // fHighX >= the largest, fRunX <= fl(largest - least) (floats
        // rounded outward; beyond the float range, infinite or the largest
        // float, so still bounds).
        float fLowX;
        float fHighX;
        float fRunX;
    };
    // A line's key: its value and k rounded to the nearest floats, in a
    // keyed slab (0 otherwise, and fSlope 0 in a transposed slab).
    struct Key {
        float fValue;
        float fSlope;
    };
    struct Slab {
        bool bTransposed;   // by m = 1 / k and w, the abscissa at y0
        bool bKeyed;        // its keys hold its values and slopes (see above)
        double dReference;  // its sheet's x0, or y0 transposed
        double dParamLo;
        double dParamHi;
        double dMaxParam;      // of |p|
        double dMaxSlope;      // of |k|
        double dMinSlope;      // of |k|
        double dMaxIntercept;  // of |b|
        double dMaxValue;      // of |v|, the computed values
        double dValueSlack;
        // Its lines: Lines()[nBegin] up to before Lines()[nEnd].
        std::uint32_t nBegin;
        std::uint32_t nEnd;
        // Its directory: Directory()[nFirstBucket + j] for j in [0, nBuckets]
        // is the first line (in Lines()) whose value's bucket is j or more;
        // the last is nEnd.
        std::uint32_t nFirstBucket;
        std::uint32_t nBuckets;
        double dBucketBase;   // the first line's value
        double dBucketScale;  // buckets per unit of value (0: one bucket)
    };
    struct Vertical {
        double dStartX;
        std::uint32_t nSegment;
    };
    // A sheet: its reference point and its slabs, Slabs()[nShallowBegin]
    // up to before Slabs()[nShallowEnd] by slope, then up to before
    // Slabs()[nSteepEnd] transposed.
    struct Sheet {
        double dX0;
        double dY0;
        std::uint32_t nShallowBegin;
        std::uint32_t nShallowEnd;
        std::uint32_t nSteepEnd;
    };

    CarrierIndex(const D_DOT* pDots, long nCount);

    const std::vector<Sheet>& Sheets() const { return m_sheets; }
    // The sheet whose x0 (bByY false) or y0 lies nearest c (the first of
    // equally near ones; the first for a NaN).
    const Sheet& SheetNearest(double c, bool bByY) const {
        std::size_t nBest = 0;
        for (std::size_t n = 1; n < m_sheets.size(); ++n) {
            const Sheet& sheet = m_sheets[n];
            const Sheet& best = m_sheets[nBest];
            if (std::fabs(c - (bByY ? sheet.dY0 : sheet.dX0)) < std::fabs(c - (bByY ? best.dY0 : best.dX0))) nBest = n;
        }
        return m_sheets[nBest];
    }
    // The lines of one sheet (each sheet holds them all): at most the
    // usable segments.
    std::size_t LinesPerSheet() const { return m_nLinesPerSheet; }
    const std::vector<Slab>& Slabs() const { return m_slabs; }
    const std::vector<Line>& Lines() const { return m_lines; }
    const std::vector<Key>& Keys() const { return m_keys; }  // a key per line
    const std::vector<std::uint32_t>& Directory() const { return m_directory; }
    const std::vector<Vertical>& Verticals() const { return m_verticals; }

    // The bucket of a slab's directory a value falls in: (value - base) *
    // scale rounded down, within [0, nBuckets - 1] (a NaN at 0); monotone in
    // the value.
    static std::uint32_t BucketOf(const Slab& slab, double dValue) {
        const double t = (dValue - slab.dBucketBase) * slab.dBucketScale;
        if (!(t > 0.0)) return 0;
        const double dLast = static_cast<double>(slab.nBuckets - 1);
        return t < dLast ? static_cast<std::uint32_t>(t) : slab.nBuckets - 1;
    }

    // A line's value in its slab, v or w, as the index computed it.
    static double ValueOf(const Slab& slab, const Line& line) {
        return ValueAt(slab.bTransposed, slab.dReference, line);
    }

    // Whether a usable segment has a finite slope of kSteepSlope or more.
    bool HasSteep() const { return m_bSteep; }
    // The largest |b| and |k| over the lines (and the steep ones): what a
    // partner term needs, whichever of them can be first lines.
    double MaxIntercept() const { return m_dMaxIntercept; }
    double MaxSlope() const { return m_dMaxSlope; }
    // The largest |x| and |y| of the points of the lines and vertical
    // segments (infinite or NaN when one is).
    double MaxMagnitude() const { return m_dMaxMagnitude; }

private:
    static double ValueAt(bool bTransposed, double dReference, const Line& line) {
        return bTransposed ? (dReference - line.dIntercept) / line.dSlope : line.dIntercept + line.dSlope * dReference;
    }

    // A line while the slabs are built, by its position among the lines
    // staged in segment order (so that equal orders keep segment order):
    // dOrder holds its parameter while they are cut, then its value. What
    // is sorted, 16 bytes a line.
    struct Staged {
        double dOrder;
        std::uint32_t nLine;
    };
    static std::vector<Staged> ByParameter(const std::vector<Line>& lines, bool bTransposed);
    void AddSlabs(const std::vector<Line>& lines, std::vector<Staged> order, bool bTransposed, double dReference,
                  double dSpan);
    void AddSlab(const std::vector<Line>& lines, std::vector<Staged>::iterator first,
                 std::vector<Staged>::iterator last, bool bTransposed, double dReference);

    bool m_bSteep = false;
    std::size_t m_nLinesPerSheet = 0;
    double m_dMaxIntercept = 0.0;
    double m_dMaxSlope = 0.0;
    double m_dMaxMagnitude = 0.0;
    std::vector<Line> m_lines;
    std::vector<Key> m_keys;
    std::vector<std::uint32_t> m_directory;
    std::vector<Slab> m_slabs;
    std::vector<Sheet> m_sheets;
    std::vector<Vertical> m_verticals;
};

}  // namespace zem
