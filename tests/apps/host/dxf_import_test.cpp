// DXF import: which entities become geometry, how curves are tessellated,
// how blocks are placed, what is skipped, and the real drawings' counts.
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/ZemDxfImport.h"
#include "host/ZemHostError.h"

namespace {

using zemsnap::DxfImportOptions;
using zemsnap::DxfImportReport;
using zemsnap::Geometry;
using zemsnap::InputError;

using Group = std::pair<int, std::string>;

constexpr double kPi = 3.141592653589793;

// A DXF text of group pairs.
std::string Dxf(std::initializer_list<std::vector<Group>> parts) {
    // Each pair takes two lines, the group code and then its value, so {0, "LINE"} becomes
    // "0\nLINE\n". Nothing else is added: sections and the EOF marker appear only if the caller
    // passes them.
    std::ostringstream out;
    for (const auto& part : parts) {
        for (const auto& [code, value] : part) out << code << "\n" << value << "\n";
    }
    return out.str();
}

// Wraps the body in the section that holds model space. It takes one flat list, so several
// entities go through Join first.
std::vector<Group> Entities(std::vector<Group> body) {
    std::vector<Group> all{{0, "SECTION"}, {2, "ENTITIES"}};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({0, "ENDSEC"});
    return all;
}

// Same wrapping for block definitions. The tests put this section ahead of the entities whose
// inserts refer to it by name.
std::vector<Group> Blocks(std::vector<Group> body) {
    std::vector<Group> all{{0, "SECTION"}, {2, "BLOCKS"}};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({0, "ENDSEC"});
    return all;
}

// Kept apart from the sections so that a test can leave it out and get a text that counts as cut
// short.
const std::vector<Group> kEof{{0, "EOF"}};

// Groups 10/20 are the start and 11/21 the end. std::to_string writes fixed notation with six
// decimals, so 1e151 comes out as a long row of digits, while anything below about 5e-7 would turn
// into zero.
std::vector<Group> Line(double x1, double y1, double x2, double y2) {
    return {{0, "LINE"},
            {8, "0"},
            {10, std::to_string(x1)},
            {20, std::to_string(y1)},
            {11, std::to_string(x2)},
            {21, std::to_string(y2)}};
}

// Concatenates in the order given. The tests rely on that order when they index into the resulting
// polylines, points and arcs.
std::vector<Group> Join(std::initializer_list<std::vector<Group>> parts) {
    std::vector<Group> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The name "t.dxf" is only a label, but it is the prefix that the expected error and report texts
// below begin with. A caller that does not look at the counts can leave the report null.
Geometry Import(const std::string& text, DxfImportReport* pReport = nullptr, double tolerance = 0.01,
                zemsnap::Curves curves = zemsnap::Curves::Chords) {
    DxfImportOptions options;
    options.chordTolerance = tolerance;
    options.curves = curves;
    return zemsnap::ImportDxfText(text, "t.dxf", options, pReport);
}

Geometry ImportArcs(const std::string& text, DxfImportReport* pReport = nullptr) {
    return Import(text, pReport, 0.01, zemsnap::Curves::Arcs);
}

// Imports with the default options, drops the geometry and hands back the message, so a test can
// compare it in one line. Only InputError is caught: any other exception escapes and fails the
// test. The fallback text lets the same helper assert that an import succeeds.
std::string ImportError(const std::string& text) {
    try {
        Import(text);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// The tolerance is absolute and suits the small coordinates used here. A mismatch is reported
// without ending the test.
void ExpectDot(const D_DOT& d, double x, double y) {
    EXPECT_NEAR(d.x, x, 1e-9);
    EXPECT_NEAR(d.y, y, 1e-9);
}

// A LINE has no type of its own in the result: it is a polyline of two vertices. Only the report
// still tells lines from polylines.
TEST(DxfImport, LineAndPointBecomeAPolylineAndAPoint) {
    DxfImportReport report;
    const Geometry g = Import(
        Dxf({Entities(Join({Line(1, 2, 3, 4), {{0, "POINT"}, {8, "0"}, {10, "5"}, {20, "6"}}})), kEof}), &report);
    ASSERT_EQ(g.polylines.size(), 1u);
    ASSERT_EQ(g.polylines[0].size(), 2u);
    ExpectDot(g.polylines[0][0], 1, 2);
    ExpectDot(g.polylines[0][1], 3, 4);
    ASSERT_EQ(g.points.size(), 1u);
    ExpectDot(g.points[0], 5, 6);
    EXPECT_EQ(report.lines, 1);
    EXPECT_EQ(report.points, 1);
}

TEST(DxfImport, ClosedPolylinesRepeatTheirFirstVertexOnce) {
    // Group 70 = 1 marks the polyline as closed. The last vertex is the parameter: (0, 10) gives a
    // true square, (0, 0) a file that already repeats its first vertex.
    const auto square = [](const char* lastX, const char* lastY) {
        return std::vector<Group>{{0, "LWPOLYLINE"}, {8, "0"},  {90, "4"},  {70, "1"},  {10, "0"},   {20, "0"},
                                  {10, "10"},        {20, "0"}, {10, "10"}, {20, "10"}, {10, lastX}, {20, lastY}};
    };
    // Old-style POLYLINE / VERTEX / SEQEND, closed, followed by another entity.
    const std::vector<Group> old{{0, "POLYLINE"}, {8, "0"},  {66, "1"},     {70, "1"}, {0, "VERTEX"}, {8, "0"},
                                 {10, "0"},       {20, "0"}, {0, "VERTEX"}, {8, "0"},  {10, "5"},     {20, "0"},
                                 {0, "VERTEX"},   {8, "0"},  {10, "5"},     {20, "5"}, {0, "SEQEND"}, {8, "0"}};
    DxfImportReport report;
    const Geometry g =
        Import(Dxf({Entities(Join({square("0", "10"), square("0", "0"), old, Line(7, 7, 8, 8)})), kEof}), &report);
    ASSERT_EQ(g.polylines.size(), 4u);
    // Four vertices from the file plus the repeated first one.
    EXPECT_EQ(g.polylines[0].size(), 5u);
    ExpectDot(g.polylines[0].back(), 0, 0);
    EXPECT_EQ(g.polylines[1].size(), 4u) << "a DXF that repeats the first vertex itself gets no second copy";
    EXPECT_EQ(g.polylines[2].size(), 4u);
    ExpectDot(g.polylines[2][2], 5, 5);
    ExpectDot(g.polylines[2][3], 0, 0);
    // The LINE after SEQEND must come out on its own, which shows that the old-style vertex list
    // ended where it should.
    EXPECT_EQ(g.polylines[3].size(), 2u);
    EXPECT_EQ(report.polylines, 3);
    // Counts the vertices the file lists, 4 + 4 + 3, without the closing copies the import appends
    // to the first and third polylines.
    EXPECT_EQ(report.polylineVertices, 11);
}

TEST(DxfImport, BulgedVertexStartsAnArcWithinTheChordTolerance) {
    // Bulge 1 from (0, 0) to (2, 0): a counter-clockwise half circle around
    // (1, 0), through (1, -1).
    DxfImportReport report;
    // Group 42 belongs to the vertex before it and bends the segment to the next one. A bulge is
    // the tangent of a quarter of the arc's angle: 1 = tan(45 degrees), hence 180 degrees. The
    // second vertex has no bulge, so the segment to (2, 5) stays straight.
    const Geometry g = Import(Dxf({Entities({{0, "LWPOLYLINE"},
                                             {8, "0"},
                                             {90, "3"},
                                             {70, "0"},
                                             {10, "0"},
                                             {20, "0"},
                                             {42, "1"},
                                             {10, "2"},
                                             {20, "0"},
                                             {10, "2"},
                                             {20, "5"}}),
                                   kEof}),
                              &report, 0.001);
    ASSERT_EQ(g.polylines.size(), 1u);
    const auto& v = g.polylines[0];
    ASSERT_GT(v.size(), 4u);
    ExpectDot(v.front(), 0, 0);
    // The arc's end is the last vertex but one, since the straight segment adds just (2, 5) after
    // it.
    ExpectDot(v[v.size() - 2], 2, 0);
    ExpectDot(v.back(), 2, 5);
    bool passesBottom = false;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        EXPECT_NEAR(std::hypot(v[i].x - 1.0, v[i].y), 1.0, 1e-9);
        // Staying at or below the x axis proves the direction: a clockwise arc would have the same
        // ends and radius but run through (1, 1). The small slack is for rounding at the ends.
        EXPECT_LE(v[i].y, 1e-12);
        // A vertex need not fall exactly on (1, -1). With tolerance 0.001 a chord spans at most 2
        // acos(0.999), about 0.089 rad, so some vertex lies within 0.045 rad of the bottom, where
        // y is off by only about 0.001.
        passesBottom = passesBottom || std::fabs(v[i].y + 1.0) < 0.01;
        // Leaves out the last pair, from (2, 0) to (2, 5), which is the straight segment and no
        // chord of the circle.
        if (i + 2 < v.size()) {
            // The chord's midpoint stays within the tolerance of the circle.
            const double mx = (v[i].x + v[i + 1].x) / 2, my = (v[i].y + v[i + 1].y) / 2;
            EXPECT_LE(1.0 - std::hypot(mx - 1.0, my), 0.001 + 1e-12);
        }
    }
    EXPECT_TRUE(passesBottom);
    EXPECT_EQ(report.bulgedVertices, 1);
    // The vertices as listed in the file, not the many that the tessellation puts between them.
    EXPECT_EQ(report.polylineVertices, 3);
}

TEST(DxfImport, CirclesArcsAndEllipsesAreTessellated) {
    DxfImportReport report;
    const std::vector<Group> circle{{0, "CIRCLE"}, {8, "0"}, {10, "100"}, {20, "0"}, {40, "10"}};
    const std::vector<Group> arc{{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "0.01"}, {50, "0"}, {51, "90"}};
    // Groups 11/21 give the end of the major axis relative to the center, and 40 the ratio of the
    // minor axis to it: 2 * 0.5 = 1. Groups 41/42 are the parameter range, here a full turn of 2
    // pi.
    const std::vector<Group> ellipse{{0, "ELLIPSE"}, {8, "0"},  {10, "0"},
                                     {20, "50"},     {11, "2"}, {21, "0"},
                                     {40, "0.5"},    {41, "0"}, {42, "6.283185307179586"}};
    const Geometry g = Import(Dxf({Entities(Join({circle, arc, ellipse})), kEof}), &report, 0.01);
    ASSERT_EQ(g.polylines.size(), 3u);

    // Circle: closed, every vertex on it, every chord within 0.01 of it.
    const auto& c = g.polylines[0];
    // Compared exactly on purpose: a closed curve has to end on the very same numbers it starts
    // with. A last vertex computed from the full angle would miss, as 10 * sin(2 pi) is about
    // -2.4e-15 in doubles and not 0.
    EXPECT_EQ(c.front().x, c.back().x);
    EXPECT_EQ(c.front().y, c.back().y);
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        EXPECT_NEAR(std::hypot(c[i].x - 100.0, c[i].y), 10.0, 1e-9);
        const double mx = (c[i].x + c[i + 1].x) / 2, my = (c[i].y + c[i + 1].y) / 2;
        EXPECT_LE(10.0 - std::hypot(mx - 100.0, my), 0.01 + 1e-12);
    }
    // The angle per chord is about 0.08945 rad and 2 pi / 0.08945 is about 70.2, rounded up to 71
    // so that the tolerance holds. The closing vertex makes 72.
    EXPECT_EQ(c.size(), 72u) << "2 acos(1 - 0.01 / 10) per chord: 71 chords";

    // Quarter arc of radius 0.01: the tolerance would allow any chord, the
    // 45 degree cap makes two.
    const auto& a = g.polylines[1];
    // 90 / 45 = 2 chords, so three vertices. The assertion is fatal because the next lines index
    // all three.
    ASSERT_EQ(a.size(), 3u);
    ExpectDot(a[0], 0.01, 0);
    ExpectDot(a[1], 0.01 * std::sqrt(0.5), 0.01 * std::sqrt(0.5));
    ExpectDot(a[2], 0, 0.01);

    // Full ellipse with semi-axes 2 and 1 around (0, 50), closed.
    const auto& e = g.polylines[2];
    EXPECT_EQ(e.front().x, e.back().x);
    // Puts each vertex into the ellipse's equation, which holds however the vertices are spaced.
    for (const D_DOT& d : e) EXPECT_NEAR((d.x / 2) * (d.x / 2) + (d.y - 50) * (d.y - 50), 1.0, 1e-9);
    EXPECT_EQ(report.circles, 1);
    EXPECT_EQ(report.arcs, 1);
    EXPECT_EQ(report.ellipses, 1);
}

// For partial arcs only; a full circle fails on the first check. Angles are compared as plain
// numbers without wrapping, so an arc across zero has to read 350 to 20 and not -10 to 20.
void ExpectArc(const zemsnap::Arc& arc, double cx, double cy, double r, double start, double end) {
    EXPECT_FALSE(arc.bFull);
    ExpectDot(arc.center, cx, cy);
    EXPECT_NEAR(arc.radius, r, 1e-12);
    EXPECT_NEAR(arc.startDeg, start, 1e-9);
    EXPECT_NEAR(arc.endDeg, end, 1e-9);
}

// Groups 50 and 51 are the start and end angles in degrees, and the arc runs counterclockwise from
// the first to the second.
std::vector<Group> ArcEntity(double cx, double cy, double r, double start, double end) {
    return {{0, "ARC"},
            {8, "0"},
            {10, std::to_string(cx)},
            {20, std::to_string(cy)},
            {40, std::to_string(r)},
            {50, std::to_string(start)},
            {51, std::to_string(end)}};
}

// The base point is the spot in the block's own coordinates that lands on the insert's position.
// The layer group after ENDBLK belongs to ENDBLK itself.
std::vector<Group> BlockOf(const char* name, double baseX, double baseY, std::vector<Group> body) {
    std::vector<Group> all{
        {0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(baseX)}, {20, std::to_string(baseY)}};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({0, "ENDBLK"});
    all.push_back({8, "0"});
    return all;
}

// The extra groups carry position (10/20), scale (41/42), rotation (50), array (70/71, 44/45) and
// extrusion (210 to 230). An empty list leaves all of these to their defaults.
std::vector<Group> Insert(const char* name, std::vector<Group> more) {
    std::vector<Group> all{{0, "INSERT"}, {8, "0"}, {2, name}};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The order is base point, scale, rotation, position. The line's end (2, 0) becomes (1, 0), then
// (2, 0), then (0, 2) and finally (10, 12). The point (1, 1) becomes (0, 1), (0, 2), (-2, 0) and
// (8, 10). Any other order gives other numbers.
TEST(DxfImport, InsertPlacesTheBlockWithBasePointScaleAndRotation) {
    const auto block = BlockOf("B", 1, 0, Join({Line(1, 0, 2, 0), {{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "1"}}}));
    DxfImportReport report;
    const Geometry g = Import(
        Dxf({Blocks(block), Entities(Insert("B", {{10, "10"}, {20, "10"}, {41, "2"}, {42, "2"}, {50, "90"}})), kEof}),
        &report);
    ASSERT_EQ(g.polylines.size(), 1u);
    ExpectDot(g.polylines[0][0], 10, 10);
    ExpectDot(g.polylines[0][1], 10, 12);
    ASSERT_EQ(g.points.size(), 1u);
    ExpectDot(g.points[0], 8, 10);
    EXPECT_EQ(report.inserts, 1);
}

// The mirror applies to the insert's position as well as to the block's content: the line's end
// (1, 2) is first moved to (6, 3), and then x changes sign, giving (-6, 3).
TEST(DxfImport, NegativeExtrusionMirrorsTheInsertAlongX) {
    const auto block = BlockOf("B", 0, 0, Line(0, 0, 1, 2));
    DxfImportReport report;
    const Geometry g = Import(
        Dxf({Blocks(block), Entities(Insert("B", {{10, "5"}, {20, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}})), kEof}),
        &report);
    ASSERT_EQ(g.polylines.size(), 1u);
    ExpectDot(g.polylines[0][0], -5, 1);
    ExpectDot(g.polylines[0][1], -6, 3);
    EXPECT_EQ(report.mirroredInserts, 1);
}

TEST(DxfImport, ArrayInsertPlacesRowsAndColumnsAlongTheRotatedAxes) {
    const auto block = BlockOf("P", 0, 0, {{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}});
    // Groups 70 and 71 are the column and row counts, 44 and 45 their spacings: 2 columns 10
    // apart, 3 rows 20 apart.
    const Geometry g = Import(
        Dxf({Blocks(block),
             Entities(Insert("P", {{10, "1"}, {20, "1"}, {50, "90"}, {70, "2"}, {71, "3"}, {44, "10"}, {45, "20"}})),
             kEof}));
    ASSERT_EQ(g.points.size(), 6u);
    // Columns run along the rotated x axis (world +y), rows along world -x.
    ExpectDot(g.points[0], 1, 1);
    // Columns vary fastest, so index 1 is the second column of the first row: the offset (10, 0),
    // turned by 90 degrees, is (0, 10).
    ExpectDot(g.points[1], 1, 11);
    ExpectDot(g.points[2], -19, 1);
    // Third row, second column: the offset (10, 40) turns into (-40, 10), and adding the position
    // (1, 1) gives (-39, 11).
    ExpectDot(g.points[5], -39, 11);
}

TEST(DxfImport, NestedBlocksExpandDownToTheNestingLimit) {
    const auto inner = BlockOf("IN", 0, 0, Line(0, 0, 1, 0));
    const auto outer = BlockOf("OUT", 0, 0, Insert("IN", {{10, "0"}, {20, "5"}}));
    // A chain of 40 blocks, each inserting the next; the last holds a line.
    std::vector<Group> chain;
    std::vector<std::string> names;
    for (int i = 0; i <= 40; ++i) names.push_back("C" + std::to_string(i));
    // Each block has a line of its own besides the insert of the next block, so the number of
    // polylines tells how many levels were placed.
    for (int i = 0; i < 40; ++i) {
        chain = Join({chain, BlockOf(names[i].c_str(), 0, 0,
                                     Join({Line(0, i, 1, i), Insert(names[i + 1].c_str(), {{10, "0"}, {20, "0"}})}))});
    }
    chain = Join({chain, BlockOf(names[40].c_str(), 0, 0, Line(0, 40, 1, 40))});
    DxfImportReport report;
    const Geometry g =
        Import(Dxf({Blocks(Join({inner, outer, chain})),
                    Entities(Join({Insert("OUT", {{10, "100"}, {20, "0"}}), Insert("C0", {{10, "0"}, {20, "0"}}),
                                   Insert("MISSING", {{10, "0"}, {20, "0"}})})),
                    kEof}),
               &report);
    // Both inserts add up: 5 in y from the inner one and 100 in x from the outer one.
    ExpectDot(g.polylines[0][0], 100, 5);
    ExpectDot(g.polylines[0][1], 101, 5);
    EXPECT_EQ(g.polylines.size(), 1u + 32u) << "blocks C0 to C31 are placed, C32 would be the 33rd level";
    // C0 is level 1, so C31 is level 32 and its insert of C32 is the one refused. The blocks below
    // are not reached, which is why the count is 1 and not 9.
    EXPECT_EQ(report.skipped["INSERT (nested deeper than 32 levels)"], 1);
    EXPECT_EQ(report.skipped["INSERT (unknown block)"], 1);
}

// With Curves::Arcs, ARC and CIRCLE stay arcs, wherever the transform keeps
// them circular: an extrusion of (0, 0, -1) or a mirrored insert reverses
// an arc (its counterclockwise start is the image of its end), a rotation
// and a uniform scale carry its angles and radius along. A non-uniform
// scale makes an ellipse of it, which is tessellated; so is an ELLIPSE.
TEST(DxfImport, ArcsAndCirclesStayArcsUnderUniformTransforms) {
    // An arc and a circle off the origin, so that a wrong center shows up as well as a wrong
    // radius or angle. The three inserts below place them turned and scaled by 2, mirrored, and
    // stretched 2 to 1.
    const auto block = BlockOf(
        "SWING", 0, 0, Join({ArcEntity(1, 0, 1, 0, 90), {{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "0.5"}}}));
    const std::vector<Group> mirroredArc = Join({ArcEntity(2, 3, 1, 10, 80), {{210, "0"}, {220, "0"}, {230, "-1"}}});
    const std::vector<Group> ellipse{{0, "ELLIPSE"}, {8, "0"},  {10, "0"},
                                     {20, "50"},     {11, "2"}, {21, "0"},
                                     {40, "0.5"},    {41, "0"}, {42, "6.283185307179586"}};
    DxfImportReport report;
    const Geometry g =
        ImportArcs(Dxf({Blocks(block),
                        Entities(Join({ArcEntity(0, 0, 2, 350, 20), mirroredArc, ellipse,
                                       Insert("SWING", {{10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "30"}}),
                                       Insert("SWING", {{10, "0"}, {20, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}}),
                                       Insert("SWING", {{10, "0"}, {20, "-20"}, {41, "2"}, {42, "1"}})})),
                        kEof}),
                   &report);
    ASSERT_EQ(g.arcs.size(), 6u);
    ExpectArc(g.arcs[0], 0, 0, 2, 350, 20);
    // Mirrored in x: the arc from 10 to 80 degrees becomes the one from 100 to 170.
    ExpectArc(g.arcs[1], -2, 3, 1, 100, 170);
    // Scaled by 2 and turned by 30 degrees about (10, 0).
    const double c = std::cos(kPi / 6), sn = std::sin(kPi / 6);
    // The center (1, 0) is scaled to (2, 0), turned by 30 degrees and moved by (10, 0). The radius
    // doubles, and 30 is added to both angles.
    ExpectArc(g.arcs[2], 10 + 2 * c, 2 * sn, 2, 30, 120);
    EXPECT_TRUE(g.arcs[3].bFull);
    // The circle's center (5, 5) is scaled to (10, 10) before it is turned, which gives the two
    // terms in each coordinate.
    ExpectDot(g.arcs[3].center, 10 + 10 * c - 10 * sn, 10 * sn + 10 * c);
    EXPECT_NEAR(g.arcs[3].radius, 1.0, 1e-12);
    ExpectArc(g.arcs[4], -1, 0, 1, 90, 180);
    EXPECT_TRUE(g.arcs[5].bFull);
    ExpectDot(g.arcs[5].center, -5, 5);
    // The ellipse and the stretched block's two curves are chords.
    ASSERT_EQ(g.polylines.size(), 3u);
    // Index 1 is the stretched arc: its center (1, 0) goes to (2, -20), and radius 1 becomes
    // semi-axes 2 and 1.
    for (const D_DOT& d : g.polylines[1]) EXPECT_NEAR(std::hypot((d.x - 2) / 2, d.y + 20), 1.0, 1e-9);
    // Counts placed entities, whatever they became: two ARCs in model space and one from each of
    // the three inserts.
    EXPECT_EQ(report.arcs, 5);
    EXPECT_EQ(report.circles, 3);
    EXPECT_EQ(report.curvesAsArcs, 6);
    // The stretched insert's arc and circle. The ELLIPSE is chords too but is left out of this
    // count.
    EXPECT_EQ(report.curvesAsChords, 2);
    EXPECT_NE(zemsnap::FormatImportReport("t.dxf", report).find("; arcs and circles: 6 kept as arcs, 2 as chords\n"),
              std::string::npos);
    // By default, and with Curves::Chords, every one is chords, as before.
    const Geometry chords = Import(Dxf({Entities(ArcEntity(0, 0, 2, 350, 20)), kEof}));
    EXPECT_TRUE(chords.arcs.empty());
    ASSERT_EQ(chords.polylines.size(), 1u);
    // 350 degrees is -10 degrees, or -pi / 18.
    ExpectDot(chords.polylines[0].front(), 2 * std::cos(-kPi / 18), 2 * std::sin(-kPi / 18));
}

// A placed arc is held to the supported range like every coordinate.
TEST(DxfImport, RefusesArcsBeyondTheSupportedRange) {
    try {
        ImportArcs(Dxf({Entities(ArcEntity(0, 0, 1e151, 0, 90)), kEof}));
        // Reached only if nothing was thrown. FAIL also leaves the test, so the second case does
        // not run then.
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), "t.dxf: the radius must be at most 1e150, the supported range");
    }
    // The block's own numbers are within range. Only the placed center, 1e140 * 1e20 = 1e160, is
    // not, so the check has to come after the transform. The scaled radius, 1e20, would still
    // pass, hence the message about coordinates.
    const auto big = BlockOf("BIG", 0, 0, ArcEntity(1e140, 0, 1, 0, 90));
    try {
        ImportArcs(Dxf({Blocks(big), Entities(Insert("BIG", {{41, "1e20"}, {42, "1e20"}})), kEof}));
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), "t.dxf: coordinates must lie within -1e150 and 1e150, the supported range");
    }
}

