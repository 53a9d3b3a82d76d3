// DXF drawings as scene geometry. This unit alone uses dxflib.
//
// What becomes geometry (model space, blocks expanded):
//  - POINT: a point entity;
//  - LINE: a polyline of two vertices;
//  - LWPOLYLINE and 2-D / 3-D POLYLINE: a polyline; a closed one repeats its
//    first vertex at the end (the library closes a figure only then); a
//    bulged vertex starts an arc segment. With Curves::Chords the segment is
//    tessellated like ARC, within the polyline. With Curves::Arcs the
//    polyline is split at its bulged segments: each becomes an arc (placed
//    as ARC is, chords where the transform does not keep circles circles),
//    and each run of straight segments between them a polyline, in vertex
//    order; a closed polyline's run through its first vertex stays one.
//    A bulge of magnitude up to 1e-6 is straight; one above 1e6 (all but a
//    full circle through two close vertices) is tessellated;
//  - ARC and CIRCLE: arcs (Curves::Arcs), placed by every block transform
//    whose scale is uniform (a mirrored one reverses an arc's direction, so
//    that the arc still runs counterclockwise from its start); under a
//    non-uniform scale the circle becomes an ellipse, and is tessellated as
//    an ellipse is. With Curves::Chords they are tessellated too;
//  - ELLIPSE (full or partial), and the curves above where they are
//    tessellated: polylines whose chords stay within the chord tolerance of
//    the true curve, in drawing units after every block transform, with at
//    most 45 degrees of arc per chord and at most 4096 chords per full turn
//    (a CIRCLE closed);
//  - INSERT: the block's geometry placed with the base point, the scale, the
//    rotation and the row / column array of the insert, nested blocks
//    included; an extrusion direction other than (0, 0, 1) (for instance
//    (0, 0, -1), a mirrored X axis) maps object coordinates to world ones by
//    the arbitrary-axis rule, and the drawing is the projection onto the
//    world XY plane. Blocks nest down to 32 levels; a deeper insert is
//    skipped. A block that inserts itself, directly or through others, is
//    an error.
// Everything else (text, dimensions, hatches, splines, entities dxflib does
// not know, paper-space entities, polygon meshes, degenerate curves) is
// skipped and counted. A non-finite coordinate is an error.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "host/ZemScene.h"

namespace zemsnap {

constexpr double kDefaultChordTolerance = 0.01;  // drawing units

struct DxfImportOptions {
    double chordTolerance = kDefaultChordTolerance;  // drawing units, above 0
    // Chords by default, as before arcs existed, so that a caller that reads
    // only points and polylines gets the whole drawing; zemsnap's import and
    // the viewer ask for arcs.
    Curves curves = Curves::Chords;
};

// What an import found, counted in expanded model space (an entity of a block
// counts once per insert).
struct DxfImportReport {
    long points = 0;
    long lines = 0;
    long polylines = 0;
    long polylineVertices = 0;  // as the DXF lists them, before tessellation
    long bulgedVertices = 0;
    long arcs = 0;
    long circles = 0;
    long ellipses = 0;
    long inserts = 0;
    long mirroredInserts = 0;  // extrusion z below 0
    long curvesAsArcs = 0;     // ARC and CIRCLE placed as arcs
    long curvesAsChords = 0;   // ARC and CIRCLE tessellated
    // Bulged polyline segments, with Curves::Arcs (none with chords): those
    // made arcs, as their indices in Geometry::arcs (ascending), and the
    // number tessellated (where a transform does not keep circles circles,
    // and bulges too small or too large to be arcs).
    std::vector<std::size_t> bulgeArcs;
    long bulgesAsChords = 0;
    std::map<std::string, long> skipped;  // by entity name or reason
    bool truncated = false;               // the text ends before its EOF marker
};

// Imports a DXF file. Throws InputError naming the file when it cannot be
// read or holds more than kMaxDrawingBytes, when dxflib cannot read it, when
// a coordinate is not finite or out of range (kMaxCoordinate), when a number
// of an entity that becomes geometry has an empty value, when it is a
// binary DXF, when a block model space uses inserts itself, or when nothing in
// it becomes geometry (naming the truncation or the nesting limit when they
// are why). std::bad_alloc passes through.
Geometry ImportDxfFile(const std::filesystem::path& path, const DxfImportOptions& options, DxfImportReport* pReport);

// The same for DXF text held in memory (read through an in-memory file, as
// dxflib reads files); sourceName names it in errors.
Geometry ImportDxfText(const std::string& text, const std::string& sourceName, const DxfImportOptions& options,
                       DxfImportReport* pReport);

// Lines for standard error: what was imported (and, when there are arcs or
// circles, how many became arcs and how many chords; with curves kept as
// arcs, the same for bulged segments), a warning when the
// text ends before its EOF marker, and what was skipped (when something
// was).
std::string FormatImportReport(const std::string& sourceName, const DxfImportReport& report);

}  // namespace zemsnap
