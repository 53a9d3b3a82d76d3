#include "host/ZemDxfImport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include "host/ZemHostError.h"
#include "host/ZemInputFile.h"

namespace zemsnap {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMaxChordAngle = kPi / 4.0;           // radians of arc per chord, at most
constexpr double kMinChordAngle = 2.0 * kPi / 4096.0;  // so that a full turn has at most 4096 chords
constexpr int kMaxBlockDepth = 32;                     // nested inserts deeper than this are skipped
// What the report calls the inserts skipped for their depth.
std::string NestedTooDeep() { return "INSERT (nested deeper than " + std::to_string(kMaxBlockDepth) + " levels)"; }
constexpr long long kMaxVertices = 20000000;      // of the expanded drawing
constexpr long long kMaxInsertCopies = 10000000;  // block copies placed, arrays included
// Below this length an extrusion direction is unusable; (0, 0, 1) stands in.
constexpr double kMinExtrusionLength = 1e-12;
// The arbitrary-axis rule's threshold: a normal this close to the world Z axis
// takes its X axis from world Y.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
// A block transform keeps circles circles when its linear part is a rotation
// (perhaps mirrored) times a uniform scale: its entries match up to this
// share of the scale, inclusive. The rounding of composed transforms stays
// far below it; a circle it still distorts moves by less than this share of
// its radius.
constexpr double kSimilarityTolerance = 1e-12;

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalized(const Vec3& v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len >= kMinExtrusionLength)) return {0.0, 0.0, 1.0};
    return {v.x / len, v.y / len, v.z / len};
}

// A plane affine map: x' = a x + b y + e, y' = c x + d y + f.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    D_DOT Apply(double x, double y) const { return {a * x + b * y + e, c * x + d * y + f}; }

    // This map after the other one: (*this)(other(p)).
    Affine After(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,     c * o.a + d * o.c,
                c * o.b + d * o.d, a * o.e + b * o.f + e, c * o.e + d * o.f + f};
    }

    // Whether the linear part is a uniform scale times a rotation (bMirrored
    // false) or a reflection (true), within kSimilarityTolerance; *pScale
    // and *pDegrees receive the scale and the angle phi of its first column:
    // a direction at t degrees goes to phi + t, or to phi - t when mirrored.
    bool IsSimilarity(bool* pMirrored, double* pScale, double* pDegrees) const {
        const double scale = std::hypot(a, c);
        if (!(scale > 0.0) || !std::isfinite(scale)) return false;
        const double slack = kSimilarityTolerance * scale;
        const bool rotation = std::fabs(a - d) <= slack && std::fabs(b + c) <= slack;
        const bool reflection = std::fabs(a + d) <= slack && std::fabs(b - c) <= slack;
        if (!rotation && !reflection) return false;
        *pMirrored = reflection;
        *pScale = scale;
        *pDegrees = std::atan2(c, a) * (180.0 / kPi);
        return true;
    }

    // The largest stretch of the linear part (its spectral norm).
    double Stretch() const {
        const double t = a * a + b * b + c * c + d * d;
        const double det = a * d - b * c;
        const double disc = std::max(0.0, t * t - 4.0 * det * det);
        return std::sqrt((t + std::sqrt(disc)) / 2.0);
    }

    static Affine Translate(double x, double y) { return {1.0, 0.0, 0.0, 1.0, x, y}; }
    static Affine Scale(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }
    static Affine Rotate(double degrees) {
        const double r = degrees / 180.0 * kPi;
        const double cs = std::cos(r);
        const double sn = std::sin(r);
        return {cs, -sn, sn, cs, 0.0, 0.0};
    }
    // Object coordinates of the plane with this normal, at height z, to world
    // coordinates projected onto XY (the arbitrary-axis rule).
    static Affine FromObject(const Vec3& normal, double z) {
        const Vec3 n = Normalized(normal);
        if (n.x == 0.0 && n.y == 0.0 && n.z > 0.0) return {};
        Vec3 ax;
        if (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit) {
            ax = Normalized(Cross({0.0, 1.0, 0.0}, n));
        } else {
            ax = Normalized(Cross({0.0, 0.0, 1.0}, n));
        }
        const Vec3 ay = Normalized(Cross(n, ax));
        return {ax.x, ay.x, ax.y, ay.y, n.x * z, n.y * z};
    }
};

// One entity of model space or of a block, as read.
struct Prim {
    enum class Kind { Point, Line, Polyline, Arc, Circle, Ellipse, Insert, Skip };
    Kind kind = Kind::Skip;
    std::string name;                     // Insert: block; Skip: what was skipped
    double x = 0.0, y = 0.0, z = 0.0;     // Point, Line start, centre, insertion point
    double x2 = 0.0, y2 = 0.0, z2 = 0.0;  // Line end, ellipse major axis
    double radius = 0.0;                  // Arc, Circle; Ellipse: axis ratio
    double angle1 = 0.0;                  // Arc (degrees), Ellipse (radians); Insert rotation (degrees)
    double angle2 = 0.0;
    double sx = 1.0, sy = 1.0;  // Insert scale
    int cols = 1, rows = 1;     // Insert array
    double colSpacing = 0.0, rowSpacing = 0.0;
    Vec3 normal{0.0, 0.0, 1.0};
    bool objectCoordinates = true;  // Polyline: false for a 3-D polyline (world coordinates)
    bool closed = false;            // Polyline
    std::vector<double> vertices;   // Polyline: x, y, bulge per vertex
};

struct Block {
    double baseX = 0.0;
    double baseY = 0.0;
    std::vector<Prim> prims;
};

bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The dxflib callbacks: collects model space and the blocks as primitives.
// Errors are recorded, not thrown, so that dxflib always finishes its read
// (and closes its file).
class Collector : public DL_CreationAdapter {
public:
    using DL_CreationAdapter::processCodeValuePair;

