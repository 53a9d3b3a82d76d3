// The library's crossing tools against the reference tools (tests/reference):
// the same success or failure, the same tool, the same entities and sections
// in the same order, the same position to the last bit, the same snap type.
//
// Every check runs the cursor twice: through two managers holding the same
// scene, one with the library's full tool set and one with the reference set
// (so the tool order, the candidate filter and the tracking lines are the
// manager's own), and through each of the pruned tools directly (vertex, midpoint, foot and the six crossing tools),
// the library tool and its reference twin on the same candidates and tracking points (so every crossing tool is
// compared even where an earlier tool of the set would have won). Directly, every polyline of a generated scene is a
// candidate, also far from the cursor.
//
// Scenes are generated per family (random, near-parallel, near-vertical,
// grids and ties, segments stopping short, tracking points, huge and tiny
// coordinates, non-finite coordinates, steep slopes, dense tangles), each
// scene with tracking points or not, and each cursor with an aperture that is
// random, or exactly the distance of the nearest crossing (no snap) or the
// next double above it (a snap). The real drawings under ZEMSNAP_DRAWINGS are
// snapped at cursors near their vertices and segments, with a 5-pixel
// aperture at full view and larger ones, and tracking points at vertices.
//
// Size, set by environment variables (the defaults keep the suite quick, also
// under the sanitizers):
//   ZEMSNAP_DIFFERENTIAL_SCENES    scenes per family (default 300; 10 families)
//   ZEMSNAP_DIFFERENTIAL_CURSORS   cursors per scene (default 3)
//   ZEMSNAP_DIFFERENTIAL_POSITIONS cursors per real drawing (default 60)
//   ZEMSNAP_DIFFERENTIAL_SEED      base seed (default 20261222)
// A long run by hand, for instance:
//   ZEMSNAP_DIFFERENTIAL_SCENES=100000 ZEMSNAP_DIFFERENTIAL_POSITIONS=20000
//   build/tests/differential/zemsnap_differential_tests
// A mismatch names the family, the scene's seed, the cursor and the aperture
// (as hexadecimal doubles), enough to regenerate it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "differential/differential_support.h"
#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "reference/ZemReferenceHost.h"
#include "reference/ZemReferenceTools.h"
#include "tools/ZemLineFootTool.h"
#include "tools/ZemLineIntersectTool.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemTraceIntersectToolsInternal.h"
#include "tools/ZemTraceLineIntersectToolsInternal.h"
#ifdef ZEMREF_HAVE_DRAWINGS
#include "reference/ZemReferenceDrawings.h"
#endif

namespace {

using zemref::Outcome;
using zemref::Scene;
using zemref::TracePlan;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using zemdiff::EnvCount;
using zemdiff::Hex;
using zemdiff::Rng;

// Two managers holding one scene: the library's tool set and the reference's.
class ManagerPair {
public:
    ManagerPair() { zemref::SetReferenceFullSnapTool(m_reference); }

    void Load(const Scene& scene) {
        m_scene = scene;
        CZemSnapTracePoint::s_dAngleStep = scene.dAngleStep;
        zemref::LoadScene(m_library, scene, m_traceTool.get());
        zemref::LoadScene(m_reference, scene, m_traceTool.get());
    }
    void SetTraces(const std::vector<TracePlan>& traces) {
        m_scene.traces = traces;
        zemref::SetTraces(m_library, m_scene, traces, m_traceTool.get());
        zemref::SetTraces(m_reference, m_scene, traces, m_traceTool.get());
    }

    const Scene& scene() const { return m_scene; }
    CZemSnapManager& library() { return m_library; }
    CZemSnapManager& reference() { return m_reference; }

private:
    // The tracking points' results name this tool; it outlives both managers.
    zemref::OwnedTool m_traceTool{RUNTIME_CLASS(CZemPortPntSnapTool)};
    CZemSnapManager m_library;
    CZemSnapManager m_reference;
    Scene m_scene;
};

// The pruned tools and their reference twins, created once.
struct ToolTwins {
    ToolTwins() {
        const CRuntimeClass* const classes[] = {
            RUNTIME_CLASS(CZemPortPntSnapTool),
            RUNTIME_CLASS(CZemMidPntSnapTool),
            RUNTIME_CLASS(CZemNearLineFootSnapTool),
            RUNTIME_CLASS(CZemLineIntersectSnapTool),
            RUNTIME_CLASS(CZemExtendLineIntersectSnapTool),
            RUNTIME_CLASS(CZemPoleLineIntersectSnapTool),
            RUNTIME_CLASS(CZemPoleExtIntersectSnapTool),
            RUNTIME_CLASS(CZemPoleIntersectSnapTool),
            RUNTIME_CLASS(CZemExtIntersectSnapTool),
        };
        for (const CRuntimeClass* pClass : classes) {
            library.push_back(std::make_unique<zemref::OwnedTool>(pClass));
            reference.push_back(std::make_unique<zemref::OwnedTool>(zemref::ReferenceClassOf(pClass)));
        }
    }
    std::vector<std::unique_ptr<zemref::OwnedTool>> library;
    std::vector<std::unique_ptr<zemref::OwnedTool>> reference;
};

ToolTwins& Twins() {
    static ToolTwins s_twins;
    return s_twins;
}

// Compares one cursor and counts; prints the first few mismatches in full.
class Checker {
public:
    explicit Checker(std::string context) : m_context(std::move(context)) {}
    ~Checker() {
        if (m_nMismatches > 0)
            ADD_FAILURE() << m_context << ": " << m_nMismatches << " mismatches in " << m_nChecks << " checks";
    }

