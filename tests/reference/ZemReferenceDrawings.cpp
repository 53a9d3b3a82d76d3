/*
 * Turns a folder of DXF drawings into scenes for the reference tools. DrawingsFolder supplies the
 * path from the environment, and LoadDrawings filters and sorts the files, imports them one at a
 * time and copies the geometry into a scene with its extent. A file whose import throws costs only
 * its own entry, so one bad drawing does not end the run.
 */
#include "reference/ZemReferenceDrawings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "host/ZemDxfImport.h"

namespace zemref {

std::string DrawingsFolder() {
    const char* pFolder = std::getenv("ZEMSNAP_DRAWINGS");
    return pFolder != nullptr ? pFolder : "";
}

std::vector<Drawing> LoadDrawings(const std::string& folder, std::vector<std::string>* pRefused,
                                  const std::string& onlyName, bool bArcs) {
    std::vector<Drawing> drawings;
    std::error_code ec;
    // An unset, missing or unreadable folder gives an empty list; the error code keeps
    // is_directory from throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return drawings;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The name must match exactly, extension and case included, although the extension test
        // below ignores case.
        if (!onlyName.empty() && entry.path().filename().string() != onlyName) continue;
        if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        try {
            zemsnap::DxfImportReport report;
            zemsnap::DxfImportOptions options;
            if (bArcs) options.curves = zemsnap::Curves::Arcs;
            const zemsnap::Geometry geometry = zemsnap::ImportDxfFile(file, options, &report);
            Drawing drawing;
            drawing.name = file.filename().string();
            drawing.scene.points = geometry.points;
            drawing.scene.polylines = geometry.polylines;
            for (const zemsnap::Arc& arc : geometry.arcs)
                drawing.scene.arcs.push_back(
                    ArcPlan{arc.center, arc.radius, arc.bFull ? 0.0 : arc.startDeg, zemsnap::ArcSweep(arc)});
            // The first point seeds the box. Growing it from the default zeros would stretch a
            // drawing around (1000, 2000) back to the origin. A drawing without geometry keeps the
            // zero box.
            bool bFirst = true;
            auto extend = [&](const D_DOT& p) {
                if (bFirst) {
                    drawing.extent = D_RECT{p.x, p.y, p.x, p.y};
                    bFirst = false;
                    return;
                }
                drawing.extent.minX = std::min(drawing.extent.minX, p.x);
                drawing.extent.minY = std::min(drawing.extent.minY, p.y);
                drawing.extent.maxX = std::max(drawing.extent.maxX, p.x);
                drawing.extent.maxY = std::max(drawing.extent.maxY, p.y);
            };
            for (const D_DOT& p : geometry.points) extend(p);
            for (const auto& polyline : geometry.polylines)
                for (const D_DOT& p : polyline) extend(p);
            // Two opposite corners of the full circle's box are enough, so a partial arc may
            // enlarge the extent beyond its drawn curve.
            for (const zemsnap::Arc& arc : geometry.arcs) {
                extend(D_DOT{arc.center.x - arc.radius, arc.center.y - arc.radius});
                extend(D_DOT{arc.center.x + arc.radius, arc.center.y + arc.radius});
            }
            drawings.push_back(std::move(drawing));
        } catch (const std::exception& e) {
            if (pRefused != nullptr) pRefused->push_back(file.filename().string() + ": " + e.what());
        }
    }
    return drawings;
}

}  // namespace zemref