    Block model;
    std::map<std::string, Block> blocks;
    std::string error;  // the first problem met, empty when none

    void Finish() {
        ClosePolyline();
        CommitPendingSkip();
    }

    void processCodeValuePair(unsigned int groupCode, const std::string& groupValue) override {
        const bool entitySection = m_section.empty() || m_section == "ENTITIES" || m_section == "BLOCKS";
        if (IsRealGroup(groupCode) && Converted(m_entity)) {
            // dxflib reads these entities in whatever section they stand.
            if (IsBlank(groupValue)) RefuseBlank(groupCode);
            if (entitySection) CheckFinite(groupCode, groupValue);
        }
        if (groupCode == 0) {
            m_entity = groupValue;
            CommitPendingSkip();
            if (groupValue == "SECTION") {
                m_bExpectSectionName = true;
                return;
            }
            m_bExpectSectionName = false;
            if (groupValue == "ENDSEC") {
                m_section = "-";
                return;
            }
            if (entitySection && !Handled(groupValue)) m_pendingSkip = groupValue;
            m_bPendingPaperSpace = false;
        } else if (groupCode == 2 && m_bExpectSectionName) {
            m_section = groupValue;
            m_bExpectSectionName = false;
        } else if (groupCode == 67 && !m_pendingSkip.empty()) {
            m_bPendingPaperSpace = groupValue.find_first_not_of(" 0") != std::string::npos;
        }
    }

    void addBlock(const DL_BlockData& data) override {
        ClosePolyline();
        Block& block = blocks[data.name];
        block = Block();
        block.baseX = data.bpx;
        block.baseY = data.bpy;
        if (!Finite({data.bpx, data.bpy})) Fail("BLOCK " + data.name);
        m_pCurrent = &block;
    }

    void endBlock() override {
        ClosePolyline();
        m_pCurrent = &model;
    }

    void addPoint(const DL_PointData& data) override {
        ClosePolyline();
        if (!Accept("POINT", {data.x, data.y})) return;
        Prim p;
        p.kind = Prim::Kind::Point;
        p.x = data.x;
        p.y = data.y;
        m_pCurrent->prims.push_back(std::move(p));
    }

    void addLine(const DL_LineData& data) override {
        ClosePolyline();
        if (!Accept("LINE", {data.x1, data.y1, data.x2, data.y2})) return;
        Prim p;
        p.kind = Prim::Kind::Line;
        p.x = data.x1;
        p.y = data.y1;
        p.x2 = data.x2;
        p.y2 = data.y2;
        m_pCurrent->prims.push_back(std::move(p));
    }

    void addArc(const DL_ArcData& data) override {
        ClosePolyline();
        if (!Accept("ARC", {data.cx, data.cy, data.cz, data.radius, data.angle1, data.angle2})) return;
        if (!(data.radius > 0.0)) return Skip("ARC (zero radius)");
        Prim p;
        p.kind = Prim::Kind::Arc;
        p.x = data.cx;
        p.y = data.cy;
        p.z = data.cz;
        p.radius = data.radius;
        p.angle1 = data.angle1;
        p.angle2 = data.angle2;
        p.normal = Normal();
        m_pCurrent->prims.push_back(std::move(p));
    }

    void addCircle(const DL_CircleData& data) override {
        ClosePolyline();
        if (!Accept("CIRCLE", {data.cx, data.cy, data.cz, data.radius})) return;
        if (!(data.radius > 0.0)) return Skip("CIRCLE (zero radius)");
        Prim p;
        p.kind = Prim::Kind::Circle;
        p.x = data.cx;
        p.y = data.cy;
        p.z = data.cz;
        p.radius = data.radius;
        p.normal = Normal();
        m_pCurrent->prims.push_back(std::move(p));
    }

    void addEllipse(const DL_EllipseData& data) override {
        ClosePolyline();
        if (!Accept("ELLIPSE",
                    {data.cx, data.cy, data.cz, data.mx, data.my, data.mz, data.ratio, data.angle1, data.angle2})) {
            return;
        }
        if (!(data.ratio > 0.0) || (data.mx == 0.0 && data.my == 0.0 && data.mz == 0.0)) {
            return Skip("ELLIPSE (degenerate)");
        }
        Prim p;
        p.kind = Prim::Kind::Ellipse;
        p.x = data.cx;
        p.y = data.cy;
        p.z = data.cz;
        p.x2 = data.mx;
        p.y2 = data.my;
        p.z2 = data.mz;
        p.radius = data.ratio;
        p.angle1 = data.angle1;
        p.angle2 = data.angle2;
        p.normal = Normal();
        m_pCurrent->prims.push_back(std::move(p));
    }

    void addPolyline(const DL_PolylineData& data) override {
        ClosePolyline();
        if (!Accept("POLYLINE", {})) return;
        if (data.flags & (16 | 64)) return Skip("POLYLINE (mesh)");
        Prim p;
        p.kind = Prim::Kind::Polyline;
        p.closed = (data.flags & 1) != 0;
        p.objectCoordinates = (data.flags & 8) == 0;
        p.normal = Normal();
        p.z = getExtrusion() != nullptr ? getExtrusion()->getElevation() : 0.0;
        if (!std::isfinite(p.z)) return Fail("POLYLINE");
        m_openPolyline = std::move(p);
    }

    void addVertex(const DL_VertexData& data) override {
        if (!m_openPolyline) return;
        if (!Finite({data.x, data.y, data.bulge})) {
            m_openPolyline.reset();
            return Fail("POLYLINE vertex");
        }
        m_openPolyline->vertices.insert(m_openPolyline->vertices.end(), {data.x, data.y, data.bulge});
    }