    long checks() const { return m_nChecks; }
    long mismatches() const { return m_nMismatches; }

    // The manager pair at the cursor, then every crossing tool directly with
    // the library manager's candidates (every entity when bAllCandidates,
    // else those whose IsInsideRect accepts the aperture square) and its
    // tracking points.
    void Check(ManagerPair& pair, D_DOT cursor, double dAperture, bool bAllCandidates, const std::string& where) {
        Compare(zemref::SnapOnce(pair.library(), cursor, dAperture),
                zemref::SnapOnce(pair.reference(), cursor, dAperture), "Snap", where, cursor, dAperture);

        CZemSnapBuffer* pBuffer = pair.library().GetSnapBuffer();
        CZemSnapPointList points(10);
        CZemSnapLineList lines(10);
        D_RECT rect{cursor.x - dAperture, cursor.y - dAperture, cursor.x + dAperture, cursor.y + dAperture};
        for (int i = 0; i < pBuffer->GetPointCount(); ++i)
            if (bAllCandidates || pBuffer->GetPointAt(i)->IsInsideRect(&rect)) points.AddTail(pBuffer->GetPointAt(i));
        for (int i = 0; i < pBuffer->GetLineCount(); ++i)
            if (bAllCandidates || pBuffer->GetLineAt(i)->IsInsideRect(&rect)) lines.AddTail(pBuffer->GetLineAt(i));
        CZemTracePointList* pTraces = pair.library().GetSnapTraceBuffer()->GetTracePointList();
        ToolTwins& twins = Twins();
        for (std::size_t t = 0; t < twins.library.size(); ++t) {
            CZemSnapResult libraryResult;
            CZemSnapResult referenceResult;
            D_DOT c1 = cursor, c2 = cursor;
            const int n1 = twins.library[t]->get()->OnSnap(&c1, dAperture, &points, &lines, pTraces, &libraryResult);
            const int n2 =
                twins.reference[t]->get()->OnSnap(&c2, dAperture, &points, &lines, pTraces, &referenceResult);
            Compare(zemref::CaptureTool(n1, libraryResult), zemref::CaptureTool(n2, referenceResult),
                    twins.library[t]->get()->GetRuntimeClass()->m_lpszClassName, where, cursor, dAperture);
        }
    }

private:
    void Compare(const Outcome& library, const Outcome& reference, const char* what, const std::string& where,
                 D_DOT cursor, double dAperture) {
        ++m_nChecks;
        if (library == reference) return;
        if (++m_nMismatches > 5) return;
        ADD_FAILURE() << m_context << " " << where << " " << what << " cursor (" << Hex(cursor.x) << ", "
                      << Hex(cursor.y) << ") aperture " << Hex(dAperture) << "\n  library:   " << library.Describe()
                      << "\n  reference: " << reference.Describe();
    }

