// libFuzzer target: zemsnap's DXF import, through its library API.
//
// Any text must either import or raise InputError with one line that names
// the input; no other exception, no fault. An import that succeeds gives
// some geometry, every coordinate finite, counts that are not negative, a
// report that names the input, and geometry that a scene writes and reads
// back unchanged.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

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
    FUZZ_CHECK(report.curvesAsArcs == static_cast<long>(geometry.arcs.size()));
    FUZZ_CHECK(report.curvesAsArcs + report.curvesAsChords == report.arcs + report.circles);
    for (const auto& skipped : report.skipped) FUZZ_CHECK(skipped.second > 0);
    FUZZ_CHECK(zemsnap::FormatImportReport(kSource, report).find(kSource) != std::string::npos);

    // The imported geometry survives a scene's text form value for value.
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
