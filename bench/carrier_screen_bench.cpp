// The carrier screen on its own: zem::ScreenCarriers over the carrier index
// of the large drawings' single polyline (1,000,000 vertices winding row by
// row), at that case's cursors and aperture, with the second-role allowance
// of pairs within one family (the segment crossing tool's). Every call is
// timed on its own; the figures printed after the run are p50 and p99 per
// call, the lines kept and the lines tested by the walk's expression per
// call, the index's build time and heap, and a digest of every call's output
// (the same digest before and after a change of the index or the screen
// shows the same output), which is also checked against the walk over the
// vertex array at the first cursors.
#include "carrier_screen_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "ZemLargeDrawings.h"
#include "model/ZemCarrierIndex.h"
#include "tools/ZemCrossingSearch.h"

namespace zembench {

namespace {

// The single polyline of the large drawings (see BuildLargeCases).
constexpr int kVertices = 1000000;
constexpr std::uint64_t kSeed = 107;
constexpr int kCursors = 2000;
// Calls per cursor: the rows take every call.
constexpr int kRounds = 5;
// Cursors whose output is compared with the walk's.
constexpr std::size_t kWalkChecks = 40;

struct ScreenFigures {
    bool bMeasured = false;
    double dBuildSeconds = 0.0;
    double dBytesPerLine = 0.0;
    std::size_t nLines = 0;  // of one sheet
    std::size_t nSheets = 0;
    std::size_t nSlabs = 0;
    std::vector<double> seconds;
    double dMeanKept = 0.0;
    double dMeanTested = 0.0;
    std::uint64_t nDigest = 0;
    std::size_t nWalkChecked = 0;
    std::size_t nWalkDiffer = 0;
};

ScreenFigures& Figures() {
    static ScreenFigures s_figures;
    return s_figures;
}

double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(k, values.size() - 1)];
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

void RunScreen(benchmark::State& state) {
    ScreenFigures& f = Figures();
    f = ScreenFigures{};
    const LargeDrawing drawing = WindingRows(kVertices, kSeed, kCursors);
    const std::vector<D_DOT>& dots = drawing.scene.polylines.front();
    const long nCount = static_cast<long>(dots.size());
    const long long nBytesBefore = LiveHeapBytes();
    const auto t0 = std::chrono::steady_clock::now();
    auto pIndex = std::make_unique<zem::CarrierIndex>(dots.data(), nCount);
    const auto t1 = std::chrono::steady_clock::now();
    const zem::CarrierIndex& index = *pIndex;
    f.dBuildSeconds = std::chrono::duration<double>(t1 - t0).count();
    f.nLines = index.LinesPerSheet();
    f.nSheets = index.Sheets().size();
    f.nSlabs = index.Slabs().size();
    f.dBytesPerLine = static_cast<double>(LiveHeapBytes() - nBytesBefore) / static_cast<double>(f.nLines);

    const double dRadius = drawing.dAperture;
    const double dUlps =
        zem::CarrierScreen::SecondRoleUlps(zem::CrossingReach::PartnerTerm(index.MaxIntercept(), index.MaxSlope()));
    std::vector<long> out(static_cast<std::size_t>(nCount)), walked(static_cast<std::size_t>(nCount));
    // The output against the walk's lines (the polyline has no vertical
    // segment, no steep one and no segment that is not finite).
    for (std::size_t c = 0; c < std::min(kWalkChecks, drawing.cursors.size()); ++c) {
        const zem::CarrierScreen screen(drawing.cursors[c], dRadius);
        double dMinGap = 0.0, dMaxSlope = 0.0;
        const long nWalked =
            zem::ScreenSegments(dots.data(), nCount, screen, dUlps, walked.data(), &dMinGap, &dMaxSlope);
        const long nOut = zem::ScreenCarriers(index, drawing.cursors[c], dRadius, screen, dUlps, out.data());
        ++f.nWalkChecked;
        if (nOut != nWalked || !std::equal(out.begin(), out.begin() + nOut, walked.begin())) ++f.nWalkDiffer;
    }
    long nKept = 0, nTested = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const D_DOT& cursor = drawing.cursors[i % drawing.cursors.size()];
        const zem::CarrierScreen screen(cursor, dRadius);
        const auto s0 = std::chrono::steady_clock::now();
        const long nOut = zem::ScreenCarriers(index, cursor, dRadius, screen, dUlps, out.data());
        const auto s1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        const double seconds = std::chrono::duration<double>(s1 - s0).count();
        state.SetIterationTime(seconds);
        f.seconds.push_back(seconds);
        if (i < drawing.cursors.size()) {
            // The first round: what is kept and tested, and the digest.
            nKept += nOut;
            zem::ScreenCarriersCounted(index, cursor, dRadius, screen, dUlps, out.data(), &nTested);
            f.nDigest = Mix(f.nDigest, static_cast<std::uint64_t>(nOut));
            for (long k = 0; k < nOut; ++k) f.nDigest = Mix(f.nDigest, static_cast<std::uint64_t>(out[k]));
        }
        ++i;
    }
    const auto nFirstRound = static_cast<double>(std::min(i, drawing.cursors.size()));
    f.dMeanKept = static_cast<double>(nKept) / nFirstRound;
    f.dMeanTested = static_cast<double>(nTested) / nFirstRound;
    f.bMeasured = true;
}

}  // namespace

void RegisterCarrierScreenBench() {
    benchmark::RegisterBenchmark("carrier screen/single polyline, 1,000,000 vertices", RunScreen)
        ->Iterations(static_cast<benchmark::IterationCount>(kCursors) * kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

void PrintCarrierScreenFigures() {
    const ScreenFigures& f = Figures();
    if (!f.bMeasured) return;
    std::printf(
        "\nCarrier screen alone, single polyline of %d vertices (%zu lines, %zu sheets, %zu slabs), %zu calls:\n",
        kVertices, f.nLines, f.nSheets, f.nSlabs, f.seconds.size());
    std::printf("  per call: p50 %.1f us, p99 %.1f us\n", Percentile(f.seconds, 0.5) * 1e6,
                Percentile(f.seconds, 0.99) * 1e6);
    std::printf("  per call: %.1f lines kept, %.1f lines tested by the walk's expression\n", f.dMeanKept,
                f.dMeanTested);
    std::printf("  index: built in %.0f ms, heap %.1f bytes per line\n", f.dBuildSeconds * 1e3, f.dBytesPerLine);
    std::printf("  output digest %016llx; same as the walk at %zu of %zu cursors\n",
                static_cast<unsigned long long>(f.nDigest), f.nWalkChecked - f.nWalkDiffer, f.nWalkChecked);
}

}  // namespace zembench