    std::string m_context;
    long m_nChecks = 0;
    long m_nMismatches = 0;
};

// ---------------------------------------------------------------------------
// Scene generation. Coordinates are o + s * u with u of order 1.

struct Frame {
    double s = 1.0;
    D_DOT o{0.0, 0.0};
    D_DOT At(double u, double v) const { return D_DOT{o.x + s * u, o.y + s * v}; }
};

Frame RandomFrame(Rng& rng) {
    Frame frame;
    frame.s = rng.Decade(-3.0, 5.0);
    const double offsets[] = {0.0, 0.0, 1e3, -2.5e6, 1e9};
    const double off = offsets[rng.Int(0, 4)];
    frame.o = D_DOT{off * rng.Uniform(-1.0, 1.0), off * rng.Uniform(-1.0, 1.0)};
    return frame;
}

std::vector<D_DOT> RandomPolyline(Rng& rng, const Frame& frame, int nVertices, double extent) {
    std::vector<D_DOT> vertices;
    for (int i = 0; i < nVertices; ++i) {
        if (i > 0 && rng.Chance(0.08)) {
            vertices.push_back(vertices.back());  // a repeated vertex: a zero-length segment
            continue;
        }
        vertices.push_back(frame.At(rng.Uniform(-extent, extent), rng.Uniform(-extent, extent)));
    }
    return vertices;
}

const std::vector<double>& AngleSteps() {
    static const std::vector<double> steps = {90.0,  90.0,  90.0,  45.0, 30.0, 15.0, 7.0,   13.3,
                                              100.0, 360.0, 400.0, 22.5, 60.0, 72.0, 120.0, 1.0 / 0.3};
    return steps;
}

// Up to nMax tracking points at vertices of the scene's polylines (some off
// the vertex, some with a point entity, a few without a line).
void AddTraces(Rng& rng, Scene* pScene, int nMax) {
    if (pScene->polylines.empty()) return;
    const int n = rng.Int(1, nMax);
    for (int i = 0; i < n; ++i) {
        TracePlan trace;
        trace.nLine = rng.Int(0, static_cast<int>(pScene->polylines.size()) - 1);
        const auto& vertices = pScene->polylines[static_cast<std::size_t>(trace.nLine)];
        trace.lSection = vertices.empty() ? 0 : rng.Int(0, static_cast<int>(vertices.size()) - 1);
        if (rng.Chance(0.1)) {
            trace.bAtVertex = false;
            const D_DOT v = vertices.empty() ? D_DOT{0.0, 0.0} : vertices[static_cast<std::size_t>(trace.lSection)];
            trace.position = rng.Around(v, 1.0 + std::fabs(v.x) * 1e-3);
        }
        if (rng.Chance(0.03)) trace.nLine = -1;
        if (!pScene->points.empty() && rng.Chance(0.1))
            trace.nPoint = rng.Int(0, static_cast<int>(pScene->points.size()) - 1);
        pScene->traces.push_back(trace);
    }
}

void MaybeTraces(Rng& rng, Scene* pScene, double p) {
    pScene->dAngleStep = rng.Pick(AngleSteps());
    if (rng.Chance(p)) AddTraces(rng, pScene, 7);
}

Scene MakeRandom(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    Scene scene;
    const int nLines = rng.Int(1, 6);
    for (int i = 0; i < nLines; ++i) scene.polylines.push_back(RandomPolyline(rng, *pFrame, rng.Int(1, 10), 1.0));
    if (rng.Chance(0.3)) scene.points.push_back(pFrame->At(rng.Uniform(-1, 1), rng.Uniform(-1, 1)));
    MaybeTraces(rng, &scene, 0.5);
    return scene;
}

// A base segment and copies turned by tiny angles, moved by tiny distances
// and reversed: nearly parallel pairs, crossing far away or not at all.
Scene MakeNearParallel(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    Scene scene;
    const double angles[] = {0.0, 1e-15, -1e-12, 1e-10, 1e-9, -1e-8, 2e-8, 1e-7, -1e-5, 1e-3};
    const int nCopies = rng.Int(2, 6);
    const double a0 = rng.Uniform(0.0, 3.14159);
    const double len = rng.Uniform(0.5, 2.0);
    for (int i = 0; i < nCopies; ++i) {
        const double a = a0 + angles[rng.Int(0, 9)] * (rng.Chance(0.5) ? 1.0 : -1.0);
        const double shift = rng.Chance(0.5) ? 0.0 : rng.Decade(-12.0, -1.0) * (rng.Chance(0.5) ? 1.0 : -1.0);
        const double t0 = rng.Uniform(-0.3, 0.3);
        D_DOT p = pFrame->At(t0 * std::cos(a0) - shift * std::sin(a0), t0 * std::sin(a0) + shift * std::cos(a0));
        D_DOT q{p.x + pFrame->s * len * std::cos(a), p.y + pFrame->s * len * std::sin(a)};
        if (rng.Chance(0.5)) std::swap(p, q);
        scene.polylines.push_back({p, q});
    }
    if (rng.Chance(0.5)) scene.polylines.push_back(RandomPolyline(rng, *pFrame, rng.Int(2, 5), 1.0));
    MaybeTraces(rng, &scene, 0.4);
    return scene;
}

// Segments whose x difference sits around the axis tolerance.
Scene MakeNearVertical(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    pFrame->s = rng.Decade(-2.0, 3.0);
    Scene scene;
    const double tol = static_cast<double>(1e-8f);
    const std::vector<double> dxs = {0.0,  1e-12, 5e-9, tol, std::nextafter(tol, 0.0), std::nextafter(tol, 1.0), 1e-8,
                                     2e-8, 1e-7,  1e-6, 1e-3};
    const int n = rng.Int(2, 7);
    for (int i = 0; i < n; ++i) {
        const double x = pFrame->o.x + pFrame->s * rng.Uniform(-1.0, 1.0);
        const double y = pFrame->o.y + pFrame->s * rng.Uniform(-1.0, 1.0);
        const double dx = rng.Pick(dxs) * (rng.Chance(0.5) ? 1.0 : -1.0);
        const double dy = pFrame->s * rng.Uniform(0.2, 2.0) * (rng.Chance(0.5) ? 1.0 : -1.0);
        if (rng.Chance(0.3)) {
            scene.polylines.push_back({D_DOT{x, y}, D_DOT{x + dx, y + dy}, D_DOT{x + dx + dy, y + dy}});
        } else {
            scene.polylines.push_back({D_DOT{x, y}, D_DOT{x + dx, y + dy}});
        }
    }
    scene.polylines.push_back(RandomPolyline(rng, *pFrame, rng.Int(2, 4), 1.0));
    MaybeTraces(rng, &scene, 0.4);
    return scene;
}

// Axis-parallel grids, symmetric X's and duplicated polylines: crossings at
// exactly equal distances, where the first pair must win.
Scene MakeGrid(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    pFrame->o = D_DOT{std::round(pFrame->o.x), std::round(pFrame->o.y)};
    Scene scene;
    const int nx = rng.Int(1, 4), ny = rng.Int(1, 4);
    for (int i = 0; i < nx; ++i) {
        const double x = i - (nx - 1) * 0.5;
        std::vector<D_DOT> line = {pFrame->At(x, -3.0), pFrame->At(x, 3.0)};
        if (rng.Chance(0.5)) std::swap(line[0], line[1]);
        scene.polylines.push_back(line);
    }
    for (int j = 0; j < ny; ++j) {
        const double y = j - (ny - 1) * 0.5;
        std::vector<D_DOT> line = {pFrame->At(-3.0, y), pFrame->At(3.0, y)};
        if (rng.Chance(0.5)) std::swap(line[0], line[1]);
        scene.polylines.push_back(line);
    }
    if (rng.Chance(0.5)) {
        const double r = rng.Pick(std::vector<double>{0.5, 1.0, 2.0});
        scene.polylines.push_back({pFrame->At(-r, -r), pFrame->At(r, r)});
        scene.polylines.push_back({pFrame->At(-r, r), pFrame->At(r, -r)});
    }
    const int nDuplicates = rng.Int(0, 2);
    for (int i = 0; i < nDuplicates; ++i) scene.polylines.push_back(rng.Pick(scene.polylines));
    std::shuffle(scene.polylines.begin(), scene.polylines.end(),
                 std::mt19937(static_cast<unsigned>(rng.Int(0, 1 << 30))));
    if (rng.Chance(0.4)) {
        // Tracking points on a grid: their polar lines cross at equal distances.
        scene.dAngleStep = rng.Pick(std::vector<double>{90.0, 45.0});
        for (int k = 0; k < rng.Int(1, 4); ++k) {
            TracePlan trace;
            trace.nLine = rng.Int(0, static_cast<int>(scene.polylines.size()) - 1);
            trace.lSection = rng.Int(0, 1);
            scene.traces.push_back(trace);
        }
    } else {
        MaybeTraces(rng, &scene, 0.3);
    }
    return scene;
}

// Short segments that stop before a long one: their crossing with it lies on
// their own extension, found only when the short one comes first.
Scene MakeStubs(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    Scene scene;
    const double a = rng.Uniform(0.0, 3.14159);
    const D_DOT dir{std::cos(a), std::sin(a)};
    const D_DOT normal{-dir.y, dir.x};
    std::vector<std::vector<D_DOT>> stubs;
    const int n = rng.Int(1, 6);
    for (int i = 0; i < n; ++i) {
        const double t = rng.Uniform(-1.0, 1.0);
        const double gap = rng.Pick(std::vector<double>{0.0, 1e-9, 1e-3, 0.05, 0.3}) * (rng.Chance(0.5) ? 1 : -1);
        const double len = rng.Uniform(0.05, 0.8);
        const double b = rng.Uniform(-0.8, 0.8);
        const D_DOT sd{normal.x * std::cos(b) + dir.x * std::sin(b), normal.y * std::cos(b) + dir.y * std::sin(b)};
        D_DOT p = pFrame->At(dir.x * t + sd.x * gap, dir.y * t + sd.y * gap);
        D_DOT q{p.x + pFrame->s * len * sd.x, p.y + pFrame->s * len * sd.y};
        if (rng.Chance(0.5)) std::swap(p, q);
        stubs.push_back({p, q});
    }
    std::vector<D_DOT> base = {pFrame->At(-1.5 * dir.x, -1.5 * dir.y), pFrame->At(1.5 * dir.x, 1.5 * dir.y)};
    const int at = rng.Int(0, static_cast<int>(stubs.size()));
    stubs.insert(stubs.begin() + at, base);
    scene.polylines = stubs;
    MaybeTraces(rng, &scene, 0.4);
    return scene;
}

// Tracking points first: several, with small and odd steps, few segments.
Scene MakeTracking(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    Scene scene;
    const int nLines = rng.Int(1, 5);
    for (int i = 0; i < nLines; ++i) scene.polylines.push_back(RandomPolyline(rng, *pFrame, rng.Int(2, 6), 1.5));
    // Fine steps make hundreds of lines per tracking point and the reference
    // pairs them all; a few such scenes here, more in a long run.
    const double fine[] = {1.0, 0.7, 2.0, 3.0};
    if (rng.Chance(0.02)) {
        scene.dAngleStep = fine[rng.Int(0, 3)];
        AddTraces(rng, &scene, 2);
    } else {
        scene.dAngleStep = rng.Pick(AngleSteps());
        AddTraces(rng, &scene, 7);
    }
    return scene;
}

// Huge and tiny magnitudes, down to subnormal products and up to overflow.
Scene MakeExtreme(Rng& rng, Frame* pFrame) {
    Frame frame;
    const double scales[] = {1e-300, 1e-200, 1e-150, 1e-20, 1e20, 1e150, 1e200, 1e300, 1e307};
    frame.s = scales[rng.Int(0, 8)];
    const double offsets[] = {0.0, 0.0, 1.0, 1e-300, 1e10, 1e150, 1e300, -1e307};
    frame.o = D_DOT{offsets[rng.Int(0, 7)], offsets[rng.Int(0, 7)]};
    *pFrame = frame;
    Scene scene;
    const int nLines = rng.Int(1, 5);
    for (int i = 0; i < nLines; ++i) scene.polylines.push_back(RandomPolyline(rng, frame, rng.Int(2, 6), 1.0));
    MaybeTraces(rng, &scene, 0.4);
    return scene;
}

// NaN and infinite coordinates mixed into ordinary geometry.
Scene MakeNonFinite(Rng& rng, Frame* pFrame) {
    Scene scene = MakeRandom(rng, pFrame);
    const double bad[] = {kNaN, kInf, -kInf, 1e308, -1.7e308};
    for (auto& polyline : scene.polylines) {
        for (auto& v : polyline) {
            if (rng.Chance(0.15)) v.x = bad[rng.Int(0, 4)];
            if (rng.Chance(0.15)) v.y = bad[rng.Int(0, 4)];
        }
    }
    if (rng.Chance(0.3)) scene.points.push_back(D_DOT{kNaN, 0.0});
    for (auto& trace : scene.traces) {
        if (rng.Chance(0.2)) {
            trace.bAtVertex = false;
            trace.position = D_DOT{bad[rng.Int(0, 4)], pFrame->o.y};
        }
    }
    return scene;
}

// Steep segments: slopes near the largest doubles (and beyond, as infinity),
// intercepts that overflow.
Scene MakeSteep(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    pFrame->s = rng.Decade(-1.0, 2.0);
    Scene scene;
    const int n = rng.Int(2, 6);
    for (int i = 0; i < n; ++i) {
        const double x = pFrame->o.x + pFrame->s * rng.Uniform(-1.0, 1.0);
        const double y = pFrame->o.y + pFrame->s * rng.Uniform(-1.0, 1.0);
        const double dx = rng.Pick(std::vector<double>{1e-8, 2e-8, 1e-4, 1.0, 2.0}) * (rng.Chance(0.5) ? 1 : -1);
        const double dy =
            rng.Pick(std::vector<double>{1e8, 1e100, 1e290, 1e300, 1e307, 1.7e308}) * (rng.Chance(0.5) ? 1 : -1);
        if (rng.Chance(0.5))
            scene.polylines.push_back({D_DOT{x, y - dy * 0.5}, D_DOT{x + dx, y + dy * 0.5}});
        else
            scene.polylines.push_back({D_DOT{x, y}, D_DOT{x + dx, y + dy}});
    }
    scene.polylines.push_back(RandomPolyline(rng, *pFrame, rng.Int(2, 5), 1.0));
    MaybeTraces(rng, &scene, 0.4);
    return scene;
}

// Many short segments crossing one another near the cursor, and chords that
// pass just inside the aperture with their ends and midpoints outside it.
Scene MakeDense(Rng& rng, Frame* pFrame) {
    *pFrame = RandomFrame(rng);
    Scene scene;
    const int n = rng.Int(10, 45);
    for (int i = 0; i < n; ++i) {
        if (rng.Chance(0.5)) {
            const D_DOT p = rng.Around(pFrame->o, pFrame->s);
            const double a = rng.Uniform(0.0, 6.283185307179586);
            const double len = pFrame->s * rng.Uniform(0.05, 0.5);
            scene.polylines.push_back({p, D_DOT{p.x + len * std::cos(a), p.y + len * std::sin(a)}});
        } else {
            const double a = rng.Uniform(0.0, 6.283185307179586);
            const double h = rng.Uniform(0.9, 1.05);
            const double c = std::sqrt(std::max(0.0, 1.0 - std::min(h, 1.0) * std::min(h, 1.0)));
            const double t0 = -c - rng.Uniform(0.0, 0.1), t1 = 3.0 * c + rng.Uniform(0.0, 0.2);
            auto at = [&](double t) {
                return pFrame->At(h * std::cos(a) - t * std::sin(a), h * std::sin(a) + t * std::cos(a));
            };
            scene.polylines.push_back({at(t0), at(t1)});
        }
    }
    MaybeTraces(rng, &scene, 0.3);
    return scene;
}

// ---------------------------------------------------------------------------
// Cursors and apertures.

// Crossings of random segment pairs of the scene, as the kernel computes them.
bool RandomCrossing(Rng& rng, const Scene& scene, D_DOT* pOut) {
    std::vector<std::pair<const D_DOT*, long>> segments;
    for (const auto& polyline : scene.polylines)
        for (std::size_t i = 0; i + 1 < polyline.size(); ++i) segments.emplace_back(&polyline[i], 0);
    if (segments.size() < 2) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int i = rng.Int(0, static_cast<int>(segments.size()) - 1);
        const int j = rng.Int(0, static_cast<int>(segments.size()) - 1);
        if (i == j) continue;
        CZemAnalyzeLine a, b;
        if (!zem::SetAnalyzeLine(segments[i].first, segments[i].first + 1, ANALYZELINE_SEGMENT, &a)) continue;
        if (!zem::SetAnalyzeLine(segments[j].first, segments[j].first + 1, ANALYZELINE_SEGMENT, &b)) continue;
        if (zem::IntersectAnalyzeLine(&a, &b, pOut)) return true;
        if (zem::IntersectAnalyzeLine(&b, &a, pOut)) return true;
    }
    return false;
}

