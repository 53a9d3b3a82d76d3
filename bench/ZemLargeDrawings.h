// Reproducible large drawings for the benchmark: the same seed gives the same
// scene, bit for bit, on every machine (std::mt19937_64 and arithmetic on
// doubles only; no distribution objects, whose output the standard leaves
// to the library).
#pragma once

#include <cstdint>
#include <vector>

#include "reference/ZemReferenceHost.h"

namespace zembench {

// A scene with the cursors to snap it at, half on geometry, half in empty
// space, interleaved.
struct LargeDrawing {
    zemref::Scene scene;
    std::vector<D_DOT> cursors;
    std::vector<bool> onGeometry;  // per cursor
    double dAperture = 1.0;
};

// nSide x nSide cells of 1 unit, each holding one segment of length 0.5 at a
// random angle through its centre, except a square hole of empty cells near
// the middle. nSide 1000 gives about a million segments.
LargeDrawing SegmentGrid(int nSide, std::uint64_t seed, int nCursors);

// A city: nBlocks x nBlocks blocks of 100 units with streets of 12 between
// them; each block holds 8 x 8 lots with one rectangular building each (a
// closed polyline of 5 vertices) and its four kerbs (one polyline per side).
// nBlocks 125 gives a million buildings and 62,500 kerbs. Empty space is the
// middle of a street.
LargeDrawing City(int nBlocks, std::uint64_t seed, int nCursors);

// One polyline of nVertices vertices winding row by row over a square (rows
// 1 unit apart, vertices 1 unit apart with a jitter). Empty space lies
// halfway between rows, away from the row ends.
LargeDrawing WindingRows(int nVertices, std::uint64_t seed, int nCursors);

// nSegments short segments scattered over a 100 x 100 square, and seven
// tracking points at segment ends, for a 1-degree polar step.
LargeDrawing TrackedScatter(int nSegments, std::uint64_t seed, int nCursors);

}  // namespace zembench