// A block that inserts itself would be placed until the copy limit (ten
// million copies, seconds and gigabytes later); it is refused at once.
TEST(DxfImport, RefusesABlockThatInsertsItself) {
    const auto self = BlockOf("LOOP", 0, 0, Join({Line(0, 0, 0, 1), Insert("LOOP", {{10, "1"}, {20, "0"}})}));
    EXPECT_EQ(ImportError(Dxf({Blocks(self), Entities(Insert("LOOP", {{10, "0"}, {20, "0"}})), kEof})),
              "t.dxf: block \"LOOP\" inserts itself (LOOP -> LOOP)");
    // Through other blocks, below a block that is fine, reached from model
    // space; the path names the cycle.
    const auto a = BlockOf("A", 0, 0, Join({Line(0, 0, 1, 1), Insert("B", {{10, "1"}, {20, "0"}})}));
    const auto b = BlockOf("B", 0, 0, Insert("C", {{10, "1"}, {20, "0"}}));
    // C inserts the harmless IN before it goes back to B, so the search has to leave a finished
    // block and carry on with the next insert.
    const auto c = BlockOf("C", 0, 0, Join({Insert("IN", {}), Insert("B", {{10, "1"}, {20, "0"}})}));
    const auto in = BlockOf("IN", 0, 0, Line(0, 0, 1, 0));
    // The path starts at the repeated block: A leads to the cycle but is not part of it.
    EXPECT_EQ(ImportError(Dxf({Blocks(Join({in, a, b, c})), Entities(Insert("A", {})), kEof})),
              "t.dxf: block \"B\" inserts itself (B -> C -> B)");
    // A cycle model space never reaches does not matter.
    EXPECT_EQ(ImportError(Dxf({Blocks(Join({in, b, c})), Entities(Join({Line(0, 0, 1, 1), Insert("IN", {})})), kEof})),
              "(no error)");
}