D_DOT TracePosition(const Scene& scene, const TracePlan& trace) {
    if (trace.nLine >= 0 && trace.bAtVertex) {
        const auto& vertices = scene.polylines[static_cast<std::size_t>(trace.nLine)];
        if (trace.lSection >= 0 && trace.lSection < static_cast<long>(vertices.size()))
            return vertices[static_cast<std::size_t>(trace.lSection)];
    }
    return trace.position;
}

D_DOT PickCursor(Rng& rng, const Scene& scene, const Frame& frame) {
    const double jitter = frame.s * rng.Decade(-13.0, 0.0);
    const int kind = rng.Int(0, 9);
    D_DOT base = frame.o;
    if (kind <= 2 && !scene.polylines.empty()) {
        const auto& polyline = rng.Pick(scene.polylines);
        if (!polyline.empty()) base = rng.Pick(polyline);
    } else if (kind <= 5) {
        D_DOT crossing;
        if (RandomCrossing(rng, scene, &crossing)) base = crossing;
    } else if (kind <= 7 && !scene.traces.empty()) {
        const TracePlan& trace = rng.Pick(scene.traces);
        base = TracePosition(scene, trace);
        if (rng.Chance(0.7)) {
            // Along one of its polar lines.
            const double step = scene.dAngleStep > 0.0 ? scene.dAngleStep : 90.0;
            const double angle = step * rng.Int(0, std::max(0, static_cast<int>(360.0 / std::max(step, 1.0)) - 1));
            const double t = frame.s * rng.Uniform(-2.0, 2.0);
            const double r = angle / 180.0 * 3.141592653589793;
            base = D_DOT{base.x + t * std::cos(r), base.y + t * std::sin(r)};
        }
    } else {
        base = frame.At(rng.Uniform(-1.5, 1.5), rng.Uniform(-1.5, 1.5));
    }
    if (!std::isfinite(base.x) || !std::isfinite(base.y)) base = frame.o;
    return rng.Chance(0.25) ? base : rng.Around(base, jitter);
}

