// The scene reader and writer: what a scene file may hold, and the one-line
// error a bad one gets.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

#include "host/ZemHostError.h"
#include "host/ZemScene.h"

namespace {

using zemsnap::EventKind;
using zemsnap::InputError;
using zemsnap::ReadSceneText;
using zemsnap::Scene;
using zemsnap::ToolChoice;

// Gives back the text of the InputError that reading throws. An exception of another type is not
// caught here and fails the calling test by itself.
std::string ErrorOf(const std::string& text) {
    try {
        // The scene read is dropped, since only the throw matters. The name "s.json" is what the
        // rejection test later looks for at the start of the message.
        ReadSceneText(text, "s.json");
    } catch (const InputError& e) {
        return e.what();
    }
    // Reached when the text was accepted. This string neither starts with "s.json" nor holds an
    // expected message, so a bad scene that reads without complaint fails the checks in
    // SceneReaderRejects instead of passing unseen.
    return "(no error)";
}

// One text holds the settings, the entities and the events together, and the checks below go
// through the result in the order of the text. Values differ from the defaults that
// DefaultsForAnEmptyScene expects, so a setting that is skipped while reading shows up.
TEST(SceneReader, ReadsEverySettingEntityAndEvent) {
    const Scene scene = ReadSceneText(R"({
        "aperture": 0.5, "angleStep": 30, "maxTrace": 3, "tools": ["CZemPointSnapTool", "CZemPortPntSnapTool"],
        "drawing": "plan.dxf",
        "points": [[1, 2], [-3.5, 4e-3]],
        "polylines": [[[0, 0], [1, 0], [1, 1]], [[5, 5]]],
        "events": [
          {"move": [1, 2]}, {"move": [3, 4], "aperture": 2}, {"dwell": 2}, {"wait": 1500}, {"angleStep": 45},
          {"tools": "simple"}, {"maxTrace": 1}, {"removePoints": [0, 1]}, {"removeLines": [1, 0]},
          {"clearTrace": true}
        ]})",
                                      "s.json");
    EXPECT_EQ(scene.aperture, 0.5);
    EXPECT_EQ(scene.angleStep, 30.0);
    EXPECT_EQ(scene.maxTrace, 3);
    // Stops the test if the array of names was not taken as a list, since the names compared next
    // belong to that kind.
    ASSERT_EQ(scene.tools.kind, ToolChoice::Kind::List);
    EXPECT_EQ(scene.tools.names, (std::vector<std::string>{"CZemPointSnapTool", "CZemPortPntSnapTool"}));
    EXPECT_EQ(scene.drawing, "plan.dxf");
    // The sizes are asserted, not expected: after a wrong size the indexing below would run past
    // the end of the vector.
    ASSERT_EQ(scene.geometry.points.size(), 2u);
    EXPECT_EQ(scene.geometry.points[1].x, -3.5);
    // Exact equality holds because the same decimal literal must round to the same double in the
    // reader and in C++.
    EXPECT_EQ(scene.geometry.points[1].y, 4e-3);
    ASSERT_EQ(scene.geometry.polylines.size(), 2u);
    EXPECT_EQ(scene.geometry.polylines[0].size(), 3u);
    // A polyline of a single vertex is accepted and kept; it is not dropped or turned into a
    // point.
    EXPECT_EQ(scene.geometry.polylines[1].size(), 1u);

    ASSERT_EQ(scene.events.size(), 10u);
    // Events keep the order of the array, so each index below is the position in the text. Which
    // field carries the value depends on the kind: dwell, wait and maxTrace use count, angleStep
    // uses value, and the remove events use index with removeCount.
    const auto& e = scene.events;
    EXPECT_EQ(e[0].kind, EventKind::Move);
    // A move without its own aperture leaves the optional empty. The scene's 0.5 is not copied
    // into it, so the two cases stay distinguishable.
    EXPECT_FALSE(e[0].aperture.has_value());
    EXPECT_EQ(e[1].position.x, 3.0);
    // With value_or a missing aperture compares as 0 and fails the check, where reading an empty
    // optional directly would be undefined or throw.
    EXPECT_EQ(e[1].aperture.value_or(0), 2.0);
    EXPECT_EQ(e[2].kind, EventKind::Dwell);
    EXPECT_EQ(e[2].count, 2);
    EXPECT_EQ(e[3].kind, EventKind::Wait);
    EXPECT_EQ(e[3].count, 1500);
    EXPECT_EQ(e[4].kind, EventKind::AngleStep);
    EXPECT_EQ(e[4].value, 45.0);
    EXPECT_EQ(e[5].kind, EventKind::Tools);
    EXPECT_EQ(e[5].tools.kind, ToolChoice::Kind::Simple);
    EXPECT_EQ(e[6].kind, EventKind::MaxTrace);
    EXPECT_EQ(e[6].count, 1);
    EXPECT_EQ(e[7].kind, EventKind::RemovePoints);
    EXPECT_EQ(e[7].index, 0);
    // The pair is an index and a count, not a first and last index: [0, 1] removes one point
    // starting at 0. The next event, [1, 0], has a count of zero and is still accepted.
    EXPECT_EQ(e[7].removeCount, 1);
    EXPECT_EQ(e[8].kind, EventKind::RemoveLines);
    EXPECT_EQ(e[8].index, 1);
    EXPECT_EQ(e[9].kind, EventKind::ClearTrace);
}

