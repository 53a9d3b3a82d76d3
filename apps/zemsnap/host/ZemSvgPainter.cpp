/*
 * Collects what happens during a replay and writes it out as one SVG text. The three callbacks
 * only append to lists; nothing is drawn until Render, which reads those lists together with the
 * inherited markers and lines. Render first gathers the extent into a Bounds, builds a View from
 * it, then emits elements group by group, so the order of the groups is the stacking order of the
 * picture. Positions stay in drawing coordinates until View turns them into text, and glyph sizes
 * are multiples of View's unit, so they look equally large whatever the drawing's extent.
 */
#include "host/ZemSvgPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace zemsnap {

namespace {

// A box grown point by point. The first accepted point sets all four sides, so the zero initial
// values never pull the box towards the origin.
struct Bounds {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool empty = true;

    void Add(const D_DOT& d) {
        // An infinite coordinate would make the extent infinite, and with it the unit and the
        // sizes derived from it. Such a point is left out of the box.
        if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
        if (empty) {
            minX = maxX = d.x;
            minY = maxY = d.y;
            empty = false;
            return;
        }
        minX = std::min(minX, d.x);
        minY = std::min(minY, d.y);
        maxX = std::max(maxX, d.x);
        maxY = std::max(maxY, d.y);
    }
};

// Drawing coordinates to picture coordinates: y flipped, so that drawing y
// grows upward.
class View {
public:
    // Adds a margin of 5% of the longer side and keeps the shorter side from falling below 5% of
    // it, so a horizontal line still gets a picture with height. For a box of 100 by 40, size is
    // 100, pad 5, the view 110 by 50 and the unit 110 / 250 = 0.44. An empty box counts as the
    // square from (0, 0) to (1, 1).
    View(const Bounds& b) {
        double w = b.empty ? 1.0 : b.maxX - b.minX;
        double h = b.empty ? 1.0 : b.maxY - b.minY;
        // The floor of 1e-9 keeps the size above 0 when all points coincide; without it Render
        // would divide by a zero extent.
        const double size = std::max({w, h, 1e-9});
        const double pad = size * 0.05;
        m_minX = (b.empty ? 0.0 : b.minX) - pad;
        m_maxY = (b.empty ? 1.0 : b.maxY) + pad;
        m_width = std::max(w, size * 0.05) + 2.0 * pad;
        m_height = std::max(h, size * 0.05) + 2.0 * pad;
        // Render scales the longer side to 1000 pixels, so one unit comes out as 4 pixels.
        m_unit = std::max(m_width, m_height) / 250.0;
    }

    // Subtracting the edge before printing spends Num's nine digits on the place within the
    // picture, not on a large common offset: 1000000.125 with the left edge at 1000000 prints as
    // 0.125.
    std::string X(double x) const { return Num(x - m_minX); }
    std::string Y(double y) const { return Num(m_maxY - y); }
    std::string XY(const D_DOT& d) const { return X(d.x) + "," + Y(d.y); }
    double Unit() const { return m_unit; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }

    // Height of the legend's band below the drawing, per row.
    static double LegendBand(double unit) { return unit * 5.0; }