double PickAperture(Rng& rng, const Frame& frame) {
    const int kind = rng.Int(0, 19);
    if (kind == 0) return 0.0;
    if (kind == 1) return -1.0;
    if (kind == 2) return kNaN;
    if (kind == 3) return kInf;
    if (kind == 4) return 1e300;
    return frame.s * rng.Decade(-6.0, 0.7);
}

// The distance of the nearest crossing a random reference crossing tool
// finds at the cursor, when it finds one.
bool NearestCrossingDistance(Rng& rng, ManagerPair& pair, D_DOT cursor, double* pDistance) {
    CZemSnapBuffer* pBuffer = pair.library().GetSnapBuffer();
    CZemSnapPointList points(10);
    CZemSnapLineList lines(10);
    for (int i = 0; i < pBuffer->GetLineCount(); ++i) lines.AddTail(pBuffer->GetLineAt(i));
    CZemTracePointList* pTraces = pair.library().GetSnapTraceBuffer()->GetTracePointList();
    ToolTwins& twins = Twins();
    const std::size_t t = static_cast<std::size_t>(rng.Int(0, static_cast<int>(twins.reference.size()) - 1));
    CZemSnapResult result;
    D_DOT c = cursor;
    if (!twins.reference[t]->get()->OnSnap(&c, 1.7e307, &points, &lines, pTraces, &result)) return false;
    *pDistance = zem::CalcDotDistance(result.GetPosition(), &cursor);
    return std::isfinite(*pDistance);
}

