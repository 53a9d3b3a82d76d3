// zemsnap: a command-line host of the snap engine. It replays recorded cursor
// paths over drawings, imports DXF drawings as scenes, and draws what it
// snapped. Exit status: 0 success, 2 bad input or usage, 1 internal error.
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <CLI/CLI.hpp>
#include <ZemSnapMng/ZemSnapMng.h>

#include "host/ZemDemoScene.h"
#include "host/ZemDxfImport.h"
#include "host/ZemHostError.h"
#include "host/ZemOutputFile.h"
#include "host/ZemReplay.h"
#include "host/ZemReplayOutput.h"
#include "host/ZemReplayTiming.h"
#include "host/ZemScene.h"
#include "host/ZemSvgPainter.h"

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitInternal = 1;

using zemsnap::Geometry;
using zemsnap::Scene;

// Runs the scene, printing JSON Lines or the table, and draws the picture
// into pSvg when it is set; with pTiming, it hears every move too.
void Run(const Scene& scene, const Geometry& geometry, bool table, zemsnap::OutputFile* pSvg, const std::string& title,
         std::string* pDoing, zemsnap::IReplayListener* pTiming = nullptr) {
    zemsnap::JsonLinesWriter json(std::cout);
    zemsnap::TableWriter* pTable = nullptr;
    std::unique_ptr<zemsnap::TableWriter> tableWriter;
    if (table) {
        tableWriter = std::make_unique<zemsnap::TableWriter>(std::cout);
        pTable = tableWriter.get();
    }
    zemsnap::CZemSvgPainter painter;
    std::vector<zemsnap::IReplayListener*> listeners;
    listeners.push_back(table ? static_cast<zemsnap::IReplayListener*>(pTable) : &json);
    if (pSvg != nullptr) listeners.push_back(&painter);
    if (pTiming != nullptr) listeners.push_back(pTiming);
    zemsnap::RunReplay(scene, geometry, listeners, pSvg == nullptr ? nullptr : &painter);
    if (pTable != nullptr) pTable->Finish();
    std::cout.flush();
    if (pSvg != nullptr) {
        *pDoing = "drawing the picture";
        pSvg->Write(painter.Render(geometry, title));
    }
}

// The SVG output of a run, checked and opened before the run; none without
// --svg. Standard output carries the run itself, so "-" is refused.
std::unique_ptr<zemsnap::OutputFile> OpenSvg(const std::string& svgPath,
                                             const std::vector<std::filesystem::path>& inputs) {
    if (svgPath.empty()) return nullptr;
    if (svgPath == "-") throw zemsnap::InputError("--svg -: standard output carries the run; name a file");
    zemsnap::CheckNotAnInput(svgPath, inputs);
    return std::make_unique<zemsnap::OutputFile>(svgPath);
}