// A long chain of blocks is walked without recursion: no stack overflow.
TEST(DxfImport, WalksALongChainOfBlocks) {
    constexpr int kBlocks = 100000;
    std::ostringstream text;
    text << "0\nSECTION\n2\nBLOCKS\n";
    // Block i inserts block i + 1, and the modulo makes the last one insert B0, which closes the
    // cycle. The cycle is 100000 levels long, so it has to be found well beyond the 32 levels that
    // placing allows.
    for (int i = 0; i < kBlocks; ++i) {
        text << "0\nBLOCK\n8\n0\n2\nB" << i << "\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nB" << (i + 1) % kBlocks
             << "\n10\n0\n20\n0\n0\nENDBLK\n8\n0\n";
    }
    text << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    // A long path is shortened to its first and last few names, with the number of blocks added,
    // so that the message stays readable.
    EXPECT_EQ(ImportError(text.str()),
              "t.dxf: block \"B0\" inserts itself (B0 -> B1 -> B2 -> ... -> B99997 -> B99998 -> B99999 -> B0, 100000 "
              "blocks)");
}

TEST(DxfImport, SkipsWhatIsNotGeometryAndCountsIt) {
    DxfImportReport report;
    // Group 67 = 1 puts the second LINE in paper space. Only the first LINE is left as geometry.
    const Geometry g =
        Import(Dxf({Entities(Join({Line(0, 0, 1, 1),
                                   {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "x"}},
                                   {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "y"}},
                                   {{0, "MLINE"}, {8, "0"}, {10, "0"}, {20, "0"}},
                                   {{0, "LINE"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}},
                                   {{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "0"}}})),
                    kEof}),
               &report);
    EXPECT_EQ(g.polylines.size(), 1u);
    EXPECT_EQ(report.skipped["TEXT"], 2);
    EXPECT_EQ(report.skipped["MLINE"], 1);
    EXPECT_EQ(report.skipped["paper-space entities"], 1);
    EXPECT_EQ(report.skipped["CIRCLE (zero radius)"], 1);
    const std::string text = zemsnap::FormatImportReport("t.dxf", report);
    // The total is 1 + 1 + 2 + 1 = 5. The reasons are listed in character order, with capitals
    // before small letters.
    EXPECT_NE(text.find("t.dxf: skipped 5: 1 CIRCLE (zero radius), 1 MLINE, 2 TEXT, 1 paper-space entities"),
              std::string::npos)
        << text;
}

