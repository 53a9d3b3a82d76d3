/*
 * Generates synthetic drawings with cursor positions for benchmarks: a grid of short segments, a
 * city of blocks and buildings, one long winding polyline, and scattered segments with traces.
 * Each generator seeds its own Rng, builds the polylines first and then the cursors, because
 * NearGeometry picks from the finished scene. Cursors alternate between near geometry and away
 * from it, starting near, and onGeometry records which at the same index. Adding, dropping or
 * reordering a draw changes what follows it for a given seed.
 */
#include "ZemLargeDrawings.h"

#include <cmath>
#include <random>

namespace zembench {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Uniform doubles and integers straight from the engine's bits.
class Rng {
public:
    // The standard fixes the output of mt19937_64 for a seed but leaves the algorithms of its
    // distributions open, so the numbers are derived by hand below.
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    // The top 53 bits, as many as a double holds exactly, scaled by 2 to the -53: at least 0 and
    // below 1.
    double Unit() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // From 0 to n - 1. n must be above zero, since the remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(m_engine() % static_cast<std::uint64_t>(n)); }

private:
    std::mt19937_64 m_engine;
};

// A point spread evenly over the disc of radius r. The square root makes up for area growing with
// the square of the distance: a draw of 0.25 gives half the radius, and a quarter of the area lies
// within it.
D_DOT Jitter(Rng& rng, D_DOT at, double r) {
    const double a = rng.Uniform(0.0, kTwoPi), d = r * std::sqrt(rng.Unit());
    return D_DOT{at.x + d * std::cos(a), at.y + d * std::sin(a)};
}

// A point on a random segment of a random polyline, then jittered within
// the aperture.
D_DOT NearGeometry(Rng& rng, const zemref::Scene& scene, double dAperture) {
    const auto& polyline =
        scene.polylines[static_cast<std::size_t>(rng.Below(static_cast<int>(scene.polylines.size())))];
    // Picks among size - 1 segments, so that i + 1 is a valid vertex; the polyline needs at least
    // two.
    const std::size_t i = static_cast<std::size_t>(rng.Below(static_cast<int>(polyline.size()) - 1));
    const double t = rng.Unit();
    const D_DOT on{polyline[i].x + t * (polyline[i + 1].x - polyline[i].x),
                   polyline[i].y + t * (polyline[i + 1].y - polyline[i].y)};
    // The factor 0.9 keeps the cursor clearly inside the aperture of the point on the segment: at
    // most 0.225 away for an aperture of 0.25.
    return Jitter(rng, on, 0.9 * dAperture);
}

}  // namespace

LargeDrawing SegmentGrid(int nSide, std::uint64_t seed, int nCursors) {
    Rng rng(seed);
    LargeDrawing d;
    d.dAperture = 0.25;
    // A square hole in the grid for the cursors that should find nothing. With nSide 100 it covers
    // cells 40 to 48. It is at least 4 cells wide, and nSide must be 3 or more for any segment to
    // remain outside it.
    const int holeLo = nSide * 2 / 5, holeHi = holeLo + nSide / 20 + 4;
    d.scene.polylines.reserve(static_cast<std::size_t>(nSide) * static_cast<std::size_t>(nSide));
    for (int j = 0; j < nSide; ++j) {
        for (int i = 0; i < nSide; ++i) {
            if (i >= holeLo && i < holeHi && j >= holeLo && j < holeHi) continue;
            const double a = rng.Uniform(0.0, kTwoPi);
            // A segment 0.5 long centred in its unit cell stays at least 0.25 from the cell's
            // border at any angle, so neighbours never touch.
            const double cx = i + 0.5, cy = j + 0.5, h = 0.25;
            d.scene.polylines.push_back(
                {D_DOT{cx - h * std::cos(a), cy - h * std::sin(a)}, D_DOT{cx + h * std::cos(a), cy + h * std::sin(a)}});
        }
    }
    for (int k = 0; k < nCursors; ++k) {
        const bool bOn = k % 2 == 0;
        d.onGeometry.push_back(bOn);
        // Away from geometry means at least one cell inside the hole, which puts the nearest
        // segment at least 1.25 away, five times the aperture.
        d.cursors.push_back(
            bOn ? NearGeometry(rng, d.scene, d.dAperture)
                : D_DOT{rng.Uniform(holeLo + 1.0, holeHi - 1.0), rng.Uniform(holeLo + 1.0, holeHi - 1.0)});
    }
    return d;
}

