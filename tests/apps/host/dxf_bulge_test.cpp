// Bulged polyline segments with curves kept as arcs: the import splits a
// polyline at them, each bulged segment an arc and each straight run a
// polyline; with chords the polyline stays whole and its bulges chords. And
// the set of all tools on such a drawing snaps to the arc, not to chords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/ZemDxfImport.h"
#include "host/ZemHostError.h"
#include "host/ZemReplay.h"
#include "host/ZemScene.h"

namespace {

using zemsnap::Curves;
using zemsnap::DxfImportReport;
using zemsnap::Geometry;

using Group = std::pair<int, std::string>;

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct V {
    double x, y, bulge;
};

// An LWPOLYLINE; extra groups (an extrusion) go before the vertices.
std::vector<Group> LwPolyline(const std::vector<V>& vertices, bool closed, const std::vector<Group>& extra = {}) {
    std::vector<Group> g{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(vertices.size())}, {70, closed ? "1" : "0"}};
    g.insert(g.end(), extra.begin(), extra.end());
    for (const V& v : vertices) {
        g.push_back({10, Num(v.x)});
        g.push_back({20, Num(v.y)});
        if (v.bulge != 0.0) g.push_back({42, Num(v.bulge)});
    }
    return g;
}

// An old-style POLYLINE with VERTEX entities and SEQEND.
std::vector<Group> OldPolyline(const std::vector<V>& vertices, bool closed) {
    std::vector<Group> g{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, closed ? "1" : "0"}};
    for (const V& v : vertices) {
        const std::vector<Group> vertex{{0, "VERTEX"}, {8, "0"}, {10, Num(v.x)}, {20, Num(v.y)}, {42, Num(v.bulge)}};
        g.insert(g.end(), vertex.begin(), vertex.end());
    }
    g.push_back({0, "SEQEND"});
    g.push_back({8, "0"});
    return g;
}

std::string Dxf(const std::vector<Group>& blocks, const std::vector<Group>& entities) {
    std::ostringstream out;
    const auto section = [&](const char* name, const std::vector<Group>& body) {
        out << "0\nSECTION\n2\n" << name << "\n";
        for (const auto& [code, value] : body) out << code << "\n" << value << "\n";
        out << "0\nENDSEC\n";
    };
    if (!blocks.empty()) section("BLOCKS", blocks);
    section("ENTITIES", entities);
    out << "0\nEOF\n";
    return out.str();
}

Geometry Import(const std::string& text, Curves curves, DxfImportReport* pReport) {
    zemsnap::DxfImportOptions options;
    options.curves = curves;
    return zemsnap::ImportDxfText(text, "t.dxf", options, pReport);
}

// The difference of two angles in degrees, reduced into [-180, 180).
double AngleDiff(double a, double b) {
    const double d = std::fmod(a - b, 360.0);
    return d >= 180.0 ? d - 360.0 : d < -180.0 ? d + 360.0 : d;
}

bool Same(const std::vector<std::vector<D_DOT>>& a, const std::vector<std::vector<D_DOT>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (std::size_t k = 0; k < a[i].size(); ++k) {
            if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y) return false;
        }
    }
    return true;
}

struct ExpectedArc {
    double cx, cy, r, startDeg, endDeg;  // counterclockwise
};

constexpr double kTol = 1e-9;
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = 180.0 / kPi;

// Whether p lies on the expected arc (or is one of its ends).
bool OnArc(const D_DOT& p, const ExpectedArc& a) {
    if (std::fabs(std::hypot(p.x - a.cx, p.y - a.cy) - a.r) > kTol) return false;
    const double sweep = std::fmod(a.endDeg - a.startDeg + 720.0, 360.0);
    double at = std::atan2(p.y - a.cy, p.x - a.cx) * kDeg - a.startDeg;
    at = std::fmod(at + 720.0, 360.0);
    return at <= sweep + 1e-7 || at >= 360.0 - 1e-7;
}

struct BulgeCase {
    const char* name;
    std::vector<Group> blocks;
    std::vector<Group> entity;
    std::vector<std::vector<D_DOT>> polylines;  // with arcs, in order
    std::vector<ExpectedArc> arcs;              // with arcs, in order
    long asChords;                              // bulged segments tessellated with arcs
    bool tessellated;                           // with arcs as with chords, bit for bit
};