    void endEntity() override { ClosePolyline(); }
    void endSequence() override { ClosePolyline(); }

    void addInsert(const DL_InsertData& data) override {
        ClosePolyline();
        if (!Accept("INSERT", {data.ipx, data.ipy, data.ipz, data.sx, data.sy, data.angle, data.colSp, data.rowSp})) {
            return;
        }
        Prim p;
        p.kind = Prim::Kind::Insert;
        p.name = data.name;
        p.x = data.ipx;
        p.y = data.ipy;
        p.z = data.ipz;
        p.sx = data.sx;
        p.sy = data.sy;
        p.angle1 = data.angle;
        p.cols = std::max(1, data.cols);
        p.rows = std::max(1, data.rows);
        p.colSpacing = data.colSp;
        p.rowSpacing = data.rowSp;
        p.normal = Normal();
        m_pCurrent->prims.push_back(std::move(p));
    }

private:
    static bool Handled(const std::string& name) {
        static const char* const kNames[] = {"POINT",  "LINE",    "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "ARC",
                                             "CIRCLE", "ELLIPSE", "INSERT",     "BLOCK",    "ENDBLK", "EOF"};
        for (const char* n : kNames) {
            if (name == n) return true;
        }
        return false;
    }

    // The objects whose numbers become geometry.
    static bool Converted(const std::string& name) {
        static const char* const kNames[] = {"POINT", "LINE",   "LWPOLYLINE", "POLYLINE", "VERTEX",
                                             "ARC",   "CIRCLE", "ELLIPSE",    "INSERT",   "BLOCK"};
        for (const char* n : kNames) {
            if (name == n) return true;
        }
        return false;
    }

    // Group codes whose values are doubles.
    static bool IsRealGroup(unsigned int code) {
        return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
               (code >= 1010 && code <= 1059);
    }

    // A value that is empty or white space only dxflib reads into a double it
    // never sets (its stream extraction fails before it writes), so the
    // number would be whatever the memory held: refused.
    static bool IsBlank(const std::string& value) {
        return value.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
    }

    void RefuseBlank(unsigned int code) {
        if (error.empty()) error = "empty value (group " + std::to_string(code) + ") in " + m_entity;
    }

    // dxflib turns an overflowing number into the largest double and "nan"
    // into 0; the text itself tells that the value is not finite.
    void CheckFinite(unsigned int code, const std::string& value) {
        const double d = std::strtod(value.c_str(), nullptr);
        if (!std::isfinite(d) && error.empty()) {
            error = "non-finite value \"" + value + "\" (group " + std::to_string(code) + ") in " + m_entity;
        }
    }

    void Fail(const std::string& what) {
        if (error.empty()) error = "non-finite value in " + what;
    }

    // False when the entity takes no part: a paper-space entity, or one with a
    // non-finite value (which also records the error).
    bool Accept(const std::string& what, std::initializer_list<double> values) {
        if (!Finite(values)) {
            Fail(what);
            return false;
        }
        const DL_Extrusion* pExtrusion = getExtrusion();
        if (pExtrusion != nullptr) {
            const double* dir = pExtrusion->getDirection();
            if (!Finite({dir[0], dir[1], dir[2]})) {
                Fail(what + " extrusion");
                return false;
            }
        }
        if (m_pCurrent == &model && getAttributes().isInPaperSpace()) {
            Skip("paper-space entities");
            return false;
        }
        return true;
    }

    void Skip(const std::string& what) {
        Prim p;
        p.kind = Prim::Kind::Skip;
        p.name = what;
        m_pCurrent->prims.push_back(std::move(p));
    }

    Vec3 Normal() {
        const DL_Extrusion* pExtrusion = getExtrusion();
        if (pExtrusion == nullptr) return {0.0, 0.0, 1.0};
        const double* dir = pExtrusion->getDirection();
        return {dir[0], dir[1], dir[2]};
    }

    void ClosePolyline() {
        if (!m_openPolyline) return;
        if (m_openPolyline->vertices.empty()) {
            Skip("POLYLINE (no vertices)");
        } else {
            m_pCurrent->prims.push_back(std::move(*m_openPolyline));
        }
        m_openPolyline.reset();
    }

    void CommitPendingSkip() {
        if (m_pendingSkip.empty()) return;
        Skip(m_pCurrent == &model && m_bPendingPaperSpace ? "paper-space entities" : m_pendingSkip);
        m_pendingSkip.clear();
        m_bPendingPaperSpace = false;
    }

    Block* m_pCurrent = &model;
    std::optional<Prim> m_openPolyline;
    std::string m_section;  // "" before any section, "-" between sections
    std::string m_entity;   // the name of the object being read
    bool m_bExpectSectionName = false;
    std::string m_pendingSkip;
    bool m_bPendingPaperSpace = false;
};

// Number of chords for an arc of this sweep (radians, above 0) and radius
// (drawing units after every transform) within the tolerance.
int ChordCount(double sweep, double radius, double tolerance) {
    double step = kMaxChordAngle;
    if (tolerance < radius) step = std::min(step, 2.0 * std::acos(1.0 - tolerance / radius));
    step = std::max(step, kMinChordAngle);
    // The small slack keeps an exact division (a quarter turn at 45 degrees)
    // from gaining a chord by rounding.
    const double n = std::ceil(sweep / step * (1.0 - 1e-12));
    return static_cast<int>(std::max(1.0, n));
}

