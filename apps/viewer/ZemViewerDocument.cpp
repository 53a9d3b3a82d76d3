/*
 * Turns a path or the built-in demo scene into a Document, a plain value with no tie to its
 * source. LoadDocument branches on the extension. A scene passes its settings on through
 * FromScene, which the demo uses too, while a drawing keeps the struct's defaults except for its
 * tool set. Errors leave as exceptions, so no half-filled Document is returned.
 */
#include "ZemViewerDocument.h"

#include <algorithm>
#include <cctype>

#include "host/ZemDemoScene.h"
#include "host/ZemHostError.h"
#include "host/ZemReplay.h"

namespace zemviewer {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Geometry comes separately because LoadDocument passes what it loaded, not scene.geometry.
// importLog stays empty for the caller to fill.
Document FromScene(const zemsnap::Scene& scene, zemsnap::Geometry geometry, std::string title) {
    Document doc;
    doc.title = std::move(title);
    doc.geometry = std::move(geometry);
    doc.angleStep = scene.angleStep;
    doc.maxTrace = scene.maxTrace;
    doc.tools = scene.tools;
    return doc;
}

}  // namespace

Document LoadDocument(const std::filesystem::path& path, const zemsnap::DxfImportOptions& options) {
    const std::string name = path.filename().string();
    if (Lowercase(path.extension().string()) == ".json") {
        const zemsnap::Scene scene = zemsnap::ReadSceneFile(path);
        std::string log;
        zemsnap::Geometry geometry = zemsnap::LoadSceneGeometry(scene, path, options, &log);
        if (geometry.Empty()) {
            throw zemsnap::InputError(path.string() + ": the scene has no points, no polylines and no arcs");
        }
        Document doc = FromScene(scene, std::move(geometry), name);
        doc.importLog = std::move(log);
        return doc;
    }
    zemsnap::DxfImportReport report;
    Document doc;
    doc.title = name;
    doc.geometry = zemsnap::ImportDxfFile(path, options, &report);
    doc.importLog = zemsnap::FormatImportReport(path.string(), report);
    doc.tools.kind = doc.geometry.arcs.empty() ? zemsnap::ToolChoice::Kind::Full : zemsnap::ToolChoice::Kind::All;
    return doc;
}

Document DemoDocument() {
    const zemsnap::Scene scene = zemsnap::DemoScene();
    return FromScene(scene, scene.geometry, "demo floor plan");
}

}  // namespace zemviewer