    static std::string Num(double v) {
        char buffer[32];
        // Nine significant digits keep the longest finite result, such as -1.23456789e-100, at 16
        // characters, well within the buffer.
        std::snprintf(buffer, sizeof(buffer), "%.9g", v);
        return buffer;
    }

private:
    double m_minX, m_maxY, m_width, m_height, m_unit;
};

// DrawMarker and the legend both take their colours from here, so a change shows in both. The
// black after the switch serves a value that matches no case.
const char* MarkerColour(CZemSvgPainter::Marker kind) {
    switch (kind) {
        case CZemSvgPainter::Marker::Vertex:
            return "#d62728";
        case CZemSvgPainter::Marker::Midpoint:
            return "#9467bd";
        case CZemSvgPainter::Marker::Intersection:
            return "#ff7f0e";
        case CZemSvgPainter::Marker::Foot:
            return "#8c564b";
        case CZemSvgPainter::Marker::Point:
            return "#1f77b4";
        case CZemSvgPainter::Marker::Trace:
            return "#2ca02c";
        case CZemSvgPainter::Marker::ArcEnd:
            return "#bcbd22";
        case CZemSvgPainter::Marker::Center:
            return "#e6550d";
        case CZemSvgPainter::Marker::Quadrant:
            return "#31a354";
        case CZemSvgPainter::Marker::ArcMidpoint:
            return "#7b4173";
        case CZemSvgPainter::Marker::NearCurve:
            return "#636363";
        case CZemSvgPainter::Marker::Tangent:
            return "#3182bd";
        case CZemSvgPainter::Marker::Perpendicular:
            return "#a55194";
    }
    return "#000";
}

// The base point: a small filled diamond, in a colour no marker has.
constexpr const char* kBasePointColour = "#252525";

// One marker shape per kind, centred on the position: vertex a square,
// midpoint a triangle, crossing an X, foot a perpendicular sign, point a
// circle, tracking position a plus; arc end a square with a dot, center a
// circle with a dot, quadrant a diamond with a plus, arc midpoint a triangle
// pointing down, nearest on curve an hourglass; tangent a circle with a line
// touching its top, perpendicular from the base point a perpendicular sign
// with a right-angle square in its corner.
void DrawMarker(std::ostream& out, const View& v, CZemSvgPainter::Marker kind, const D_DOT& p) {
    // Half the marker's width, 8 pixels in the finished picture.
    const double s = v.Unit() * 2.0;
    const std::string colour = MarkerColour(kind);
    const std::string stroke =
        " fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + View::Num(v.Unit() / 3) + "\"";
    // The lower left and upper right corners of the marker's box, in drawing coordinates with y
    // up. An SVG rect is placed by its top left corner, hence the pair a.x and b.y in the square
    // shapes.
    const D_DOT a{p.x - s, p.y - s}, b{p.x + s, p.y + s};
    const auto dot = [&] {
        out << "<circle cx=\"" << v.X(p.x) << "\" cy=\"" << v.Y(p.y) << "\" r=\"" << View::Num(s / 4) << "\" fill=\""
            << colour << "\"/>\n";
    };
    switch (kind) {
        case CZemSvgPainter::Marker::ArcEnd:
            out << "<rect x=\"" << v.X(a.x) << "\" y=\"" << v.Y(b.y) << "\" width=\"" << View::Num(2 * s)
                << "\" height=\"" << View::Num(2 * s) << "\"" << stroke << "/>\n";
            dot();
            return;
        case CZemSvgPainter::Marker::Center:
            out << "<circle cx=\"" << v.X(p.x) << "\" cy=\"" << v.Y(p.y) << "\" r=\"" << View::Num(s) << "\"" << stroke
                << "/>\n";
            dot();
            return;
        case CZemSvgPainter::Marker::Quadrant:
            out << "<path d=\"M" << v.XY({p.x, b.y}) << " L" << v.XY({b.x, p.y}) << " L" << v.XY({p.x, a.y}) << " L"
                << v.XY({a.x, p.y}) << " Z M" << v.XY({p.x - s / 2, p.y}) << " L" << v.XY({p.x + s / 2, p.y}) << " M"
                << v.XY({p.x, p.y - s / 2}) << " L" << v.XY({p.x, p.y + s / 2}) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::ArcMidpoint:
            out << "<polygon points=\"" << v.XY({p.x - s, p.y + s}) << " " << v.XY({p.x + s, p.y + s}) << " "
                << v.XY({p.x, p.y - s}) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::NearCurve:
            // The points run lower left, lower right, upper left, upper right; Z then closes with
            // the second diagonal, so the two diagonals cross at the position itself.
            out << "<path d=\"M" << v.XY(a) << " L" << v.XY({b.x, a.y}) << " L" << v.XY({a.x, b.y}) << " L" << v.XY(b)
                << " Z\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Tangent:
            out << "<circle cx=\"" << v.X(p.x) << "\" cy=\"" << v.Y(p.y) << "\" r=\"" << View::Num(s) << "\"" << stroke
                << "/>\n";
            // b.y is s above the position, which is the circle's radius, so the line touches the
            // circle instead of cutting it.
            out << "<path d=\"M" << v.XY({a.x, b.y}) << " L" << v.XY(b) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Perpendicular:
            // The base line, the stem up from its middle, and two sides of a square of side s / 2
            // to the right of the stem; base and stem supply the other two sides.
            out << "<path d=\"M" << v.XY(a) << " L" << v.XY({b.x, a.y}) << " M" << v.XY({p.x, a.y}) << " L"
                << v.XY({p.x, b.y}) << " M" << v.XY({p.x, a.y + s / 2}) << " L" << v.XY({p.x + s / 2, a.y + s / 2})
                << " L" << v.XY({p.x + s / 2, a.y}) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Vertex:
            out << "<rect x=\"" << v.X(a.x) << "\" y=\"" << v.Y(b.y) << "\" width=\"" << View::Num(2 * s)
                << "\" height=\"" << View::Num(2 * s) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Midpoint:
            out << "<polygon points=\"" << v.XY({p.x - s, p.y - s}) << " " << v.XY({p.x + s, p.y - s}) << " "
                << v.XY({p.x, p.y + s}) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Intersection:
            out << "<path d=\"M" << v.XY(a) << " L" << v.XY(b) << " M" << v.XY({a.x, b.y}) << " L" << v.XY({b.x, a.y})
                << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Foot:
            out << "<path d=\"M" << v.XY({a.x, a.y}) << " L" << v.XY({b.x, a.y}) << " M" << v.XY({p.x, a.y}) << " L"
                << v.XY({p.x, b.y}) << "\"" << stroke << "/>\n";
            return;
        case CZemSvgPainter::Marker::Point:
            out << "<circle cx=\"" << v.X(p.x) << "\" cy=\"" << v.Y(p.y) << "\" r=\"" << View::Num(s) << "\"" << stroke
                << "/>\n";
            return;
        case CZemSvgPainter::Marker::Trace:
            out << "<path d=\"M" << v.XY({a.x, p.y}) << " L" << v.XY({b.x, p.y}) << " M" << v.XY({p.x, a.y}) << " L"
                << v.XY({p.x, b.y}) << "\"" << stroke << "/>\n";
            return;
    }
}

// An arc or a circle of the drawing: a circle, or a path counterclockwise
// from its start (clockwise on the picture, whose y runs down).
void DrawArc(std::ostream& out, const View& v, const Arc& arc) {
    const std::string r = View::Num(arc.radius);
    // An arc from 350 to 10 degrees gives 10 - 350 = -340, which ArcSweep lifts to 20.
    const double sweep = ArcSweep(arc);
    // An SVG arc command whose start and end coincide draws nothing, so a full turn needs a circle
    // element. ArcSweep returns exactly 360 for one.
    if (sweep >= 360.0) {
        out << "<circle cx=\"" << v.X(arc.center.x) << "\" cy=\"" << v.Y(arc.center.y) << "\" r=\"" << r << "\"/>\n";
        return;
    }
    const auto at = [&](double degrees) {
        const double t = degrees * (3.14159265358979323846 / 180.0);
        return D_DOT{arc.center.x + arc.radius * std::cos(t), arc.center.y + arc.radius * std::sin(t)};
    };
    out << "<path d=\"M" << v.XY(at(arc.startDeg)) << " A" << r << "," << r << " 0 " << (sweep > 180.0 ? 1 : 0) << ",1 "
        << v.XY(at(arc.startDeg + sweep)) << "\"/>\n";
}

}  // namespace

