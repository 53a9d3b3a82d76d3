// Snap on the library and on the reference tools, side by side; and the
// curves: every real drawing with its arcs, circles and bulged polyline
// segments as arcs under the set of all tools, beside the same drawing in
// chords under the full set.
//
// Each case is a scene, a list of cursor positions and an aperture; every
// row snaps each position once per implementation (a manager with the full
// tool set: the library's own, or the reference's, whose crossing tools pair
// everything), times every Snap on its own and counts the heap allocations
// it makes. After the Google Benchmark runs the table prints, per row, Snap
// p50 and p99 for both, their ratio, the allocations per Snap, and whether
// the two returned the same result at every position both snapped. A table
// of its own does the same for the curve cases, whose entities are zemsnap's
// host entities (with their exact inside rules), as zemsnap replay snaps
// them.
//
// Run through scripts/bench.sh (a Release build). Arguments go to Google
// Benchmark (--benchmark_filter=<regex> picks rows); ZEMSNAP_DRAWINGS names
// the folder of real drawings.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "ZemBenchPolyline.h"
#include "ZemLargeDrawings.h"
#include "carrier_screen_bench.h"
#include "ZemSnapMng/ZemSnapMng.h"
#include "reference/ZemReferenceHost.h"
#include "reference/ZemReferenceTools.h"
#include "tools/ZemPointTools.h"
#ifdef ZEMREF_HAVE_DRAWINGS
#include "host/ZemDxfImport.h"
#include "host/ZemHostEntities.h"
#include "reference/ZemReferenceDrawings.h"
#endif

// ---------------------------------------------------------------------------
// Every heap allocation of the program, counted.

