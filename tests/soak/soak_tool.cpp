// Helper of the soak test (scripts/soak.sh). Two commands:
//
//   soak_tool scene GEOMETRY.json DRAWING.dxf MOVES SEED OUT.json
//     Writes a replay scene over the drawing: "drawing" names DRAWING.dxf (so
//     that the replay imports it itself), and the events are a long cursor
//     path generated from the imported geometry GEOMETRY.json (what
//     `zemsnap import` wrote): moves onto vertices, midpoints, segments,
//     crossings and the tracking lines of acquired points, moves into empty
//     space, dwells and waits that acquire tracking points and release them
//     again, removals of entities, trace clears, and changes of the angle
//     step, the trace maximum and the tool set. The same arguments always
//     give the same scene.
//
//   soak_tool measure OUT.txt -- COMMAND ARGS...
//     Runs the command with its standard output passed on through a pipe,
//     samples its resident memory every 5 ms together with how many output
//     lines it has written, and writes "exit=N peak_kb=P load_kb=L q1_kb=..
//     q2_kb=.. q3_kb=.. q4_kb=.. samples=S quarter_samples=A/B/C/D lines=T"
//     to OUT.txt. The quarters are those of the output, not of the time: qK
//     is the highest sample taken while the command wrote the K-th quarter of
//     its T lines. A replay prints nothing before its first move, so load_kb,
//     the highest sample before the first line, is its start-up (the import
//     and the scene's parsing, however long they take), and the quarters are
//     the replay's steady state: a footprint that grows with the moves shows
//     as q4 above q2. Exits with the command's status.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Dot {
    double x;
    double y;
};

using Polyline = std::vector<Dot>;