TEST(DxfImport, RejectsWhatCannotBecomeADrawing) {
    // The control case: the same wrapping with a plain line reads without an error, so the
    // failures below come from their values.
    EXPECT_EQ(ImportError(Dxf({Entities(Line(0, 0, 1, 1)), kEof})), "(no error)");
    // 1e999 is well-formed text but too large for a double, where it would become infinity. The
    // message quotes the text from the file, along with its group and entity.
    const std::string nonFinite =
        ImportError(Dxf({Entities({{0, "LINE"}, {8, "0"}, {10, "1e999"}, {20, "0"}, {11, "1"}, {21, "0"}}), kEof}));
    EXPECT_EQ(nonFinite, "t.dxf: non-finite value \"1e999\" (group 10) in LINE");
    const std::string nan =
        ImportError(Dxf({Entities({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "nan"}}), kEof}));
    EXPECT_EQ(nan, "t.dxf: non-finite value \"nan\" (group 40) in CIRCLE");
    const std::string textOnly =
        ImportError(Dxf({Entities({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {1, "x"}}), kEof}));
    EXPECT_NE(textOnly.find("t.dxf: no geometry"), std::string::npos) << textOnly;
    EXPECT_NE(ImportError("not a drawing at all\n").find("no geometry"), std::string::npos);
    // A non-finite number in what is skipped does not matter.
    EXPECT_EQ(
        ImportError(Dxf({Entities(Join({Line(0, 0, 1, 1), {{0, "TEXT"}, {8, "0"}, {40, "nan"}, {1, "x"}}})), kEof})),
        "(no error)");
    // The length 22 is given because the marker ends in a NUL byte: 18 letters and spaces, CR, LF,
    // 0x1A and NUL. Without it the string would stop before the NUL.
    EXPECT_NE(ImportError(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "junk").find("binary DXF"),
              std::string::npos);
    EXPECT_NE(ImportError(std::string()).find("no geometry"), std::string::npos);
    // Squared distances would overflow: the supported range is +-1e150, also
    // for coordinates that the block transforms make.
    EXPECT_EQ(ImportError(Dxf({Entities(Line(0, 0, 1e151, 1)), kEof})),
              "t.dxf: coordinates must lie within -1e150 and 1e150, the supported range");
    const auto big = BlockOf("BIG", 0, 0, Line(0, 0, 1e140, 1));
    // Both the block's line and the scale are acceptable by themselves; their product, 1e160, is
    // not.
    EXPECT_EQ(ImportError(Dxf({Blocks(big), Entities(Insert("BIG", {{41, "1e20"}, {42, "1"}})), kEof})),
              "t.dxf: coordinates must lie within -1e150 and 1e150, the supported range");
    // The limits themselves are allowed. This also needs the long digits that Line writes for
    // 1e150 to read back as exactly that value.
    EXPECT_EQ(ImportError(Dxf({Entities(Line(0, 0, 1e150, -1e150)), kEof})), "(no error)");
}

