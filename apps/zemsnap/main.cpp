// zemsnap: a command-line host of the snap engine. It replays recorded cursor
// paths over drawings, imports DXF drawings as scenes, and draws what it
// snapped. Exit status: 0 success, 2 bad input or usage, 1 internal error.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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
// when svgPath is set; with pTiming, it hears every move too.
void Run(const Scene& scene, const Geometry& geometry, bool table, const std::string& svgPath, const std::string& title,
         zemsnap::IReplayListener* pTiming = nullptr) {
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
    if (!svgPath.empty()) listeners.push_back(&painter);
    if (pTiming != nullptr) listeners.push_back(pTiming);
    zemsnap::RunReplay(scene, geometry, listeners, svgPath.empty() ? nullptr : &painter);
    if (pTable != nullptr) pTable->Finish();
    std::cout.flush();
    if (!svgPath.empty()) zemsnap::WriteFileAtomically(svgPath, painter.Render(geometry, title));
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
    import->add_option("-o,--output", outputPath, "Write the scene to this file instead of standard output");
    import
        ->add_option("--chord-tolerance", chordTolerance,
                     "Largest distance between an arc and its chords, in drawing units")
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitBadInput;
    }

    try {
        zemsnap::DxfImportOptions options;
        options.chordTolerance = chordTolerance;
        if (demo->parsed()) {
            if (demoScene && !svgPath.empty()) throw zemsnap::InputError("--scene prints the scene; it draws nothing");
            const Scene scene = zemsnap::DemoScene();
            if (demoScene) {
                std::cout << zemsnap::WriteSceneText(scene);
                return 0;
            }
            if (!demoJson) {
                std::cout << "zemsnap demo: a floor plan of " << scene.geometry.polylines.size() << " walls and "
                          << scene.geometry.points.size() << " columns; aperture " << scene.aperture
                          << ", polar lines every " << scene.angleStep << " degrees, tracking by resting 1 s\n\n";
            }
            Run(scene, scene.geometry, !demoJson, svgPath, "zemsnap demo");
        } else if (replay->parsed()) {
            const Scene scene = zemsnap::ReadSceneFile(scenePath);
            std::string log;
            const Geometry geometry = zemsnap::LoadSceneGeometry(scene, scenePath, options, &log);
            std::cerr << log;
            if (!svgPath.empty()) {
                std::vector<std::filesystem::path> inputs{scenePath};
                if (!scene.drawing.empty()) {
                    std::filesystem::path drawing(scene.drawing);
                    if (drawing.is_relative()) drawing = std::filesystem::path(scenePath).parent_path() / drawing;
                    inputs.push_back(drawing);
                }
                zemsnap::CheckNotAnInput(svgPath, inputs);
            }
            zemsnap::TimingListener timingListener;
            Run(scene, geometry, false, svgPath, scenePath, timing ? &timingListener : nullptr);
            if (timing) timingListener.Report(std::cerr);
        } else if (import->parsed()) {
            if (!outputPath.empty()) zemsnap::CheckNotAnInput(outputPath, {drawingPath});
            zemsnap::DxfImportReport report;
            Scene scene;
            scene.geometry = zemsnap::ImportDxfFile(drawingPath, options, &report);
            const std::string text = zemsnap::WriteSceneText(scene);
            if (outputPath.empty()) {
                std::cout << text;
            } else {
                zemsnap::WriteFileAtomically(outputPath, text);
            }
            std::cerr << zemsnap::FormatImportReport(drawingPath, report);
        }
    } catch (const zemsnap::InputError& e) {
        std::cout.flush();
        std::cerr << "zemsnap: " << e.what() << '\n';
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "zemsnap: internal error: " << e.what() << '\n';
        return kExitInternal;
    }
    return 0;
}