std::vector<BulgeCase> Cases() {
    const double q = std::tan(kPi / 8);  // a quarter turn
    const std::vector<Group> mirror{{210, "0"}, {220, "0"}, {230, "-1"}};
    const double tiny = (1.0 - 4e-12) / 8e-6;  // the center's height above the chord of bulge 2e-6
    return {
        {"semicircle counterclockwise",
         {},
         LwPolyline({{0, 0, 1}, {2, 0, 0}}, false),
         {},
         {{1, 0, 1, 180, 0}},
         0,
         false},
        {"semicircle clockwise", {}, LwPolyline({{0, 0, -1}, {2, 0, 0}}, false), {}, {{1, 0, 1, 0, 180}}, 0, false},
        {"quarter turn then a line",
         {},
         LwPolyline({{1, 0, q}, {0, 1, 0}, {-5, 1, 0}}, false),
         {{{0, 1}, {-5, 1}}},
         {{0, 0, 1, 0, 90}},
         0,
         false},
        {"three quarters of a turn (bulge above 1)",
         {},
         LwPolyline({{1, 0, 1 / q}, {0, 1, 0}}, false),
         {},
         {{1, 1, 1, 270, 180}},
         0,
         false},
        {"mixed straight and bulged",
         {},
         LwPolyline({{0, 0, 0}, {10, 0, 0.5}, {16, 8, 0}, {16, 20, -0.5}, {26, 20, 0}}, false),
         {{{0, 0}, {10, 0}}, {{16, 8}, {16, 20}}},
         {{10, 6.25, 6.25, 270, 270 + 2 * 53.13010235415598}, {21, 16.25, 6.25, 36.86989764584402, 143.13010235415598}},
         0,
         false},
        // The closing segment bulges: the straight run is the rest, from the
        // first vertex round to the last.
        {"closed, its closing segment bulged",
         {},
         LwPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 1}}, true),
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
         {{0, 5, 5, 90, 270}},
         0,
         false},
        // A bulge inside: the run through the first vertex stays one polyline.
        {"closed, bulged inside",
         {},
         LwPolyline({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}}, true),
         {{{10, 10}, {0, 10}, {0, 0}, {10, 0}}},
         {{10, 5, 5, 270, 90}},
         0,
         false},
        {"closed of two half circles (a DXF circle)",
         {},
         LwPolyline({{-3, 0, 1}, {3, 0, 1}}, true),
         {},
         {{0, 0, 3, 180, 0}, {0, 0, 3, 0, 180}},
         0,
         false},
        {"POLYLINE with VERTEX bulges",
         {},
         OldPolyline({{0, 0, 1}, {2, 0, 0}, {2, 5, 0}}, false),
         {{{2, 0}, {2, 5}}},
         {{1, 0, 1, 180, 0}},
         0,
         false},
        // x mirrored: (0, 0) -> (2, 0) counterclockwise becomes (0, 0) ->
        // (-2, 0) clockwise, through (-1, -1).
        {"extrusion (0, 0, -1)",
         {},
         LwPolyline({{0, 0, 1}, {2, 0, 0}}, false, mirror),
         {},
         {{-1, 0, 1, 180, 0}},
         0,
         false},
        {"in a rotated, scaled and mirrored insert",
         LwPolyline({{0, 0, 1}, {2, 0, 0}}, false),
         {},
         {},
         {{0, -2, 2, 270, 90}},
         0,
         false},
        // The smallest bulge that is an arc, and the largest that is straight.
        {"bulge 2e-6",
         {},
         LwPolyline({{0, 0, 2e-6}, {1, 0, 0}}, false),
         {},
         {{0.5, tiny, (1.0 + 4e-12) / 8e-6, 270 - std::atan2(0.5, tiny) * kDeg, 270 + std::atan2(0.5, tiny) * kDeg}},
         0,
         false},
        {"bulge 1e-6 is straight", {}, LwPolyline({{0, 0, 1e-6}, {1, 0, 0}}, false), {{{0, 0}, {1, 0}}}, {}, 1, true},
        {"bulge 1e7 is tessellated", {}, LwPolyline({{0, 0, 1e7}, {1e-3, 0, 0}}, false), {}, {}, 1, true},
        {"bulge between coincident vertices",
         {},
         LwPolyline({{5, 5, 1}, {5, 5, 0}, {6, 6, 0}}, false),
         {{{5, 5}, {5, 5}, {6, 6}}},
         {},
         1,
         true},
        // A non-uniform scale makes an ellipse of the arc: chords, as for ARC.
        {"in a stretched insert", LwPolyline({{0, 0, 1}, {2, 0, 0}}, false), {}, {}, {}, 1, true},
    };
}