// Arcs: three numbers a circle, five an arc counterclockwise from start to
// end; the sweep the library gets, and the set of all tools by name.
TEST(SceneReader, ReadsArcsCurvesAndTheSetOfAllTools) {
    const Scene scene = ReadSceneText(R"({
        "tools": "all", "drawing": "plan.dxf", "curves": "arcs",
        "arcs": [[1, 2, 3], [0, 0, 1, 350, 10], [0, 0, 1, 90, -90], [0, 0, 1, 45, 45], [0, 0, 1, 0, 720.5]],
        "events": [{"removeArcs": [1, 2]}, {"tools": "all"}]})",
                                      "s.json");
    EXPECT_EQ(scene.tools.kind, ToolChoice::Kind::All);
    EXPECT_EQ(scene.curves, zemsnap::Curves::Arcs);
    ASSERT_EQ(scene.geometry.arcs.size(), 5u);
    const zemsnap::Arc& circle = scene.geometry.arcs[0];
    // The number of values decides the flag: three numbers give a full circle, five give an arc
    // with bFull false, as arcs[1] shows.
    EXPECT_TRUE(circle.bFull);
    EXPECT_EQ(circle.center.x, 1.0);
    EXPECT_EQ(circle.radius, 3.0);
    EXPECT_FALSE(scene.geometry.arcs[1].bFull);
    // The angles are stored as written, even where the start is above the end. Wrapping is left to
    // ArcSweep, so the stored angles must not be taken as ordered.
    EXPECT_EQ(scene.geometry.arcs[1].startDeg, 350.0);
    EXPECT_EQ(scene.geometry.arcs[1].endDeg, 10.0);
    // Counterclockwise from start to end, in (0, 360]; ends that coincide
    // modulo 360 make a full circle.
    const double sweeps[] = {360.0, 20.0, 180.0, 360.0, 0.5};
    // The sweep is end minus start, brought into range by whole turns: 10 - 350 = -340 becomes 20,
    // -90 - 90 = -180 becomes 180, 45 - 45 = 0 becomes 360, and 720.5 loses two turns to leave
    // 0.5. These values are exact in binary, so plain equality works; the index printed on failure
    // tells which arc is wrong.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(zemsnap::ArcSweep(scene.geometry.arcs[i]), sweeps[i]) << i;
    ASSERT_EQ(scene.events.size(), 2u);
    EXPECT_EQ(scene.events[0].kind, EventKind::RemoveArcs);
    EXPECT_EQ(scene.events[0].index, 1);
    EXPECT_EQ(scene.events[0].removeCount, 2);
    EXPECT_EQ(scene.events[1].tools.kind, ToolChoice::Kind::All);
    // A scene over a drawing takes its curves as chords unless it says so.
    EXPECT_EQ(ReadSceneText(R"({"drawing": "plan.dxf"})", "s.json").curves, zemsnap::Curves::Chords);
}