// A drawing that yields nothing says why when it can: the text ends before
// its EOF marker (a cut file), or every insert was nested too deep.
TEST(DxfImport, NamesWhyNothingBecameGeometry) {
    const std::vector<Group> header{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}};
    const std::string cut = Dxf({header, Entities(Line(0, 0, 1, 1))});
    // The cut falls between a group code and its value: the text ends in "0\n", with the entity's
    // name gone. There is no EOF marker either, since the text was built without one.
    EXPECT_EQ(ImportError(cut.substr(0, cut.find("LINE"))),
              "t.dxf: no geometry in model space; the file ends before its EOF marker (truncated?)");
    std::vector<Group> deep;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "D" + std::to_string(i), next = "D" + std::to_string(i + 1);
        // Unlike the chain in the nesting test, these blocks hold nothing but the next insert. The
        // only line sits in D40, below the limit, so nothing at all is placed.
        deep = Join({deep, BlockOf(name.c_str(), 0, 0, Insert(next.c_str(), {}))});
    }
    deep = Join({deep, BlockOf("D40", 0, 0, Line(0, 0, 1, 1))});
    EXPECT_EQ(ImportError(Dxf({Blocks(deep), Entities(Insert("D0", {})), kEof})),
              "t.dxf: no geometry in model space; 1 insert nested deeper than the limit of 32 levels skipped");

    // A cut file that still yields geometry reads, with a warning.
    DxfImportReport report;
    const std::string text = Dxf({Entities(Join({Line(0, 0, 1, 1), Line(2, 2, 3, 3)})), kEof});
    // rfind picks the second LINE, so the first one is complete and can still be imported.
    const Geometry g = Import(text.substr(0, text.rfind("LINE")), &report);
    EXPECT_EQ(g.polylines.size(), 1u);
    EXPECT_TRUE(report.truncated);
    // The newline at the start of the search text requires the warning to stand on a line of its
    // own.
    EXPECT_NE(zemsnap::FormatImportReport("t.dxf", report)
                  .find("\nt.dxf: warning: the file ends before its EOF marker; it may be truncated\n"),
              std::string::npos);
    // The same report is passed again while its flag is still set, so this also checks that an
    // import resets it.
    Import(text, &report);
    EXPECT_FALSE(report.truncated);
    EXPECT_EQ(zemsnap::FormatImportReport("t.dxf", report).find("warning"), std::string::npos);
}

