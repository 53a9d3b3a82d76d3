// zemsnap run as a user runs it: the demo, a replay with known answers, the
// import of real drawings, and the error paths (exit status 2, one line on
// standard error naming the file, no output file).
#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

// Runs the built command line program as a child process and judges it by what it leaves behind:
// exit status, the two standard streams and files. The fixture gives each test its own folder; Run
// and RunWithMemoryLimit assemble an argument vector for Spawn, which redirects the streams into
// hidden files there, waits for the child and returns a Result. Most scenes and drawings are
// written as text by the tests themselves, while the real drawings come from the folder named in
// ZEMSNAP_DRAWINGS. Known answers are compared as text, except for computed coordinates, which get
// a tolerance.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The status stays -1 when the program could not be started, so that a failed spawn cannot pass
// for exit status 0, 1 or 2.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string. On a FIFO the read goes on until the last
// writer has closed it, which the FIFO test relies on.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. Binary mode and the string's own length keep NUL bytes and line
// ends as given; the stream is closed on return, so a child started next sees the whole text.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Splits at line feeds and drops them. "a\nb\n" gives two lines, not three, since a final line
// feed opens no further line, and an empty text gives none; so the size is the number of lines
// printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Zemsnap : public ::testing::Test {
protected:
    // The process id keeps runs at the same time apart, and remove_all clears what an earlier
    // process with the same id may have left. The name of a parameterized test contains a slash
    // ("WithStatus.../MissingScene"), which makes the path one level deeper, so create_directories
    // is needed rather than create_directory.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            fs::temp_directory_path() / ("zemsnap-cli-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Path(const std::string& name) const { return m_dir / name; }

    // Runs the program with its standard output and error captured
    // (standard output into stdoutPath instead, when it is given).
    Result Run(const std::vector<std::string>& args, const std::string& stdoutPath = "") const {
        std::vector<std::string> all{ZEMSNAP_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        return Spawn(all, stdoutPath);
    }

    // Runs the program in a shell that first limits its address space
    // (ulimit -v, KiB).
    Result RunWithMemoryLimit(const std::vector<std::string>& args, long kibibytes) const {
        // With sh -c the first argument after the command becomes $0, here the program, and the
        // rest become "$@", quoted so that paths with spaces stay whole. The limit holds for this
        // shell and what it runs, not for the test process. Because of exec the program replaces
        // the shell, so waitpid sees the program's own status; because of && it does not run
        // without the limit.
        std::string command = "ulimit -v " + std::to_string(kibibytes) + " && exec \"$0\" \"$@\"";
        std::vector<std::string> all{"/bin/sh", "-c", command, ZEMSNAP_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        return Spawn(all, "");
    }

    // Starts all[0] with the remaining strings as arguments and blocks until it ends. The vector
    // is taken by value because argv needs writable char pointers, which must stay valid until the
    // child has been started.
    Result Spawn(std::vector<std::string> all, const std::string& stdoutPath) const {
        // The capture files start with a dot and are deleted below, so tests that list the folder
        // afterwards see only what the program itself left.
        const std::string outPath = stdoutPath.empty() ? Path(".stdout").string() : stdoutPath;
        const std::string errPath = Path(".stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 are opened in the child only; the test's own streams stay as they
        // are. O_TRUNC makes each run start from an empty capture file.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result result;
        // posix_spawn does not search PATH, so argv[0] has to be a path. The child gets this
        // process's environment and working directory.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child killed by a signal is reported as a shell does it: 128 plus the signal
            // number, for example 139 for signal 11. A crash therefore fails the checks for status
            // 0, 1 and 2.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        // A path given by the caller may be a device such as /dev/full, so it is neither read back
        // nor removed, and out stays empty.
        if (stdoutPath.empty()) {
            result.out = ReadFile(outPath);
            fs::remove(outPath);
        }
        result.err = ReadFile(errPath);
        fs::remove(errPath);
        return result;
    }

    // Returns an empty path both when ZEMSNAP_DRAWINGS is unset and when the folder lacks the
    // file; callers test for empty and skip, so a machine without the drawings still passes.
    static fs::path SharedDrawing(const std::string& name) {
        const char* folder = std::getenv("ZEMSNAP_DRAWINGS");
        if (folder == nullptr) return {};
        const fs::path path = fs::path(folder) / name;
        return fs::exists(path) ? path : fs::path();
    }

    // Set by SetUp and removed with all its contents by TearDown, so anything worth keeping after
    // a failure has to go into the assertion messages.
    fs::path m_dir;
};

// The demo test looks for each entry with two spaces put before it. This keeps "intersection" from
// being found inside "trace intersection (...)" and "midpoint" inside "arc midpoint", where one
// space precedes it. The two spaces after the last entry do the same against "perpendicular foot".
const char* const kEveryKind[] = {"point",
                                  "vertex",
                                  "midpoint",
                                  "intersection",
                                  "perpendicular foot",
                                  "extension trace",
                                  "polar trace",
                                  "extension x segment",
                                  "polar x segment",
                                  "polar x extension",
                                  "trace intersection (polar x polar)",
                                  "trace intersection (extension x extension)",
                                  "center",
                                  "quadrant",
                                  "arc end",
                                  "arc midpoint",
                                  "nearest on curve",
                                  "tangent",
                                  "perpendicular  "};  // not the foot

// Checks the demo's readable table. The expected fragments include the padding between columns, so
// a change of a column's width fails here as well as a wrong snap.
TEST_F(Zemsnap, DemoShowsEverySnapKindAndTracking) {
    const Result r = Run({"demo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* kind : kEveryKind) EXPECT_NE(r.out.find(std::string("  ") + kind), std::string::npos) << kind;
    EXPECT_NE(r.out.find("+ tracking point acquired at (16, 14)"), std::string::npos);
    EXPECT_NE(r.out.find("- tracking point released at (16, 14)"), std::string::npos);
    // On the curves: a tracking point at the round column's center, its
    // polar line, and the door swing's tangent at its start.
    EXPECT_NE(r.out.find("arc 0 center\n       + tracking point acquired at (8, 14)"), std::string::npos) << r.out;
    // The polar line runs straight down from the center (8, 14), so the foot keeps x = 8.
    EXPECT_NE(r.out.find("polar trace                                  (8, 11)             tracking line from arc 0 "
                         "center"),
              std::string::npos);
    EXPECT_NE(r.out.find("extension trace                              (6, -3)             tracking line from arc 1 "
                         "start"),
              std::string::npos);
    // From the base point: the column's tangent points and a perpendicular
    // to the north wall, until the base point is cleared.
    EXPECT_NE(r.out.find("33     base point set at (4, 14)\n34     (7.78, 13.05)       tangent        "),
              std::string::npos)
        << r.out;
    // The base point (4, 14) and its foot (4, 24) share x = 4, as the wall runs level there. The
    // fragment goes on into the next row, which ties this snap to being the last one before the
    // base point is cleared.
    EXPECT_NE(r.out.find("perpendicular                                (4, 24)             polyline 0 segment 2\n"
                         "38     base point cleared\n"),
              std::string::npos);
}

// Joins two runs of the demo: --scene gives the list of events, --json the answers, and each
// answer's "event" is an index into that list. This only works while both runs play the same
// events.
TEST_F(Zemsnap, DemoJsonHasEveryTypeAndAcquiresThroughTheTimer) {
    const Result scene = Run({"demo", "--scene"});
    ASSERT_EQ(scene.status, 0) << scene.err;
    // Copies the array out of the temporary document, so it stays valid after this statement.
    const json events = json::parse(scene.out).at("events");
    const Result r = Run({"demo", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<int> types;
    int adds = 0;
    int removes = 0;
    for (const std::string& line : Lines(r.out)) {
        const json j = json::parse(line);
        // Only answers to a move carry a type; 0 stands for a move that snapped to nothing, so the
        // set below must contain it too.
        if (j.contains("move")) types.insert(j.at("type").get<int>());
        if (j.contains("trace")) {
            // Only the tip window's timer acquires in the demo: every change
            // happens during a wait.
            EXPECT_TRUE(events.at(j.at("event").get<std::size_t>()).contains("wait")) << line;
            (j.at("trace") == "add" ? adds : removes)++;
        }
    }
    // With the set of all tools the walls' crossing comes from the crossing
    // tool for segments and arcs (18).
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22}));
    // Exact counts rather than a minimum, so that a wait that acquires twice, or a release that
    // goes unreported, fails the test.
    EXPECT_EQ(adds, 6);
    EXPECT_EQ(removes, 1);
}

// The two outputs are compared as text. The exported scene must therefore hold everything the
// demo's run depends on, and its numbers must survive being written and parsed again without
// losing a digit.
TEST_F(Zemsnap, DemoSceneReplaysToTheDemosOwnOutput) {
    const Result scene = Run({"demo", "--scene"});
    ASSERT_EQ(scene.status, 0);
    WriteFile(Path("demo.json"), scene.out);
    const Result replay = Run({"replay", Path("demo.json").string()});
    const Result demo = Run({"demo", "--json"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, demo.out);
}

TEST_F(Zemsnap, ReplayTimingAddsOneLineToStandardErrorOnly) {
    const Result scene = Run({"demo", "--scene"});
    ASSERT_EQ(scene.status, 0);
    WriteFile(Path("demo.json"), scene.out);
    const Result plain = Run({"replay", Path("demo.json").string()});
    const Result timed = Run({"replay", Path("demo.json").string(), "--timing"});
    ASSERT_EQ(timed.status, 0) << timed.err;
    // Timing must not disturb standard output, which other programs may parse.
    EXPECT_EQ(timed.out, plain.out);
    // regex_match needs the whole of standard error to fit, so any further line fails. The times
    // vary from run to run and are checked only for their form; the count of moves is captured and
    // compared.
    const std::regex line(R"(timing: (\d+) moves, Snap p50 [0-9.]+ us, p99 [0-9.]+ us\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(timed.err, match, line)) << timed.err;
    std::size_t nMoveEvents = 0;
    // The document needs a name: a range-for over json::parse(...).at("events") would hold a
    // reference into a temporary that, before C++23, is destroyed before the first pass of the
    // loop.
    const json parsed = json::parse(scene.out);
    for (const json& e : parsed.at("events")) nMoveEvents += e.contains("move") ? 1 : 0;
    EXPECT_EQ(std::stoul(match[1].str()), nMoveEvents);
}

// Checks the picture by fragments of its text, so the order and placement of most elements are
// free, but the spelling of attributes and the colours are fixed.
TEST_F(Zemsnap, DemoSvgDrawsTheRun) {
    const Result r = Run({"demo", "--svg", Path("demo.svg").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadFile(Path("demo.svg"));
    // rfind with position 0 can match at the start only, so this asks whether the text begins with
    // the declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    // The closing tag and its line feed are 7 characters. Being the very last ones, they show that
    // the file was written to its end.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    // A marker shape per kind, both kinds of tracking line, the tracking points.
    for (const char* shape :
         {"<rect x=", "<polygon", "<circle cx=", "stroke=\"#8c564b\"", "stroke=\"#2ca02c\"", "stroke=\"#ff7f0e\"",
          "<line stroke=\"#17becf\"", "<line stroke=\"#e377c2\"", "fill-opacity=\"0.35\""}) {
        EXPECT_NE(svg.find(shape), std::string::npos) << shape;
    }
    // The curves as curves (the door swing a quarter, drawn clockwise on the
    // picture), and a marker of each curve snap.
    EXPECT_NE(svg.find("<path d=\"M10.35,33.35 A4,4 0 0,1 6.35,29.35\"/>"), std::string::npos);
    // Together with the path above this shows curves drawn as arcs and circles, not as chords: the
    // path's end points differ by 4 in x and in y, which is a quarter turn at radius 4.
    EXPECT_NE(svg.find("r=\"1\"/>"), std::string::npos) << "the round column";
    for (const char* colour : {"#bcbd22", "#e6550d", "#31a354", "#7b4173", "#636363", "#3182bd", "#a55194"}) {
        EXPECT_NE(svg.find(std::string("fill=\"none\" stroke=\"") + colour + "\""), std::string::npos) << colour;
    }
    EXPECT_NE(svg.find(">nearest on curve</text>"), std::string::npos);
    // The base point the run set, and the legend of its snaps.
    EXPECT_NE(svg.find("<g id=\"base-points\" fill=\"#252525\">\n<polygon points="), std::string::npos);
    for (const char* label : {">tangent</text>", ">perpendicular</text>", ">base point</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    // Spawn has already removed its own capture files, so any name but demo.svg comes from the
    // program.
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        EXPECT_EQ(entry.path().filename(), "demo.svg") << "no temporary file is left behind";
    }
}

// One event of each kind, with the answers the library's documented rules give.
constexpr const char* kKnownScene = R"({
  "points": [[0, 0], [10, 10]],
  "polylines": [[[0, 5], [10, 5]], [[20, 0], [20, 10], [30, 10]]],
  "events": [
    {"move": [0.2, 0.1], "aperture": 0.1},
    {"move": [0.2, 0.1]},
    {"dwell": 2},
    {"move": [20.3, 10.2]},
    {"wait": 1000},
    {"maxTrace": 1},
    {"move": [30.2, 9.8]},
    {"dwell": 2},
    {"angleStep": 45},
    {"move": [33.1, 13.0]},
    {"tools": "simple"},
    {"move": [5.0, 5.3]},
    {"removeLines": [0, 1]},
    {"move": [5.0, 5.3]},
    {"tools": ["CZemPortPntSnapTool"]},
    {"move": [19.8, 0.1]},
    {"dwell": 2},
    {"clearTrace": true},
    {"removePoints": [0, 1]},
    {"tools": "full"},
    {"move": [10.2, 9.9]}
  ]
})";

// A move gives one line; any other event gives a line per tracking point added or released, then
// the list that remains. Event 0 misses the point at distance 0.22 because its aperture is 0.1.
// Lowering maxTrace at event 5 releases nothing until the next acquisition at event 7. clearTrace
// at event 17 empties the list without "remove" lines. Ids survive removals: after events 12 and
// 18 the remaining polyline and point are still called 1.
const char* const kKnownOutput[] = {
    R"({"event": 0, "move": [0.2, 0.1], "type": 0, "tool": null, "pos": null, "points": [], "lines": []})",
    R"({"event": 1, "move": [0.2, 0.1], "type": 1, "tool": "CZemPointSnapTool", "pos": [0.0, 0.0], "points": [0], "lines": []})",
    R"({"event": 2, "trace": "add", "pos": [0.0, 0.0]})",
    R"({"event": 2, "tracePoints": [[0.0, 0.0]]})",
    R"({"event": 3, "move": [20.3, 10.2], "type": 2, "tool": "CZemPortPntSnapTool", "pos": [20.0, 10.0], "points": [], "lines": [[1, 1]]})",
    R"({"event": 4, "trace": "add", "pos": [20.0, 10.0]})",
    R"({"event": 4, "tracePoints": [[0.0, 0.0], [20.0, 10.0]]})",
    R"({"event": 5, "tracePoints": [[0.0, 0.0], [20.0, 10.0]]})",
    R"({"event": 6, "move": [30.2, 9.8], "type": 2, "tool": "CZemPortPntSnapTool", "pos": [30.0, 10.0], "points": [], "lines": [[1, 2]]})",
    R"({"event": 7, "trace": "remove", "pos": [0.0, 0.0]})",
    R"({"event": 7, "trace": "remove", "pos": [20.0, 10.0]})",
    R"({"event": 7, "trace": "add", "pos": [30.0, 10.0]})",
    R"({"event": 7, "tracePoints": [[30.0, 10.0]]})",
    R"({"event": 8, "tracePoints": [[30.0, 10.0]]})",
    R"({"event": 9, "move": [33.1, 13.0], "type": 9, "tool": "CZemPoleTraceSnapTool", "pos": [33.05, 13.05], "points": [], "lines": [[1, 2]]})",
    R"({"event": 10, "trace": "remove", "pos": [30.0, 10.0]})",
    R"({"event": 10, "tracePoints": []})",
    R"({"event": 11, "move": [5.0, 5.3], "type": 5, "tool": "CZemNearLineFootSnapTool", "pos": [5.0, 5.0], "points": [], "lines": [[0, 0]]})",
    R"({"event": 12, "tracePoints": []})",
    R"({"event": 13, "move": [5.0, 5.3], "type": 0, "tool": null, "pos": null, "points": [], "lines": []})",
    R"({"event": 14, "tracePoints": []})",
    R"({"event": 15, "move": [19.8, 0.1], "type": 2, "tool": "CZemPortPntSnapTool", "pos": [20.0, 0.0], "points": [], "lines": [[1, 0]]})",
    R"({"event": 16, "trace": "add", "pos": [20.0, 0.0]})",
    R"({"event": 16, "tracePoints": [[20.0, 0.0]]})",
    R"({"event": 17, "tracePoints": []})",
    R"({"event": 18, "tracePoints": []})",
    R"({"event": 19, "tracePoints": []})",
    R"({"event": 20, "move": [10.2, 9.9], "type": 1, "tool": "CZemPointSnapTool", "pos": [10.0, 10.0], "points": [1], "lines": []})",
};

// Each line is compared twice: as text, which fixes spelling, key order and spacing, and as parsed
// JSON, whose objects ignore the order of keys and which gives clearer failure messages.
TEST_F(Zemsnap, ReplayGivesTheKnownAnswerOfEveryEventKind) {
    WriteFile(Path("known.json"), kKnownScene);
    const Result r = Run({"replay", Path("known.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    // Fatal, because the loop below indexes kKnownOutput by the line's number.
    ASSERT_EQ(lines.size(), std::size(kKnownOutput)) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        json actual = json::parse(lines[i]);
        json expected = json::parse(kKnownOutput[i]);
        // Marks event 9. With steps of 45 degrees the line from (30, 10) runs along (1, 1); the
        // cursor (33.1, 13.0) is off by (3.1, 3.0), whose projection is (3.05, 3.05), hence
        // (33.05, 13.05).
        if (expected.contains("pos") && expected["pos"] == json::array({33.05, 13.05})) {
            // The polar foot is computed; compare it to rounding.
            EXPECT_NEAR(actual["pos"][0].get<double>(), 33.05, 1e-12);
            EXPECT_NEAR(actual["pos"][1].get<double>(), 13.05, 1e-12);
            // With the position checked to the tolerance, the expected one is put in its place, so
            // that the comparison at the end of the loop covers all the other keys exactly.
            actual["pos"] = expected["pos"];
        } else {
            EXPECT_EQ(lines[i], kKnownOutput[i]) << "the documented spelling, key order and spacing";
        }
        EXPECT_EQ(actual, expected) << lines[i];
    }
}

// A scene with arcs and the set of all tools: every curve snap with its arc
// and part, a tracking point at a center and its polar line (whose line is
// the center's), the full set leaving arcs alone (and releasing what the
// curve tools acquired), and a removed arc releasing its tracking point
// while the other keeps its id.
constexpr const char* kArcScene = R"({
  "tools": "all",
  "points": [[20, 20]],
  "polylines": [[[0, 0], [10, 0]]],
  "arcs": [[30, 0, 2], [0, 10, 3, 0, 90]],
  "events": [
    {"move": [30.1, 0.2]},
    {"wait": 1000},
    {"move": [30.1, 5.0]},
    {"move": [32.1, 0.3]},
    {"move": [3.1, 10.2]},
    {"move": [2.2, 12.3]},
    {"move": [2.9, 11.1]},
    {"tools": "full"},
    {"move": [30.1, 0.2]},
    {"tools": "all"},
    {"move": [30.1, 0.2]},
    {"wait": 1000},
    {"removeArcs": [0, 1]},
    {"move": [30.1, 0.2]},
    {"move": [3.1, 10.2]},
    {"move": [0.1, 0.1]}
  ]
})";

// Pairs under "arcs" are arc id and part: here 0 is the start, 2 the midpoint, 3 the center, 4 a
// quadrant and 8 the nearest point. A tracking line that belongs to an arc appears under "lines"
// as an object instead of a pair. For arc 1, radius 3 about (0, 10) from 0 to 90 degrees, the
// midpoint is 3 cos 45 = 2.1213 right of and above the center. It keeps id 1 after arc 0 is
// removed.
const char* const kArcOutput[] = {
    R"({"event": 0, "move": [30.1, 0.2], "type": 13, "tool": "CZemArcCenterSnapTool", "pos": [30.0, 0.0], "points": [], "lines": [], "arcs": [[0, 3]]})",
    R"({"event": 1, "trace": "add", "pos": [30.0, 0.0]})",
    R"({"event": 1, "tracePoints": [[30.0, 0.0]]})",
    R"({"event": 2, "move": [30.1, 5.0], "type": 9, "tool": "CZemPoleTraceSnapTool", "pos": [30.0, 5.0], "points": [], "lines": [{"arc": 0, "part": 3}], "arcs": []})",
    R"({"event": 3, "move": [32.1, 0.3], "type": 14, "tool": "CZemQuadrantSnapTool", "pos": [32.0, 0.0], "points": [], "lines": [], "arcs": [[0, 4]]})",
    R"({"event": 4, "move": [3.1, 10.2], "type": 15, "tool": "CZemArcEndSnapTool", "pos": [3.0, 10.0], "points": [], "lines": [], "arcs": [[1, 0]]})",
    R"({"event": 5, "move": [2.2, 12.3], "type": 16, "tool": "CZemArcMidPntSnapTool", "pos": [2.121320343559643, 12.121320343559642], "points": [], "lines": [], "arcs": [[1, 2]]})",
    R"({"event": 6, "move": [2.9, 11.1], "type": 17, "tool": "CZemNearCurveSnapTool", "pos": [2.8049925789533505, 11.063962702361616], "points": [], "lines": [], "arcs": [[1, 8]]})",
    R"({"event": 7, "trace": "remove", "pos": [30.0, 0.0]})",
    R"({"event": 7, "tracePoints": []})",
    R"({"event": 8, "move": [30.1, 0.2], "type": 0, "tool": null, "pos": null, "points": [], "lines": [], "arcs": []})",
    R"({"event": 9, "tracePoints": []})",
    R"({"event": 10, "move": [30.1, 0.2], "type": 13, "tool": "CZemArcCenterSnapTool", "pos": [30.0, 0.0], "points": [], "lines": [], "arcs": [[0, 3]]})",
    R"({"event": 11, "trace": "add", "pos": [30.0, 0.0]})",
    R"({"event": 11, "tracePoints": [[30.0, 0.0]]})",
    R"({"event": 12, "trace": "remove", "pos": [30.0, 0.0]})",
    R"({"event": 12, "tracePoints": []})",
    R"({"event": 13, "move": [30.1, 0.2], "type": 0, "tool": null, "pos": null, "points": [], "lines": [], "arcs": []})",
    R"({"event": 14, "move": [3.1, 10.2], "type": 15, "tool": "CZemArcEndSnapTool", "pos": [3.0, 10.0], "points": [], "lines": [], "arcs": [[1, 0]]})",
    R"({"event": 15, "move": [0.1, 0.1], "type": 2, "tool": "CZemPortPntSnapTool", "pos": [0.0, 0.0], "points": [], "lines": [[0, 0]], "arcs": []})",
};

TEST_F(Zemsnap, ReplayGivesTheKnownAnswerOnArcs) {
    WriteFile(Path("arcs.json"), kArcScene);
    const Result r = Run({"replay", Path("arcs.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), std::size(kArcOutput)) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        json actual = json::parse(lines[i]);
        const json expected = json::parse(kArcOutput[i]);
        // Lines without a tool, and moves whose tool is null, give an empty name. Both tests are
        // needed: [] on a const object requires the key to be there, and turning a JSON null into
        // a string throws.
        const std::string tool = expected.contains("tool") && expected["tool"].is_string() ? expected["tool"] : "";
        if (tool == "CZemArcMidPntSnapTool" || tool == "CZemNearCurveSnapTool") {
            // Computed with cosines and square roots: to a few units in the last place.
            for (int k = 0; k < 2; ++k) {
                // Near 12 neighbouring doubles lie about 1.8e-15 apart, so 1e-14 allows some five
                // steps. The nearest point is scaled by a square root: the cursor is (2.9, 1.1)
                // from the center at distance 3.1016, and 2.9 * 3 / 3.1016 gives 2.80499.
                EXPECT_NEAR(actual["pos"][k].get<double>(), expected["pos"][k].get<double>(), 1e-14) << lines[i];
            }
            actual["pos"] = expected["pos"];
        } else {
            EXPECT_EQ(lines[i], kArcOutput[i]) << "the documented spelling, key order and spacing";
        }
        EXPECT_EQ(actual, expected) << lines[i];
    }
}

// Fixes the numbering a scene's author has to count on when it names a drawing: the 31 points of
// the drawing take ids 0 to 30, and the first point listed in the scene gets 31.
TEST_F(Zemsnap, ReplayNumbersTheDrawingsEntitiesFirst) {
    const fs::path lm2 = SharedDrawing("LM2.dxf");
    if (lm2.empty()) GTEST_SKIP() << "no shared drawings";
    const Result imported = Run({"import", lm2.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const json drawing = json::parse(imported.out);
    // Fatal, since the next line reads the first point.
    ASSERT_EQ(drawing.at("points").size(), 31u);
    const json first = drawing.at("points")[0];
    // A braced list whose items are all pairs starting with a string becomes a JSON object;
    // json::array is spelled out wherever an array is meant, so that a list is never taken for an
    // object.
    json scene = {{"drawing", lm2.string()},
                  {"points", json::array({json::array({1000.0, 1000.0})})},
                  {"events", json::array({json{{"move", first}}, json{{"move", json::array({1000.0, 1000.0})}}})}};
    WriteFile(Path("lm2.json"), scene.dump());
    const Result r = Run({"replay", Path("lm2.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0]).at("points"), json::array({0}));
    EXPECT_EQ(json::parse(lines[1]).at("points"), json::array({31}))
        << "the scene's own point comes after the drawing's";
    // The import report also appears on replay, on standard error, so standard output holds
    // nothing but the two answers.
    EXPECT_NE(r.err.find("imported 31 points"), std::string::npos) << r.err;
}

// Every shared drawing, with its arcs, circles and bulged segments kept as
// arcs: the report line, and a scene that selects the set of all tools.
TEST_F(Zemsnap, ImportsRealDrawingsWithTheirCounts) {
    // report is a fragment to be found in standard error, so a case can check only the part of the
    // line that matters to it. The counts are those of the scene written.
    struct Case {
        const char* file;
        const char* report;
        std::size_t points;
        // Each LINE becomes a polyline of its own, as the 13 lines of AC1003_LINE_Example.dxf
        // show. Where a polyline has bulged segments these move to the arcs, so the count need not
        // equal lines plus polylines.
        std::size_t polylines;
        // Arcs, circles and bulged segments together: floorplan.dxf gives 84 + 27 + 8 = 119,
        // LM2.dxf 0 + 36 + 6 = 42.
        std::size_t arcs;
        // A part of arcs, not an addition to it.
        std::size_t circles;
    };
    const Case cases[] = {
        {"floorplan.dxf",
         "imported 0 points, 685 lines, 124 polylines (447 vertices, 8 bulged), 84 arcs, 27 circles, 0 ellipses; 10 "
         "inserts expanded (9 mirrored); arcs and circles: 111 kept as arcs, 0 as chords; bulged segments: 8 as "
         "arcs, 0 as chords\n",
         0, 805, 119, 27},
        {"api-cw750-details.dxf",
         "61 arcs, 58 circles, 0 ellipses; 130 inserts expanded (0 mirrored); arcs and "
         "circles: 119 kept as arcs, 0 as chords; bulged segments: 1359 as arcs, 0 as chords\n",
         0, 1962, 1478, 58},
        {"125_aluminum_srcMH.DXF",
         "90 arcs, 97 circles, 0 ellipses; 0 inserts expanded (0 mirrored); arcs and "
         "circles: 187 kept as arcs, 0 as chords\n",
         0, 112, 187, 97},
        {"LM2.dxf",
         "imported 31 points, 0 lines, 4 polylines (268 vertices, 6 bulged), 0 arcs, 36 circles, 0 ellipses; 0 "
         "inserts expanded (0 mirrored); arcs and circles: 36 kept as arcs, 0 as chords; bulged segments: 6 as arcs, "
         "0 as chords\n",
         31, 7, 42, 36},
        {"AC1003_LINE_Example.dxf", "13 lines, 0 polylines (0 vertices, 0 bulged), 9 arcs, 0 circles", 0, 13, 9, 0},
        {"usa.dxf",
         "59 polylines (5650 vertices, 0 bulged), 0 arcs, 0 circles, 0 ellipses; 0 inserts expanded (0 "
         "mirrored)\n",
         0, 59, 0, 0},
        {"3_us_main.dxf", "10052 lines", 0, 10052, 0, 0},
        {"polylines.dxf", "12 polylines (316 vertices, 0 bulged)", 0, 12, 0, 0},
    };
    for (const Case& c : cases) {
        const fs::path path = SharedDrawing(c.file);
        // Skipping leaves the whole test, not just this case: the drawings after the first one
        // absent are not looked at.
        if (path.empty()) GTEST_SKIP() << "no shared drawings";
        const fs::path out = Path(std::string(c.file) + ".json");
        const Result r = Run({"import", path.string(), "-o", out.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // With -o the scene goes to the file and the report to standard error.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
        const json scene = json::parse(ReadFile(out));
        EXPECT_EQ(scene.at("tools"), "all") << c.file;
        EXPECT_EQ(scene.at("points").size(), c.points) << c.file;
        EXPECT_EQ(scene.at("polylines").size(), c.polylines) << c.file;
        ASSERT_EQ(scene.at("arcs").size(), c.arcs) << c.file;
        std::size_t circles = 0;
        // A full circle is written as three numbers, center and radius; an arc has the start and
        // end angles as well.
        for (const json& arc : scene.at("arcs")) circles += arc.size() == 3 ? 1 : 0;
        EXPECT_EQ(circles, c.circles) << c.file;
        // A drawing carries no cursor moves, so the scene has an empty list of events, ready to be
        // filled in.
        EXPECT_EQ(scene.at("events"), json::array());
    }
}

// Arcs and circles become chords only when asked; the chord tolerance then
// sets how many.
TEST_F(Zemsnap, CurvesChordsAndTheChordTolerance) {
    // The smallest drawing with a circle: codes 10 and 20 give the center (0, 0), code 40 the
    // radius 10.
    const std::string circle = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n10\n0\nENDSEC\n0\nEOF\n";
    WriteFile(Path("circle.dxf"), circle);
    // The tolerance is given without asking for chords and must then change nothing: the circle
    // stays one arc.
    const Result arcs = Run({"import", Path("circle.dxf").string(), "--chord-tolerance", "1"});
    const Result fine =
        Run({"import", Path("circle.dxf").string(), "--curves", "chords", "--chord-tolerance", "0.001"});
    const Result coarse = Run({"import", Path("circle.dxf").string(), "--curves", "chords", "--chord-tolerance", "1"});
    ASSERT_EQ(arcs.status, 0) << arcs.err;
    ASSERT_EQ(fine.status, 0) << fine.err;
    ASSERT_EQ(coarse.status, 0) << coarse.err;
    EXPECT_EQ(json::parse(arcs.out)["arcs"], json::parse("[[0.0, 0.0, 10.0]]"));
    EXPECT_EQ(json::parse(arcs.out)["polylines"], json::array());
    // The last vertex repeats the first, hence 224 vertices for 223 chords. The tolerance is
    // 0.0001 of the radius, which gives a step of 0.02828 radians; 6.2832 / 0.02828 is 222.1,
    // rounded up.
    EXPECT_EQ(json::parse(fine.out)["polylines"][0].size(), 224u);  // 2 acos(1 - 0.0001) per chord: 223 chords
    // By the tolerance alone a step of 51.7 degrees would do and 7 chords would close the circle;
    // 8 chords, 9 vertices, show that a step does not exceed 45 degrees.
    EXPECT_EQ(json::parse(coarse.out)["polylines"][0].size(), 9u);  // 2 acos(0.9) is above 45 degrees: 8 chords
    EXPECT_EQ(json::parse(coarse.out)["arcs"], json::array());
    EXPECT_NE(coarse.err.find("arcs and circles: 0 kept as arcs, 1 as chords"), std::string::npos) << coarse.err;
    const Result wrong = Run({"import", Path("circle.dxf").string(), "--curves", "splines"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--curves"), std::string::npos) << wrong.err;
}

// One way to call the program wrongly. The texts are literals because the table is built before
// any test has a folder; the "@/" prefix is replaced when the test runs.
struct BadInput {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the test's folder
    const char* message;            // standard error's one line contains this
    // Never null: the test reads its first character to tell whether there is a file to check.
    const char* absent;             // a file that must not exist afterwards, or ""
};

// GoogleTest finds this by its argument's namespace and uses it to print a failing parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class ZemsnapRejects : public Zemsnap, public ::testing::WithParamInterface<BadInput> {};

// Every case writes all the files and uses only its own few, so a case can be added to the table
// without touching the others.
TEST_P(ZemsnapRejects, WithStatusTwoOneLineAndNoOutputFile) {
    WriteFile(Path("bad.json"), "{\n  \"a\": x\n}\n");
    WriteFile(Path("event.json"), R"({"events": [{"move": [0, 0]}, {"jump": 1}]})");
    WriteFile(Path("tool.json"), R"({"tools": ["CZemPointSnapTool", "CZemWarpSnapTool"]})");
    // 1e999 is valid JSON but exceeds the range of a double; it starts at column 17, as the
    // message says.
    WriteFile(Path("huge.json"), R"({"points": [[0, 1e999]]})");
    WriteFile(Path("ok.json"), R"({"points": [[0, 0]], "events": [{"move": [0, 0]}]})");
    WriteFile(Path("nodrawing.json"), R"({"drawing": "absent.dxf"})");
    // The explicit length of 22 keeps the NUL that ends the binary DXF marker; built from the
    // literal alone, the string would stop before it.
    WriteFile(Path("binary.dxf"), std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x01\x02\x03");
    WriteFile(Path("words.dxf"), "this is not a drawing\n");
    WriteFile(Path("plan.dxf"),
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    // A sound scene whose drawing never ends, to show that the size limit also holds for a file
    // reached through a scene. /dev/zero has no size to ask for, so the limit has to work while
    // reading.
    WriteFile(Path("zero.json"), R"({"drawing": "/dev/zero"})");
    WriteFile(Path("twice.json"), "{\"points\": [[0, 0]],\n \"points\": [[1, 1]]}");
    // 2e154 is a finite double and parses, but its square, 4e308, would exceed the largest double,
    // about 1.8e308.
    WriteFile(Path("far.json"), R"({"points": [[0, 0]], "events": [{"move": [2e154, 0]}]})");
    // The first arc is valid, so the message has to name arcs[1] and not just the list.
    WriteFile(Path("arc.json"), R"({"arcs": [[0, 0, 1], [0, 0, 0, 10, 20]], "events": [{"move": [0, 0]}]})");
    // The block LOOP contains a line and an INSERT of LOOP itself, so expanding it would never
    // end. The line gives the block real geometry, which rules out the "no geometry" error as the
    // reason for the refusal.
    WriteFile(
        Path("loop.dxf"),
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nLOOP\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n"
        "21\n1\n0\nINSERT\n8\n0\n2\nLOOP\n10\n1\n20\n1\n0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n"
        "INSERT\n8\n0\n2\nLOOP\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
    fs::create_directories(Path("folder"));
    // Taken before the run and compared after it, as two cases name an input file as their output
    // as well.
    const std::string planBefore = ReadFile(Path("plan.dxf"));
    const std::string okBefore = ReadFile(Path("ok.json"));

    std::vector<std::string> args;
    // A copy, because the table's strings are const and shared by the whole run. Only a leading
    // "@/" is replaced; options and device paths such as /dev/zero pass through unchanged.
    for (std::string a : GetParam().args) {
        if (a.rfind("@/", 0) == 0) a = (m_dir / a.substr(2)).string();
        args.push_back(a);
    }
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // One line also means that neither a usage text nor a second message follows the error.
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "") << "every error is found before the run prints anything";
    if (*GetParam().absent != '\0') {
        EXPECT_FALSE(fs::exists(Path(GetParam().absent)));
    }
    EXPECT_EQ(ReadFile(Path("plan.dxf")), planBefore) << "an input file is never modified";
    EXPECT_EQ(ReadFile(Path("ok.json")), okBefore) << "an input file is never modified";
    // Looks for hidden files whose names begin like the outputs, out.svg, out.json and plan.dxf.
    // The test's own .stdout and .stderr are gone by now and would not match anyway.
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind(".out", 0) != 0 && name.rfind(".plan", 0) != 0) << "temporary file left behind";
    }
}

// Each name ends up in the test's name and in its folder's name, so it has to be unique and made
// of letters, digits and underscores. The limits quoted in the messages are 64 MiB for a scene and
// 256 MiB for a DXF file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZemsnapRejects,
    ::testing::Values(
        BadInput{"MissingScene",
                 {"replay", "@/missing.json", "--svg", "@/out.svg"},
                 "missing.json: cannot open: No such file",
                 "out.svg"},
        BadInput{"MalformedJson", {"replay", "@/bad.json"}, "bad.json:2:8: malformed JSON: syntax error", ""},
        BadInput{"UnknownEvent",
                 {"replay", "@/event.json", "--svg", "@/out.svg"},
                 "event.json: events[1]: unknown event \"jump\"",
                 "out.svg"},
        BadInput{"UnknownTool", {"replay", "@/tool.json"}, "tool.json: tools: unknown tool \"CZemWarpSnapTool\"", ""},
        BadInput{
            "NonFiniteCoordinate", {"replay", "@/huge.json"}, "huge.json:1:17: malformed JSON: number overflow", ""},
        BadInput{"MissingDrawing", {"replay", "@/nodrawing.json"}, "absent.dxf: cannot open", ""},
        BadInput{"SvgOverTheScene", {"replay", "@/ok.json", "--svg", "@/ok.json"}, "ok.json: is an input file", ""},
        BadInput{"MissingDxf", {"import", "@/absent.dxf", "-o", "@/out.json"}, "absent.dxf: cannot open", "out.json"},
        BadInput{"BinaryDxf",
                 {"import", "@/binary.dxf", "-o", "@/out.json"},
                 "binary.dxf: binary DXF is not supported",
                 "out.json"},
        BadInput{"NotADxf", {"import", "@/words.dxf", "-o", "@/out.json"}, "words.dxf: no geometry", "out.json"},
        BadInput{"ImportOverItsInput", {"import", "@/plan.dxf", "-o", "@/plan.dxf"}, "plan.dxf: is an input file", ""},
        BadInput{
            "OutputFolderMissing", {"import", "@/plan.dxf", "-o", "@/no/such/out.json"}, "out.json: cannot write", ""},
        BadInput{"BadChordTolerance",
                 {"import", "@/plan.dxf", "--chord-tolerance", "0", "-o", "@/out.json"},
                 "chord tolerance",
                 "out.json"},
        BadInput{"NoCommand", {}, "zemsnap: A subcommand is required", ""},
        BadInput{"UnknownOption", {"demo", "--colour"}, "--colour", ""},
        BadInput{"SceneWithSvg", {"demo", "--scene", "--svg", "@/out.svg"}, "--scene", "out.svg"},
        BadInput{
            "SvgFolderMissing", {"replay", "@/ok.json", "--svg", "@/no/such/out.svg"}, "out.svg: cannot write", ""},
        BadInput{"SvgIntoAFolder", {"demo", "--svg", "@/folder"}, "folder: is a directory", ""},
        BadInput{"SvgToStandardOutput", {"replay", "@/ok.json", "--svg", "-"}, "--svg -: standard output", ""},
        BadInput{"EndlessScene", {"replay", "/dev/zero"}, "/dev/zero: larger than 67108864 bytes", ""},
        BadInput{"EndlessDrawing",
                 {"import", "/dev/zero", "-o", "@/out.json"},
                 "/dev/zero: larger than 268435456 bytes, the limit of a DXF file",
                 "out.json"},
        BadInput{"EndlessSceneDrawing",
                 {"replay", "@/zero.json", "--svg", "@/out.svg"},
                 "/dev/zero: larger than 268435456 bytes",
                 "out.svg"},
        BadInput{"KeyTwice", {"replay", "@/twice.json"}, "twice.json:2:2: duplicate key \"points\"", ""},
        BadInput{"CursorOutOfRange", {"replay", "@/far.json"}, "events[0].move: coordinates must lie within", ""},
        BadInput{"ArcWithoutRadius",
                 {"replay", "@/arc.json", "--svg", "@/out.svg"},
                 "arc.json: arcs[1]: the radius must be above 0",
                 "out.svg"},
        BadInput{"SelfInsertingBlock",
                 {"import", "@/loop.dxf", "-o", "@/out.json"},
                 "loop.dxf: block \"LOOP\" inserts itself (LOOP -> LOOP)",
                 "out.json"}),
    [](const ::testing::TestParamInfo<BadInput>& param) { return std::string(param.param.name); });

// Outputs that are not regular files are written in place, never replaced: a
// FIFO stays a FIFO, a link stays a link to the file it names.
TEST_F(Zemsnap, WritesIntoAFifoAndThroughALink) {
    WriteFile(Path("plan.dxf"),
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    // What the same import prints to standard output serves as the expected content for every
    // other kind of output in this test.
    const std::string expected = Run({"import", Path("plan.dxf").string()}).out;
    ASSERT_NE(expected.find("\"polylines\""), std::string::npos);

    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", Path("plan.dxf").string(), "-o", Path("fifo").string()},
          std::vector<std::string>{"demo", "--svg", Path("fifo").string()}}) {
        std::string received;
        // Opening a FIFO blocks until its other end is opened too, so the reader has to wait on a
        // thread of its own while the program runs.
        std::thread reader([&] { received = ReadFile(Path("fifo")); });
        const Result r = Run(args);
        // Should the program not open the FIFO, the reader still returns.
        const int fd = ::open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
        // If the reader is still waiting, opening and closing the write end gives it an end of
        // file. If it has already finished, the non-blocking open fails instead of hanging, and fd
        // is negative.
        if (fd >= 0) ::close(fd);
        // The text received may be read only after the join, which also makes the reader's writes
        // visible here.
        reader.join();
        EXPECT_EQ(r.status, 0) << r.err;
        if (args[0] == "import") {
            EXPECT_EQ(received, expected);
        } else {
            EXPECT_EQ(received.substr(received.size() - 7), "</svg>\n");
        }
        EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    }

    WriteFile(Path("real.json"), "old");
    // The target is relative and so resolved from the link's own folder. Writing must go through
    // the link: replacing it by a new file would leave real.json with its old text.
    fs::create_symlink("real.json", Path("link.json"));
    const Result linked = Run({"import", Path("plan.dxf").string(), "-o", Path("link.json").string()});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_EQ(ReadFile(Path("real.json")), expected);

    // "-o -" is standard output.
    const Result dash = Run({"import", Path("plan.dxf").string(), "-o", "-"});
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, expected);
    // The child shares the test's working directory, so a program that took "-" for a file name
    // would have left the file here.
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(Zemsnap, StandardOutputThatTakesNothingIsAnError) {
    // On Linux /dev/full opens normally but fails every write for lack of space, so the error can
    // show up as late as the final flush of buffered output.
    const Result r = Run({"demo"}, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zemsnap: standard output: cannot write\n");
}

TEST_F(Zemsnap, WarnsAboutACutDrawingThatStillGivesGeometry) {
    // The second LINE breaks off after its start point (5, 5), and both ENDSEC and EOF are absent.
    // Only the first line is complete, hence the single polyline expected below.
    const std::string text =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nLINE\n8\n0\n10\n5\n20\n5\n";
    WriteFile(Path("cut.dxf"), text);
    const Result r = Run({"import", Path("cut.dxf").string(), "-o", Path("cut.json").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cut.dxf: warning: the file ends before its EOF marker; it may be truncated\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(json::parse(ReadFile(Path("cut.json"))).at("polylines").size(), 1u);
}

// Memory that runs out is named, with what the program was doing.
TEST_F(Zemsnap, OutOfMemoryIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    // Nine million copies of a block: far more than 400 MB of polylines.
    WriteFile(
        Path("many.dxf"),
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nL\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n70\n3000\n71\n3000\n"
        "44\n"
        "2\n45\n2\n0\nENDSEC\n0\nEOF\n");
    // 400 * 1024 KiB is 400 MiB. The insert's 3000 columns by 3000 rows make 9,000,000 lines; at
    // four doubles each the coordinates alone take 288 MB, before any container around them.
    const Result r =
        RunWithMemoryLimit({"import", Path("many.dxf").string(), "-o", Path("many.json").string()}, 400 * 1024);
    // Status 1, not the 2 used for wrong input: the drawing is valid, and the same command may
    // succeed with more memory.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zemsnap: out of memory while importing " + Path("many.dxf").string() + "\n");
    EXPECT_FALSE(fs::exists(Path("many.json")));
}

TEST_F(Zemsnap, AnswersVersionAndHelp) {
    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zemsnap 1.0.0\n");
    // Help for a subcommand must work without the arguments that replay and import otherwise need,
    // and counts as success.
    for (const char* command : {"demo", "replay", "import"}) {
        const Result help = Run({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find("Usage"), std::string::npos) << command;
    }
}

}  // namespace