// The blocks of the insert cases hold the polyline as block "B".
std::string CaseText(const BulgeCase& c) {
    if (c.blocks.empty()) return Dxf({}, c.entity);
    std::vector<Group> block{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}};
    block.insert(block.end(), c.blocks.begin(), c.blocks.end());
    block.push_back({0, "ENDBLK"});
    block.push_back({8, "0"});
    const bool stretched = std::string(c.name) == "in a stretched insert";
    // Rotated by 90 degrees, scaled by 2 and mirrored in x: (0, 0) -> (2, 0)
    // counterclockwise becomes (0, 0) -> (0, -4) clockwise, through (2, -2).
    const std::vector<Group> insert =
        stretched ? std::vector<Group>{{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {41, "2"}, {42, "1"}}
                  : std::vector<Group>{{0, "INSERT"}, {8, "0"},   {2, "B"},  {10, "0"},
                                       {20, "0"},     {41, "-2"}, {42, "2"}, {50, "90"}};
    return Dxf(block, insert);
}

TEST(DxfBulges, BecomeArcsBesideStraightRunsWithCurvesKept) {
    for (const BulgeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string text = CaseText(c);
        DxfImportReport report;
        const Geometry g = Import(text, Curves::Arcs, &report);
        DxfImportReport chordReport;
        const Geometry chords = Import(text, Curves::Chords, &chordReport);
        EXPECT_TRUE(chordReport.bulgeArcs.empty());
        EXPECT_EQ(chordReport.bulgesAsChords, 0);
        EXPECT_EQ(report.bulgesAsChords, c.asChords);
        EXPECT_EQ(zemsnap::FormatImportReport("t.dxf", chordReport).find("bulged segments"), std::string::npos);
        if (c.tessellated) {
            EXPECT_TRUE(g.arcs.empty());
            EXPECT_TRUE(Same(g.polylines, chords.polylines));
            if (!c.polylines.empty()) {
                EXPECT_TRUE(Same(g.polylines, c.polylines));
            }
            continue;
        }
        ASSERT_EQ(g.polylines.size(), c.polylines.size());
        for (std::size_t i = 0; i < c.polylines.size(); ++i) {
            ASSERT_EQ(g.polylines[i].size(), c.polylines[i].size());
            for (std::size_t k = 0; k < c.polylines[i].size(); ++k) {
                EXPECT_NEAR(g.polylines[i][k].x, c.polylines[i][k].x, kTol);
                EXPECT_NEAR(g.polylines[i][k].y, c.polylines[i][k].y, kTol);
            }
        }
        ASSERT_EQ(g.arcs.size(), c.arcs.size());
        ASSERT_EQ(report.bulgeArcs.size(), c.arcs.size());
        for (std::size_t i = 0; i < c.arcs.size(); ++i) {
            const zemsnap::Arc& arc = g.arcs[i];
            const ExpectedArc& e = c.arcs[i];
            EXPECT_EQ(report.bulgeArcs[i], i);
            EXPECT_FALSE(arc.bFull);
            EXPECT_NEAR(arc.center.x, e.cx, kTol * std::max(1.0, e.r));
            EXPECT_NEAR(arc.center.y, e.cy, kTol * std::max(1.0, e.r));
            EXPECT_NEAR(arc.radius, e.r, kTol * std::max(1.0, e.r));
            EXPECT_NEAR(AngleDiff(arc.startDeg, e.startDeg), 0.0, 1e-9);
            EXPECT_NEAR(AngleDiff(arc.endDeg, e.endDeg), 0.0, 1e-9);
        }
        const std::string line = "bulged segments: " + std::to_string(c.arcs.size()) + " as arcs, 0 as chords\n";
        EXPECT_NE(zemsnap::FormatImportReport("t.dxf", report).find(line), std::string::npos);

        // With chords the polyline stays whole, its bulges tessellated along
        // the true arcs, as before.
        ASSERT_EQ(chords.polylines.size(), 1u);
        EXPECT_TRUE(chords.arcs.empty());
        // Every vertex is a vertex of the drawing or lies on one of the
        // arcs; an arc that leaves its chord by more than the tolerance has
        // vertices inside.
        std::vector<int> inside(c.arcs.size(), 0);
        for (const D_DOT& p : chords.polylines[0]) {
            bool known = false;
            for (const auto& run : c.polylines) {
                for (const D_DOT& v : run)
                    known = known || (std::fabs(v.x - p.x) <= kTol && std::fabs(v.y - p.y) <= kTol);
            }
            for (std::size_t i = 0; i < c.arcs.size(); ++i) {
                if (!OnArc(p, c.arcs[i])) continue;
                known = true;
                inside[i] += std::fabs(AngleDiff(std::atan2(p.y - c.arcs[i].cy, p.x - c.arcs[i].cx) * kDeg,
                                                 c.arcs[i].startDeg)) > 1e-6 &&
                             std::fabs(AngleDiff(std::atan2(p.y - c.arcs[i].cy, p.x - c.arcs[i].cx) * kDeg,
                                                 c.arcs[i].endDeg)) > 1e-6;
            }
            EXPECT_TRUE(known) << p.x << ", " << p.y;
        }
        for (std::size_t i = 0; i < c.arcs.size(); ++i) {
            const ExpectedArc& a = c.arcs[i];
            const double half = std::fmod(a.endDeg - a.startDeg + 720.0, 360.0) / 2.0 / kDeg;
            if (a.r * (1.0 - std::cos(half)) > zemsnap::kDefaultChordTolerance) {
                EXPECT_GT(inside[i], 0) << i;
            }
        }
    }
}