namespace {
std::atomic<long> g_nAllocations{0};
std::atomic<long long> g_nLiveBytes{0};  // what the heap holds for the program, by usable size

// nAlign 0: the default alignment.
void* Allocate(std::size_t n, std::size_t nAlign = 0) {
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    // aligned_alloc takes a size that is a multiple of the alignment.
    void* p = nAlign == 0 ? std::malloc(n) : std::aligned_alloc(nAlign, (n + nAlign - 1) / nAlign * nAlign);
    if (p != nullptr) g_nLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void* AllocateOrThrow(std::size_t n, std::size_t nAlign = 0) {
    if (void* p = Allocate(n, nAlign)) return p;
    throw std::bad_alloc();
}
void Release(void* p) {
    if (p == nullptr) return;
    g_nLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

long long zembench::LiveHeapBytes() { return g_nLiveBytes.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
// The over-aligned forms (the carrier index's lines).
void* operator new(std::size_t n, std::align_val_t align) {
    return AllocateOrThrow(n, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t n, std::align_val_t align) {
    return AllocateOrThrow(n, static_cast<std::size_t>(align));
}
void* operator new(std::size_t n, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Allocate(n, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t n, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Allocate(n, static_cast<std::size_t>(align));
}
// Once these are inlined, g++ takes a pointer from the replaced operator new
// for one that new allocated and warns that free releases it; both sides are
// malloc and free here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using zemref::Outcome;
using zemref::Scene;
using zemref::TracePlan;

constexpr double kPi = 3.141592653589793;

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }

private:
    std::mt19937_64 m_engine;
};

// One case of the table: a scene snapped at positions, by one or both
// implementations (the reference on the first referencePositions only, when
// it is slow).
struct BenchCase {
    std::string name;
    std::string size;  // what the scene holds, for the table
    Scene scene;
    std::vector<D_DOT> cursors;
    double dAperture = 1.0;
    bool bLibrary = true;
    bool bAllTools = false;               // the set of all tools instead of the full set
    std::size_t nReferencePositions = 0;  // 0: the reference does not run
    std::size_t nScanPositions = 0;       // > 0: the library also runs with the buffer's index off
    std::vector<bool> onGeometry;         // per cursor, for the cases that tell
    bool bBlockedPolylines = false;       // polylines as CZemBenchPolyline (the large drawings)
};

// Which implementation a row runs: the library (its spatial index on), the
// reference tool set, or the library with the index switched off.
enum class Impl { Library, Reference, Scan };

struct RowResult {
    std::vector<double> seconds;
    std::vector<long> allocations;
    std::vector<Outcome> outcomes;
    std::map<std::string, long> winners;
};

struct CaseResults {
    RowResult library;
    RowResult reference;
    RowResult scan;
};

std::vector<BenchCase>& Cases() {
    static std::vector<BenchCase> s_cases;
    return s_cases;
}

std::map<std::string, CaseResults>& Results() {
    static std::map<std::string, CaseResults> s_results;
    return s_results;
}

// The scene in a manager, with the tool set of one implementation.
class Loaded {
public:
    Loaded(const BenchCase& benchCase, Impl impl) {
        const bool bReference = impl == Impl::Reference;
        if (benchCase.bAllTools && bReference)
            zemref::SetReferenceAllSnapTool(m_manager);
        else if (benchCase.bAllTools)
            m_manager.SetAllSnapTool();
        else if (bReference)
            zemref::SetReferenceFullSnapTool(m_manager);
        if (impl == Impl::Scan) m_manager.GetSnapBuffer()->SetSpatialIndex(FALSE);
        CZemSnapTracePoint::s_dAngleStep = benchCase.scene.dAngleStep;
        if (benchCase.bBlockedPolylines)
            zembench::LoadBlockedScene(m_manager, benchCase.scene, m_traceTool.get());
        else
            zemref::LoadScene(m_manager, benchCase.scene, m_traceTool.get());
    }
    CZemSnapManager& manager() { return m_manager; }

private:
    zemref::OwnedTool m_traceTool{RUNTIME_CLASS(CZemPortPntSnapTool)};
    CZemSnapManager m_manager;
};

// The reference's warm-up: it builds nothing lazily, so a few Snaps settle
// its scratch storage and caches.
constexpr std::size_t kReferenceWarmUp = 20;

// Snaps the first n cursors in turn, once per benchmark iteration, each Snap
// timed on its own, after an untimed warm-up over the first nWarmUp of them;
// the first n rounds go into the row. The library's rows warm up on all n:
// what the library builds lazily (a long polyline's carrier index, on the
// fourth ask of a crossing tool; its walks before that) is a one-time cost,
// measured with the index's own figures, not a Snap's, and where few cursors
// reach a crossing tool it would otherwise come well after a short warm-up.
// On the large drawings a whole pass evicts what it touched long before the
// same cursor comes again, so caches are no warmer for it.
void TimeSnaps(benchmark::State& state, CZemSnapManager& manager, const std::vector<D_DOT>& cursors, std::size_t n,
               std::size_t nWarmUp, double dAperture, RowResult& row) {
    row = RowResult{};
    for (std::size_t i = 0; i < std::min(n, nWarmUp); ++i) {
        D_DOT cursor = cursors[i];
        CZemBaseSnapTool* pTool = nullptr;
        manager.Snap(&cursor, dAperture, &pTool);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        D_DOT cursor = cursors[i % n];
        CZemBaseSnapTool* pTool = nullptr;
        const long nBefore = g_nAllocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        const enum_ZemSnapType type = manager.Snap(&cursor, dAperture, &pTool);
        const auto t1 = std::chrono::steady_clock::now();
        const long nAfter = g_nAllocations.load(std::memory_order_relaxed);
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        if (row.seconds.size() < n) {
            row.seconds.push_back(seconds);
            row.allocations.push_back(nAfter - nBefore);
            row.outcomes.push_back(zemref::CaptureSnap(manager, type, pTool));
            ++row.winners[row.outcomes.back().bSnapped ? row.outcomes.back().toolClass : "(no snap)"];
        }
        ++i;
    }
}

void RunRow(benchmark::State& state, std::size_t nCase, Impl impl) {
    const BenchCase& benchCase = Cases()[nCase];
    Loaded loaded(benchCase, impl);
    const std::size_t n = impl == Impl::Reference ? benchCase.nReferencePositions
                          : impl == Impl::Scan    ? benchCase.nScanPositions
                                                  : benchCase.cursors.size();
    CaseResults& results = Results()[benchCase.name];
    RowResult& row = impl == Impl::Reference ? results.reference : impl == Impl::Scan ? results.scan : results.library;
    TimeSnaps(state, loaded.manager(), benchCase.cursors, n, impl == Impl::Reference ? kReferenceWarmUp : n,
              benchCase.dAperture, row);
    CZemSnapTracePoint::s_dAngleStep = 90.0;
}

// ---------------------------------------------------------------------------
// The cases.

// A polyline that winds back and forth through the cursor's region: long
// segments from x = -20 to x = 60 and back, each a step of 0.02 higher than
// the last with a jitter of up to 1.5 steps, so that some neighbours cross
// and most do not. Its vertices and midpoints lie far from the cursors; a
// cursor meets tens of segments within its aperture of 1.
std::vector<D_DOT> WindingPolyline(int nVertices, Rng& rng) {
    std::vector<D_DOT> vertices;
    const double step = 0.02;
    for (int i = 0; i < nVertices; ++i)
        vertices.push_back(D_DOT{i % 2 == 0 ? -20.0 : 60.0, i * step + rng.Uniform(-1.5, 1.5) * step});
    return vertices;
}

// Cursors in the middle of the winding band, away from vertices and midpoints.
std::vector<D_DOT> WindingCursors(int nVertices, int nCursors, Rng& rng) {
    const double height = nVertices * 0.02;
    std::vector<D_DOT> cursors;
    for (int i = 0; i < nCursors; ++i)
        cursors.push_back(D_DOT{rng.Uniform(-2.0, 2.0), height * 0.5 + rng.Uniform(-20.0, 20.0)});
    return cursors;
}

// Seven tracking points at vertices of the winding polyline in the band.
std::vector<TracePlan> WindingTraces(int nVertices) {
    std::vector<TracePlan> traces;
    const int nMiddle = nVertices / 2;
    for (int k = 0; k < 7; ++k) {
        TracePlan trace;
        trace.nLine = 0;
        trace.lSection = nMiddle - 600 + k * 200 + (k % 2);
        traces.push_back(trace);
    }
    return traces;
}

BenchCase WindingCase(int nVertices, bool bTraces, bool bReference) {
    Rng rng(11);
    BenchCase c;
    c.name = std::string(bTraces ? "winding polyline + 7 tracking points, " : "winding polyline, ") +
             std::to_string(nVertices) + " vertices";
    c.size = std::to_string(nVertices - 1) + " segments";
    c.scene.polylines.push_back(WindingPolyline(nVertices, rng));
    if (bTraces) c.scene.traces = WindingTraces(nVertices);
    c.cursors = WindingCursors(nVertices, 2000, rng);
    c.nReferencePositions = bReference ? 200 : 0;
    return c;
}

// A chord of the aperture circle that passes 0.97 to 0.995 of the aperture
// from the cursor at the origin, with both ends outside the circle and its
// midpoint too (beyond one end when bReversed).
std::vector<D_DOT> ApertureChord(Rng& rng, bool bReversed) {
    const double a = rng.Uniform(0.0, 2.0 * kPi);
    const double h = rng.Uniform(0.97, 0.995);
    const double half = std::sqrt(1.0 - h * h);
    double t0 = -half - 0.05, t1 = 3.0 * half + 0.1;
    if (bReversed) {
        t0 = -t0;
        t1 = -t1;
    }
    auto at = [&](double t) { return D_DOT{h * std::cos(a) - t * std::sin(a), h * std::sin(a) + t * std::cos(a)}; };
    return {at(t0), at(t1)};
}

// 1,000 segments inside the aperture square that cross one another inside
// the aperture circle while their vertices and midpoints stay outside it:
// chords that pass at 0.97 to 0.995 of the aperture from the cursor, so the
// vertex and midpoint tools find nothing and the crossing tool decides.
BenchCase ChordCase() {
    Rng rng(13);
    BenchCase c;
    c.name = "1,000 segments crossing inside the aperture";
    c.size = "1000 segments";
    for (int i = 0; i < 1000; ++i) c.scene.polylines.push_back(ApertureChord(rng, i % 2 == 1));
    for (int i = 0; i < 2000; ++i) c.cursors.push_back(D_DOT{rng.Uniform(-2e-4, 2e-4), rng.Uniform(-2e-4, 2e-4)});
    c.nReferencePositions = 500;
    return c;
}

// 500 segments and 500 arcs, all crossing one another inside the aperture
// circle with their ends, midpoints, centers and quadrant points outside
// it: chords as in the segment case, and arcs of circles of radius 2 to 10
// that pass at 0.97 to 0.995 of the aperture from the cursor, from 10
// degrees before their nearest point to 50 after it (no axis within 20
// degrees of it), snapped with the set of all tools. The crossing tool
// decides among some 500,000 pairs of every kind.
BenchCase CurveChordCase() {
    Rng rng(29);
    BenchCase c;
    c.name = "1,000 segments and arcs crossing inside the aperture";
    c.size = "500 segments, 500 arcs";
    c.bAllTools = true;
    for (int i = 0; i < 500; ++i) c.scene.polylines.push_back(ApertureChord(rng, i % 2 == 1));
    while (c.scene.arcs.size() < 500) {
        const double a = rng.Uniform(0.0, 2.0 * kPi);
        const double toAxis = std::fabs(std::remainder(a, 0.5 * kPi));
        if (toAxis < 20.0 * kPi / 180.0) continue;
        const double h = rng.Uniform(0.97, 0.995);
        zemref::ArcPlan arc;
        arc.dRadius = rng.Uniform(2.0, 10.0);
        // The center beyond the nearest point, so the circle bulges away.
        arc.center = D_DOT{(h + arc.dRadius) * std::cos(a), (h + arc.dRadius) * std::sin(a)};
        const double nearestDeg = (a + kPi) * 180.0 / kPi;
        arc.dStartDeg = nearestDeg - 10.0;
        arc.dSweepDeg = 60.0;
        c.scene.arcs.push_back(arc);
    }
    for (int i = 0; i < 2000; ++i) c.cursors.push_back(D_DOT{rng.Uniform(-2e-4, 2e-4), rng.Uniform(-2e-4, 2e-4)});
    c.nReferencePositions = 100;
    return c;
}

// 1,000 short segments tangled around the cursor: the vertex tool wins
// before any crossing is looked for.
BenchCase TangleCase() {
    Rng rng(17);
    BenchCase c;
    c.name = "1,000 short segments tangled in the aperture";
    c.size = "1000 segments";
    for (int i = 0; i < 1000; ++i) {
        const D_DOT p{rng.Uniform(-0.9, 0.9), rng.Uniform(-0.9, 0.9)};
        const double a = rng.Uniform(0.0, 2.0 * kPi);
        const double len = rng.Uniform(0.05, 0.3);
        c.scene.polylines.push_back({p, D_DOT{p.x + len * std::cos(a), p.y + len * std::sin(a)}});
    }
    for (int i = 0; i < 2000; ++i) c.cursors.push_back(D_DOT{rng.Uniform(-0.3, 0.3), rng.Uniform(-0.3, 0.3)});
    c.nReferencePositions = 500;
    c.nScanPositions = 2000;
    return c;
}

// Seven tracking points with a 1-degree step (360 polar lines each), each at
// the end of its own short polyline far from every cursor, so that no entity
// is a candidate; cursors near a polar line or near the crossing of two.
BenchCase PolarCase() {
    Rng rng(19);
    BenchCase c;
    c.name = "7 tracking points, 1-degree polar step";
    c.size = "2520 polar lines";
    c.scene.dAngleStep = 1.0;
    std::vector<D_DOT> points;
    for (int k = 0; k < 7; ++k) {
        const D_DOT p{rng.Uniform(-50.0, 50.0), rng.Uniform(-50.0, 50.0)};
        const double a = rng.Uniform(0.0, 2.0 * kPi);
        c.scene.polylines.push_back({D_DOT{p.x - 0.5 * std::cos(a), p.y - 0.5 * std::sin(a)}, p});
        TracePlan trace;
        trace.nLine = k;
        trace.lSection = 1;
        c.scene.traces.push_back(trace);
        points.push_back(p);
    }
    auto farFromAll = [&](const D_DOT& q) {
        for (const D_DOT& p : points)
            if (std::hypot(q.x - p.x, q.y - p.y) < 3.0) return false;
        return std::fabs(q.x) < 90.0 && std::fabs(q.y) < 90.0;
    };
    while (c.cursors.size() < 2000) {
        const int k = rng.Int(0, 6);
        const double a = rng.Int(0, 359) * kPi / 180.0;
        D_DOT q;
        if (rng.Int(0, 1) == 0) {
            const double t = rng.Uniform(5.0, 80.0), off = rng.Uniform(-0.8, 0.8);
            q = D_DOT{points[k].x + t * std::cos(a) - off * std::sin(a),
                      points[k].y + t * std::sin(a) + off * std::cos(a)};
        } else {
            const int m = (k + rng.Int(1, 6)) % 7;
            const double b = rng.Int(0, 359) * kPi / 180.0;
            // points[k] + s (cos a, sin a) = points[m] + u (cos b, sin b)
            const double det = std::cos(a) * -std::sin(b) - std::sin(a) * -std::cos(b);
            if (std::fabs(det) < 1e-3) continue;
            const double dx = points[m].x - points[k].x, dy = points[m].y - points[k].y;
            const double s = (dx * -std::sin(b) - dy * -std::cos(b)) / det;
            const double r = rng.Uniform(0.0, 0.8), w = rng.Uniform(0.0, 2.0 * kPi);
            q = D_DOT{points[k].x + s * std::cos(a) + r * std::cos(w), points[k].y + s * std::sin(a) + r * std::sin(w)};
        }
        if (farFromAll(q)) c.cursors.push_back(q);
    }
    c.nReferencePositions = 200;
    return c;
}

#ifdef ZEMREF_HAVE_DRAWINGS
// A real drawing with 10,000 cursors near its vertices and crossings, at an
// aperture of 5 pixels of a 1000-pixel view of the whole drawing.
BenchCase DrawingCase(const zemref::Drawing& drawing) {
    BenchCase c;
    c.name = drawing.name;
    long nSegments = 0;
    for (const auto& polyline : drawing.scene.polylines)
        nSegments += polyline.size() > 1 ? static_cast<long>(polyline.size()) - 1 : 0;
    c.size = std::to_string(drawing.scene.polylines.size()) + " polylines, " + std::to_string(nSegments) + " segments";
    c.scene = drawing.scene;
    const double size = std::max(drawing.extent.maxX - drawing.extent.minX, drawing.extent.maxY - drawing.extent.minY);
    c.dAperture = 5.0 * size / 1000.0;
    Rng rng(std::hash<std::string>()(drawing.name));
    std::vector<const std::vector<D_DOT>*> polylines;
    for (const auto& polyline : drawing.scene.polylines)
        if (polyline.size() >= 2) polylines.push_back(&polyline);
    // Crossings: found by the library's own crossing tool around points on
    // the drawing's segments (the reference agrees; the test proves it).
    CZemSnapManager finder;
    finder.RemoveAllTool();
    finder.AppendTool(CRuntimeClass::FromName("CZemLineIntersectSnapTool"));
    zemref::OwnedTool traceTool(RUNTIME_CLASS(CZemPortPntSnapTool));
    zemref::LoadScene(finder, drawing.scene, traceTool.get());
    while (c.cursors.size() < 10000 && !polylines.empty()) {
        const auto& polyline = *polylines[static_cast<std::size_t>(rng.Int(0, static_cast<int>(polylines.size()) - 1))];
        const std::size_t i = static_cast<std::size_t>(rng.Int(0, static_cast<int>(polyline.size()) - 2));
        D_DOT base = polyline[i];
        const int mode = rng.Int(0, 9);
        if (mode >= 4) {
            const double t = rng.Uniform(0.0, 1.0);
            base = D_DOT{polyline[i].x + t * (polyline[i + 1].x - polyline[i].x),
                         polyline[i].y + t * (polyline[i + 1].y - polyline[i].y)};
            if (mode >= 6) {
                D_DOT probe = base;
                CZemBaseSnapTool* pTool = nullptr;
                if (finder.Snap(&probe, c.dAperture * 6.0, &pTool) != SNAPTYPE_NONE)
                    base = *finder.GetSnapResult()->GetPosition();
            }
        }
        const double r = rng.Uniform(0.0, 1.5) * c.dAperture, w = rng.Uniform(0.0, 2.0 * kPi);
        c.cursors.push_back(D_DOT{base.x + r * std::cos(w), base.y + r * std::sin(w)});
    }
    c.nReferencePositions = c.cursors.size();
    return c;
}
#endif

// A generated large drawing, run with the index and without it (the scan),
// on polylines that keep block bounds for their inside rule, as a real host's
// long polylines do.
BenchCase LargeCase(const std::string& name, const std::string& size, zembench::LargeDrawing drawing,
                    std::size_t nScanPositions) {
    BenchCase c;
    c.name = name;
    c.size = size;
    c.scene = std::move(drawing.scene);
    c.cursors = std::move(drawing.cursors);
    c.onGeometry = std::move(drawing.onGeometry);
    c.dAperture = drawing.dAperture;
    c.nScanPositions = std::min(nScanPositions, c.cursors.size());
    c.bBlockedPolylines = true;
    return c;
}

std::string Count(std::size_t n) {
    std::string text = std::to_string(n);
    for (int i = static_cast<int>(text.size()) - 3; i > 0; i -= 3) text.insert(static_cast<std::size_t>(i), ",");
    return text;
}

std::size_t Segments(const Scene& scene) {
    std::size_t n = 0;
    for (const auto& polyline : scene.polylines) n += polyline.size() > 1 ? polyline.size() - 1 : 0;
    return n;
}

void BuildLargeCases(std::vector<BenchCase>& cases) {
    zembench::LargeDrawing grid = zembench::SegmentGrid(1000, 101, 2000);
    const std::size_t nGrid = grid.scene.polylines.size();
    cases.push_back(LargeCase("grid of short segments", Count(nGrid) + " segments", std::move(grid), 200));
    zembench::LargeDrawing city = zembench::City(125, 103, 2000);
    const std::string citySize =
        Count(city.scene.polylines.size()) + " polylines, " + Count(Segments(city.scene)) + " segments";
    cases.push_back(LargeCase("city map", citySize, std::move(city), 200));
    cases.push_back(LargeCase("single polyline", "1,000,000 vertices", zembench::WindingRows(1000000, 107, 2000), 200));
    zembench::LargeDrawing tracked = zembench::TrackedScatter(1000, 109, 2000);
    cases.push_back(
        LargeCase("7 tracking points at 1 degree, 1,000 segments", "2520 polar lines", std::move(tracked), 2000));
}

#ifdef ZEMREF_HAVE_DRAWINGS
// ---------------------------------------------------------------------------
// The curves: a drawing imported with its arcs, circles and bulged polyline
// segments as arcs and snapped with the set of all tools, beside the same
// drawing imported in chords and snapped with the full set, at the same
// cursors: 10,000 near the drawing's vertices, segments and points and,
// where it has arcs, as many near their centers, ends, midpoints, quadrant
// points and curves, and where it has bulged segments, 2,000 more near
// those arcs alone. The aperture is 5 pixels of a 1000-pixel view of the
// whole drawing.
struct CurveCase {
    std::string name;
    zemsnap::Geometry chords;  // the full set snaps these
    zemsnap::Geometry arcs;    // the set of all tools these
    std::size_t nBulgeArcs = 0;
    std::vector<D_DOT> cursors;
    double dAperture = 1.0;
};

std::vector<CurveCase>& CurveCases() {
    static std::vector<CurveCase> s_cases;
    return s_cases;
}

std::map<std::string, CaseResults>& CurveResults() {  // library: all tools on arcs; reference: full set on chords
    static std::map<std::string, CaseResults> s_results;
    return s_results;
}

std::vector<D_DOT> CurveCursors(const zemsnap::Geometry& g, const std::vector<std::size_t>& bulgeArcs, double dAperture,
                                Rng& rng) {
    std::vector<D_DOT> cursors;
    const auto near = [&](const D_DOT& base) {
        const double r = rng.Uniform(0.0, 1.5) * dAperture, w = rng.Uniform(0.0, 2.0 * kPi);
        cursors.push_back(D_DOT{base.x + r * std::cos(w), base.y + r * std::sin(w)});
    };
    const auto random = [&](std::size_t n) { return static_cast<std::size_t>(rng.Int(0, static_cast<int>(n) - 1)); };
    std::vector<const std::vector<D_DOT>*> polylines;
    for (const auto& polyline : g.polylines)
        if (polyline.size() >= 2) polylines.push_back(&polyline);
    const std::size_t nStraight = 10000;
    const std::size_t nCurved = g.arcs.empty() ? 0 : 10000;
    const std::size_t nBulged = bulgeArcs.empty() ? 0 : 2000;
    while (cursors.size() < nStraight && (!polylines.empty() || !g.points.empty())) {
        if (polylines.empty() || (!g.points.empty() && rng.Int(0, 9) == 0)) {
            near(g.points[random(g.points.size())]);
            continue;
        }
        const auto& polyline = *polylines[random(polylines.size())];
        const std::size_t i = random(polyline.size() - 1);
        const double t = rng.Int(0, 9) < 4 ? 0.0 : rng.Uniform(0.0, 1.0);
        near(D_DOT{polyline[i].x + t * (polyline[i + 1].x - polyline[i].x),
                   polyline[i].y + t * (polyline[i + 1].y - polyline[i].y)});
    }
    while (cursors.size() < nStraight + nCurved + nBulged) {
        const bool bBulge = cursors.size() >= nStraight + nCurved;
        const zemsnap::Arc& arc = g.arcs[bBulge ? bulgeArcs[random(bulgeArcs.size())] : random(g.arcs.size())];
        const double sweep = zemsnap::ArcSweep(arc);
        const double start = arc.bFull ? 0.0 : arc.startDeg;
        const int mode = rng.Int(0, 9);
        if (mode < 2) {
            near(arc.center);
            continue;
        }
        // An end, the midpoint or a quadrant point, else anywhere on the arc.
        double degrees = start + rng.Uniform(0.0, sweep);
        if (mode < 5) degrees = start + sweep * rng.Int(0, 2) / 2.0;
        if (mode == 5) degrees = 90.0 * rng.Int(0, 3);
        const double t = degrees * kPi / 180.0;
        near(D_DOT{arc.center.x + arc.radius * std::cos(t), arc.center.y + arc.radius * std::sin(t)});
    }
    return cursors;
}

void BuildCurveCases() {
    const char* pFolder = std::getenv("ZEMSNAP_DRAWINGS");
    std::vector<std::string> refused;
    for (const zemref::Drawing& drawing : zemref::LoadDrawings(pFolder != nullptr ? pFolder : "", &refused)) {
        const std::string path = std::string(pFolder) + "/" + drawing.name;
        CurveCase c;
        c.name = drawing.name;
        zemsnap::DxfImportOptions options;
        options.curves = zemsnap::Curves::Chords;
        c.chords = zemsnap::ImportDxfFile(path, options, nullptr);
        options.curves = zemsnap::Curves::Arcs;
        zemsnap::DxfImportReport report;
        c.arcs = zemsnap::ImportDxfFile(path, options, &report);
        c.nBulgeArcs = report.bulgeArcs.size();
        const double size =
            std::max(drawing.extent.maxX - drawing.extent.minX, drawing.extent.maxY - drawing.extent.minY);
        c.dAperture = 5.0 * size / 1000.0;
        Rng rng(std::hash<std::string>()(drawing.name) + 1);
        c.cursors = CurveCursors(c.arcs, report.bulgeArcs, c.dAperture, rng);
        CurveCases().push_back(std::move(c));
    }
}

void RunCurveRow(benchmark::State& state, std::size_t nCase, bool bArcs) {
    const CurveCase& curveCase = CurveCases()[nCase];
    const zemsnap::Geometry& g = bArcs ? curveCase.arcs : curveCase.chords;
    CZemSnapManager manager;
    if (bArcs) manager.SetAllSnapTool();
    CZemSnapBuffer& buffer = *manager.GetSnapBuffer();
    for (std::size_t i = 0; i < g.points.size(); ++i) zemsnap::AddHostPoint(buffer, static_cast<int>(i), g.points[i]);
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
        zemsnap::AddHostPolyline(buffer, static_cast<int>(i), g.polylines[i]);
    for (std::size_t i = 0; i < g.arcs.size(); ++i) zemsnap::AddHostArc(buffer, static_cast<int>(i), g.arcs[i]);
    CaseResults& results = CurveResults()[curveCase.name];
    TimeSnaps(state, manager, curveCase.cursors, curveCase.cursors.size(), curveCase.cursors.size(),
              curveCase.dAperture, bArcs ? results.library : results.reference);
}

#endif

void BuildCases() {
    std::vector<BenchCase>& cases = Cases();
    BuildLargeCases(cases);
    cases.push_back(WindingCase(100000, false, false));
    cases.push_back(WindingCase(5000, false, true));
    cases.push_back(WindingCase(100000, true, false));
    cases.push_back(WindingCase(5000, true, true));
    cases.push_back(ChordCase());
    cases.push_back(CurveChordCase());
    cases.push_back(TangleCase());
    cases.push_back(PolarCase());
#ifdef ZEMREF_HAVE_DRAWINGS
    const char* pFolder = std::getenv("ZEMSNAP_DRAWINGS");
    std::vector<std::string> refused;
    for (const zemref::Drawing& drawing : zemref::LoadDrawings(pFolder != nullptr ? pFolder : "", &refused))
        cases.push_back(DrawingCase(drawing));
    for (const std::string& why : refused) std::fprintf(stderr, "skipped %s\n", why.c_str());
#endif
}

// ---------------------------------------------------------------------------
// The table.

double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t k = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size()))) - 1;
    return values[std::min(k, values.size() - 1)];
}