LargeDrawing City(int nBlocks, std::uint64_t seed, int nCursors) {
    Rng rng(seed);
    LargeDrawing d;
    d.dAperture = 1.0;
    const double block = 100.0, street = 12.0, pitch = block + street, lot = block / 8.0;
    // 68 polylines per block: 4 sides and 8 by 8 buildings.
    d.scene.polylines.reserve(static_cast<std::size_t>(nBlocks) * static_cast<std::size_t>(nBlocks) * 68);
    for (int bj = 0; bj < nBlocks; ++bj) {
        for (int bi = 0; bi < nBlocks; ++bi) {
            const double x0 = bi * pitch, y0 = bj * pitch;
            const D_DOT c[4] = {{x0, y0}, {x0 + block, y0}, {x0 + block, y0 + block}, {x0, y0 + block}};
            for (int s = 0; s < 4; ++s) d.scene.polylines.push_back({c[s], c[(s + 1) % 4]});
            for (int lj = 0; lj < 8; ++lj) {
                for (int li = 0; li < 8; ++li) {
                    const double lx = x0 + li * lot, ly = y0 + lj * lot;
                    const double w = rng.Uniform(0.5, 0.9) * lot, h = rng.Uniform(0.5, 0.9) * lot;
                    // The offset leaves 5% of the lot free on both sides. A lot is 12.5 wide, so a
                    // building of 6.25 to 11.25 keeps 0.625 to each border and none touch.
                    const double ox = lx + rng.Uniform(0.05 * lot, lot - w - 0.05 * lot);
                    const double oy = ly + rng.Uniform(0.05 * lot, lot - h - 0.05 * lot);
                    d.scene.polylines.push_back(
                        {D_DOT{ox, oy}, D_DOT{ox + w, oy}, D_DOT{ox + w, oy + h}, D_DOT{ox, oy + h}, D_DOT{ox, oy}});
                }
            }
        }
    }
    for (int k = 0; k < nCursors; ++k) {
        const bool bOn = k % 2 == 0;
        d.onGeometry.push_back(bOn);
        if (bOn) {
            d.cursors.push_back(NearGeometry(rng, d.scene, d.dAperture));
        } else {
            // The middle of a street, between two blocks.
            const double along = rng.Uniform(0.0, nBlocks * pitch - street);
            // Street k ends where block k begins: the first lies between 100 and 112, with its
            // middle at 106. A shift of up to 2 leaves at least 4 to the blocks' sides, against an
            // aperture of 1. There must be two blocks a side for a street to exist.
            const double across = (rng.Below(nBlocks - 1) + 1) * pitch - street / 2.0 + rng.Uniform(-2.0, 2.0);
            d.cursors.push_back(rng.Below(2) == 0 ? D_DOT{along, across} : D_DOT{across, along});
        }
    }
    return d;
}

LargeDrawing WindingRows(int nVertices, std::uint64_t seed, int nCursors) {
    Rng rng(seed);
    LargeDrawing d;
    d.dAperture = 0.25;
    const int nRow = static_cast<int>(std::sqrt(static_cast<double>(nVertices)));
    std::vector<D_DOT> vertices;
    vertices.reserve(static_cast<std::size_t>(nVertices));
    for (int k = 0; k < nVertices; ++k) {
        const int row = k / nRow, col = k % nRow;
        // Odd rows run backwards, so the polyline steps to the neighbour above at a row's end
        // instead of crossing the drawing. With rows of 3, vertex 2 is at x 2 in row 0 and vertex
        // 3 at x 2 in row 1.
        const int x = row % 2 == 0 ? col : nRow - 1 - col;
        vertices.push_back(D_DOT{x + rng.Uniform(-0.2, 0.2), row + rng.Uniform(-0.1, 0.1)});
    }
    d.scene.polylines.push_back(std::move(vertices));
    // Rounded up, to count a last row that is not full: 10 vertices in rows of 3 make 4 rows.
    const int nRows = (nVertices + nRow - 1) / nRow;
    for (int k = 0; k < nCursors; ++k) {
        const bool bOn = k % 2 == 0;
        d.onGeometry.push_back(bOn);
        // Halfway between two rows, at least 0.4 from either after the vertical jitter, and away
        // from the row ends, where the polyline climbs from one row to the next.
        d.cursors.push_back(bOn ? NearGeometry(rng, d.scene, d.dAperture)
                                : D_DOT{rng.Uniform(2.0, nRow - 3.0), rng.Below(nRows - 1) + 0.5});
    }
    return d;
}

LargeDrawing TrackedScatter(int nSegments, std::uint64_t seed, int nCursors) {
    Rng rng(seed);
    LargeDrawing d;
    d.dAperture = 0.5;
    d.scene.dAngleStep = 1.0;
    for (int k = 0; k < nSegments; ++k) {
        const D_DOT p{rng.Uniform(0.0, 100.0), rng.Uniform(0.0, 100.0)};
        const double a = rng.Uniform(0.0, kTwoPi), len = rng.Uniform(0.5, 2.0);
        d.scene.polylines.push_back({p, D_DOT{p.x + len * std::cos(a), p.y + len * std::sin(a)}});
    }
    for (int t = 0; t < 7; ++t) {
        zemref::TracePlan trace;
        // Drawn independently, so several traces may name the same segment.
        trace.nLine = rng.Below(nSegments);
        trace.lSection = rng.Below(2);
        d.scene.traces.push_back(trace);
    }
    auto nearestSegmentEnd = [&](D_DOT q) {
        double best = 1e300;
        for (const auto& polyline : d.scene.polylines)
            for (const D_DOT& v : polyline) best = std::min(best, std::hypot(v.x - q.x, v.y - q.y));
        return best;
    };
    // The side is chosen from the number of cursors kept, so a rejected candidate is drawn again
    // for the same place. The loop ends only if the scatter leaves spots 3 away from every segment
    // end.
    while (static_cast<int>(d.cursors.size()) < nCursors) {
        const bool bOn = d.cursors.size() % 2 == 0;
        if (bOn) {
            d.cursors.push_back(NearGeometry(rng, d.scene, d.dAperture));
        } else {
            const D_DOT q{rng.Uniform(0.0, 100.0), rng.Uniform(0.0, 100.0)};
            // A point on a segment is at most 1 from one of its ends, so 3 from all ends means at
            // least 2 from every segment, beyond the aperture of 0.5.
            if (nearestSegmentEnd(q) < 3.0) continue;  // no entity near (a segment is at most 2 long)
            d.cursors.push_back(q);
        }
        // Comes after the rejection, so that onGeometry grows only together with cursors.
        d.onGeometry.push_back(bOn);
    }
    return d;
}

}  // namespace zembench
