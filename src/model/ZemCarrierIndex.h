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
// a fixed abscissa x0, v = b + k x0, and cut into blocks. The steeper lines
// are transposed: sorted by m = fl(1 / k) and, inside a slab, by the abscissa
// at which they cross a fixed ordinate y0, w = fl(fl(y0 - b) / k). What the
// index promises (the crossing search's skipping rests on it), for every
// line of a block of a slab:
//   * the block's and the slab's dParamLo <= p <= dParamHi, with p = k, or
//     p = fl(1 / k) in a transposed slab (within u |p| of 1 / k);
//   * |b| <= the slab's dMaxIntercept, dMinSlope <= |k| <= dMaxSlope, |p| <=
//     dMaxParam;
//   * the exact real value b + k x0, or (y0 - b) / k in a transposed slab,
//     lies in [vFirst - dValueSlack, vLast + dValueSlack] (the block's first
//     and last computed value and the slab's slack: vFirst <= vLast, and both
//     are non-decreasing along the slab's blocks).
// The slack bounds the rounding of the computed value: at most
// u |k x0| + 1.01 u |v| + 2^-1074 for fl(b + fl(k x0)), at most 2.02 u |w|
// + 2^-1074 for w; kValueSlackUlps * u (|k|max |x0| + |v|max), or times
// |w|max, plus kValueSlackFloor, holds it with room for the rounding of
// subtracting or adding the slack itself.
//
// It is built from the array it indexes, which it does not keep (only its
// address and count, through the segment index that owns it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZemSnapMng/core/ZemTypes.h"

namespace zem {

constexpr double kValueSlackUlps = 8.0;
// Lines up to this |k| are indexed by slope, steeper ones transposed.
constexpr double kShallowSlope = 1.0;
constexpr double kValueSlackFloor = 1e-300;

class CarrierIndex {
public:
    // Lines per block; a slab holds kSlabScale * sqrt(lines) lines, at least
    // kMinSlabLines: what balances the work per slab against the spread of
    // the slab's slopes at a cursor far from x0.
    static constexpr long kBlockLines = 8;
    static constexpr double kSlabScale = 8.0;
    static constexpr long kMinSlabLines = 256;
    // Segment numbers are held in 32 bits; a longer array gets no index.
    static constexpr long kMaxVertices = 0x7fffffffL;

    struct Line {
        double dSlope;
        double dIntercept;
        std::uint32_t nSegment;
    };
    struct Block {
        double dParamLo;
        double dParamHi;
        double dValueFirst;
        double dValueLast;
        std::uint32_t nBegin;  // its lines: Lines()[nBegin] up to before Lines()[nEnd]
        std::uint32_t nEnd;
    };
    struct Slab {
        bool bTransposed;  // by m = 1 / k and w, the abscissa at y0
        double dParamLo;
        double dParamHi;
        double dMaxParam;      // of |p|
        double dMaxSlope;      // of |k|
        double dMinSlope;      // of |k|
        double dMaxIntercept;  // of |b|
        double dMaxValue;      // of |v|, the computed values
        double dValueSlack;
        std::size_t nFirstBlock;
        std::size_t nEndBlock;
    };
    struct Vertical {
        double dStartX;
        std::uint32_t nSegment;
    };

    CarrierIndex(const D_DOT* pDots, long nCount);

    double ReferenceX() const { return m_dX0; }
    double ReferenceY() const { return m_dY0; }
    const std::vector<Slab>& Slabs() const { return m_slabs; }
    const std::vector<Block>& Blocks() const { return m_blocks; }
    // Blocks()[i].dValueLast for every block, on its own: what the screen's
    // binary search over a slab reads, packed so that it touches a few cache
    // lines where the blocks would take one each.
    const std::vector<double>& LastValues() const { return m_lastValues; }
    const std::vector<Line>& Lines() const { return m_lines; }
    const std::vector<Vertical>& Verticals() const { return m_verticals; }

    // Whether a usable segment has a finite slope of kSteepSlope or more.
    bool HasSteep() const { return m_bSteep; }
    // The largest |b| and |k| over the lines (and the steep ones): what a
    // partner term needs, whichever of them can be first lines.
    double MaxIntercept() const { return m_dMaxIntercept; }
    double MaxSlope() const { return m_dMaxSlope; }

private:
    void AddSlabs(std::vector<Line>* pLines, bool bTransposed);

    double m_dX0 = 0.0;
    double m_dY0 = 0.0;
    bool m_bSteep = false;
    double m_dMaxIntercept = 0.0;
    double m_dMaxSlope = 0.0;
    std::vector<Line> m_lines;
    std::vector<Block> m_blocks;
    std::vector<double> m_lastValues;
    std::vector<Slab> m_slabs;
    std::vector<Vertical> m_verticals;
};

}  // namespace zem