// A bulged segment whose bulge has at most this magnitude (inclusive) is
// straight, as with chords (where it makes a single chord): its arc leaves
// the chord by at most half the bulge times the chord, 5e-7 chords, and the
// arc's center would lie a quarter of a million chords or more away.
constexpr double kStraightBulge = 1e-6;
// Above this magnitude (exclusive) a bulge is tessellated, also with curves
// kept as arcs: the segment would be all but a full circle through two close
// vertices, of radius a quarter of the bulge times the chord, whose center's
// rounding (relative to that radius) would carry its ends off the vertices
// by more than 1e-10 chords.
constexpr double kMaxArcBulge = 1e6;

// The arc of a segment from `from` to `to` (placed points) with this bulge,
// counterclockwise when the bulge is above 0, clockwise below: the center on
// the perpendicular bisector of the chord, (1 - b^2) / (4 b) chords to its
// left, the radius (1 + b^2) / (4 |b|) chords, and the ends' angles taken
// from the center to the vertices themselves. False when there is no such
// arc within the supported range (a zero chord, a center or radius beyond
// it, a number that is not finite).
bool BulgeArc(const D_DOT& from, const D_DOT& to, double bulge, Arc* pArc) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double chord = std::hypot(dx, dy);
    if (!(chord > 0.0) || !std::isfinite(chord) || bulge == 0.0) return false;
    const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
    Arc arc;
    arc.center = D_DOT{(from.x + to.x) / 2.0 - offset * dy, (from.y + to.y) / 2.0 + offset * dx};
    arc.radius = chord * ((1.0 + bulge * bulge) / (4.0 * std::fabs(bulge)));
    arc.bFull = false;
    const auto degrees = [&](const D_DOT& p) {
        double a = std::atan2(p.y - arc.center.y, p.x - arc.center.x) * (180.0 / kPi);
        if (a < 0.0) a += 360.0;
        return a < 360.0 ? a + 0.0 : 0.0;  // -0 as 0
    };
    arc.startDeg = degrees(bulge > 0.0 ? from : to);
    arc.endDeg = degrees(bulge > 0.0 ? to : from);
    if (!ArcProblem(arc).empty() || ArcSweep(arc) >= 360.0) return false;
    *pArc = arc;
    return true;
}

// Expands model space into geometry.
class Expander {
public:
    Expander(const Collector& collector, const DxfImportOptions& options, DxfImportReport& report, Geometry& out)
        : m_collector(collector),
          m_tolerance(options.chordTolerance),
          m_bArcs(options.curves == Curves::Arcs),
          m_report(report),
          m_out(out) {}

    void Run() { Expand(m_collector.model, Affine(), 0); }

    std::string error;

private:
    void Expand(const Block& block, const Affine& t, int depth) {
        for (const Prim& p : block.prims) {
            if (!error.empty()) return;
            switch (p.kind) {
                case Prim::Kind::Point:
                    ++m_report.points;
                    m_out.points.push_back(t.Apply(p.x, p.y));
                    Count(1);
                    break;
                case Prim::Kind::Line:
                    ++m_report.lines;
                    Emit({t.Apply(p.x, p.y), t.Apply(p.x2, p.y2)});
                    break;
                case Prim::Kind::Polyline:
                    EmitPolyline(p, t);
                    break;
                case Prim::Kind::Arc:
                    ++m_report.arcs;
                    EmitArc(p, t, false);
                    break;
                case Prim::Kind::Circle:
                    ++m_report.circles;
                    EmitArc(p, t, true);
                    break;
                case Prim::Kind::Ellipse:
                    ++m_report.ellipses;
                    EmitEllipse(p, t);
                    break;
                case Prim::Kind::Insert:
                    EmitInsert(p, t, depth);
                    break;
                case Prim::Kind::Skip:
                    ++m_report.skipped[p.name];
                    break;
            }
        }
    }

    void Count(long long vertices) {
        m_nVertices += vertices;
        if (m_nVertices > kMaxVertices && error.empty()) {
            error = "expands to more than " + std::to_string(kMaxVertices) + " vertices";
        }
    }

    void Emit(std::vector<D_DOT> line) {
        Count(static_cast<long long>(line.size()));
        m_out.polylines.push_back(std::move(line));
    }

    // Appends the points of the arc from angle a0 through sweep (radians,
    // signed) around (cx, cy), without its first point, mapped by t.
    void AppendArc(std::vector<D_DOT>& out, const Affine& t, double cx, double cy, double r, double a0, double sweep,
                   double stretch) {
        const int n = ChordCount(std::fabs(sweep), r * stretch, m_tolerance);
        for (int k = 1; k <= n; ++k) {
            const double a = a0 + sweep * static_cast<double>(k) / static_cast<double>(n);
            out.push_back(t.Apply(cx + r * std::cos(a), cy + r * std::sin(a)));
        }
    }

    // Appends segment i of the polyline (from vertex i to vertex j) to out,
    // which ends on vertex i: the next vertex, or the chords of the arc a
    // bulge makes, ending exactly on the next vertex.
    void AppendSegment(std::vector<D_DOT>& out, const Prim& p, std::size_t i, std::size_t j, const Affine& local,
                       double stretch) {
        const double x0 = p.vertices[3 * i], y0 = p.vertices[3 * i + 1], bulge = p.vertices[3 * i + 2];
        const double x1 = p.vertices[3 * j], y1 = p.vertices[3 * j + 1];
        const double chord = std::hypot(x1 - x0, y1 - y0);
        if (bulge != 0.0 && chord > 0.0) {
            // The bulge is the tangent of a quarter of the included angle,
            // positive counter-clockwise.
            const double theta = 4.0 * std::atan(bulge);
            const double r = chord / (2.0 * std::fabs(std::sin(theta / 2.0)));
            const double ux = (x1 - x0) / chord, uy = (y1 - y0) / chord;
            const double offset = (chord / 2.0) / std::tan(theta / 2.0);
            const double cx = (x0 + x1) / 2.0 - uy * offset;
            const double cy = (y0 + y1) / 2.0 + ux * offset;
            const double a0 = std::atan2(y0 - cy, x0 - cx);
            AppendArc(out, local, cx, cy, r, a0, theta, stretch);
            out.back() = local.Apply(x1, y1);  // end exactly on the next vertex
        } else {
            out.push_back(local.Apply(x1, y1));
        }
    }

