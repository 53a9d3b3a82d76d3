/*
 * Prints the events of a replay to a stream, either as one JSON object per line or as rows of a
 * padded table. Both writers are listeners that format a callback's data and write it at once, so
 * the output follows the order of the calls. The JSON side fills an ordered object, whose keys
 * keep insertion order, and turns it into text with OneLine. The table side also tallies the snap
 * kinds it shows, so Finish belongs after the last move.
 */
#include "host/ZemReplayOutput.h"

#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

namespace zemsnap {

namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json DotJson(const D_DOT& d) { return ordered_json::array({d.x, d.y}); }

// One line, spaced as the format is documented: {"a": 1, "b": [2, 3]}.
// Numbers and strings are nlohmann's text (doubles the shortest that reads
// back the same value).
std::string OneLine(const ordered_json& j) {
    // Containers are spelled out by hand because dump() without an indent puts no space after
    // commas and colons. The recursion ends at scalars.
    if (j.is_object()) {
        std::string text = "{";
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Wrapping the key in a JSON value lets dump add the quotes and escapes.
            text += (it == j.begin() ? "" : ", ") + ordered_json(it.key()).dump() + ": " + OneLine(it.value());
        }
        return text + "}";
    }
    if (j.is_array()) {
        std::string text = "[";
        for (std::size_t i = 0; i < j.size(); ++i) text += (i == 0 ? "" : ", ") + OneLine(j[i]);
        return text + "]";
    }
    return j.dump();
}

// Six significant digits: for reading, not for reading back.
std::string Short(double d) {
    char buffer[32];
    // The longest result is of the form -1.23457e+308, 13 characters, so the buffer cannot cut it.
    // 1234567 prints as 1.23457e+06.
    std::snprintf(buffer, sizeof(buffer), "%.6g", d);
    return buffer;
}

std::string DotText(const D_DOT& d) { return "(" + Short(d.x) + ", " + Short(d.y) + ")"; }

std::string Pad(std::string text, std::size_t width) {
    // Text at or over the width comes back whole, so a long cell shifts the rest of its row
    // instead of losing characters. "(100, 200)" padded to 20 gains 10 spaces.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// A negative id stands for an unknown one; the JSON counterpart, IdJson, writes null for it.
std::string Id(int id) { return id < 0 ? std::string("?") : std::to_string(id); }

std::string ArcText(int id, long part) { return "arc " + Id(id) + " " + ArcPartName(part); }

// A line a result names where it is a vertex (a tracking line's source),
// or a segment.
std::string Vertex(const LineRef& line) {
    // For an arc point, section holds the part of the arc and not an index along a polyline.
    if (line.bArcPoint) return ArcText(line.id, line.section);
    return "polyline " + Id(line.id) + " vertex " + std::to_string(line.section);
}

std::string Segment(const LineRef& line) {
    if (line.bArcPoint) return ArcText(line.id, line.section);
    return "polyline " + Id(line.id) + " segment " + std::to_string(line.section);
}

ordered_json IdJson(int id) { return id < 0 ? ordered_json(nullptr) : ordered_json(id); }

}  // namespace

void JsonLinesWriter::OnTrace(int event, bool bAdded, const D_DOT& position) {
    ordered_json j;
    j["event"] = event;
    j["trace"] = bAdded ? "add" : "remove";
    j["pos"] = DotJson(position);
    m_out << OneLine(j) << '\n';
}

void JsonLinesWriter::OnMove(const MoveRecord& r) {
    ordered_json j;
    j["event"] = r.event;
    j["move"] = DotJson(r.cursor);
    j["type"] = r.type;
    // Without a snap, tool and pos become null but stay in the line, so a reader can rely on the
    // keys being there.
    j["tool"] = r.snapped ? ordered_json(r.tool) : ordered_json(nullptr);
    j["pos"] = r.snapped ? DotJson(r.position) : ordered_json(nullptr);
    j["points"] = ordered_json::array();
    for (int id : r.points) j["points"].push_back(IdJson(id));
    j["lines"] = ordered_json::array();
    for (const LineRef& line : r.lines) {
        // The object form keeps an arc's id and part from being read as a polyline's [id, section]
        // pair.
        if (line.bArcPoint) {
            ordered_json point;
            point["arc"] = IdJson(line.id);
            point["part"] = line.section;
            j["lines"].push_back(point);
        } else {
            j["lines"].push_back(ordered_json::array({IdJson(line.id), line.section}));
        }
    }
    // This depends on OnStart having seen the geometry; in a run that began without arcs the key
    // is left out altogether.
    if (m_bArcs) {
        j["arcs"] = ordered_json::array();
        for (const auto& [id, part] : r.arcs) j["arcs"].push_back(ordered_json::array({IdJson(id), part}));
    }
    m_out << OneLine(j) << '\n';
}

void JsonLinesWriter::OnEventDone(int event, const Event& e, const std::vector<D_DOT>& tracePoints) {
    ordered_json j;
    j["event"] = event;
    // Added before tracePoints because the insertion order is the printed order.
    if (e.kind == EventKind::Base) j["base"] = e.base ? DotJson(*e.base) : ordered_json(nullptr);
    j["tracePoints"] = ordered_json::array();
    for (const D_DOT& d : tracePoints) j["tracePoints"].push_back(DotJson(d));
    m_out << OneLine(j) << '\n';
}

TableWriter::TableWriter(std::ostream& out) : m_out(out) {
    // The widths 7, 20, 45 and 20 must match those in OnMove, or the headings no longer stand over
    // their columns.
    m_out << Pad("event", 7) << Pad("cursor", 20) << Pad("snap", 45) << Pad("position", 20) << "involves\n";
}

