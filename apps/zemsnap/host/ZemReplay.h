// Replays a scene against the library, as a host would: one CZemSnapManager,
// the scene's entities registered as host entities (points, polylines and
// arcs, ids in scene order), the tip window created at simulated time 0, and
// the events run in order.
//
// Time is simulated: a CZemManualClock is installed for the run, so the tip
// window's timer ticks at 500, 1000, 1500 ... ms of replay time. A wait
// advances the clock in steps of at most one timer period and pumps after
// each, so no tick is coalesced; moves and the other events take no time.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

#include "host/ZemDxfImport.h"
#include "host/ZemScene.h"

namespace zemsnap {

// A polyline a result names, with its section (vertex or segment index); or,
// where a tracking line from an arc's point takes part, the stand-in line of
// that point (CZemSnapBaseArc::GetPartLine): the arc's id and the part.
struct LineRef {
    int id = -1;  // scene id; -1 for an entity that is not the host's
    long section = 0;
    bool bArcPoint = false;  // id is an arc's and section its part (enum_ZemArcPart)
};

// What one move gave: the values Snap returned and handed out through its
// tool argument, and the winning result (the manager's current result).
struct MoveRecord {
    int event = 0;
    D_DOT cursor{0.0, 0.0};
    double aperture = 0.0;
    int type = SNAPTYPE_NONE;
    bool snapped = false;  // a tool won (also when its type is SNAPTYPE_NONE)
    std::string tool;      // the winning tool's class name; empty on a miss
    D_DOT position{0.0, 0.0};
    std::vector<int> points;                 // scene ids; -1 for an entity that is not the host's
    std::vector<LineRef> lines;              // in the result's order
    std::vector<std::pair<int, long>> arcs;  // scene id, part (enum_ZemArcPart)
    double snapSeconds = 0.0;                // how long the Snap call took
};

// The record's result part (position, points, lines, arcs) from a result.
void DescribeResult(const CZemSnapResult& result, MoveRecord* pRecord);

// Hears the replay as it runs. Every call happens in event order.
class IReplayListener {
public:
    virtual ~IReplayListener() = default;
    // Called once, before the first event, with the entities of the run.
    virtual void OnStart(const Geometry& geometry) { (void)geometry; }
    // Called as DrawTraceProc is, while the event runs.
    virtual void OnTrace(int event, bool bAdded, const D_DOT& position) = 0;
    virtual void OnMove(const MoveRecord& record) = 0;
    // Every event but a move, after it ran, with the trace buffer oldest first.
    virtual void OnEventDone(int event, const Event& e, const std::vector<D_DOT>& tracePoints) = 0;
};

// Runs the scene over the geometry (all entities, in id order). The proxy
// (optional) is the manager's painting proxy for the run.
void RunReplay(const Scene& scene, const Geometry& geometry, const std::vector<IReplayListener*>& listeners,
               CZemPaintProxy* pProxy = nullptr);

// All entities of a scene in id order: the drawing's (imported relative to the
// scene file's folder, its curves as the scene's "curves" says) first, then
// the scene's own. pImportLog, when not null, receives the import's report
// lines.
Geometry LoadSceneGeometry(const Scene& scene, const std::filesystem::path& sceneFile, const DxfImportOptions& options,
                           std::string* pImportLog);

// The path of the scene's drawing: as the scene gives it when absolute, else
// relative to the scene file's folder. The scene must name a drawing.
std::filesystem::path SceneDrawingPath(const Scene& scene, const std::filesystem::path& sceneFile);

// A readable name of a snap type ("vertex", "polar trace", "center" ...).
const char* SnapKindName(int type);
// A readable name of an arc's part ("start", "center", "quadrant 90" ...).
std::string ArcPartName(long part);

}  // namespace zemsnap
