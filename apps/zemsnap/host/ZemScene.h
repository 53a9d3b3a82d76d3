// The scene: a drawing, the settings of a replay and its events, and its
// JSON form.
//
//   {
//     "aperture": 1.0,        default aperture of a move, drawing units
//     "angleStep": 90.0,      CZemSnapTracePoint::s_dAngleStep
//     "maxTrace": 7,          SetMaxCount of the trace buffer, at least 1
//     "tools": "full",        "full", "simple", "all", or an array of tool class names
//     "drawing": "plan.dxf",  optional, relative to the scene file
//     "curves": "chords",     how the drawing's ARC, CIRCLE and bulges come in: "chords" or "arcs"
//     "points": [[x, y], ...],
//     "polylines": [[[x, y], [x, y], ...], ...],
//     "arcs": [[cx, cy, r], [cx, cy, r, startDeg, endDeg], ...],
//     "events": [ ... ]
//   }
//
// Every key is optional; an unknown key is an error. Entity ids: the
// drawing's entities come first, then "points", "polylines" and "arcs" in
// file order; a point's id is its position among all points, a polyline's
// among all polylines, an arc's among all arcs. An arc of three numbers is a
// full circle; of five, it runs counterclockwise from startDeg to endDeg
// (DXF's convention), and ends that coincide modulo 360 make a full circle.
// Events are objects of one key (a move may add "aperture"):
//   {"move": [x, y]}, {"dwell": n}, {"wait": ms}, {"angleStep": v},
//   {"tools": ...}, {"maxTrace": n}, {"removePoints": [index, count]},
//   {"removeLines": [index, count]}, {"removeArcs": [index, count]},
//   {"clearTrace": true}, {"base": [x, y]}, {"base": null}.
// Numbers must be finite, coordinates within the supported range, radii
// above 0 and within it too, and no object may hold a key twice.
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

// "full" (the default, so that scenes written before the set of all tools
// replay as they did), "simple", "all" (SetAllSnapTool), or a list.
struct ToolChoice {
    enum class Kind { Full, Simple, All, List };
    Kind kind = Kind::Full;
    std::vector<std::string> names;  // Kind::List: runtime class names, in order
};

enum class EventKind {
    Move,
    Dwell,
    Wait,
    AngleStep,
    Tools,
    MaxTrace,
    RemovePoints,
    RemoveLines,
    RemoveArcs,
    ClearTrace,
    Base
};

struct Event {
    EventKind kind = EventKind::Move;
    D_DOT position{0.0, 0.0};        // Move
    std::optional<double> aperture;  // Move
    long long count = 0;             // Dwell (steps), Wait (ms), MaxTrace
    double value = 0.0;              // AngleStep
    ToolChoice tools;                // Tools
    int index = 0;                   // RemovePoints, RemoveLines, RemoveArcs
    int removeCount = 0;             // RemovePoints, RemoveLines, RemoveArcs
    std::optional<D_DOT> base;       // Base: the manager's base point from now on; none clears it
};

// A circle, or an arc running counterclockwise from startDeg to endDeg
// (degrees from +x, y up).
struct Arc {
    D_DOT center{0.0, 0.0};
    double radius = 1.0;
    bool bFull = true;
    double startDeg = 0.0;  // an arc's
    double endDeg = 0.0;
};

// The counterclockwise sweep from startDeg to endDeg, above 0 and at most
// 360: the ends are reduced modulo 360 exactly and their difference is taken
// up into (0, 360]; 360 (ends that coincide modulo 360, or a circle) is the
// full circle.
inline double ArcSweep(const Arc& arc) {
    constexpr double kTurn = 360.0;
    if (arc.bFull) return kTurn;
    double sweep = std::fmod(arc.endDeg, kTurn) - std::fmod(arc.startDeg, kTurn);
    while (sweep <= 0.0) sweep += kTurn;
    while (sweep > kTurn) sweep -= kTurn;
    return sweep;
}

// Why the arc cannot be snapped, or empty when it can: its numbers must be
// finite, its center within the supported range, its radius above 0 and at
// most kMaxCoordinate.
inline std::string ArcProblem(const Arc& arc) {
    const bool bFinite = std::isfinite(arc.center.x) && std::isfinite(arc.center.y) && std::isfinite(arc.radius) &&
                         std::isfinite(arc.startDeg) && std::isfinite(arc.endDeg);
    if (!bFinite) return "numbers must be finite";
    if (!InCoordinateRange(arc.center)) return CoordinateRangeText();
    if (!(arc.radius > 0.0)) return "the radius must be above 0";
    if (arc.radius > kMaxCoordinate) {
        return std::string("the radius must be at most ") + kMaxCoordinateText + ", the supported range";
    }
    return std::string();
}

struct Geometry {
    std::vector<D_DOT> points;
    std::vector<std::vector<D_DOT>> polylines;
    std::vector<Arc> arcs;

    bool Empty() const { return points.empty() && polylines.empty() && arcs.empty(); }
    void Append(const Geometry& other);
};

// How the ARC and CIRCLE entities and the bulged polyline segments of a DXF
// drawing come in: as arcs, or as polylines of chords within the chord
// tolerance.
enum class Curves { Arcs, Chords };

struct Scene {
    double aperture = 1.0;
    double angleStep = 90.0;
    int maxTrace = 7;
    ToolChoice tools;
    std::string drawing;  // empty: none
    // The drawing's curves: chords by default, as before arcs existed, so
    // that a scene over a drawing replays as it always did.
    Curves curves = Curves::Chords;
    Geometry geometry;  // the scene's own "points", "polylines" and "arcs"
    std::vector<Event> events;
};

// Parses a scene. sourceName names the input in error messages. Throws
// InputError for malformed JSON (with line and column), bytes after the JSON
// value, a key twice in one object (with line and column), an unknown key or
// event, a tool name that CRuntimeClass::FromName does not find (or that is
// not a snap tool), a malformed or non-finite value, a coordinate out of
// range, an arc that ArcProblem refuses (with its index).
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