std::string Micro(double seconds) {
    char text[32];
    const double us = seconds * 1e6;
    if (us >= 10000.0)
        std::snprintf(text, sizeof text, "%.1f ms", us / 1000.0);
    else if (us >= 1000.0)
        std::snprintf(text, sizeof text, "%.2f ms", us / 1000.0);
    else
        std::snprintf(text, sizeof text, "%.1f us", us);
    return text;
}

double Mean(const std::vector<long>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (long v : values) sum += static_cast<double>(v);
    return sum / static_cast<double>(values.size());
}

void PrintTable() {
    std::printf(
        "\n| case | size | library p50 | library p99 | reference p50 | reference p99 | ratio p50 | ratio p99 "
        "| allocations per Snap (library / reference) | same results |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const BenchCase& benchCase : Cases()) {
        const auto found = Results().find(benchCase.name);
        // The large drawings have a table of their own.
        if (found == Results().end() || (benchCase.nScanPositions > 0 && benchCase.nReferencePositions == 0)) continue;
        const RowResult& lib = found->second.library;
        const RowResult& ref = found->second.reference;
        const double lib50 = Percentile(lib.seconds, 0.50), lib99 = Percentile(lib.seconds, 0.99);
        std::string refCells = "— | —", ratioCells = "— | —", allocs, same = "—";
        char text[160];
        if (!ref.seconds.empty()) {
            const double ref50 = Percentile(ref.seconds, 0.50), ref99 = Percentile(ref.seconds, 0.99);
            refCells = Micro(ref50) + " | " + Micro(ref99);
            std::snprintf(text, sizeof text, "%.1fx | %.1fx", ref50 / lib50, ref99 / lib99);
            ratioCells = text;
            std::size_t nSame = 0;
            const std::size_t n = std::min(lib.outcomes.size(), ref.outcomes.size());
            for (std::size_t i = 0; i < n; ++i) nSame += lib.outcomes[i] == ref.outcomes[i] ? 1 : 0;
            std::snprintf(text, sizeof text, "%s (%zu of %zu)", nSame == n ? "yes" : "NO", nSame, n);
            same = text;
            std::snprintf(text, sizeof text, "%.1f / %.1f", Mean(lib.allocations), Mean(ref.allocations));
        } else {
            std::snprintf(text, sizeof text, "%.1f / —", Mean(lib.allocations));
        }
        allocs = text;
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", benchCase.name.c_str(), benchCase.size.c_str(),
                    Micro(lib50).c_str(), Micro(lib99).c_str(), refCells.c_str(), ratioCells.c_str(), allocs.c_str(),
                    same.c_str());
    }
    std::printf("\nWinning tools (library), per case:\n");
    for (const BenchCase& benchCase : Cases()) {
        const auto found = Results().find(benchCase.name);
        if (found == Results().end()) continue;
        std::printf("  %s:", benchCase.name.c_str());
        for (const auto& [tool, count] : found->second.library.winners) std::printf(" %s %ld;", tool.c_str(), count);
        std::printf("\n");
    }
}