// Shortest text that reads back as the same double.
std::string Num(double d) {
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

std::string Pair(const Dot& d) { return "[" + Num(d.x) + ", " + Num(d.y) + "]"; }

class PathWriter {
public:
    PathWriter(std::vector<Dot> points, std::vector<Polyline> lines, unsigned seed)
        : m_points(std::move(points)), m_lines(std::move(lines)), m_rng(seed) {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        auto grow = [&](const Dot& d) {
            minX = std::min(minX, d.x);
            minY = std::min(minY, d.y);
            maxX = std::max(maxX, d.x);
            maxY = std::max(maxY, d.y);
        };
        for (const Dot& p : m_points) grow(p);
        for (const Polyline& l : m_lines)
            for (const Dot& v : l) grow(v);
        m_min = {minX, minY};
        m_max = {maxX, maxY};
        const double diagonal = std::hypot(maxX - minX, maxY - minY);
        // About the size of a cursor's pick box on a screen showing the
        // whole drawing.
        m_aperture = diagonal > 0 ? diagonal * 0.004 : 1.0;
    }

    double Aperture() const { return m_aperture; }

    // The events of a path of the given number of moves.
    std::vector<std::string> Events(long moves) {
        std::vector<std::string> events;
        for (long done = 0; done < moves;) {
            const double r = Uniform(0, 1);
            if (r < 0.24) {
                done += MoveAndMaybeDwell(events, Vertex());
            } else if (r < 0.34) {
                events.push_back(Move(Midpoint()));
                ++done;
            } else if (r < 0.50) {
                events.push_back(Move(NearSegment()));
                ++done;
            } else if (r < 0.64 && !m_tracked.empty()) {
                events.push_back(Move(OnTrackingLine()));
                ++done;
            } else if (r < 0.66 && m_tracked.size() >= 2) {
                events.push_back(Move(OnTrackingCrossing()));
                ++done;
            } else if (r < 0.70 && !m_tracked.empty()) {
                // Back onto a tracking point and dwell: releases it.
                const std::size_t i = Index(m_tracked.size());
                events.push_back(Move(Jitter(m_tracked[i], 0.2)));
                events.push_back(R"({"dwell": 2})");
                m_tracked.erase(m_tracked.begin() + static_cast<long>(i));
                ++done;
            } else if (r < 0.80) {
                events.push_back(Move(Anywhere()));
                ++done;
            } else if (r < 0.86) {
                events.push_back(MoveWithAperture(Jitter(Vertex(), 0.3)));
                ++done;
            } else if (r < 0.995) {
                events.push_back(Move(Jitter(Vertex(), 2.0)));
                ++done;
            } else {
                Setting(events);
            }
        }
        return events;
    }

private:
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }
    std::size_t Index(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng); }

    Dot Jitter(const Dot& d, double apertures) {
        return {d.x + Uniform(-1, 1) * apertures * m_aperture, d.y + Uniform(-1, 1) * apertures * m_aperture};
    }
    Dot Anywhere() { return {Uniform(m_min.x, m_max.x), Uniform(m_min.y, m_max.y)}; }

    const Polyline* SomeLine() {
        for (int attempt = 0; attempt < 8 && !m_lines.empty(); ++attempt) {
            const Polyline& l = m_lines[Index(m_lines.size())];
            if (!l.empty()) return &l;
        }
        return nullptr;
    }
    Dot Vertex() {
        if (!m_points.empty() && Uniform(0, 1) < 0.15) return m_points[Index(m_points.size())];
        const Polyline* l = SomeLine();
        return l != nullptr ? (*l)[Index(l->size())] : Anywhere();
    }
    Dot Midpoint() {
        const Polyline* l = SomeLine();
        if (l == nullptr || l->size() < 2) return Vertex();
        const std::size_t i = Index(l->size() - 1);
        return Jitter({((*l)[i].x + (*l)[i + 1].x) * 0.5, ((*l)[i].y + (*l)[i + 1].y) * 0.5}, 0.3);
    }
    Dot NearSegment() {
        const Polyline* l = SomeLine();
        if (l == nullptr || l->size() < 2) return Vertex();
        const std::size_t i = Index(l->size() - 1);
        const double t = Uniform(0, 1);
        const Dot a = (*l)[i], b = (*l)[i + 1];
        return Jitter({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, 0.6);
    }
    // On the horizontal, vertical or a diagonal line through a tracking
    // point, some way off: the polar and extension tracking tools' ground.
    Dot OnTrackingLine() {
        const Dot& t = m_tracked[Index(m_tracked.size())];
        const double angle = std::floor(Uniform(0, 8)) * 45.0 * 3.141592653589793 / 180.0;
        const double distance = Uniform(2, 60) * m_aperture;
        return Jitter({t.x + std::cos(angle) * distance, t.y + std::sin(angle) * distance}, 0.3);
    }

    // Where the horizontal line of one tracking point crosses the vertical
    // line of another: the tracking-line crossing tools' ground.
    Dot OnTrackingCrossing() {
        const Dot& a = m_tracked[Index(m_tracked.size())];
        const Dot& b = m_tracked[Index(m_tracked.size())];
        return Jitter({a.x, b.y}, 0.3);
    }

    std::string Move(const Dot& d) { return R"({"move": )" + Pair(d) + "}"; }
    std::string MoveWithAperture(const Dot& d) {
        return R"({"move": )" + Pair(d) + R"(, "aperture": )" + Num(m_aperture * Uniform(0.1, 4.0)) + "}";
    }

    // A move onto a vertex, now and then held long enough to acquire it as a
    // tracking point: by dwell steps of the host, or by waiting for the tip
    // window's timer.
    long MoveAndMaybeDwell(std::vector<std::string>& events, const Dot& vertex) {
        events.push_back(Move(Jitter(vertex, 0.2)));
        const double r = Uniform(0, 1);
        if (r < 0.10) {
            events.push_back(R"({"dwell": 2})");
            m_tracked.push_back(vertex);
        } else if (r < 0.14) {
            events.push_back(R"({"wait": 1000})");
            m_tracked.push_back(vertex);
        } else if (r < 0.16) {
            events.push_back(R"({"dwell": 1})");  // one step: not yet acquired
        }
        if (m_tracked.size() > 12) m_tracked.erase(m_tracked.begin());
        return 1;
    }

    void Setting(std::vector<std::string>& events) {
        const int pick = static_cast<int>(Uniform(0, 7));
        switch (pick) {
            case 0: {
                static const char* const kSteps[] = {"90", "45", "30", "15"};
                events.push_back(std::string(R"({"angleStep": )") + kSteps[Index(4)] + "}");
                break;
            }
            case 1: {
                static const char* const kMax[] = {"7", "3", "1", "12"};
                events.push_back(std::string(R"({"maxTrace": )") + kMax[Index(4)] + "}");
                break;
            }
            case 2:
                events.push_back(R"({"clearTrace": true})");
                m_tracked.clear();
                break;
            case 3:
                events.push_back(m_simple ? R"({"tools": "full"})" : R"({"tools": "simple"})");
                m_simple = !m_simple;
                break;
            case 4:
                events.push_back(
                    R"({"tools": ["CZemPortPntSnapTool", "CZemExtendTraceSnapTool", "CZemPoleTraceSnapTool", "CZemPoleIntersectSnapTool"]})");
                m_simple = true;
                break;
            default: {
                // Remove an entity; the buffer's later entities move down, as
                // in the model here. Keep most of the drawing.
                if (m_removed * 20 > static_cast<long>(m_lines.size() + m_points.size())) break;
                ++m_removed;
                if (!m_points.empty() && Uniform(0, 1) < 0.3) {
                    const std::size_t i = Index(m_points.size());
                    events.push_back(R"({"removePoints": [)" + std::to_string(i) + ", 1]}");
                    m_points.erase(m_points.begin() + static_cast<long>(i));
                } else if (!m_lines.empty()) {
                    const std::size_t i = Index(m_lines.size());
                    events.push_back(R"({"removeLines": [)" + std::to_string(i) + ", 1]}");
                    m_lines.erase(m_lines.begin() + static_cast<long>(i));
                }
                break;
            }
        }
    }

    std::vector<Dot> m_points;
    std::vector<Polyline> m_lines;
    std::vector<Dot> m_tracked;  // positions the path believes acquired
    std::mt19937_64 m_rng;
    Dot m_min{0, 0};
    Dot m_max{0, 0};
    double m_aperture = 1.0;
    bool m_simple = false;
    long m_removed = 0;
};

