// The scene: a drawing, the settings of a replay and its events, and its
// JSON form.
//
//   {
//     "aperture": 1.0,        default aperture of a move, drawing units
//     "angleStep": 90.0,      CZemSnapTracePoint::s_dAngleStep
//     "maxTrace": 7,          SetMaxCount of the trace buffer, at least 1
//     "tools": "full",        "full", "simple", or an array of tool class names
//     "drawing": "plan.dxf",  optional, relative to the scene file
//     "points": [[x, y], ...],
//     "polylines": [[[x, y], [x, y], ...], ...],
//     "events": [ ... ]
//   }
//
// Every key is optional; an unknown key is an error. Entity ids: the
// drawing's entities come first, then "points" and "polylines" in file order;
// a point's id is its position among all points, a polyline's among all
// polylines. Events are objects of one key (a move may add "aperture"):
//   {"move": [x, y]}, {"dwell": n}, {"wait": ms}, {"angleStep": v},
//   {"tools": ...}, {"maxTrace": n}, {"removePoints": [index, count]},
//   {"removeLines": [index, count]}, {"clearTrace": true}.
// Numbers must be finite, coordinates within the supported range, and no
// object may hold a key twice.
#pragma once

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

namespace zemsnap {

// Limits of the counts an event may carry, so that a replay ends in
// reasonable time.
constexpr long long kMaxDwellSteps = 1000000;
constexpr long long kMaxWaitMilliseconds = 86400000;  // one day

// The coordinates a scene and a drawing may hold: |x| and |y| at most 1e150,
// inclusive. The library squares coordinate differences (distances, cross
// products); past about 1e154 those overflow and snaps that should succeed
// miss. Cursor positions are held to the same range; apertures are not.
constexpr double kMaxCoordinate = 1e150;
constexpr const char* kMaxCoordinateText = "1e150";
inline bool InCoordinateRange(const D_DOT& d) {
    return std::fabs(d.x) <= kMaxCoordinate && std::fabs(d.y) <= kMaxCoordinate;
}
// "coordinates must lie within -1e150 and 1e150, the supported range"
inline std::string CoordinateRangeText() {
    return std::string("coordinates must lie within -") + kMaxCoordinateText + " and " + kMaxCoordinateText +
           ", the supported range";
}

struct ToolChoice {
    enum class Kind { Full, Simple, List };
    Kind kind = Kind::Full;
    std::vector<std::string> names;  // Kind::List: runtime class names, in order
};

enum class EventKind { Move, Dwell, Wait, AngleStep, Tools, MaxTrace, RemovePoints, RemoveLines, ClearTrace };

struct Event {
    EventKind kind = EventKind::Move;
    D_DOT position{0.0, 0.0};        // Move
    std::optional<double> aperture;  // Move
    long long count = 0;             // Dwell (steps), Wait (ms), MaxTrace
    double value = 0.0;              // AngleStep
    ToolChoice tools;                // Tools
    int index = 0;                   // RemovePoints, RemoveLines
    int removeCount = 0;             // RemovePoints, RemoveLines
};

struct Geometry {
    std::vector<D_DOT> points;
    std::vector<std::vector<D_DOT>> polylines;

    bool Empty() const { return points.empty() && polylines.empty(); }
    void Append(const Geometry& other);
};

struct Scene {
    double aperture = 1.0;
    double angleStep = 90.0;
    int maxTrace = 7;
    ToolChoice tools;
    std::string drawing;  // empty: none
    Geometry geometry;    // the scene's own "points" and "polylines"
    std::vector<Event> events;
};

// Parses a scene. sourceName names the input in error messages. Throws
// InputError for malformed JSON (with line and column), bytes after the JSON
// value, a key twice in one object (with line and column), an unknown key or
// event, a tool name that CRuntimeClass::FromName does not find (or that is
// not a snap tool), a malformed or non-finite value, a coordinate out of
// range.
Scene ReadSceneText(const std::string& text, const std::string& sourceName);
// Reads and parses a scene file; also throws InputError when it cannot be
// read or holds more than kMaxSceneBytes.
Scene ReadSceneFile(const std::filesystem::path& path);

// The scene as JSON text, keys in the documented order, one entity or event
// per line; doubles print with enough digits to read back the same value.
std::string WriteSceneText(const Scene& scene);

// The runtime classes of a tool list; throws InputError (naming sourceName)
// for a name that is not a snap tool class.
std::vector<CRuntimeClass*> ResolveTools(const std::vector<std::string>& names, const std::string& sourceName);

// Installs the tool set on the manager.
void ApplyTools(CZemSnapManager& manager, const ToolChoice& tools);

}  // namespace zemsnap
