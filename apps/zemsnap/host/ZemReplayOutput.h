// The two ways a replay is printed: JSON Lines (the replay output format) and
// a readable table.
//
// JSON Lines, in event order:
//  - a move: {"event": i, "move": [x, y], "type": N, "tool": "CZem...SnapTool"
//    or null, "pos": [x, y] or null, "points": [ids], "lines": [[id, section], ...]},
//    and, when the run holds an arc, "arcs": [[id, part], ...] last; a
//    tracking line from an arc's point stands in "lines" as
//    {"arc": id, "part": part};
//  - every call of DrawTraceProc, when it happens:
//    {"event": i, "trace": "add" or "remove", "pos": [x, y]};
//  - every other event, after it ran: {"event": i, "tracePoints": [[x, y], ...]},
//    the trace buffer oldest first; a base event also names the base point
//    it left, before the trace buffer: {"event": i, "base": [x, y] or null,
//    "tracePoints": [...]}.
// Doubles print with enough digits to read back the same value.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include "host/ZemReplay.h"

namespace zemsnap {

class JsonLinesWriter : public IReplayListener {
public:
    explicit JsonLinesWriter(std::ostream& out) : m_out(out) {}
    void OnStart(const Geometry& geometry) override { m_bArcs = !geometry.arcs.empty(); }
    void OnTrace(int event, bool bAdded, const D_DOT& position) override;
    void OnMove(const MoveRecord& record) override;
    void OnEventDone(int event, const Event& e, const std::vector<D_DOT>& tracePoints) override;

private:
    std::ostream& m_out;
    bool m_bArcs = false;  // moves print "arcs"
};

// One row per move (cursor, snap kind, snapped position, what it involves),
// a line for each tracking point acquired or released and one for each base
// point set or cleared; Finish adds a
// count of the snap kinds seen.
class TableWriter : public IReplayListener {
public:
    explicit TableWriter(std::ostream& out);
    void OnTrace(int event, bool bAdded, const D_DOT& position) override;
    void OnMove(const MoveRecord& record) override;
    void OnEventDone(int event, const Event& e, const std::vector<D_DOT>& tracePoints) override;
    void Finish();

    // The kind shown for a move: the snap type's name, with the tool's pairing
    // for the two tools that share SNAPTYPE_TRACEINTERSECT.
    static std::string KindOf(const MoveRecord& record);
    // What the snap involves, in scene ids.
    static std::string Involves(const MoveRecord& record);

private:
    std::ostream& m_out;
    std::map<std::string, int> m_kinds;  // kind -> moves that showed it
    std::vector<std::string> m_order;    // kinds in the order first seen
};

}  // namespace zemsnap