// An empty object is a valid scene. Changing a default in the reader or in Scene changes what
// existing scene files without that key mean, and this test is where it shows.
TEST(SceneReader, DefaultsForAnEmptyScene) {
    const Scene scene = ReadSceneText("{}", "s.json");
    EXPECT_EQ(scene.aperture, 1.0);
    EXPECT_EQ(scene.angleStep, 90.0);
    EXPECT_EQ(scene.maxTrace, 7);
    EXPECT_EQ(scene.tools.kind, ToolChoice::Kind::Full);
    EXPECT_TRUE(scene.drawing.empty());
    EXPECT_TRUE(scene.geometry.Empty());
    EXPECT_TRUE(scene.events.empty());
}

// The text is a std::string and not a char pointer because one case contains a NUL byte, at which
// a C string would end.
struct BadScene {
    std::string text;
    const char* message;  // the error must contain this
};

// GoogleTest finds this overload through the namespace of BadScene, so it has to stay beside the
// type. With it a failing case is reported by its scene text.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.text; }

// Holds no state; it only ties the parameter type to the test.
class SceneReaderRejects : public ::testing::TestWithParam<BadScene> {};

// Each case is checked for three things: the message contains the expected part, begins with the
// file name, and is a single line. Only a part is compared, so wording outside it may change
// freely.
TEST_P(SceneReaderRejects, WithOneLineNamingTheFileAndTheProblem) {
    const std::string error = ErrorOf(GetParam().text);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Searching backwards from position 0 can match only at position 0, which makes this a "starts
    // with" test.
    EXPECT_EQ(error.rfind("s.json", 0), 0u) << error;
    // Some of the texts contain line breaks themselves, so a message that copied its input through
    // would fail here.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Positions in the messages are line and column, both from 1, while array indices in paths count
// from 0. In the text whose third line is `  "x" 3}`, the missing colon is noticed at the 3, hence
// 3:7; a duplicate is reported at the opening quote of the second key. In q.r[2] the index counts
// the 4 and the closed {"s": 5} before it. The cases have no name generator, so they are numbered
// by place, and inserting one in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneReaderRejects,
    ::testing::Values(
        BadScene{"{", "s.json:1:2: malformed JSON"},
        BadScene{"{\n  \"points\": [[1, 2]],\n  \"x\" 3}", "s.json:3:7: malformed JSON"},
        BadScene{"{\"points\": [[1e400, 0]]}", "s.json:1:14: malformed JSON: number overflow"},
        BadScene{"[]", "a scene is a JSON object"}, BadScene{"{\"colour\": 1}", "unknown key \"colour\""},
        BadScene{"{\"aperture\": \"big\"}", "aperture: needs a number"},
        BadScene{"{\"maxTrace\": 0}", "maxTrace: needs a whole number from 1"},
        BadScene{"{\"maxTrace\": 2.5}", "maxTrace: needs a whole number"},
        BadScene{"{\"points\": [[1, 2, 3]]}", "points[0]: needs [x, y]"},
        BadScene{"{\"polylines\": [[[0, 0], [1]]]}", "polylines[0][1]: needs [x, y]"},
        BadScene{"{\"polylines\": [[0, 0]]}", "polylines[0][0]: needs [x, y]"},
        BadScene{"{\"tools\": \"fancy\"}", "tools: needs \"full\", \"simple\", \"all\""},
        BadScene{"{\"curves\": \"splines\"}", "curves: needs \"arcs\" or \"chords\""},
        BadScene{"{\"arcs\": {}}", "arcs: needs an array of arcs"},
        BadScene{"{\"arcs\": [[0, 0]]}", "arcs[0]: needs [cx, cy, r] or [cx, cy, r, startDeg, endDeg]"},
        BadScene{"{\"arcs\": [[0, 0, 1, 90]]}", "arcs[0]: needs [cx, cy, r] or"},
        BadScene{"{\"arcs\": [[0, 0, 1], [0, 0, 1, 0, \"90\"]]}", "arcs[1]: needs [cx, cy, r] or"},
        BadScene{"{\"arcs\": [[0, 0, 0]]}", "arcs[0]: the radius must be above 0"},
        BadScene{"{\"arcs\": [[1, 1, 1], [0, 0, -2, 0, 90]]}", "arcs[1]: the radius must be above 0"},
        BadScene{"{\"arcs\": [[2e150, 0, 1]]}", "arcs[0]: coordinates must lie within -1e150 and 1e150"},
        BadScene{"{\"arcs\": [[0, 0, 1e151]]}", "arcs[0]: the radius must be at most 1e150, the supported range"},
        BadScene{"{\"arcs\": [[0, 0, 1, 1e999, 0]]}", "malformed JSON: number overflow"},
        BadScene{"{\"events\": [{\"removeArcs\": [0, -1]}]}", "events[0].removeArcs[1]"},
        BadScene{"{\"tools\": [\"CZemNoSuchSnapTool\"]}", "unknown tool \"CZemNoSuchSnapTool\""},
        BadScene{"{\"tools\": [\"CZemSnapBasePoint\"]}", "\"CZemSnapBasePoint\" is not a snap tool class"},
        BadScene{"{\"drawing\": 3}", "drawing: needs a file name"},
        BadScene{"{\"events\": {}}", "events: needs an array"},
        BadScene{"{\"events\": [{\"jump\": [0, 0]}]}", "events[0]: unknown event \"jump\""},
        BadScene{"{\"events\": [{}]}", "events[0]: empty event"},
        BadScene{"{\"events\": [3]}", "an event is a JSON object"},
        BadScene{"{\"events\": [{\"move\": [0, 0], \"dwell\": 1}]}", "holds both"},
        BadScene{"{\"events\": [{\"move\": [0, 0], \"speed\": 1}]}", "unknown key \"speed\" in a move event"},
        BadScene{"{\"events\": [{\"dwell\": 1, \"aperture\": 1}]}", "unknown key \"aperture\" in a dwell event"},
        BadScene{"{\"events\": [{\"move\": [0, \"a\"]}]}", "events[0].move: needs [x, y]"},
        BadScene{"{\"events\": [{\"move\": [0, 0], \"aperture\": null}]}", "events[0].aperture: needs a number"},
        BadScene{"{\"events\": [{\"dwell\": -1}]}", "events[0].dwell: needs a whole number from 0"},
        BadScene{"{\"events\": [{\"wait\": 0.5}]}", "events[0].wait: needs a whole number"},
        BadScene{"{\"events\": [{\"wait\": 100000000000}]}", "events[0].wait: needs a whole number from 0 to 86400000"},
        BadScene{"{\"events\": [{\"angleStep\": \"45\"}]}", "events[0].angleStep: needs a number"},
        BadScene{"{\"events\": [{\"tools\": [1]}]}", "events[0].tools[0]: needs a tool class name"},
        BadScene{"{\"events\": [{\"maxTrace\": -2}]}", "events[0].maxTrace"},
        BadScene{"{\"events\": [{\"removePoints\": [-1, 1]}]}", "events[0].removePoints[0]"},
        BadScene{"{\"events\": [{\"removeLines\": [0]}]}", "events[0].removeLines: needs [index, count]"},
        BadScene{"{\"events\": [{\"clearTrace\": false}]}", "events[0].clearTrace: needs true"},
        // A key twice: the last one would win unseen.
        BadScene{"{\"aperture\": 1,\n \"aperture\": 2}", "s.json:2:2: duplicate key \"aperture\""},
        BadScene{"{\"events\": [{\"wait\": 1}, {\"move\": [0, 0], \"aperture\": 1, \"aperture\": 2}]}",
                 "s.json:1:58: events[1]: duplicate key \"aperture\""},
        // Its path runs through the open objects and arrays, past the values
        // and containers already closed.
        BadScene{R"({"p": [[1, 2], 3], "q": {"r": [4, {"s": 5}, {"a": 1, "a": 2}]}})",
                 "s.json:1:54: q.r[2]: duplicate key \"a\""},
        BadScene{R"({"a\"b": 1, "a\"b": 2})", "s.json:1:13: duplicate key \"a\"b\""},
        BadScene{R"({"k\\": 1, "k\\": 2})", "s.json:1:12: duplicate key \"k\\\""},
        // Bytes after the value: nlohmann stops at a NUL, and refuses the rest.
        BadScene{std::string("{\"aperture\": 1}\n") + '\0' + "{\"aperture\": 2}",
                 "s.json:2:1: malformed JSON: a NUL byte"},
        BadScene{"{} {}", "s.json:1:4: malformed JSON: syntax error"},
        // Squared distances overflow beyond about 1e154.
        BadScene{"{\"points\": [[1e151, 0]]}", "points[0]: coordinates must lie within -1e150 and 1e150"},
        BadScene{"{\"polylines\": [[[0, 0], [0, -2e150]]]}", "polylines[0][1]: coordinates must lie within"},
        BadScene{"{\"events\": [{\"move\": [1e200, 0]}]}", "events[0].move: coordinates must lie within"},
        // A base point reads as a move's position does; null clears it.
        BadScene{"{\"events\": [{\"base\": [0]}]}", "events[0].base: needs [x, y] with two numbers, or null"},
        BadScene{"{\"events\": [{\"base\": [0, 1, 2]}]}", "events[0].base: needs [x, y] with two numbers, or null"},
        BadScene{"{\"events\": [{\"base\": [0, \"1\"]}]}", "events[0].base: needs [x, y] with two numbers, or null"},
        BadScene{"{\"events\": [{\"base\": true}]}", "events[0].base: needs [x, y] with two numbers, or null"},
        BadScene{"{\"events\": [{\"base\": {}}]}", "events[0].base: needs [x, y] with two numbers, or null"},
        BadScene{"{\"events\": [{\"wait\": 1}, {\"base\": [-1e151, 0]}]}",
                 "events[1].base: coordinates must lie within -1e150 and 1e150"},
        BadScene{"{\"events\": [{\"base\": [0, 1e999]}]}", "s.json:1:26: malformed JSON: number overflow"},
        BadScene{"{\"events\": [{\"base\": [0, 0], \"move\": [1, 1]}]}", "holds both \"base\" and \"move\""},
        BadScene{"{\"events\": [{\"base\": null, \"aperture\": 1}]}", "unknown key \"aperture\" in a base event"},
        BadScene{"{\"events\": [{\"move\": [0, 0]},\n  {\"base\": [0, 0], \"base\": null}]}",
                 "s.json:2:20: events[1]: duplicate key \"base\""}));

