// The native side of the web benchmark: the engine behind the JavaScript API,
// compiled natively, runs the very cases the Node and browser runs measure
// (web/bench/cases.mjs writes them) in the same way as web/bench/measure.mjs:
// acquire the tracking points, one pass over the cursors to warm up, then
// each cursor timed over `repeats` consecutive snaps.
//
//   zemsnap_web_bench CASE.json...
//
// Prints one JSON object per case: {"name", "snaps", "p50", "p99", "max"},
// times in microseconds per snap.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ZemWebEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    std::string name;
    double aperture = 1.0;
    int repeats = 1;
    std::vector<std::pair<double, double>> acquire;
    std::vector<std::pair<double, double>> cursors;
};

std::pair<double, double> Pair(const nlohmann::json& xy) { return {xy.at(0).get<double>(), xy.at(1).get<double>()}; }

Case Load(CZemWebEngine& engine, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    const nlohmann::json j = nlohmann::json::parse(in);
    for (const auto& p : j.at("points")) engine.AddPoint(p.at(0).get<double>(), p.at(1).get<double>());
    std::vector<double> xy;
    for (const auto& line : j.at("polylines")) {
        xy.clear();
        for (const auto& v : line) {
            xy.push_back(v.at(0).get<double>());
            xy.push_back(v.at(1).get<double>());
        }
        engine.AddPolyline(xy.data(), xy.size() / 2);
    }
    Case c;
    c.name = j.at("name").get<std::string>();
    c.aperture = j.at("aperture").get<double>();
    c.repeats = j.at("repeats").get<int>();
    for (const auto& p : j.at("acquire")) c.acquire.push_back(Pair(p));
    for (const auto& p : j.at("cursors")) c.cursors.push_back(Pair(p));
    return c;
}

double Percentile(std::vector<double> sorted, double q) {
    std::sort(sorted.begin(), sorted.end());
    const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
    return sorted[i];
}

void Run(const std::string& path) {
    CZemWebEngine engine;
    const Case c = Load(engine, path);
    for (const auto& [x, y] : c.acquire) {
        engine.Snap(x, y, c.aperture);
        engine.Advance(1000.0);
    }
    for (const auto& [x, y] : c.cursors) engine.Snap(x, y, c.aperture);

    std::vector<double> samples;
    samples.reserve(c.cursors.size());
    for (const auto& [x, y] : c.cursors) {
        const auto start = Clock::now();
        for (int r = 0; r < c.repeats; ++r) engine.Snap(x, y, c.aperture);
        const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
        samples.push_back(elapsed.count() / c.repeats);
    }
    nlohmann::json out = {{"name", c.name},
                          {"snaps", samples.size() * static_cast<std::size_t>(c.repeats)},
                          {"p50", Percentile(samples, 0.50)},
                          {"p99", Percentile(samples, 0.99)},
                          {"max", Percentile(samples, 1.0)}};
    std::cout << out.dump() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    try {
        for (int i = 1; i < argc; ++i) Run(argv[i]);
    } catch (const std::exception& e) {
        std::cerr << "zemsnap_web_bench: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