// Library (index on) against the scan (index off), per case that has scan
// rows; p50 and p99 over all cursors, on geometry and in empty space.
void PrintScaleTable() {
    std::printf(
        "\n| case | size | cursors | index p50 | index p99 | scan p50 | scan p99 | ratio p50 | ratio p99 | allocations "
        "per Snap (index / scan) | same results |\n");
    std::printf("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const BenchCase& benchCase : Cases()) {
        const auto found = Results().find(benchCase.name);
        if (found == Results().end() || found->second.scan.seconds.empty() || found->second.library.seconds.empty())
            continue;
        const RowResult& lib = found->second.library;
        const RowResult& scan = found->second.scan;
        for (int part = 0; part < 3; ++part) {
            const char* label = part == 0 ? "all" : part == 1 ? "on geometry" : "empty space";
            auto select = [&](const RowResult& row, std::vector<double>* pSeconds, std::vector<long>* pAllocs) {
                for (std::size_t i = 0; i < row.seconds.size(); ++i) {
                    if (part != 0 && (i >= benchCase.onGeometry.size() || benchCase.onGeometry[i] != (part == 1)))
                        continue;
                    pSeconds->push_back(row.seconds[i]);
                    pAllocs->push_back(row.allocations[i]);
                }
            };
            std::vector<double> libSeconds, scanSeconds;
            std::vector<long> libAllocs, scanAllocs;
            select(lib, &libSeconds, &libAllocs);
            select(scan, &scanSeconds, &scanAllocs);
            if (libSeconds.empty() || scanSeconds.empty()) continue;
            const double l50 = Percentile(libSeconds, 0.5), l99 = Percentile(libSeconds, 0.99);
            const double s50 = Percentile(scanSeconds, 0.5), s99 = Percentile(scanSeconds, 0.99);
            std::size_t nSame = 0, nCompared = 0;
            for (std::size_t i = 0; i < std::min(lib.outcomes.size(), scan.outcomes.size()); ++i) {
                if (part != 0 && (i >= benchCase.onGeometry.size() || benchCase.onGeometry[i] != (part == 1))) continue;
                ++nCompared;
                nSame += lib.outcomes[i] == scan.outcomes[i] ? 1 : 0;
            }
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %.0fx | %.0fx | %.1f / %.1f | %s (%zu of %zu) |\n",
                        benchCase.name.c_str(), benchCase.size.c_str(), label, Micro(l50).c_str(), Micro(l99).c_str(),
                        Micro(s50).c_str(), Micro(s99).c_str(), s50 / l50, s99 / l99, Mean(libAllocs), Mean(scanAllocs),
                        nSame == nCompared ? "yes" : "NO", nSame, nCompared);
        }
    }
}