// Acquired and released points share one list; Render separates them by the flag.
void CZemSvgPainter::OnTrace(int /*event*/, bool bAdded, const D_DOT& position) {
    m_traces.push_back({bAdded, position});
}

void CZemSvgPainter::OnEventDone(int /*event*/, const Event& e, const std::vector<D_DOT>& /*tracePoints*/) {
    // A base event without a value adds nothing, and the base points set earlier stay in the
    // picture.
    if (e.kind == EventKind::Base && e.base) m_bases.push_back(*e.base);
}

// Each move extends the cursor path, snapped or not; only a snapped one also gets a line from the
// cursor to the snapped position.
void CZemSvgPainter::OnMove(const MoveRecord& record) {
    m_cursors.push_back(record.cursor);
    if (record.snapped) m_jumps.emplace_back(record.cursor, record.position);
}

// Leaves the records as they are, so a later call draws them again with whatever has been added
// since. The bounds, the view and the legend's row count must be known before any output, because
// the svg element at the top already states the full size.
std::string CZemSvgPainter::Render(const Geometry& geometry, const std::string& title) const {
    Bounds bounds;
    for (const D_DOT& d : geometry.points) bounds.Add(d);
    for (const auto& line : geometry.polylines) {
        for (const D_DOT& d : line) bounds.Add(d);
    }
    // The box of the whole circle is taken even for a short arc; this may leave empty space but
    // contains the arc.
    for (const Arc& arc : geometry.arcs) {
        bounds.Add(D_DOT{arc.center.x - arc.radius, arc.center.y - arc.radius});
        bounds.Add(D_DOT{arc.center.x + arc.radius, arc.center.y + arc.radius});
    }
    for (const D_DOT& d : m_cursors) bounds.Add(d);
    for (const D_DOT& d : m_bases) bounds.Add(d);
    for (const auto& m : Markers()) bounds.Add(m.position);
    for (const auto& l : Lines()) {
        bounds.Add(l.from);
        bounds.Add(l.to);
    }
    const View v(bounds);
    const double u = v.Unit();
    const std::string thin = View::Num(u / 4);
    // A tangent or perpendicular marker calls for the base-point labels even when no base event
    // was recorded, so both sources are checked.
    bool bBaseSnaps = !m_bases.empty();
    for (const auto& m : Markers())
        bBaseSnaps = bBaseSnaps || m.kind == Marker::Tangent || m.kind == Marker::Perpendicular;
    // Must agree with how the legend's second row is filled below: the row count sets the
    // picture's height and limits the loop that writes the labels.
    const bool bCurveRow = !geometry.arcs.empty() || bBaseSnaps;
    const int legendRows = bCurveRow ? 2 : 1;
    const double legendBand = View::LegendBand(u) * legendRows;

    std::ostringstream out;
    const double pixels = 1000.0;
    // The longer side of the drawing area becomes 1000 pixels, and each legend row adds 20 to the
    // height. A view of 110 by 50 with one row has a band of 2.2 and comes out at about 1000 by
    // 475 pixels.
    const double scale = pixels / std::max(v.Width(), v.Height());
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << View::Num(v.Width() * scale) << "\" height=\""
        << View::Num((v.Height() + legendBand) * scale) << "\" viewBox=\"0 0 " << View::Num(v.Width()) << " "
        << View::Num(v.Height() + legendBand) << "\">\n";
    out << "<title>";
    for (char c : title) {
        // The title is element text, where quotes need no escape, but a bare < or & would make the
        // XML malformed.
        if (c == '<')
            out << "&lt;";
        else if (c == '>')
            out << "&gt;";
        else if (c == '&')
            out << "&amp;";
        else
            out << c;
    }
    out << "</title>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

    // The polylines and arcs carry no colour or fill of their own and inherit them from this
    // group.
    out << "<g id=\"drawing\" fill=\"none\" stroke=\"#555555\" stroke-width=\"" << View::Num(u / 2.5)
        << "\" stroke-linejoin=\"round\">\n";
    for (const auto& line : geometry.polylines) {
        if (line.empty()) continue;
        out << "<polyline points=\"";
        for (std::size_t i = 0; i < line.size(); ++i) out << (i == 0 ? "" : " ") << v.XY(line[i]);
        out << "\"/>\n";
    }
    for (const Arc& arc : geometry.arcs) DrawArc(out, v, arc);
    out << "</g>\n<g id=\"points\" fill=\"#333333\">\n";
    for (const D_DOT& d : geometry.points) {
        out << "<circle cx=\"" << v.X(d.x) << "\" cy=\"" << v.Y(d.y) << "\" r=\"" << View::Num(u * 0.6) << "\"/>\n";
    }
    out << "</g>\n";

    if (!m_cursors.empty()) {
        // The group's faint stroke serves the path; the dots switch it off and the jump lines
        // raise its opacity.
        out << "<g id=\"cursor\" fill=\"#4a90d9\" stroke=\"#4a90d9\" stroke-opacity=\"0.3\">\n"
            << "<polyline fill=\"none\" stroke-width=\"" << thin << "\" points=\"";
        for (std::size_t i = 0; i < m_cursors.size(); ++i) out << (i == 0 ? "" : " ") << v.XY(m_cursors[i]);
        out << "\"/>\n";
        for (const D_DOT& d : m_cursors) {
            out << "<circle stroke=\"none\" cx=\"" << v.X(d.x) << "\" cy=\"" << v.Y(d.y) << "\" r=\""
                << View::Num(u * 0.35) << "\"/>\n";
        }
        for (const auto& [from, to] : m_jumps) {
            out << "<line stroke-opacity=\"0.8\" stroke-width=\"" << thin << "\" x1=\"" << v.X(from.x) << "\" y1=\""
                << v.Y(from.y) << "\" x2=\"" << v.X(to.x) << "\" y2=\"" << v.Y(to.y) << "\"/>\n";
        }
        out << "</g>\n";
    }

    out << "<g id=\"tracking-lines\" fill=\"none\" stroke-width=\"" << thin << "\" stroke-dasharray=\""
        << View::Num(u * 1.5) << "," << View::Num(u * 0.75) << "\">\n";
    for (const auto& l : Lines()) {
        // These two colours are written again in the legend's rows and must be changed there too.
        out << "<line stroke=\"" << (l.bPolar ? "#e377c2" : "#17becf") << "\" x1=\"" << v.X(l.from.x) << "\" y1=\""
            << v.Y(l.from.y) << "\" x2=\"" << v.X(l.to.x) << "\" y2=\"" << v.Y(l.to.y) << "\"/>\n";
    }
    out << "</g>\n<g id=\"markers\">\n";
    for (const auto& m : Markers()) DrawMarker(out, v, m.kind, m.position);
    out << "</g>\n";
    if (!m_bases.empty()) {
        out << "<g id=\"base-points\" fill=\"" << kBasePointColour << "\">\n";
        const double r = u * 1.2;
        for (const D_DOT& p : m_bases) {
            out << "<polygon points=\"" << v.XY({p.x, p.y + r}) << " " << v.XY({p.x + r, p.y}) << " "
                << v.XY({p.x, p.y - r}) << " " << v.XY({p.x - r, p.y}) << "\"/>\n";
        }
        out << "</g>\n";
    }
    out << "<g id=\"tracking-points\" stroke=\"#2ca02c\" stroke-width=\"" << View::Num(u / 3) << "\">\n";
    // Two passes, because later SVG elements cover earlier ones: with the acquired points first, a
    // release stroke is not hidden under a circle, whatever the order of the events.
    for (const auto& t : m_traces) {
        if (!t.bAdded) continue;
        out << "<circle fill=\"#2ca02c\" fill-opacity=\"0.35\" cx=\"" << v.X(t.position.x) << "\" cy=\""
            << v.Y(t.position.y) << "\" r=\"" << View::Num(u * 2.4) << "\"/>\n";
    }
    for (const auto& t : m_traces) {
        if (t.bAdded) continue;
        const D_DOT& p = t.position;
        const double s = u * 2.4;
        out << "<path fill=\"none\" d=\"M" << v.XY({p.x - s, p.y - s}) << " L" << v.XY({p.x + s, p.y + s}) << "\"/>\n";
    }
    out << "</g>\n";

    // Legend: a row in the band below the drawing, and one for the curve
    // snaps when there are arcs and the base-point snaps when the run set a
    // base point or snapped from one.
    struct Entry {
        const char* colour;
        const char* label;
    };
    std::vector<Entry> rows[2] = {{{MarkerColour(Marker::Point), "point"},
                                   {MarkerColour(Marker::Vertex), "vertex"},
                                   {MarkerColour(Marker::Midpoint), "midpoint"},
                                   {MarkerColour(Marker::Intersection), "intersection"},
                                   {MarkerColour(Marker::Foot), "foot"},
                                   {MarkerColour(Marker::Trace), "tracking position"},
                                   {"#17becf", "extension line"},
                                   {"#e377c2", "polar line"}},
                                  {{MarkerColour(Marker::ArcEnd), "arc end"},
                                   {MarkerColour(Marker::ArcMidpoint), "arc midpoint"},
                                   {MarkerColour(Marker::Center), "center"},
                                   {MarkerColour(Marker::Quadrant), "quadrant"},
                                   {MarkerColour(Marker::NearCurve), "nearest on curve"}}};
    // Must come before the base-point labels are pushed, or it would drop them too. Without arcs
    // the second row holds those three labels or nothing; when it holds nothing, legendRows is 1
    // and the row is not visited.
    if (geometry.arcs.empty()) rows[1].clear();
    if (bBaseSnaps) {
        rows[1].push_back({MarkerColour(Marker::Tangent), "tangent"});
        rows[1].push_back({MarkerColour(Marker::Perpendicular), "perpendicular"});
        rows[1].push_back({kBasePointColour, "base point"});
    }
    out << "<g id=\"legend\" font-family=\"sans-serif\" font-size=\"" << View::Num(u * 2.6) << "\">\n";
    for (int row = 0; row < legendRows; ++row) {
        double x = u * 2;
        // Puts the text's baseline 3.25 units below the drawing area in the first row and 8.25 in
        // the second.
        const std::string y = View::Num(v.Height() + View::LegendBand(u) * (row + 0.65));
        for (const Entry& e : rows[row]) {
            out << "<text x=\"" << View::Num(x) << "\" y=\"" << y << "\" fill=\"" << e.colour << "\">" << e.label
                << "</text>\n";
            // The label's width is estimated, not measured: 0.6 of the font size for each
            // character, plus a gap of 4 units. For "point" that is 2.6 * 0.6 * 5 + 4 = 11.8, so
            // "vertex" starts at 13.8 units. strlen counts bytes, which matches the characters as
            // long as labels are plain ASCII.
            x += u * (2.6 * 0.6 * static_cast<double>(std::strlen(e.label)) + 4.0);
        }
    }
    out << "</g>\n</svg>\n";
    return out.str();
}

}  // namespace zemsnap