int WriteScene(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: soak_tool scene GEOMETRY.json DRAWING.dxf MOVES SEED OUT.json\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::cerr << "soak_tool: cannot read " << argv[2] << "\n";
        return 2;
    }
    const nlohmann::json geometry = nlohmann::json::parse(in);
    std::vector<Dot> points;
    std::vector<Polyline> lines;
    for (const auto& p : geometry.value("points", nlohmann::json::array())) points.push_back({p[0], p[1]});
    for (const auto& l : geometry.value("polylines", nlohmann::json::array())) {
        Polyline line;
        for (const auto& v : l) line.push_back({v[0], v[1]});
        lines.push_back(std::move(line));
    }
    const long moves = std::atol(argv[4]);
    PathWriter path(points, lines, static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)));
    const std::vector<std::string> events = path.Events(moves);

    std::ofstream out(argv[6]);
    out << "{\n  \"aperture\": " << Num(path.Aperture())
        << ",\n  \"drawing\": " << nlohmann::json(std::string(argv[3])).dump() << ",\n  \"events\": [\n";
    for (std::size_t i = 0; i < events.size(); ++i)
        out << "    " << events[i] << (i + 1 < events.size() ? ",\n" : "\n");
    out << "  ]\n}\n";
    out.close();
    if (!out) {
        std::cerr << "soak_tool: cannot write " << argv[6] << "\n";
        return 2;
    }
    std::cout << moves << " moves, " << events.size() << " events, aperture " << Num(path.Aperture()) << "\n";
    return 0;
}

long ResidentKb(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Copies the command's output to standard output, counting its lines, until
// the command closes it.
class OutputRelay {
public:
    explicit OutputRelay(int fd) : m_fd(fd), m_thread([this] { Relay(); }) {}
    ~OutputRelay() { Join(); }
    OutputRelay(const OutputRelay&) = delete;
    OutputRelay& operator=(const OutputRelay&) = delete;

    long Lines() const { return m_lines.load(); }
    // Waits for the end of the output; false when standard output could not take it.
    bool Join() {
        if (m_thread.joinable()) m_thread.join();
        return m_bWritten;
    }

private:
    void Relay() {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            m_lines += std::count(buffer, buffer + n, '\n');
            // Keep draining after a failed write, so that the command never
            // blocks on a full pipe.
            for (ssize_t done = 0; m_bWritten && done < n;) {
                const ssize_t w = write(STDOUT_FILENO, buffer + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) m_bWritten = false;
                done += w > 0 ? w : 0;
            }
        }
        close(m_fd);
    }

    int m_fd;
    std::atomic<long> m_lines{0};
    bool m_bWritten = true;
    std::thread m_thread;
};

struct Sample {
    long kb;
    long lines;  // output lines written by then
};

int Measure(int argc, char** argv) {
    if (argc < 5 || std::string(argv[3]) != "--") {
        std::cerr << "usage: soak_tool measure OUT.txt -- COMMAND ARGS...\n";
        return 2;
    }
    int output[2];
    if (pipe(output) != 0) {
        std::perror("soak_tool: pipe");
        return 2;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("soak_tool: fork");
        return 2;
    }
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execvp(argv[4], argv + 4);
        std::perror("soak_tool: exec");
        _exit(127);
    }
    close(output[1]);
    OutputRelay relay(output[0]);
    std::vector<Sample> samples;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        const long lines = relay.Lines();
        const long kb = ResidentKb(pid);
        if (kb > 0) samples.push_back({kb, lines});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool bWritten = relay.Join();
    const long total = relay.Lines();

    // The highest sample before the first line, and of each quarter of the
    // lines; the last quarter ends with the run.
    long load = 0;
    long quarter[4] = {0, 0, 0, 0};
    long inQuarter[4] = {0, 0, 0, 0};
    for (const Sample& sample : samples) {
        if (sample.lines == 0) {
            load = std::max(load, sample.kb);
            continue;
        }
        const long q = std::min(3L, (sample.lines - 1) * 4 / total);
        quarter[q] = std::max(quarter[q], sample.kb);
        ++inQuarter[q];
    }
    long peak = 0;
    for (const Sample& sample : samples) peak = std::max(peak, sample.kb);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ofstream out(argv[2]);
    out << "exit=" << code << " peak_kb=" << peak << " load_kb=" << load << " q1_kb=" << quarter[0]
        << " q2_kb=" << quarter[1] << " q3_kb=" << quarter[2] << " q4_kb=" << quarter[3]
        << " samples=" << samples.size() << " quarter_samples=" << inQuarter[0] << "/" << inQuarter[1] << "/"
        << inQuarter[2] << "/" << inQuarter[3] << " lines=" << total << "\n";
    if (!bWritten) {
        std::cerr << "soak_tool: cannot write the command's output\n";
        return code != 0 ? code : 2;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "scene") return WriteScene(argc, argv);
    if (command == "measure") return Measure(argc, argv);
    std::cerr << "usage: soak_tool scene ... | soak_tool measure ...\n";
    return 2;
}