// Building the index for a million entities, its memory, and one update.
struct IndexFigures {
    bool bMeasured = false;
    std::size_t nEntities = 0;
    double dBuildSeconds = 0.0;
    double dBytesPerEntity = 0.0;
    std::vector<double> updateSeconds;      // UpdateLineAt
    std::vector<double> snapAfterUpdate;    // the Snap right after one update
    std::vector<double> snapWithoutUpdate;  // the same cursors, nothing updated
};

IndexFigures& Figures() {
    static IndexFigures s_figures;
    return s_figures;
}

void MeasureIndex(benchmark::State& state) {
    IndexFigures& f = Figures();
    for (auto _ : state) {
        zembench::LargeDrawing grid = zembench::SegmentGrid(1000, 101, 2000);
        zemref::OwnedTool traceTool(RUNTIME_CLASS(CZemPortPntSnapTool));
        CZemSnapManager manager;
        CZemSnapBuffer& buffer = *manager.GetSnapBuffer();
        buffer.SetSpatialIndex(FALSE);
        zemref::LoadScene(manager, grid.scene, traceTool.get());
        f.nEntities = grid.scene.polylines.size();
        D_DOT cursor = grid.cursors[0];
        CZemBaseSnapTool* pTool = nullptr;
        manager.Snap(&cursor, grid.dAperture, &pTool);  // warm, without the index

        // Switching on lists every entity as changed; the next Snap reads
        // their bounds and packs the tree.
        const long long nBytesBefore = g_nLiveBytes.load();
        const auto t0 = std::chrono::steady_clock::now();
        buffer.SetSpatialIndex(TRUE);
        manager.Snap(&cursor, grid.dAperture, &pTool);
        const auto t1 = std::chrono::steady_clock::now();
        f.dBuildSeconds = std::chrono::duration<double>(t1 - t0).count();
        f.dBytesPerEntity = static_cast<double>(g_nLiveBytes.load() - nBytesBefore) / static_cast<double>(f.nEntities);

        // One entity moves to the cursor's cell and is reported; the next
        // Snap reads it and puts it into the tree.
        std::uint64_t state64 = 12345;
        for (int k = 0; k < 1000; ++k) {
            state64 = state64 * 6364136223846793005ULL + 1442695040888963407ULL;
            const int i = static_cast<int>((state64 >> 33) % static_cast<std::uint64_t>(f.nEntities));
            auto* pLine = static_cast<CZemRefPolyline*>(buffer.GetLineAt(i));
            D_DOT at = grid.cursors[static_cast<std::size_t>(k) % grid.cursors.size()];
            std::vector<D_DOT> moved = {D_DOT{at.x - 0.2, at.y}, D_DOT{at.x + 0.2, at.y + 0.1}};
            D_DOT probe = at;
            const auto s0 = std::chrono::steady_clock::now();
            manager.Snap(&probe, grid.dAperture, &pTool);
            const auto s1 = std::chrono::steady_clock::now();
            pLine->Set(pLine->m_nId, moved, false);
            const auto u0 = std::chrono::steady_clock::now();
            buffer.UpdateLineAt(i);
            const auto u1 = std::chrono::steady_clock::now();
            probe = at;
            manager.Snap(&probe, grid.dAperture, &pTool);
            const auto u2 = std::chrono::steady_clock::now();
            f.snapWithoutUpdate.push_back(std::chrono::duration<double>(s1 - s0).count());
            f.updateSeconds.push_back(std::chrono::duration<double>(u1 - u0).count());
            f.snapAfterUpdate.push_back(std::chrono::duration<double>(u2 - u1).count());
        }
        f.bMeasured = true;
        state.SetIterationTime(f.dBuildSeconds);
    }
}