    // The arc of segment i (from vertex i to vertex j) placed by local, a
    // similarity (bMirrored: a reflection); false when the segment is not
    // bulged enough to be one, or its bulge is too large (BulgeArc).
    static bool SegmentArc(const Prim& p, std::size_t i, std::size_t j, const Affine& local, bool bMirrored,
                           Arc* pArc) {
        const double bulge = p.vertices[3 * i + 2];
        if (!(std::fabs(bulge) > kStraightBulge) || !(std::fabs(bulge) <= kMaxArcBulge)) return false;
        const D_DOT from = local.Apply(p.vertices[3 * i], p.vertices[3 * i + 1]);
        const D_DOT to = local.Apply(p.vertices[3 * j], p.vertices[3 * j + 1]);
        // A reflection turns a counterclockwise arc clockwise.
        return BulgeArc(from, to, bMirrored ? -bulge : bulge, pArc);
    }

    void EmitPolyline(const Prim& p, const Affine& t) {
        const std::size_t n = p.vertices.size() / 3;
        ++m_report.polylines;
        m_report.polylineVertices += static_cast<long>(n);
        const Affine local = p.objectCoordinates ? t.After(Affine::FromObject(p.normal, p.z)) : t;
        const double stretch = local.Stretch();
        // A closed figure ends on its first vertex, once: the closing segment
        // is added unless the DXF already repeats the first vertex at the end.
        std::size_t segments = n - 1;
        if (p.closed && n > 1 &&
            (p.vertices[3 * (n - 1)] != p.vertices[0] || p.vertices[3 * (n - 1) + 1] != p.vertices[1])) {
            segments = n;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (p.vertices[3 * i + 2] != 0.0) ++m_report.bulgedVertices;
        }
        if (m_bArcs && EmitSplitPolyline(p, local, stretch, segments)) return;
        std::vector<D_DOT> out;
        out.reserve(n + 1);
        out.push_back(local.Apply(p.vertices[0], p.vertices[1]));
        for (std::size_t i = 0; i < segments; ++i) {
            if (m_bArcs && p.vertices[3 * i + 2] != 0.0) ++m_report.bulgesAsChords;
            AppendSegment(out, p, i, (i + 1) % n, local, stretch);
        }
        Emit(std::move(out));
    }

    // With curves kept as arcs, a polyline with bulged segments is split at
    // them: each bulged segment becomes an arc entity, and each run of
    // straight segments between them stays a polyline, in the polyline's
    // vertex order. A closed polyline's walk starts after its last arc, so
    // that the run through its first vertex stays one polyline. False (and
    // nothing emitted) when no segment becomes an arc: the polyline is then
    // emitted whole, as with chords.
    //
    // Why split: the library's polylines are straight from vertex to vertex,
    // and its arcs are entities of their own. An arc entity per bulged
    // segment gives every tool of the set of all tools the true curve (its
    // ends, midpoint, center, crossings, tangents), none of them the chord,
    // with no new operation in the library for hosts to implement; the full
    // and simple sets, which snap to points and polylines only, keep seeing
    // plain polylines (a scene over a drawing imports it with chords unless
    // it asks for arcs, and with chords nothing is split).
    bool EmitSplitPolyline(const Prim& p, const Affine& local, double stretch, std::size_t segments) {
        bool bMirrored = false;
        double scale = 1.0;
        double phi = 0.0;
        // A transform that does not keep circles circles makes a bulge an
        // elliptic arc: chords, as for ARC.
        if (!local.IsSimilarity(&bMirrored, &scale, &phi)) return false;
        const std::size_t n = p.vertices.size() / 3;
        std::size_t lastArc = segments;
        Arc arc;
        for (std::size_t i = 0; i < segments; ++i) {
            if (SegmentArc(p, i, (i + 1) % n, local, bMirrored, &arc)) lastArc = i;
        }
        if (lastArc == segments) return false;
        const std::size_t first = p.closed ? (lastArc + 1) % segments : 0;
        std::vector<D_DOT> run;
        run.push_back(local.Apply(p.vertices[3 * first], p.vertices[3 * first + 1]));
        for (std::size_t k = 0; k < segments && error.empty(); ++k) {
            const std::size_t i = (first + k) % segments;
            const std::size_t j = (i + 1) % n;
            const bool bulged = p.vertices[3 * i + 2] != 0.0;
            if (bulged && SegmentArc(p, i, j, local, bMirrored, &arc)) {
                if (run.size() >= 2) Emit(std::move(run));
                run.clear();
                run.push_back(local.Apply(p.vertices[3 * j], p.vertices[3 * j + 1]));
                Count(1);
                m_report.bulgeArcs.push_back(m_out.arcs.size());
                m_out.arcs.push_back(arc);
                continue;
            }
            if (bulged) ++m_report.bulgesAsChords;
            AppendSegment(run, p, i, j, local, stretch);
        }
        if (run.size() >= 2) Emit(std::move(run));
        return true;
    }

    // An angle in [0, 360).
    static double Degrees(double angle) {
        double reduced = std::fmod(angle, 360.0);
        if (reduced < 0.0) reduced += 360.0;
        return reduced < 360.0 ? reduced : 0.0;
    }

