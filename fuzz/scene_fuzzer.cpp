// libFuzzer target: zemsnap's scene reader, through its library API.
//
// Any text must either read as a scene or raise InputError with one line that
// names the input; no other exception, no fault. A scene that reads holds
// only finite numbers (base points within the coordinate range), writes out
// as text that reads back as the same scene, and replays (with the SVG
// painter as proxy and both output writers) without raising. Replays are run
// only while their work stays small, so that the fuzzer keeps its speed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "host/ZemHostError.h"
#include "host/ZemReplay.h"
#include "host/ZemReplayOutput.h"
#include "host/ZemScene.h"
#include "host/ZemSvgPainter.h"

#define FUZZ_CHECK(cond)                                                                         \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "invariant violated: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            __builtin_trap();                                                                    \
        }                                                                                        \
    } while (0)

namespace {

const char kSource[] = "fuzz-scene.json";

bool Finite(const D_DOT& d) { return std::isfinite(d.x) && std::isfinite(d.y); }

void CheckFinite(const zemsnap::Scene& scene) {
    FUZZ_CHECK(std::isfinite(scene.aperture) && std::isfinite(scene.angleStep));
    for (const D_DOT& p : scene.geometry.points) FUZZ_CHECK(Finite(p));
    for (const auto& line : scene.geometry.polylines)
        for (const D_DOT& v : line) FUZZ_CHECK(Finite(v));
    for (const zemsnap::Arc& arc : scene.geometry.arcs) FUZZ_CHECK(zemsnap::ArcProblem(arc).empty());
    for (const zemsnap::Event& e : scene.events) {
        if (e.kind == zemsnap::EventKind::Move) {
            FUZZ_CHECK(Finite(e.position));
            if (e.aperture) FUZZ_CHECK(std::isfinite(*e.aperture));
        }
        if (e.kind == zemsnap::EventKind::AngleStep) FUZZ_CHECK(std::isfinite(e.value));
        if (e.kind == zemsnap::EventKind::Base && e.base) FUZZ_CHECK(zemsnap::InCoordinateRange(*e.base));
    }
}

// Whether a replay of the scene stays cheap: few events, dwell steps and
// timer ticks, little geometry, and angle steps and trace maxima that keep
// the number of polar lines (and so their pairs) small.
bool CheapToReplay(const zemsnap::Scene& scene) {
    constexpr double kMinAngleStep = 5.0;
    constexpr long long kMaxTrace = 16;
    if (scene.events.size() > 256 || std::fabs(scene.angleStep) < kMinAngleStep || scene.maxTrace > kMaxTrace)
        return false;
    std::size_t vertices = scene.geometry.points.size() + scene.geometry.arcs.size();
    for (const auto& line : scene.geometry.polylines) vertices += line.size();
    if (vertices > 4000) return false;
    long long dwell = 0;
    long long wait = 0;
    for (const zemsnap::Event& e : scene.events) {
        switch (e.kind) {
            case zemsnap::EventKind::Dwell:
                dwell += e.count;
                break;
            case zemsnap::EventKind::Wait:
                wait += e.count;
                break;
            case zemsnap::EventKind::AngleStep:
                if (std::fabs(e.value) < kMinAngleStep) return false;
                break;
            case zemsnap::EventKind::MaxTrace:
                if (e.count > kMaxTrace) return false;
                break;
            default:
                break;
        }
    }
    return dwell <= 512 && wait <= 20000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zemsnap::Scene scene;
    try {
        scene = zemsnap::ReadSceneText(text, kSource);
    } catch (const zemsnap::InputError& e) {
        const std::string message = e.what();
        FUZZ_CHECK(message.find(kSource) != std::string::npos);
        FUZZ_CHECK(message.find('\n') == std::string::npos);
        return 0;
    }
    CheckFinite(scene);

    // What the program writes reads back as the same scene.
    const std::string written = zemsnap::WriteSceneText(scene);
    const zemsnap::Scene again = zemsnap::ReadSceneText(written, "written scene");
    FUZZ_CHECK(zemsnap::WriteSceneText(again) == written);

    if (!scene.drawing.empty() || !CheapToReplay(scene)) return 0;
    std::ostringstream json;
    std::ostringstream table;
    zemsnap::JsonLinesWriter jsonWriter(json);
    zemsnap::TableWriter tableWriter(table);
    zemsnap::CZemSvgPainter painter;
    zemsnap::RunReplay(scene, scene.geometry, {&jsonWriter, &tableWriter, &painter}, &painter);
    tableWriter.Finish();
    const std::string svg = painter.Render(scene.geometry, kSource);
    FUZZ_CHECK(!svg.empty());
    return 0;
}