using Generator = Scene (*)(Rng&, Frame*);

struct Family {
    const char* name;
    Generator make;
};

void RunFamily(const Family& family, int nFamily) {
    const long nScenes = EnvCount("ZEMSNAP_DIFFERENTIAL_SCENES", 300);
    const long nCursors = EnvCount("ZEMSNAP_DIFFERENTIAL_CURSORS", 3);
    const long seed = EnvCount("ZEMSNAP_DIFFERENTIAL_SEED", 20261222);
    const double savedStep = CZemSnapTracePoint::s_dAngleStep;
    Checker checker(family.name);
    ManagerPair pair;
    for (long i = 0; i < nScenes && checker.mismatches() <= 5; ++i) {
        const std::uint64_t sceneSeed = static_cast<std::uint64_t>(seed) * 1000003u +
                                        static_cast<std::uint64_t>(nFamily) * 7919u +
                                        static_cast<std::uint64_t>(i) * 2654435761u;
        Rng rng(sceneSeed);
        Frame frame;
        Scene scene = family.make(rng, &frame);
        scene.bAlwaysInside = rng.Chance(0.3);
        pair.Load(scene);
        // Fine polar steps make thousands of lines; a few cursors suffice.
        const long nHere = scene.dAngleStep < 5.0 && !scene.traces.empty() ? 2 : nCursors;
        for (long k = 0; k < nHere; ++k) {
            const D_DOT cursor = PickCursor(rng, scene, frame);
            double dAperture = PickAperture(rng, frame);
            double dNearest = 0.0;
            if (rng.Chance(0.3) && NearestCrossingDistance(rng, pair, cursor, &dNearest))
                dAperture = rng.Chance(0.5) ? dNearest : std::nextafter(dNearest, kInf);
            checker.Check(pair, cursor, dAperture, true,
                          "scene seed " + std::to_string(sceneSeed) + " cursor " + std::to_string(k));
        }
    }
    CZemSnapTracePoint::s_dAngleStep = savedStep;
    std::printf("[ differential ] %s: %ld checks, %ld mismatches\n", family.name, checker.checks(),
                checker.mismatches());
}