void TableWriter::OnTrace(int /*event*/, bool bAdded, const D_DOT& position) {
    m_out << Pad("", 7) << (bAdded ? "+ tracking point acquired at " : "- tracking point released at ")
          << DotText(position) << '\n';
}

void TableWriter::OnMove(const MoveRecord& r) {
    const std::string kind = KindOf(r);
    // A kind seen for the first time gets a zero count from operator[], so it enters m_order once,
    // however often it returns.
    if (m_kinds[kind]++ == 0) m_order.push_back(kind);
    m_out << Pad(std::to_string(r.event), 7) << Pad(DotText(r.cursor), 20) << Pad(kind, 45)
          << Pad(r.snapped ? DotText(r.position) : "-", 20) << Involves(r) << '\n';
}

void TableWriter::OnEventDone(int event, const Event& e, const std::vector<D_DOT>& /*tracePoints*/) {
    if (e.kind != EventKind::Base) return;
    m_out << Pad(std::to_string(event), 7)
          << (e.base ? "base point set at " + DotText(*e.base) : std::string("base point cleared")) << '\n';
}

void TableWriter::Finish() {
    m_out << "snap kinds shown:";
    bool first = true;
    // Walks m_order and not the map, which would list the kinds alphabetically.
    for (const std::string& kind : m_order) {
        m_out << (first ? " " : ", ") << kind << " (" << m_kinds[kind] << ")";
        first = false;
    }
    m_out << '\n';
}

std::string TableWriter::KindOf(const MoveRecord& r) {
    if (!r.snapped) return "none";
    std::string kind = SnapKindName(r.type);
    if (r.tool == "CZemPoleIntersectSnapTool") kind += " (polar x polar)";
    if (r.tool == "CZemExtIntersectSnapTool") kind += " (extension x extension)";
    // Comes last so that it replaces the type's name, which says nothing about a tool that reports
    // no type.
    if (r.type == SNAPTYPE_NONE) kind = r.tool;  // a host tool of its own
    return kind;
}

std::string TableWriter::Involves(const MoveRecord& r) {
    if (!r.snapped) return "";
    const auto& lines = r.lines;
    // A case words its answer only when the record holds the number of lines or arcs that wording
    // needs; otherwise it breaks out to the plain listing at the end.
    switch (r.type) {
        case SNAPTYPE_POINT: {
            std::string text = r.points.empty() ? "point ?" : "point " + Id(r.points[0]);
            for (const auto& line : lines) text += ", on " + Vertex(line);
            return text;
        }
        case SNAPTYPE_PORTPNT:
            if (lines.size() == 1) return Vertex(lines[0]);
            break;
        case SNAPTYPE_MIDPNT:
        case SNAPTYPE_NEARLINEFOOT:
            if (lines.size() == 1) return Segment(lines[0]);
            break;
        case SNAPTYPE_LINEINTERSECT:
            if (lines.size() == 2) return Segment(lines[0]) + ", " + Segment(lines[1]);
            break;
        case SNAPTYPE_EXTENDTRACE:
        case SNAPTYPE_POLETRACE:
            if (lines.size() == 1) return "tracking line from " + Vertex(lines[0]);
            break;
        case SNAPTYPE_EXTENDLINEINTERSECT:
        case SNAPTYPE_POLELINEINTERSECT:
            // The order in the record matters: first the segment that is crossed, then the source
            // of the tracking line.
            if (lines.size() == 2) return Segment(lines[0]) + ", tracking line from " + Vertex(lines[1]);
            break;
        case SNAPTYPE_TRACEINTERSECT:
        case SNAPTYPE_POLEEXTINTERSECT:
            if (lines.size() == 2) return "tracking lines from " + Vertex(lines[0]) + " and " + Vertex(lines[1]);
            break;
        case SNAPTYPE_NEARCURVE:
            if (r.arcs.size() == 1 && lines.empty()) return "on arc " + Id(r.arcs[0].first);
            break;
        case SNAPTYPE_CURVEINTERSECT:
        case SNAPTYPE_PERPENDICULAR:
        case SNAPTYPE_TANGENT: {
            // Segments, then arcs (the point lies on their curves).
            std::string text;
            for (const LineRef& line : lines) text += (text.empty() ? "" : ", ") + Segment(line);
            for (const auto& arc : r.arcs) text += (text.empty() ? "arc " : ", arc ") + Id(arc.first);
            return text;
        }
        case SNAPTYPE_EXTENDCURVEINTERSECT:
        case SNAPTYPE_POLECURVEINTERSECT:
            if (lines.size() == 1 && r.arcs.size() == 1) {
                return "arc " + Id(r.arcs[0].first) + ", tracking line from " + Vertex(lines[0]);
            }
            break;
        default:
            break;
    }
    // Lists whatever the record holds, points first, then lines, then arcs. Point 3 with section 1
    // of polyline 2 gives "point 3, polyline 2 section 1".
    std::string text;
    for (int id : r.points) text += (text.empty() ? "point " : ", point ") + Id(id);
    for (const LineRef& line : lines) {
        text += (text.empty() ? "" : ", ") +
                (line.bArcPoint ? ArcText(line.id, line.section)
                                : "polyline " + Id(line.id) + " section " + std::to_string(line.section));
    }
    for (const auto& [id, part] : r.arcs) text += (text.empty() ? "" : ", ") + ArcText(id, part);
    return text;
}

}  // namespace zemsnap