void PrintIndexFigures() {
    const IndexFigures& f = Figures();
    if (!f.bMeasured) return;
    std::printf("\nIndex of the %s-segment grid:\n", Count(f.nEntities).c_str());
    std::printf("  build (switching on, then the first Snap reads every bound and packs the tree): %.0f ms\n",
                f.dBuildSeconds * 1e3);
    std::printf("  heap held by the index: %.1f bytes per entity\n", f.dBytesPerEntity);
    std::printf("  UpdateLineAt: p50 %s, p99 %s\n", Micro(Percentile(f.updateSeconds, 0.5)).c_str(),
                Micro(Percentile(f.updateSeconds, 0.99)).c_str());
    std::printf("  Snap after one update: p50 %s, p99 %s (the same cursors without an update: p50 %s, p99 %s)\n",
                Micro(Percentile(f.snapAfterUpdate, 0.5)).c_str(), Micro(Percentile(f.snapAfterUpdate, 0.99)).c_str(),
                Micro(Percentile(f.snapWithoutUpdate, 0.5)).c_str(),
                Micro(Percentile(f.snapWithoutUpdate, 0.99)).c_str());
}

#ifdef ZEMREF_HAVE_DRAWINGS
void PrintCurveTable() {
    if (CurveResults().empty()) return;
    std::printf(
        "\n| drawing | arcs (bulged segments among them) | cursors | full set on chords p50 | p99 | all tools on arcs "
        "p50 | p99 | ratio p99 (arcs / chords) | allocations per Snap (chords / arcs) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const CurveCase& curveCase : CurveCases()) {
        const auto found = CurveResults().find(curveCase.name);
        if (found == CurveResults().end()) continue;
        const RowResult& arcs = found->second.library;
        const RowResult& chords = found->second.reference;
        if (arcs.seconds.empty() || chords.seconds.empty()) continue;
        const double chords99 = Percentile(chords.seconds, 0.99), arcs99 = Percentile(arcs.seconds, 0.99);
        std::printf("| %s | %zu (%zu) | %zu | %s | %s | %s | %s | %.2fx | %.1f / %.1f |\n", curveCase.name.c_str(),
                    curveCase.arcs.arcs.size(), curveCase.nBulgeArcs, curveCase.cursors.size(),
                    Micro(Percentile(chords.seconds, 0.50)).c_str(), Micro(chords99).c_str(),
                    Micro(Percentile(arcs.seconds, 0.50)).c_str(), Micro(arcs99).c_str(), arcs99 / chords99,
                    Mean(chords.allocations), Mean(arcs.allocations));
    }
    std::printf("\nWinning tools, all tools on arcs, per drawing:\n");
    for (const CurveCase& curveCase : CurveCases()) {
        const auto found = CurveResults().find(curveCase.name);
        if (found == CurveResults().end()) continue;
        std::printf("  %s:", curveCase.name.c_str());
        for (const auto& [tool, count] : found->second.library.winners) std::printf(" %s %ld;", tool.c_str(), count);
        std::printf("\n");
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    BuildCases();
#ifdef ZEMREF_HAVE_DRAWINGS
    BuildCurveCases();
    for (std::size_t i = 0; i < CurveCases().size(); ++i) {
        const CurveCase& curveCase = CurveCases()[i];
        for (bool bArcs : {false, true}) {
            const std::string row = std::string(bArcs ? "curves/all tools on arcs/" : "curves/full set on chords/");
            benchmark::RegisterBenchmark((row + curveCase.name).c_str(),
                                         [i, bArcs](benchmark::State& state) { RunCurveRow(state, i, bArcs); })
                ->Iterations(static_cast<benchmark::IterationCount>(curveCase.cursors.size()))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
#endif
    for (std::size_t i = 0; i < Cases().size(); ++i) {
        const BenchCase& benchCase = Cases()[i];
        if (benchCase.bLibrary) {
            benchmark::RegisterBenchmark(("library/" + benchCase.name).c_str(),
                                         [i](benchmark::State& state) { RunRow(state, i, Impl::Library); })
                ->Iterations(static_cast<benchmark::IterationCount>(benchCase.cursors.size()))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        if (benchCase.nScanPositions > 0) {
            benchmark::RegisterBenchmark(("scan/" + benchCase.name).c_str(),
                                         [i](benchmark::State& state) { RunRow(state, i, Impl::Scan); })
                ->Iterations(static_cast<benchmark::IterationCount>(benchCase.nScanPositions))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        if (benchCase.nReferencePositions > 0) {
            benchmark::RegisterBenchmark(("reference/" + benchCase.name).c_str(),
                                         [i](benchmark::State& state) { RunRow(state, i, Impl::Reference); })
                ->Iterations(static_cast<benchmark::IterationCount>(benchCase.nReferencePositions))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("index/build and update, 1M-segment grid", MeasureIndex)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    zembench::RegisterCarrierScreenBench();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    PrintScaleTable();
    PrintIndexFigures();
    zembench::PrintCarrierScreenFigures();
#ifdef ZEMREF_HAVE_DRAWINGS
    PrintCurveTable();
#endif
    return 0;
}