    // The arc placed as an arc, when the transform keeps it one.
    bool EmitPlacedArc(const Prim& p, const Affine& local, bool fullCircle) {
        bool bMirrored = false;
        double scale = 1.0;
        double phi = 0.0;
        if (!m_bArcs || !local.IsSimilarity(&bMirrored, &scale, &phi)) return false;
        Arc arc;
        arc.center = local.Apply(p.x, p.y);
        arc.radius = p.radius * scale;
        arc.bFull = fullCircle;
        if (!fullCircle) {
            // Mirrored, the arc runs clockwise from phi - start to phi -
            // end: counterclockwise from phi - end to phi - start.
            arc.startDeg = Degrees(bMirrored ? phi - p.angle2 : phi + p.angle1);
            arc.endDeg = Degrees(bMirrored ? phi - p.angle1 : phi + p.angle2);
        }
        Count(1);
        ++m_report.curvesAsArcs;
        m_out.arcs.push_back(arc);
        return true;
    }

    void EmitArc(const Prim& p, const Affine& t, bool fullCircle) {
        const Affine local = t.After(Affine::FromObject(p.normal, p.z));
        if (EmitPlacedArc(p, local, fullCircle)) return;
        ++m_report.curvesAsChords;
        double a0 = 0.0;
        double sweep = 2.0 * kPi;
        if (!fullCircle) {
            double degrees = p.angle2 - p.angle1;
            degrees = std::fmod(degrees, 360.0);
            if (degrees <= 0.0) degrees += 360.0;
            a0 = p.angle1 / 180.0 * kPi;
            sweep = degrees / 180.0 * kPi;
        }
        std::vector<D_DOT> out;
        out.push_back(local.Apply(p.x + p.radius * std::cos(a0), p.y + p.radius * std::sin(a0)));
        AppendArc(out, local, p.x, p.y, p.radius, a0, sweep, local.Stretch());
        if (fullCircle) out.back() = out.front();
        Emit(std::move(out));
    }

    void EmitEllipse(const Prim& p, const Affine& t) {
        const Vec3 n = Normalized(p.normal);
        const Vec3 major{p.x2, p.y2, p.z2};
        const Vec3 cross = Cross(n, major);
        const Vec3 minor{cross.x * p.radius, cross.y * p.radius, cross.z * p.radius};
        double t0 = p.angle1;
        double sweep = p.angle2 - p.angle1;
        sweep = std::fmod(sweep, 2.0 * kPi);
        if (sweep <= 0.0) sweep += 2.0 * kPi;
        const bool full = std::fabs(sweep - 2.0 * kPi) < 1e-9;
        const double majorLength = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
        const int count = ChordCount(sweep, majorLength * t.Stretch(), m_tolerance);
        std::vector<D_DOT> out;
        out.reserve(static_cast<std::size_t>(count) + 1);
        for (int k = 0; k <= count; ++k) {
            const double a = t0 + sweep * static_cast<double>(k) / static_cast<double>(count);
            const double cs = std::cos(a), sn = std::sin(a);
            out.push_back(t.Apply(p.x + major.x * cs + minor.x * sn, p.y + major.y * cs + minor.y * sn));
        }
        if (full) out.back() = out.front();
        Emit(std::move(out));
    }

    void EmitInsert(const Prim& p, const Affine& t, int depth) {
        const auto it = m_collector.blocks.find(p.name);
        if (it == m_collector.blocks.end()) {
            ++m_report.skipped["INSERT (unknown block)"];
            return;
        }
        if (depth >= kMaxBlockDepth) {
            ++m_report.skipped[NestedTooDeep()];
            return;
        }
        ++m_report.inserts;
        if (Normalized(p.normal).z < 0.0) ++m_report.mirroredInserts;
        const Block& block = it->second;
        const Affine place = t.After(Affine::FromObject(p.normal, p.z))
                                 .After(Affine::Translate(p.x, p.y))
                                 .After(Affine::Rotate(p.angle1));
        const Affine scale = Affine::Scale(p.sx, p.sy).After(Affine::Translate(-block.baseX, -block.baseY));
        for (int r = 0; r < p.rows && error.empty(); ++r) {
            for (int c = 0; c < p.cols && error.empty(); ++c) {
                if (++m_nCopies > kMaxInsertCopies) {
                    error = "places more than " + std::to_string(kMaxInsertCopies) + " block copies";
                    return;
                }
                const Affine offset = Affine::Translate(c * p.colSpacing, r * p.rowSpacing);
                Expand(block, place.After(offset).After(scale), depth + 1);
            }
        }
    }

    const Collector& m_collector;
    double m_tolerance;
    bool m_bArcs;  // ARC and CIRCLE as arcs where the transform allows
    DxfImportReport& m_report;
    Geometry& m_out;
    long long m_nVertices = 0;
    long long m_nCopies = 0;
};

// dxflib trusts two things in a file that a malformed one can break: the
// vertex, knot and leader counts it allocates arrays for (a huge count
// exhausts memory), and the order of an LWPOLYLINE's groups (a bulge (42)
// after the count (90) and before the first vertex (10) is written before
// the start of its vertex array). This walks the group pairs as dxflib's
// reader pairs them (lines of at most 1023 bytes, whitespace stripped) and
// refuses those files before dxflib reads them.
constexpr long kMaxDxfListCount = 10000000;

class DxfGroupWalker {
public:
    explicit DxfGroupWalker(const std::string& text) : m_text(text) {}