// A bulge that is not finite is an error, as every number of geometry is; an
// arc beyond the supported range (a tiny bulge on a huge chord) is left to
// its chords, which are in range, rather than failing the import.
TEST(DxfBulges, NonFiniteIsAnErrorAndAnArcBeyondTheRangeStaysChords) {
    const auto error = [](const std::string& text) {
        try {
            Import(text, Curves::Arcs, nullptr);
        } catch (const zemsnap::InputError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    std::vector<Group> nan = LwPolyline({{0, 0, 0}, {1, 0, 0}}, false);
    nan.insert(nan.begin() + 6, {42, "nan"});
    EXPECT_EQ(error(Dxf({}, nan)), "t.dxf: non-finite value \"nan\" (group 42) in LWPOLYLINE");
    std::vector<Group> huge = OldPolyline({{0, 0, 0}, {1, 0, 0}}, false);
    for (auto& group : huge) {
        if (group.first == 42) group.second = "1e999";
    }
    EXPECT_EQ(error(Dxf({}, huge)), "t.dxf: non-finite value \"1e999\" (group 42) in VERTEX");

    DxfImportReport report;
    const Geometry g = Import(Dxf({}, LwPolyline({{-1e145, 0, 2e-6}, {1e145, 0, 0}}, false)), Curves::Arcs, &report);
    EXPECT_TRUE(g.arcs.empty()) << "its radius would be 2.5e150";
    ASSERT_EQ(g.polylines.size(), 1u);
    EXPECT_EQ(g.polylines[0].front().x, -1e145);
    EXPECT_EQ(g.polylines[0].back().x, 1e145);
    EXPECT_EQ(report.bulgesAsChords, 1);
}

// The moves of a replay of the geometry with this tool set.
std::vector<zemsnap::MoveRecord> Snaps(const Geometry& g, zemsnap::ToolChoice::Kind tools,
                                       const std::vector<D_DOT>& cursors, double aperture) {
    class Recorder : public zemsnap::IReplayListener {
    public:
        void OnTrace(int, bool, const D_DOT&) override {}
        void OnMove(const zemsnap::MoveRecord& record) override { moves.push_back(record); }
        void OnEventDone(int, const zemsnap::Event&, const std::vector<D_DOT>&) override {}
        std::vector<zemsnap::MoveRecord> moves;
    } recorder;
    zemsnap::Scene scene;
    scene.tools.kind = tools;
    scene.aperture = aperture;
    for (const D_DOT& cursor : cursors) {
        zemsnap::Event e;
        e.kind = zemsnap::EventKind::Move;
        e.position = cursor;
        scene.events.push_back(e);
    }
    zemsnap::RunReplay(scene, g, {&recorder});
    return recorder.moves;
}

// A wall with a slanted bulged segment (from (10, 0) to (16, 8), bulge 0.5:
// center (10, 6.25), radius 6.25, midpoint (15, 2.5)). The set of all tools
// snaps to the arc's midpoint and onto the curve; on the chords of the same
// polyline the cursor finds a chord's midpoint and a foot on a chord, off
// the curve by up to the chord tolerance.
TEST(DxfBulges, TheSetOfAllToolsSnapsToTheArcNotToChords) {
    const std::string text = Dxf({}, LwPolyline({{0, 0, 0}, {10, 0, 0.5}, {16, 8, 0}, {16, 20, 0}}, false));
    const Geometry arcs = Import(text, Curves::Arcs, nullptr);
    const Geometry chords = Import(text, Curves::Chords, nullptr);
    ASSERT_EQ(arcs.arcs.size(), 1u);
    const D_DOT center{10.0, 6.25};
    const double r = 6.25;
    const double onCurve = -60.0 * kPi / 180.0;  // away from the ends, the midpoint and the quadrants
    const std::vector<D_DOT> cursors{{14.95, 2.55},
                                     {center.x + r * std::cos(onCurve), center.y + r * std::sin(onCurve)}};
    const double aperture = 0.1;

    const auto all = Snaps(arcs, zemsnap::ToolChoice::Kind::All, cursors, aperture);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].type, SNAPTYPE_ARCMIDPNT);
    EXPECT_EQ(all[0].tool, "CZemArcMidPntSnapTool");
    EXPECT_NEAR(all[0].position.x, 15.0, 1e-12);
    EXPECT_NEAR(all[0].position.y, 2.5, 1e-12);
    ASSERT_EQ(all[0].arcs.size(), 1u);
    EXPECT_EQ(all[0].arcs[0].first, 0);
    EXPECT_EQ(all[1].type, SNAPTYPE_NEARCURVE);
    EXPECT_NEAR(std::hypot(all[1].position.x - center.x, all[1].position.y - center.y), r, 1e-12);

    // The same cursors on the chords: a chord's midpoint and a chord's foot,
    // inside the circle.
    for (const auto kind : {zemsnap::ToolChoice::Kind::All, zemsnap::ToolChoice::Kind::Full}) {
        const auto onChords = Snaps(chords, kind, cursors, aperture);
        ASSERT_EQ(onChords.size(), 2u);
        EXPECT_EQ(onChords[0].type, SNAPTYPE_MIDPNT);
        EXPECT_EQ(onChords[1].type, SNAPTYPE_NEARLINEFOOT);
        for (const auto& move : onChords) {
            EXPECT_LT(std::hypot(move.position.x - center.x, move.position.y - center.y), r - 1e-6);
        }
    }
}