// Files that would make dxflib write outside its arrays or exhaust memory are
// refused before dxflib reads them.
TEST(DxfImport, RefusesWhatDxflibCannotReadSafely) {
    // The bulge comes first, when there is no vertex yet for it to belong to.
    const std::vector<Group> bulgeFirst{{0, "LWPOLYLINE"}, {8, "0"},  {90, "2"}, {70, "0"}, {42, "0.5"},
                                        {10, "0"},         {20, "0"}, {10, "1"}, {20, "0"}};
    EXPECT_EQ(ImportError(Dxf({Entities(bulgeFirst), kEof})),
              "t.dxf: malformed LWPOLYLINE: a bulge (group 42) before its first vertex");
    // Group 90 announces the number of vertices. The claim alone is refused, although the entity
    // lists only one vertex.
    const std::vector<Group> huge{{0, "LWPOLYLINE"}, {8, "0"}, {90, "2000000000"}, {10, "0"}, {20, "0"}};
    EXPECT_EQ(ImportError(Dxf({Entities(huge), kEof})), "t.dxf: LWPOLYLINE lists 2000000000 items (at most 10000000)");
    // This count does not fit in 32 bits. The message has to show it in full, so it must be read
    // as a wider number and not wrapped to a small one that would pass the limit.
    const std::vector<Group> spline{{0, "SPLINE"}, {8, "0"}, {72, "99999999999"}};
    EXPECT_NE(ImportError(Dxf({Entities(spline), kEof})).find("SPLINE lists 99999999999 items"), std::string::npos);
    // The same groups in the usual order read.
    const std::vector<Group> usual{{0, "LWPOLYLINE"}, {8, "0"},    {90, "2"}, {70, "0"}, {10, "0"},
                                   {20, "0"},         {42, "0.5"}, {10, "1"}, {20, "0"}};
    EXPECT_EQ(ImportError(Dxf({Entities(usual), kEof})), "(no error)");
}