const Family kFamilies[] = {
    {"random", MakeRandom},
    {"near-parallel", MakeNearParallel},
    {"near-vertical", MakeNearVertical},
    {"grid-and-ties", MakeGrid},
    {"stubs", MakeStubs},
    {"tracking", MakeTracking},
    {"extreme", MakeExtreme},
    {"non-finite", MakeNonFinite},
    {"steep", MakeSteep},
    {"dense", MakeDense},
};

class GeneratedScenes : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedScenes, LibraryMatchesReference) { RunFamily(kFamilies[GetParam()], GetParam()); }

INSTANTIATE_TEST_SUITE_P(Families, GeneratedScenes,
                         ::testing::Range(0, static_cast<int>(sizeof(kFamilies) / sizeof(kFamilies[0]))),
                         [](const ::testing::TestParamInfo<int>& param) {
                             std::string name = kFamilies[param.param].name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A few hand-made scenes where pruning is most delicate, checked at many
// cursors each: a crossing that the earlier segment reaches only by its
// extension, far from the segment itself; a pair so ill-conditioned that its
// computed crossing lands far from the true one; many equal distances.
TEST(DifferentialScenes, DelicateCasesMatchReference) {
    Checker checker("delicate");
    ManagerPair pair;
    Rng rng(7);
    std::vector<Scene> scenes;
    {
        Scene scene;  // the earlier segment stops far short of the later one
        scene.polylines = {{D_DOT{0.0, 0.0}, D_DOT{1.0, 0.0}}, {D_DOT{50.0, -1.0}, D_DOT{50.0, 1.0}}};
        scenes.push_back(scene);
    }
    {
        Scene scene;  // nearly parallel: the computed crossing is far off
        scene.polylines = {{D_DOT{0.0, 0.0}, D_DOT{1e6, 1.0}},
                           {D_DOT{0.0, 1e-9}, D_DOT{1e6, 1.0 + 3e-9}},
                           {D_DOT{5e5, -1.0}, D_DOT{5e5 + 1e-9, 1.0}}};
        scenes.push_back(scene);
    }
    {
        Scene scene;  // eight segments through one point: every pair ties
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.141592653589793 / 8.0;
            scene.polylines.push_back({D_DOT{-std::cos(a), -std::sin(a)}, D_DOT{std::cos(a), std::sin(a)}});
        }
        scene.dAngleStep = 45.0;
        scene.traces = {TracePlan{0, 0, -1, true, {}}, TracePlan{0, 1, -1, true, {}}};
        scenes.push_back(scene);
    }
    for (const Scene& scene : scenes) {
        pair.Load(scene);
        Frame frame;
        frame.s = 1.0;
        for (int k = 0; k < 300; ++k) {
            const D_DOT cursor = PickCursor(rng, scene, frame);
            checker.Check(pair, cursor, frame.s * rng.Decade(-9.0, 2.0), true, "cursor " + std::to_string(k));
        }
    }
    CZemSnapTracePoint::s_dAngleStep = 90.0;
}

#ifdef ZEMREF_HAVE_DRAWINGS

using zemdiff::DrawingNames;

class RealDrawings : public ::testing::TestWithParam<std::string> {};

TEST_P(RealDrawings, LibraryMatchesReference) {
    const std::string folder = zemref::DrawingsFolder();
    std::vector<std::string> refused;
    std::vector<zemref::Drawing> drawings = zemref::LoadDrawings(folder, &refused, GetParam());
    if (drawings.empty()) GTEST_SKIP() << "no drawing " << GetParam() << " under '" << folder << "'";
    const zemref::Drawing& drawing = drawings.front();
    const long nPositions = EnvCount("ZEMSNAP_DIFFERENTIAL_POSITIONS", 60);
    const double savedStep = CZemSnapTracePoint::s_dAngleStep;
    Checker checker(drawing.name);
    ManagerPair pair;
    pair.Load(drawing.scene);
    Rng rng(std::hash<std::string>()(drawing.name));
    const double size = std::max(drawing.extent.maxX - drawing.extent.minX, drawing.extent.maxY - drawing.extent.minY);
    // 5 pixels of a 1000-pixel view of the whole drawing, and larger.
    const double pixel = size / 1000.0;
    std::vector<const std::vector<D_DOT>*> polylines;
    for (const auto& polyline : drawing.scene.polylines)
        if (polyline.size() >= 2) polylines.push_back(&polyline);
    ASSERT_FALSE(polylines.empty());
    for (long k = 0; k < nPositions; ++k) {
        if (k % 20 == 0) {
            // New tracking points at vertices, with a fresh step.
            std::vector<TracePlan> traces;
            const int n = rng.Int(0, 7);
            CZemSnapTracePoint::s_dAngleStep = rng.Pick(std::vector<double>{90.0, 45.0, 15.0, 5.0});
            for (int t = 0; t < n; ++t) {
                TracePlan trace;
                trace.nLine = rng.Int(0, static_cast<int>(drawing.scene.polylines.size()) - 1);
                const auto& v = drawing.scene.polylines[static_cast<std::size_t>(trace.nLine)];
                trace.lSection = v.empty() ? 0 : rng.Int(0, static_cast<int>(v.size()) - 1);
                traces.push_back(trace);
            }
            pair.SetTraces(traces);
        }
        const std::vector<D_DOT>& polyline =
            *polylines[static_cast<std::size_t>(rng.Int(0, static_cast<int>(polylines.size()) - 1))];
        const std::size_t i = static_cast<std::size_t>(rng.Int(0, static_cast<int>(polyline.size()) - 2));
        const double t = rng.Chance(0.4) ? 0.0 : rng.Uniform(0.0, 1.0);
        const D_DOT on{polyline[i].x + t * (polyline[i + 1].x - polyline[i].x),
                       polyline[i].y + t * (polyline[i + 1].y - polyline[i].y)};
        const double dAperture = pixel * rng.Pick(std::vector<double>{5.0, 5.0, 5.0, 5.0, 2.0, 20.0});
        const D_DOT cursor = rng.Around(on, dAperture * 1.5);
        checker.Check(pair, cursor, dAperture, false, "position " + std::to_string(k));
    }
    std::printf("[ differential ] %s: %ld checks, %ld mismatches\n", drawing.name.c_str(), checker.checks(),
                checker.mismatches());
    CZemSnapTracePoint::s_dAngleStep = savedStep;
}

INSTANTIATE_TEST_SUITE_P(Drawings, RealDrawings, ::testing::ValuesIn(DrawingNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return zemdiff::TestNameOf(param.param);
                         });

#endif

}  // namespace