// The shared drawings: every arc made from a bulged segment starts and ends
// on vertices of the polyline as chords import it, and its midpoint lies
// within the chord tolerance of those chords (an arc turned the wrong way
// would bulge to the chord's other side).
TEST(DxfBulges, RealDrawingsBulgesFollowTheirChords) {
    const char* folder = std::getenv("ZEMSNAP_DRAWINGS");
    if (folder == nullptr || !std::filesystem::is_directory(folder)) GTEST_SKIP() << "no shared drawings";
    long checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext != ".dxf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        zemsnap::DxfImportOptions options;
        DxfImportReport report;
        const Geometry chords = zemsnap::ImportDxfFile(entry.path(), options, nullptr);
        options.curves = Curves::Arcs;
        const Geometry arcs = zemsnap::ImportDxfFile(entry.path(), options, &report);
        for (const std::size_t index : report.bulgeArcs) {
            ASSERT_LT(index, arcs.arcs.size());
            const zemsnap::Arc& arc = arcs.arcs[index];
            const double scale = std::max({std::fabs(arc.center.x), std::fabs(arc.center.y), arc.radius});
            const double sweep = zemsnap::ArcSweep(arc);
            const auto at = [&](double deg) {
                return D_DOT{arc.center.x + arc.radius * std::cos(deg * kPi / 180.0),
                             arc.center.y + arc.radius * std::sin(deg * kPi / 180.0)};
            };
            const D_DOT ends[2] = {at(arc.startDeg), at(arc.startDeg + sweep)};
            const D_DOT mid = at(arc.startDeg + sweep / 2.0);
            bool endsFound[2] = {false, false};
            double midDistance = HUGE_VAL;
            for (const auto& line : chords.polylines) {
                for (std::size_t k = 0; k < line.size(); ++k) {
                    for (int e = 0; e < 2; ++e) {
                        endsFound[e] =
                            endsFound[e] || std::hypot(line[k].x - ends[e].x, line[k].y - ends[e].y) <= 1e-9 * scale;
                    }
                    if (k + 1 == line.size()) continue;
                    const double dx = line[k + 1].x - line[k].x, dy = line[k + 1].y - line[k].y;
                    const double len2 = dx * dx + dy * dy;
                    double t = len2 > 0.0 ? ((mid.x - line[k].x) * dx + (mid.y - line[k].y) * dy) / len2 : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    midDistance =
                        std::min(midDistance, std::hypot(line[k].x + t * dx - mid.x, line[k].y + t * dy - mid.y));
                }
            }
            EXPECT_TRUE(endsFound[0] && endsFound[1]) << "arc " << index;
            EXPECT_LE(midDistance, zemsnap::kDefaultChordTolerance * (1.0 + 1e-9)) << "arc " << index;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