TEST(DxfImport, RejectsABadChordToleranceAndAMissingFile) {
    DxfImportOptions options;
    // With zero tolerance the angle per chord, 2 acos(1 - 0 / r), is 0, and no finite number of
    // chords would do.
    options.chordTolerance = 0.0;
    EXPECT_THROW(zemsnap::ImportDxfText(Dxf({Entities(Line(0, 0, 1, 1)), kEof}), "t.dxf", options, nullptr),
                 InputError);
    try {
        zemsnap::ImportDxfFile("/nonexistent/plan.dxf", DxfImportOptions(), nullptr);
        FAIL();
    } catch (const InputError& e) {
        // The path is the file's label here, followed by the system's own text for the error.
        EXPECT_EQ(std::string(e.what()), "/nonexistent/plan.dxf: cannot open: No such file or directory");
    }
}

// The shared real drawings: counts of expanded model space, as their
// manifest lists them.
struct Drawing {
    // Relative to the drawings folder, and also the source of the test's name.
    const char* file;
    long points, lines, polylines, vertices, bulged, arcs, circles, inserts, mirrored;
    long splitPolylines;  // with curves kept as arcs, once split at their bulged segments
};

// googletest finds this by argument-dependent lookup, so it must be in the same namespace as the
// struct. Without it a failing case would be shown as raw bytes instead of the file name.
void PrintTo(const Drawing& c, std::ostream* os) { *os << c.file; }

