// libFuzzer target: zemsnap's DXF import, through its library API.
//
// Any text must either import or raise InputError with one line that names
// the input; no other exception, no fault. An import that succeeds gives
// some geometry, every coordinate finite, counts that are not negative, a
// report that names the input, and geometry that a scene writes and reads
// back unchanged. The arcs made from bulged polyline segments are open arcs
// listed once each; where the same text imports with chords too (within a
// budget of comparisons), each such arc starts and ends on vertices of those
// chords and its midpoint lies within the chords' deviation of them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/ZemDxfImport.h"
#include "host/ZemHostError.h"
#include "host/ZemScene.h"

#define FUZZ_CHECK(cond)                                                                         \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "invariant violated: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            __builtin_trap();                                                                    \
        }                                                                                        \
    } while (0)

namespace {

const char kSource[] = "fuzz-drawing.dxf";

bool Finite(const D_DOT& d) { return std::isfinite(d.x) && std::isfinite(d.y); }

bool Same(const D_DOT& a, const D_DOT& b) { return a.x == b.x && a.y == b.y; }

constexpr double kPi = 3.141592653589793;
// Comparisons of bulge arcs with chord vertices a run may spend.
constexpr double kChordCheckBudget = 4e6;
// Points, vertices and arcs a run writes to a scene's text and reads back
// at most: an array insert expands a few hundred bytes into millions of
// entities, whose round trip under the sanitizers outlasts the run's time
// and memory (the importer's own limits are those of real drawings).
constexpr std::size_t kRoundTripBudget = 200000;
// How far an arc's end may lie from the vertex it was made from, as a share
// of |center.x| + |center.y| + radius: a few dozen roundings.
constexpr double kArcEndShare = 1e-12;
// The chords of an arc leave it by at most the chord tolerance, or, where
// 4096 chords per turn cap them, by r (1 - cos(pi / 4096)); both up to this
// share for rounding.
constexpr double kChordDeviationSlack = 1e-6;
constexpr double kMinChordAngle = 2.0 * kPi / 4096.0;

D_DOT OnArc(const zemsnap::Arc& arc, double degrees) {
    const double t = degrees * (kPi / 180.0);
    return D_DOT{arc.center.x + arc.radius * std::cos(t), arc.center.y + arc.radius * std::sin(t)};
}

double SegmentDistance(const D_DOT& p, const D_DOT& a, const D_DOT& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The bulge arcs against the same text imported with chords.
void CheckBulgeArcs(const std::string& text, const zemsnap::Geometry& geometry,
                    const zemsnap::DxfImportReport& report) {
    if (report.bulgeArcs.empty()) return;
    // The chords have at least the vertices of the polylines here and one per
    // arc end: past the budget already, the second import is not made.
    double atLeast = static_cast<double>(report.bulgeArcs.size());
    for (const auto& line : geometry.polylines) atLeast += static_cast<double>(line.size());
    if (atLeast * static_cast<double>(report.bulgeArcs.size()) > kChordCheckBudget) return;
    zemsnap::Geometry chords;
    try {
        chords = zemsnap::ImportDxfText(text, kSource, zemsnap::DxfImportOptions(), nullptr);
    } catch (const zemsnap::InputError&) {
        return;  // more chords than the limits allow, for instance
    }
    double vertices = 0.0;
    for (const auto& line : chords.polylines) vertices += static_cast<double>(line.size());
    if (vertices * static_cast<double>(report.bulgeArcs.size()) > kChordCheckBudget) return;
    for (const std::size_t index : report.bulgeArcs) {
        const zemsnap::Arc& arc = geometry.arcs[index];
        const double scale = std::fabs(arc.center.x) + std::fabs(arc.center.y) + arc.radius;
        const double sweep = zemsnap::ArcSweep(arc);
        const D_DOT start = OnArc(arc, arc.startDeg), end = OnArc(arc, arc.endDeg);
        const D_DOT mid = OnArc(arc, arc.startDeg + sweep / 2.0);
        bool startFound = false, endFound = false;
        double midDistance = HUGE_VAL;
        for (const auto& line : chords.polylines) {
            for (std::size_t k = 0; k < line.size(); ++k) {
                startFound = startFound || std::hypot(line[k].x - start.x, line[k].y - start.y) <= kArcEndShare * scale;
                endFound = endFound || std::hypot(line[k].x - end.x, line[k].y - end.y) <= kArcEndShare * scale;
                if (k + 1 < line.size())
                    midDistance = std::min(midDistance, SegmentDistance(mid, line[k], line[k + 1]));
            }
        }
        FUZZ_CHECK(startFound && endFound);
        const double deviation =
            std::max(zemsnap::kDefaultChordTolerance, arc.radius * (1.0 - std::cos(kMinChordAngle / 2.0)));
        FUZZ_CHECK(midDistance <= deviation * (1.0 + kChordDeviationSlack) + kArcEndShare * scale);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zemsnap::DxfImportReport report;
    zemsnap::Geometry geometry;
    try {
        // As zemsnap imports: arcs and circles as arcs.
        zemsnap::DxfImportOptions options;
        options.curves = zemsnap::Curves::Arcs;
        geometry = zemsnap::ImportDxfText(text, kSource, options, &report);
    } catch (const zemsnap::InputError& e) {
        const std::string message = e.what();
        FUZZ_CHECK(message.find(kSource) != std::string::npos);
        FUZZ_CHECK(message.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(!geometry.Empty());
    for (const D_DOT& p : geometry.points) FUZZ_CHECK(Finite(p));
    for (const auto& line : geometry.polylines) {
        FUZZ_CHECK(!line.empty());
        for (const D_DOT& v : line) FUZZ_CHECK(Finite(v));
    }
    for (const zemsnap::Arc& arc : geometry.arcs) FUZZ_CHECK(zemsnap::ArcProblem(arc).empty());
    FUZZ_CHECK(report.points >= 0 && report.lines >= 0 && report.polylines >= 0 && report.polylineVertices >= 0 &&
               report.bulgedVertices >= 0 && report.arcs >= 0 && report.circles >= 0 && report.ellipses >= 0 &&
               report.inserts >= 0 && report.mirroredInserts >= 0);
    FUZZ_CHECK(report.curvesAsArcs + static_cast<long>(report.bulgeArcs.size()) ==
               static_cast<long>(geometry.arcs.size()));
    FUZZ_CHECK(report.bulgesAsChords >= 0);
    for (std::size_t i = 0; i < report.bulgeArcs.size(); ++i) {
        const std::size_t index = report.bulgeArcs[i];
        FUZZ_CHECK(index < geometry.arcs.size() && (i == 0 || report.bulgeArcs[i - 1] < index));
        FUZZ_CHECK(!geometry.arcs[index].bFull && zemsnap::ArcSweep(geometry.arcs[index]) < 360.0);
    }
    CheckBulgeArcs(text, geometry, report);
    FUZZ_CHECK(report.curvesAsArcs + report.curvesAsChords == report.arcs + report.circles);
    for (const auto& skipped : report.skipped) FUZZ_CHECK(skipped.second > 0);
    FUZZ_CHECK(zemsnap::FormatImportReport(kSource, report).find(kSource) != std::string::npos);

    // The imported geometry survives a scene's text form value for value.
    std::size_t nEntities = geometry.points.size() + geometry.arcs.size();
    for (const auto& line : geometry.polylines) nEntities += line.size();
    if (nEntities > kRoundTripBudget) return 0;
    zemsnap::Scene scene;
    scene.geometry = geometry;
    const zemsnap::Scene back = zemsnap::ReadSceneText(zemsnap::WriteSceneText(scene), "imported scene");
    FUZZ_CHECK(back.geometry.points.size() == geometry.points.size());
    FUZZ_CHECK(back.geometry.polylines.size() == geometry.polylines.size());
    FUZZ_CHECK(back.geometry.arcs.size() == geometry.arcs.size());
    for (std::size_t i = 0; i < geometry.arcs.size(); ++i) {
        const zemsnap::Arc& a = back.geometry.arcs[i];
        const zemsnap::Arc& b = geometry.arcs[i];
        FUZZ_CHECK(Same(a.center, b.center) && a.radius == b.radius && a.bFull == b.bFull);
        FUZZ_CHECK(a.bFull || (a.startDeg == b.startDeg && a.endDeg == b.endDeg));
    }
    for (std::size_t i = 0; i < geometry.points.size(); ++i)
        FUZZ_CHECK(Same(back.geometry.points[i], geometry.points[i]));
    for (std::size_t i = 0; i < geometry.polylines.size(); ++i) {
        FUZZ_CHECK(back.geometry.polylines[i].size() == geometry.polylines[i].size());
        for (std::size_t k = 0; k < geometry.polylines[i].size(); ++k)
            FUZZ_CHECK(Same(back.geometry.polylines[i][k], geometry.polylines[i][k]));
    }
    return 0;
}