    // The next group pair; false at the end, as dxflib's reader ends.
    bool Next(int* pCode, std::string* pValue) {
        if (m_bDone) return false;
        const bool haveCode = Line(&m_code);
        const bool haveValue = haveCode && Line(&m_value);
        m_bDone = m_bEof;
        if (!haveValue) return false;
        *pCode = static_cast<int>(std::strtol(m_code.c_str(), nullptr, 10));
        *pValue = m_value;
        return true;
    }

private:
    // One fgets of at most 1023 bytes. At the end of the text it reports a
    // line but leaves the last value in place, as dxflib's reader does.
    bool Line(std::string* pLine) {
        if (m_bEof) {
            pLine->clear();
            return false;
        }
        if (m_pos >= m_text.size()) {
            m_bEof = true;
            return true;
        }
        std::size_t end = m_pos;
        while (end < m_text.size() && end - m_pos < 1023 && m_text[end] != '\n') ++end;
        if (end < m_text.size() && m_text[end] == '\n' && end - m_pos < 1023) ++end;
        if (end >= m_text.size() && (end == m_pos || m_text[end - 1] != '\n')) m_bEof = true;
        std::string line = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        line = line.substr(0, line.find('\0'));
        const std::size_t first = line.find_first_not_of(" \t");
        const std::size_t last = line.find_last_not_of(" \t\r\n");
        if (!line.empty())
            *pLine = first == std::string::npos || last < first ? "" : line.substr(first, last - first + 1);
        return true;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
    bool m_bEof = false;
    bool m_bDone = false;
    std::string m_code;
    std::string m_value;
};

// What a walk over the group pairs found before dxflib reads the text.
struct DxfScan {
    std::string problem;    // why dxflib cannot read the text safely; empty when it can
    bool bSection = false;  // a SECTION starts: the text looks like DXF
    bool bEof = false;      // the EOF marker (group 0, EOF) is there
};

DxfScan ScanDxf(const std::string& text) {
    DxfScan scan;
    DxfGroupWalker walker(text);
    std::string object;
    bool polyline = false;  // the object is a POLYLINE or an LWPOLYLINE
    int maxVertices = 0;    // dxflib's vertex count and index, which
    int vertexIndex = 0;    // persist from one LWPOLYLINE to the next
    int code = 0;
    std::string value;
    while (walker.Next(&code, &value)) {
        if (code == 0 || code == 9) {
            if (polyline) maxVertices = std::min(maxVertices, vertexIndex + 1);
            object = code == 0 ? value : std::string();
            polyline = object == "LWPOLYLINE" || object == "POLYLINE";
            scan.bSection = scan.bSection || object == "SECTION";
            scan.bEof = scan.bEof || object == "EOF";
            continue;
        }
        const long n = std::strtol(value.c_str(), nullptr, 10);
        const bool counts = (object == "LWPOLYLINE" && code == 90) ||
                            (object == "SPLINE" && (code == 72 || code == 73 || code == 74)) ||
                            (object == "LEADER" && code == 76);
        if (counts && (n > kMaxDxfListCount || static_cast<int>(n) > kMaxDxfListCount)) {
            scan.problem = object + " lists " + value + " items (at most " + std::to_string(kMaxDxfListCount) + ")";
            return scan;
        }
        if (object != "LWPOLYLINE") continue;
        if (code == 90) {
            maxVertices = static_cast<int>(n);
            vertexIndex = -1;
        } else if (code == 10 && vertexIndex < maxVertices - 1) {
            ++vertexIndex;
        } else if (code == 42 && vertexIndex < 0 && vertexIndex < maxVertices) {
            scan.problem = "malformed LWPOLYLINE: a bulge (group 42) before its first vertex";
            return scan;
        }
    }
    return scan;
}

bool LooksBinary(const std::string& head) { return head.rfind("AutoCAD Binary DXF", 0) == 0; }

// "A -> B -> A"; a long cycle shows its first and last blocks and its length.
std::string CycleText(const std::vector<const std::string*>& cycle) {
    constexpr std::size_t kShown = 6;
    std::string text;
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        if (cycle.size() > kShown && i == kShown / 2) {
            text += "... -> ";
            i = cycle.size() - kShown / 2;
        }
        text += *cycle[i] + " -> ";
    }
    text += *cycle.front();
    if (cycle.size() > kShown) text += ", " + std::to_string(cycle.size()) + " blocks";
    return text;
}

// A block that model space reaches and that inserts itself, directly or
// through other blocks, as "A -> B -> A"; empty when there is none. The walk
// keeps its own stack, so that a long chain of blocks cannot exhaust the
// program's.
std::string FindBlockCycle(const Collector& collector) {
    enum class Mark { Unseen, OnPath, Done };
    std::map<std::string, Mark> marks;
    struct Step {
        const std::string* pName;
        const Block* pBlock;
        std::size_t next;  // the next of the block's prims to follow
    };
    std::vector<Step> path;
    const auto follow = [&](const std::string& name) -> std::string {
        const auto it = collector.blocks.find(name);
        if (it == collector.blocks.end()) return std::string();
        Mark& mark = marks[name];
        if (mark == Mark::Done) return std::string();
        if (mark == Mark::OnPath) {
            std::vector<const std::string*> cycle;
            for (const Step& step : path) {
                if (!cycle.empty() || *step.pName == name) cycle.push_back(step.pName);
            }
            return CycleText(cycle);
        }
        mark = Mark::OnPath;
        path.push_back(Step{&it->first, &it->second, 0});
        return std::string();
    };
    for (const Prim& top : collector.model.prims) {
        if (top.kind != Prim::Kind::Insert) continue;
        std::string cycle = follow(top.name);
        while (cycle.empty() && !path.empty()) {
            Step& step = path.back();
            if (step.next == step.pBlock->prims.size()) {
                marks[*step.pName] = Mark::Done;
                path.pop_back();
                continue;
            }
            const Prim& p = step.pBlock->prims[step.next++];
            if (p.kind == Prim::Kind::Insert) cycle = follow(p.name);
        }
        if (!cycle.empty()) return cycle;
    }
    return std::string();
}

