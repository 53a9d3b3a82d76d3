// What the viewer shows: a drawing and the snap settings it opens with, read
// from a DXF drawing, a scene file or the built-in demo plan.
#pragma once

#include <filesystem>
#include <string>

#include "host/ZemDxfImport.h"
#include "host/ZemScene.h"

namespace zemviewer {

struct Document {
    std::string title;           // for the window title
    zemsnap::Geometry geometry;  // all entities, in scene id order
    double angleStep = 90.0;     // degrees between polar lines
    int maxTrace = 7;            // most tracking points kept
    zemsnap::ToolChoice tools;   // the tool set it opens with
    std::string importLog;       // what the DXF import reported, may be empty
};

// A file ending in ".json" is a scene (its drawing, its entities and its
// settings; its aperture, in drawing units, and its events play no part in an
// interactive view); any other file is read as a DXF drawing, its curves as
// options.curves says, and opens with the set of all tools when it has arcs
// (the full set otherwise). Throws
// zemsnap::InputError, naming the file, when it cannot be read or holds no
// geometry.
Document LoadDocument(const std::filesystem::path& path, const zemsnap::DxfImportOptions& options);

// The built-in plan of `zemsnap demo`, with its settings (the set of all
// tools).
Document DemoDocument();

}  // namespace zemviewer