// The scene's text, its parsed form and the drawing's import are freed once
// the run has its scene and geometry, but their pages stay resident in the
// allocator's free lists, several times the size of what the run keeps for a
// long scene. They go back to the system before the run, so that its
// footprint is what it holds.
void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Output that standard output could not take is an error, not a success.
void CheckStandardOutput() {
    std::cout.flush();
    if (!std::cout) throw zemsnap::InputError("standard output: cannot write");
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);

    CLI::App app{"zemsnap: replays cursor paths over drawings through the ZemSnapMng snap engine", "zemsnap"};
    app.set_version_flag("--version", std::string("zemsnap ") + ZEMSNAPMNG_VERSION_STRING);
    app.require_subcommand(1);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("zemsnap: ") + e.what() + " (see zemsnap --help)\n";
    });

    std::string svgPath;
    bool demoJson = false;
    bool demoScene = false;
    CLI::App* demo = app.add_subcommand("demo", "Run the built-in floor plan and cursor path, showing every snap kind");
    demo->add_option("--svg", svgPath, "Also draw the run into this SVG file");
    CLI::Option* jsonFlag = demo->add_flag("--json", demoJson, "Print the run in replay's JSON Lines format");
    CLI::Option* sceneFlag =
        demo->add_flag("--scene", demoScene, "Print the built-in scene (JSON) instead of running it");
    sceneFlag->excludes(jsonFlag);

    std::string scenePath;
    double chordTolerance = zemsnap::kDefaultChordTolerance;
    CLI::App* replay = app.add_subcommand("replay", "Replay a scene and print one JSON object per line");
    replay->add_option("SCENE", scenePath, "Scene file (JSON)")->required();
    replay->add_option("--svg", svgPath, "Also draw the run into this SVG file");
    bool timing = false;
    replay->add_flag("--timing", timing,
                     "Also print the count of moves and Snap's p50 and p99 per move to standard error");
    replay
        ->add_option("--chord-tolerance", chordTolerance,
                     "Largest distance between an arc and its chords when the scene's drawing is imported, in "
                     "drawing units")
        ->capture_default_str();

    std::string drawingPath;
    std::string outputPath;
    CLI::App* import = app.add_subcommand("import", "Convert a DXF drawing into a scene with no events");
    import->add_option("DRAWING", drawingPath, "DXF drawing (ASCII)")->required();
    import->add_option("-o,--output", outputPath,
                       "Write the scene to this file instead of standard output (- is standard output)");
    import
        ->add_option("--chord-tolerance", chordTolerance,
                     "Largest distance between a curve and its chords (ellipses, and arcs, circles and bulged "
                     "polyline segments with --curves chords), in drawing units")
        ->capture_default_str();
    std::string curves = "arcs";
    import
        ->add_option("--curves", curves,
                     "How ARC, CIRCLE and bulged polyline segments come in: as arcs, or as polylines of chords "
                     "within the chord tolerance")
        ->check(CLI::IsMember({"arcs", "chords"}))
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitBadInput;
    }

    std::string doing = "starting";  // what runs, for the message when memory runs out
    try {
        zemsnap::DxfImportOptions options;
        options.chordTolerance = chordTolerance;
        if (demo->parsed()) {
            if (demoScene && !svgPath.empty()) throw zemsnap::InputError("--scene prints the scene; it draws nothing");
            const auto svg = OpenSvg(svgPath, {});
            doing = "running the demo";
            const Scene scene = zemsnap::DemoScene();
            if (demoScene) {
                std::cout << zemsnap::WriteSceneText(scene);
            } else {
                if (!demoJson) {
                    std::cout << "zemsnap demo: a floor plan of " << scene.geometry.polylines.size() << " walls, "
                              << scene.geometry.points.size() << " columns, a round column and a door swing; aperture "
                              << scene.aperture << ", polar lines every " << scene.angleStep
                              << " degrees, every tool, tracking by resting 1 s\n\n";
                }
                Run(scene, scene.geometry, !demoJson, svg.get(), "zemsnap demo", &doing);
            }
        } else if (replay->parsed()) {
            doing = "reading " + scenePath;
            const Scene scene = zemsnap::ReadSceneFile(scenePath);
            std::vector<std::filesystem::path> inputs{scenePath};
            if (!scene.drawing.empty()) inputs.push_back(zemsnap::SceneDrawingPath(scene, scenePath));
            const auto svg = OpenSvg(svgPath, inputs);
            if (!scene.drawing.empty()) doing = "importing " + inputs.back().string();
            std::string log;
            const Geometry geometry = zemsnap::LoadSceneGeometry(scene, scenePath, options, &log);
            std::cerr << log;
            ReleaseFreedMemory();
            doing = "replaying " + scenePath;
            zemsnap::TimingListener timingListener;
            Run(scene, geometry, false, svg.get(), scenePath, &doing, timing ? &timingListener : nullptr);
            if (timing) timingListener.Report(std::cerr);
        } else if (import->parsed()) {
            // "-o -" is standard output, as no -o is.
            std::unique_ptr<zemsnap::OutputFile> output;
            if (!outputPath.empty() && outputPath != "-") {
                zemsnap::CheckNotAnInput(outputPath, {drawingPath});
                output = std::make_unique<zemsnap::OutputFile>(outputPath);
            }
            doing = "importing " + drawingPath;
            options.curves = curves == "chords" ? zemsnap::Curves::Chords : zemsnap::Curves::Arcs;
            zemsnap::DxfImportReport report;
            Scene scene;
            scene.tools.kind = zemsnap::ToolChoice::Kind::All;
            scene.geometry = zemsnap::ImportDxfFile(drawingPath, options, &report);
            doing = "writing the scene";
            const std::string text = zemsnap::WriteSceneText(scene);
            if (output) {
                output->Write(text);
            } else {
                std::cout << text;
            }
            std::cerr << zemsnap::FormatImportReport(drawingPath, report);
        }
        CheckStandardOutput();
    } catch (const zemsnap::InputError& e) {
        std::cout.flush();
        std::cerr << "zemsnap: " << e.what() << '\n';
        return kExitBadInput;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "zemsnap: out of memory while " << doing << '\n';
        return kExitInternal;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "zemsnap: internal error: " << e.what() << '\n';
        return kExitInternal;
    }
    return 0;
}