void CheckCoordinates(const Geometry& geometry, const std::string& sourceName) {
    const auto check = [&](const D_DOT& v) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            throw InputError(sourceName + ": a coordinate overflows when the blocks are placed");
        }
        if (!InCoordinateRange(v)) throw InputError(sourceName + ": " + CoordinateRangeText());
    };
    for (const auto& line : geometry.polylines) {
        for (const D_DOT& v : line) check(v);
    }
    for (const D_DOT& v : geometry.points) check(v);
    for (const Arc& arc : geometry.arcs) {
        check(arc.center);
        if (!std::isfinite(arc.radius))
            throw InputError(sourceName + ": a radius overflows when the blocks are placed");
        const std::string problem = ArcProblem(arc);
        if (!problem.empty()) throw InputError(sourceName + ": " + problem);
    }
}

Geometry Finish(Collector& collector, const std::string& sourceName, const DxfImportOptions& options, bool bTruncated,
                DxfImportReport* pReport) {
    collector.Finish();
    if (!collector.error.empty()) throw InputError(sourceName + ": " + collector.error);
    const std::string cycle = FindBlockCycle(collector);
    if (!cycle.empty()) {
        const std::string block = cycle.substr(0, cycle.find(" -> "));
        throw InputError(sourceName + ": block \"" + block + "\" inserts itself (" + cycle + ")");
    }
    DxfImportReport report;
    report.truncated = bTruncated;
    Geometry geometry;
    Expander expander(collector, options, report, geometry);
    expander.Run();
    if (!expander.error.empty()) throw InputError(sourceName + ": " + expander.error);
    CheckCoordinates(geometry, sourceName);
    if (geometry.Empty()) {
        std::string why = " (no point, line, polyline, arc, circle or ellipse read)";
        const auto deep = report.skipped.find(NestedTooDeep());
        if (bTruncated) {
            why = "; the file ends before its EOF marker (truncated?)";
        } else if (deep != report.skipped.end()) {
            why = "; " + std::to_string(deep->second) + (deep->second == 1 ? " insert" : " inserts") +
                  " nested deeper than the limit of " + std::to_string(kMaxBlockDepth) + " levels skipped";
        }
        throw InputError(sourceName + ": no geometry in model space" + why);
    }
    if (pReport != nullptr) *pReport = std::move(report);
    return geometry;
}

void CheckOptions(const DxfImportOptions& options, const std::string& sourceName) {
    if (!(options.chordTolerance > 0.0) || !std::isfinite(options.chordTolerance)) {
        throw InputError(sourceName + ": the chord tolerance must be a finite number above 0");
    }
}

}  // namespace

Geometry ImportDxfFile(const std::filesystem::path& path, const DxfImportOptions& options, DxfImportReport* pReport) {
    const std::string name = path.string();
    CheckOptions(options, name);
    return ImportDxfText(ReadInputFile(path, kMaxDrawingBytes, "DXF file"), name, options, pReport);
}

Geometry ImportDxfText(const std::string& text, const std::string& sourceName, const DxfImportOptions& options,
                       DxfImportReport* pReport) {
    CheckOptions(options, sourceName);
    if (LooksBinary(text.substr(0, 32))) {
        throw InputError(sourceName + ": binary DXF is not supported; save the drawing as ASCII DXF");
    }
    const DxfScan scan = ScanDxf(text);
    if (!scan.problem.empty()) throw InputError(sourceName + ": " + scan.problem);
    // dxflib reads a stream without telling its group pairs to the creation
    // interface, so the text goes through a file in memory and is read like a
    // file on disk.
    struct MemoryFile {
        int fd = ::memfd_create("zemsnap-dxf", MFD_CLOEXEC);
        ~MemoryFile() {
            if (fd >= 0) ::close(fd);
        }
    } file;
    if (file.fd < 0) throw InputError(sourceName + ": cannot read: " + std::strerror(errno));
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw InputError(sourceName + ": cannot read: " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    Collector collector;
    DL_Dxf dxf;
    bool read = false;
    try {
        read = dxf.in("/proc/self/fd/" + std::to_string(file.fd), &collector);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw InputError(sourceName + ": cannot read as DXF: " + e.what());
    }
    if (!read) throw InputError(sourceName + ": cannot read as DXF");
    return Finish(collector, sourceName, options, scan.bSection && !scan.bEof, pReport);
}

std::string FormatImportReport(const std::string& sourceName, const DxfImportReport& r) {
    std::ostringstream out;
    out << sourceName << ": imported " << r.points << " points, " << r.lines << " lines, " << r.polylines
        << " polylines (" << r.polylineVertices << " vertices, " << r.bulgedVertices << " bulged), " << r.arcs
        << " arcs, " << r.circles << " circles, " << r.ellipses << " ellipses; " << r.inserts << " inserts expanded ("
        << r.mirroredInserts << " mirrored)";
    if (r.arcs + r.circles > 0) {
        out << "; arcs and circles: " << r.curvesAsArcs << " kept as arcs, " << r.curvesAsChords << " as chords";
    }
    if (!r.bulgeArcs.empty() || r.bulgesAsChords > 0) {
        out << "; bulged segments: " << r.bulgeArcs.size() << " as arcs, " << r.bulgesAsChords << " as chords";
    }
    out << "\n";
    if (r.truncated) out << sourceName << ": warning: the file ends before its EOF marker; it may be truncated\n";
    if (!r.skipped.empty()) {
        long total = 0;
        for (const auto& [name, count] : r.skipped) total += count;
        out << sourceName << ": skipped " << total << ":";
        bool first = true;
        for (const auto& [name, count] : r.skipped) {
            out << (first ? " " : ", ") << count << " " << name;
            first = false;
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace zemsnap