// The counterpart of the range cases above: the limit itself is allowed, with either sign.
// Squaring 1e150 gives 1e300, still below the largest double of about 1.8e308. The aperture is not
// held to this range, nor to positive values.
TEST(SceneReader, TakesCoordinatesUpToTheRangesEdgeAndAnyAperture) {
    const Scene scene = ReadSceneText(
        R"({"aperture": -1e300, "points": [[1e150, -1e150]], "events": [{"move": [-1e150, 0], "aperture": 0}]})",
        "s.json");
    // Also ties the constant to the 1e150 that the error messages spell out.
    EXPECT_EQ(scene.geometry.points[0].x, zemsnap::kMaxCoordinate);
    EXPECT_EQ(scene.events[0].position.x, -zemsnap::kMaxCoordinate);
    EXPECT_EQ(scene.aperture, -1e300);
    // The same key in two objects is no duplicate.
    EXPECT_EQ(ReadSceneText(R"({"events": [{"move": [0, 0]}, {"move": [1, 1]}]})", "s.json").events.size(), 2u);
}

// Reads a scene, writes it, reads that text and writes again. Equal texts show that writing is
// stable, but a field the writer left out would be missing from both, so the checks after it
// compare the second scene with the values of the first text.
TEST(SceneWriter, WritesWhatReadsBackTheSame) {
    // The values are picked to be easy to lose: 0.30000000000000004 is the double next to 0.3 and
    // needs 17 significant digits, -0.0 has a sign that comparison does not see, and the drawing
    // name has quotes that must be escaped.
    Scene scene = ReadSceneText(R"({
        "aperture": 0.1, "angleStep": 7.5, "maxTrace": 2, "tools": ["CZemMidPntSnapTool", "CZemArcEndSnapTool"],
        "drawing": "a \"b\".dxf", "curves": "arcs",
        "points": [[0.1, 1e-300], [123456789.12345679, -0.0]],
        "polylines": [[[0.30000000000000004, 2], [3, 4]]],
        "arcs": [[0.1, 0.2, 0.30000000000000004], [1, 2, 3, -45.5, 1e-7]],
        "events": [{"move": [1, 2], "aperture": 0.25}, {"dwell": 3}, {"wait": 500}, {"angleStep": 15},
                   {"tools": "full"}, {"maxTrace": 4}, {"removePoints": [1, 2]}, {"removeLines": [0, 1]},
                   {"removeArcs": [0, 1]}, {"tools": "all"}, {"clearTrace": true},
                   {"base": [0.1, -1e150]}, {"base": null}]})",
                                "s.json");
    const std::string text = zemsnap::WriteSceneText(scene);
    // A different file name, so that an error from reading the written text can be told from one
    // in the first text.
    const Scene again = ReadSceneText(text, "again.json");
    EXPECT_EQ(zemsnap::WriteSceneText(again), text);
    EXPECT_EQ(again.aperture, 0.1);
    EXPECT_EQ(again.drawing, "a \"b\".dxf");
    EXPECT_EQ(again.geometry.points[0].y, 1e-300);
    EXPECT_EQ(again.geometry.points[1].x, 123456789.12345679);
    // -0.0 == 0.0 is true, so an equality check would pass with the sign lost; signbit looks at
    // the sign itself.
    EXPECT_TRUE(std::signbit(again.geometry.points[1].y));
    EXPECT_EQ(again.geometry.polylines[0][0].x, 0.30000000000000004);
    // Guards the fixed indices below, which are positions in the events array of the first text.
    ASSERT_EQ(again.events.size(), scene.events.size());
    EXPECT_EQ(again.events[0].aperture.value_or(0), 0.25);
    EXPECT_EQ(again.events[6].index, 1);
    EXPECT_EQ(again.events[6].removeCount, 2);
    EXPECT_EQ(again.curves, zemsnap::Curves::Arcs);
    ASSERT_EQ(again.geometry.arcs.size(), 2u);
    EXPECT_TRUE(again.geometry.arcs[0].bFull);
    EXPECT_EQ(again.geometry.arcs[0].radius, 0.30000000000000004);
    // A negative start comes back as -45.5 and not as the equivalent 314.5, so the writer must not
    // normalise angles either.
    EXPECT_EQ(again.geometry.arcs[1].startDeg, -45.5);
    EXPECT_EQ(again.geometry.arcs[1].endDeg, 1e-7);
    EXPECT_EQ(again.events[8].kind, EventKind::RemoveArcs);
    EXPECT_EQ(again.events[9].tools.kind, ToolChoice::Kind::All);
    EXPECT_EQ(again.events[11].kind, EventKind::Base);
    // Must stop the test when empty, because the next lines dereference the optional.
    ASSERT_TRUE(again.events[11].base.has_value());
    EXPECT_EQ(again.events[11].base->x, 0.1);
    EXPECT_EQ(again.events[11].base->y, -1e150);
    EXPECT_EQ(again.events[12].kind, EventKind::Base);
    // A null base is an event of its own with an empty optional. Leaving it out when writing would
    // keep the earlier base point set for the rest of a replay.
    EXPECT_FALSE(again.events[12].base.has_value());
    // Pins the written form itself: one event to a line, indented by four spaces, the exponent
    // with its plus sign, and null for the cleared base. A change of layout or number format has
    // to be made here too.
    EXPECT_NE(text.find("{\"base\": [0.1, -1e+150]},\n    {\"base\": null}"), std::string::npos) << text;
}

}  // namespace