class RealDrawing : public ::testing::TestWithParam<Drawing> {};

TEST_P(RealDrawing, ImportsWithTheManifestCounts) {
    const char* folder = std::getenv("ZEMSNAP_DRAWINGS");
    const std::filesystem::path path = std::filesystem::path(folder ? folder : "") / GetParam().file;
    // The null check matters by itself: without a folder the path is relative, and a file of that
    // name in the working directory would be picked up. A machine without the drawings skips the
    // test and does not fail it.
    if (folder == nullptr || !std::filesystem::exists(path)) GTEST_SKIP() << "no shared drawings at " << path;
    DxfImportReport r;
    const Geometry g = zemsnap::ImportDxfFile(path, DxfImportOptions(), &r);
    const Drawing& d = GetParam();
    EXPECT_EQ(r.points, d.points);
    EXPECT_EQ(r.lines, d.lines);
    EXPECT_EQ(r.polylines, d.polylines);
    EXPECT_EQ(r.polylineVertices, d.vertices);
    EXPECT_EQ(r.bulgedVertices, d.bulged);
    EXPECT_EQ(r.arcs, d.arcs);
    EXPECT_EQ(r.circles, d.circles);
    EXPECT_EQ(r.inserts, d.inserts);
    EXPECT_EQ(r.mirroredInserts, d.mirrored);
    EXPECT_EQ(static_cast<long>(g.points.size()), d.points);
    // With chords, every line, polyline, arc and circle gives one polyline; bulged segments stay
    // inside theirs. For floorplan.dxf that is 685 + 124 + 84 + 27 = 920.
    EXPECT_EQ(static_cast<long>(g.polylines.size()), d.lines + d.polylines + d.arcs + d.circles);
    EXPECT_TRUE(g.arcs.empty());
    EXPECT_EQ(r.curvesAsChords, d.arcs + d.circles);
    // Kept as arcs: every insert of these drawings scales uniformly.
    DxfImportOptions arcs;
    arcs.curves = zemsnap::Curves::Arcs;
    const Geometry a = zemsnap::ImportDxfFile(path, arcs, &r);
    // Every bulged segment of these drawings becomes an arc.
    EXPECT_EQ(static_cast<long>(a.polylines.size()), d.lines + d.splitPolylines);
    // Bulged segments join the ARC and CIRCLE entities in one list: 84 + 27 + 8 = 119 for
    // floorplan.dxf.
    ASSERT_EQ(static_cast<long>(a.arcs.size()), d.arcs + d.circles + d.bulged);
    EXPECT_EQ(static_cast<long>(r.bulgeArcs.size()), d.bulged);
    EXPECT_EQ(r.bulgesAsChords, 0);
    // Counts the full circles again from the geometry, so a circle that came out as a partial arc
    // would be noticed even if the total is right.
    long circles = 0;
    for (const zemsnap::Arc& arc : a.arcs) circles += arc.bFull ? 1 : 0;
    EXPECT_EQ(circles, d.circles);
    // Bulges are not part of this count; they are reported separately, as checked above.
    EXPECT_EQ(r.curvesAsArcs, d.arcs + d.circles);
    EXPECT_EQ(r.curvesAsChords, 0);
}

INSTANTIATE_TEST_SUITE_P(Manifest, RealDrawing,
                         ::testing::Values(Drawing{"floorplan.dxf", 0, 685, 124, 447, 8, 84, 27, 10, 9, 120},
                                           Drawing{"api-cw750-details.dxf", 0, 654, 296, 5146, 1359, 61, 58, 130, 0,
                                                   1308},
                                           Drawing{"125_aluminum_srcMH.DXF", 0, 112, 0, 0, 0, 90, 97, 0, 0, 0},
                                           Drawing{"LM2.dxf", 31, 0, 4, 268, 6, 0, 36, 0, 0, 7},
                                           Drawing{"usa.dxf", 0, 0, 59, 5650, 0, 0, 0, 0, 0, 59},
                                           Drawing{"3_us_main.dxf", 0, 10052, 0, 0, 0, 0, 0, 0, 0, 0},
                                           Drawing{"AC1003_LINE_Example.dxf", 0, 13, 0, 0, 0, 9, 0, 0, 0, 0},
                                           Drawing{"polylines.dxf", 0, 0, 12, 316, 0, 0, 0, 0, 0, 12}),
                         [](const ::testing::TestParamInfo<Drawing>& param) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite, so "usa.dxf" becomes "usa_dxf". Two files
                             // that differ only in punctuation would clash.
                             std::string name = param.param.file;
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can have outside ASCII.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
