// The library's crossing tools against the reference tools (tests/reference):
// the same success or failure, the same tool, the same entities and sections
// in the same order, the same position to the last bit, the same snap type.
// And the set of all tools against the full set on the same scenes, which
// hold no arcs: the same outcomes and tracking points; and on scenes with
// arcs, the library's set of all tools against the reference's.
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
#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemGeometry.h"
#include "geometry/ZemSegmentFoot.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "reference/ZemReferenceHost.h"
#include "reference/ZemReferenceTools.h"
#include "tools/ZemLineFootTool.h"
#include "tools/ZemLineIntersectTool.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemToolSets.h"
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

// The full set's tools as the set of all tools places them on a drawing
// without arcs: the perpendicular-from-base tool joins before the
// perpendicular foot (it is the one tool of that set that snaps to
// segments without arcs, and only with a base point).
void SetFullSnapToolWithPerpendicular(CZemSnapManager& manager) {
    manager.RemoveAllTool();
    std::size_t nClasses = 0;
    CRuntimeClass* const* ppClasses = zem::FullSnapToolClasses(&nClasses);
    for (std::size_t i = 0; i < nClasses; ++i) {
        if (ppClasses[i] == RUNTIME_CLASS(CZemNearLineFootSnapTool))
            manager.AppendTool(CRuntimeClass::FromName("CZemPerpendicularSnapTool"));
        manager.AppendTool(ppClasses[i]);
    }
}

// The set of all tools names its crossing tool for segments and arcs where
// the full set names the segment crossing tool; everything else about the
// crossing must be the same.
Outcome AsFullSetNamesIt(Outcome outcome) {
    if (outcome.toolClass == "CZemCurveIntersectSnapTool") {
        outcome.toolClass = "CZemLineIntersectSnapTool";
        if (outcome.nType == SNAPTYPE_CURVEINTERSECT) outcome.nType = SNAPTYPE_LINEINTERSECT;
    }
    return outcome;
}

// The set of all tools on a drawing without arcs snaps exactly as the full
// set with the perpendicular-from-base tool in its place: the same outcomes
// to the last bit (the crossing tool's name aside), with or without a base
// point, and, with the user dwelling on some snaps, the same tracking points
// acquired and released.
void RunAllToolsAgainstFullSet(const Family& family, int nFamily) {
    const long nScenes = EnvCount("ZEMSNAP_DIFFERENTIAL_SCENES", 300);
    const long nCursors = EnvCount("ZEMSNAP_DIFFERENTIAL_CURSORS", 3) * 2;
    const long seed = EnvCount("ZEMSNAP_DIFFERENTIAL_SEED", 20261222);
    const double savedStep = CZemSnapTracePoint::s_dAngleStep;
    zemref::OwnedTool traceTool(RUNTIME_CLASS(CZemPortPntSnapTool));
    CZemSnapManager full;
    CZemSnapManager all;
    SetFullSnapToolWithPerpendicular(full);
    all.SetAllSnapTool();
    long nChecks = 0;
    long nMismatches = 0;
    long nPerpendicular = 0;
    for (long i = 0; i < nScenes && nMismatches <= 5; ++i) {
        const std::uint64_t sceneSeed = static_cast<std::uint64_t>(seed) * 1000003u +
                                        static_cast<std::uint64_t>(nFamily) * 7919u +
                                        static_cast<std::uint64_t>(i) * 2654435761u + 17u;
        Rng rng(sceneSeed);
        Frame frame;
        Scene scene = family.make(rng, &frame);
        scene.bAlwaysInside = rng.Chance(0.3);
        CZemSnapTracePoint::s_dAngleStep = scene.dAngleStep;
        zemref::LoadScene(full, scene, traceTool.get());
        zemref::LoadScene(all, scene, traceTool.get());
        // A base point for the scene, or none; near a cursor now and then so
        // that feet from it fall inside the aperture.
        const bool bBase = rng.Chance(0.6);
        const D_DOT base = frame.At(rng.Uniform(-1, 1), rng.Uniform(-1, 1));
        for (CZemSnapManager* pManager : {&full, &all}) {
            if (bBase)
                pManager->SetBasePoint(&base);
            else
                pManager->ClearBasePoint();
        }
        const long nHere = scene.dAngleStep < 5.0 && !scene.traces.empty() ? 2 : nCursors;
        for (long k = 0; k < nHere && nMismatches <= 5; ++k) {
            D_DOT cursor = PickCursor(rng, scene, frame);
            if (bBase && !scene.polylines.empty() && rng.Chance(0.3)) {
                // Near the base point's foot on a segment.
                const std::vector<D_DOT>& polyline = rng.Pick(scene.polylines);
                if (polyline.size() >= 2) {
                    const std::size_t v = static_cast<std::size_t>(rng.Int(0, static_cast<int>(polyline.size()) - 2));
                    D_DOT foot;
                    if (zem::CalcSegmentPerpendicular(&polyline[v], base, &foot))
                        cursor = rng.Around(foot, frame.s * rng.Decade(-9.0, -2.0));
                }
            }
            const double dAperture = PickAperture(rng, frame);
            const Outcome fromFull = zemref::SnapOnce(full, cursor, dAperture);
            const Outcome fromAll = AsFullSetNamesIt(zemref::SnapOnce(all, cursor, dAperture));
            if (fromAll.nType == SNAPTYPE_PERPENDICULAR) ++nPerpendicular;
            if (rng.Chance(0.4)) {
                for (CZemSnapManager* pManager : {&full, &all}) {
                    pManager->SetTracePoint();
                    pManager->SetTracePoint();
                }
            }
            ++nChecks;
            const int nFullTraces = full.GetSnapTraceBuffer()->GetTracePointList()->GetCount();
            const int nAllTraces = all.GetSnapTraceBuffer()->GetTracePointList()->GetCount();
            if (fromFull == fromAll && nFullTraces == nAllTraces) continue;
            ++nMismatches;
            ADD_FAILURE() << family.name << " scene seed " << sceneSeed << " cursor (" << Hex(cursor.x) << ", "
                          << Hex(cursor.y) << ") aperture " << Hex(dAperture) << "\n  full: " << fromFull.Describe()
                          << ", " << nFullTraces << " tracking points\n  all:  " << fromAll.Describe() << ", "
                          << nAllTraces << " tracking points";
        }
    }
    CZemSnapTracePoint::s_dAngleStep = savedStep;
    std::printf("[ all tools ] %s: %ld checks, %ld perpendicular from a base, %ld mismatches\n", family.name, nChecks,
                nPerpendicular, nMismatches);
}

TEST_P(GeneratedScenes, AllToolsSnapAsTheFullSet) { RunAllToolsAgainstFullSet(kFamilies[GetParam()], GetParam()); }

// Scenes with arcs, snapped by the set of all tools on the library and on the
// reference: the crossing tools meet tracking lines from arc centers,
// quadrant points and ends (the tangents), acquired by dwelling as a user
// would, and must still return exactly what the reference returns.
Scene MakeArcs(Rng& rng, Frame* pFrame) {
    Scene scene = MakeRandom(rng, pFrame);
    const int nArcs = rng.Int(1, 5);
    for (int i = 0; i < nArcs; ++i) {
        zemref::ArcPlan arc;
        arc.center = pFrame->At(rng.Uniform(-1, 1), rng.Uniform(-1, 1));
        arc.dRadius = pFrame->s * rng.Decade(-1.5, 0.0);
        arc.dStartDeg = rng.Chance(0.3) ? 90.0 * rng.Int(0, 3) : rng.Uniform(-360.0, 360.0);
        const double sweeps[] = {360.0, 90.0, -90.0, 180.0, 720.0};
        arc.dSweepDeg = rng.Chance(0.5) ? sweeps[rng.Int(0, 4)] : rng.Uniform(-359.0, 359.0);
        scene.arcs.push_back(arc);
    }
    return scene;
}

// A cursor near one of the scene's arcs: a part, a point on the curve, or a
// point along the tangent at an end or along a line through a part.
D_DOT ArcCursor(Rng& rng, const Scene& scene, const Frame& frame) {
    const zemref::ArcPlan& plan = rng.Pick(scene.arcs);
    const zem::ZemArc arc{plan.center, plan.dRadius, plan.dStartDeg, plan.dSweepDeg};
    D_DOT base = plan.center;
    const int kind = rng.Int(0, 5);
    D_DOT direction{1.0, 0.0};
    if (kind == 0) {
        const double a = rng.Uniform(0.0, 360.0);
        zem::CalcArcPoint(arc, a, &base);
    } else if (kind <= 2) {
        const int nEnd = rng.Int(0, 1);
        zem::CalcArcEnd(arc, nEnd, &base);
        zem::CalcArcEndDirection(arc, nEnd, &direction);
    } else if (kind == 3) {
        zem::CalcArcQuadrant(arc, rng.Int(0, 3), &base);
    }
    if (rng.Chance(0.5)) {
        // Along the tangent, or along the polar line at 0 or 90 degrees.
        if (kind > 2) direction = rng.Chance(0.5) ? D_DOT{1.0, 0.0} : D_DOT{0.0, 1.0};
        const double t = frame.s * rng.Uniform(-2.0, 2.0);
        base = D_DOT{base.x + t * direction.x, base.y + t * direction.y};
    }
    return rng.Chance(0.25) ? base : rng.Around(base, frame.s * rng.Decade(-9.0, -1.0));
}

TEST(ArcScenes, AllToolsMatchTheReferenceAllTools) {
    const long nScenes = EnvCount("ZEMSNAP_DIFFERENTIAL_SCENES", 300);
    const long nCursors = EnvCount("ZEMSNAP_DIFFERENTIAL_CURSORS", 3) * 4;
    const long seed = EnvCount("ZEMSNAP_DIFFERENTIAL_SEED", 20261222);
    const double savedStep = CZemSnapTracePoint::s_dAngleStep;
    zemref::OwnedTool traceTool(RUNTIME_CLASS(CZemPortPntSnapTool));
    CZemSnapManager library;
    CZemSnapManager reference;
    library.SetAllSnapTool();
    zemref::SetReferenceAllSnapTool(reference);
    long nChecks = 0;
    long nMismatches = 0;
    long nArcTraces = 0;
    long nOnArcLines = 0;  // snaps onto, or crossings with, tracking lines from arcs
    long nByType[SNAPTYPE_PERPENDICULAR - SNAPTYPE_CURVEINTERSECT + 1] = {};  // the crossing and base-point kinds
    for (long i = 0; i < nScenes && nMismatches <= 5; ++i) {
        const std::uint64_t sceneSeed =
            static_cast<std::uint64_t>(seed) * 1000003u + static_cast<std::uint64_t>(i) * 40503u;
        Rng rng(sceneSeed);
        Frame frame;
        Scene scene = MakeArcs(rng, &frame);
        CZemSnapTracePoint::s_dAngleStep = scene.dAngleStep;
        zemref::LoadScene(library, scene, traceTool.get());
        zemref::LoadScene(reference, scene, traceTool.get());
        // A base point: none, anywhere, or at an arc's center, on its circle
        // or inside it.
        const int nBase = rng.Int(0, 3);
        const zemref::ArcPlan& baseArc = rng.Pick(scene.arcs);
        D_DOT base = frame.At(rng.Uniform(-1, 1), rng.Uniform(-1, 1));
        if (nBase == 2) base = D_DOT{baseArc.center.x + baseArc.dRadius, baseArc.center.y};
        if (nBase == 3) base = rng.Around(baseArc.center, baseArc.dRadius * 0.5);
        for (CZemSnapManager* pManager : {&library, &reference}) {
            if (nBase != 0)
                pManager->SetBasePoint(&base);
            else
                pManager->ClearBasePoint();
        }
        const long nHere = scene.dAngleStep < 5.0 ? 3 : nCursors;
        for (long k = 0; k < nHere && nMismatches <= 5; ++k) {
            const bool bDwell = rng.Chance(0.35);
            D_DOT cursor = rng.Chance(0.6) ? ArcCursor(rng, scene, frame) : PickCursor(rng, scene, frame);
            if (nBase != 0 && rng.Chance(0.3)) {
                // Near a tangent or perpendicular point from the base.
                const zemref::ArcPlan& plan = rng.Pick(scene.arcs);
                const zem::ZemArc arc{plan.center, plan.dRadius, plan.dStartDeg, plan.dSweepDeg};
                D_DOT points[2];
                const int nPoints = rng.Chance(0.5) ? zem::CalcArcTangents(arc, base, points)
                                                    : zem::CalcArcPerpendiculars(arc, base, points);
                if (nPoints > 0) cursor = rng.Around(points[rng.Int(0, nPoints - 1)], frame.s * rng.Decade(-9.0, -2.0));
            }
            const double dAperture = frame.s * (bDwell ? rng.Decade(-4.0, -2.0) : rng.Decade(-4.0, -0.5));
            const Outcome fromLibrary = zemref::SnapOnce(library, cursor, dAperture);
            const Outcome fromReference = zemref::SnapOnce(reference, cursor, dAperture);
            if (bDwell) {
                for (CZemSnapManager* pManager : {&library, &reference}) {
                    pManager->SetTracePoint();
                    pManager->SetTracePoint();
                }
                if (!fromLibrary.arcs.empty()) ++nArcTraces;
            }
            if (std::any_of(fromLibrary.lineParts.begin(), fromLibrary.lineParts.end(), [](long p) { return p >= 0; }))
                ++nOnArcLines;
            if (fromLibrary.nType >= SNAPTYPE_CURVEINTERSECT && fromLibrary.nType <= SNAPTYPE_PERPENDICULAR)
                ++nByType[fromLibrary.nType - SNAPTYPE_CURVEINTERSECT];
            ++nChecks;
            const int nLibraryTraces = library.GetSnapTraceBuffer()->GetTracePointList()->GetCount();
            const int nReferenceTraces = reference.GetSnapTraceBuffer()->GetTracePointList()->GetCount();
            if (fromLibrary == fromReference && nLibraryTraces == nReferenceTraces) continue;
            ++nMismatches;
            ADD_FAILURE() << "arcs scene seed " << sceneSeed << " cursor (" << Hex(cursor.x) << ", " << Hex(cursor.y)
                          << ") aperture " << Hex(dAperture) << "\n  library:   " << fromLibrary.Describe() << ", "
                          << nLibraryTraces << " tracking points\n  reference: " << fromReference.Describe() << ", "
                          << nReferenceTraces << " tracking points";
        }
    }
    CZemSnapTracePoint::s_dAngleStep = savedStep;
    std::printf("[ arcs ] %ld checks, %ld dwells on arc snaps, %ld snaps on tracking lines from arcs, %ld mismatches\n",
                nChecks, nArcTraces, nOnArcLines, nMismatches);
    std::printf(
        "[ arcs ] curve crossings %ld, extension x arc %ld, polar x arc %ld, tangents %ld, perpendiculars %ld\n",
        nByType[0], nByType[1], nByType[2], nByType[3], nByType[4]);
}

// Many segments and arcs crossing near the cursor, where the curve crossing
// tool's windows and reach decide most: chords of the aperture and circles
// that pass just inside it, nearly tangent pairs, circles through one point
// (ties), tiny circles beside huge ones, coordinates near 1e9. The tool
// against its plain twin, every pair tested, result for result.
Scene MakeCurveCrossings(Rng& rng, Frame* pFrame) {
    Scene scene;
    pFrame->o = rng.Chance(0.2) ? D_DOT{1e9 + rng.Uniform(-1, 1), -1e9} : D_DOT{rng.Uniform(-10, 10), 0.0};
    pFrame->s = rng.Chance(0.2) ? rng.Decade(-3, 3) : 1.0;
    const double s = pFrame->s;
    const D_DOT o = pFrame->o;
    const int nSegments = rng.Int(0, 40);
    const int nArcs = rng.Int(1, 40);
    const int mode = rng.Int(0, 3);
    for (int i = 0; i < nSegments; ++i) {
        const double a = rng.Uniform(0, 6.283185307179586);
        const double h = s * (mode == 0 ? rng.Uniform(0.9, 1.0) : rng.Uniform(0.0, 1.5));
        const double len = s * rng.Decade(-1, 1);
        const D_DOT f{o.x + h * std::cos(a), o.y + h * std::sin(a)};
        const double t0 = rng.Uniform(-1, 0.5) * len;
        const double t1 = rng.Uniform(0.5, 1.0) * len;
        scene.polylines.push_back({D_DOT{f.x - t0 * std::sin(a), f.y + t0 * std::cos(a)},
                                   D_DOT{f.x - t1 * std::sin(a), f.y + t1 * std::cos(a)}});
    }
    for (int i = 0; i < nArcs; ++i) {
        zemref::ArcPlan arc;
        const double a = rng.Uniform(0, 6.283185307179586);
        arc.dRadius = s * (mode == 2 && rng.Chance(0.5) ? rng.Decade(-6, -2) : rng.Decade(-1, 2));
        double h = s * (mode == 0 ? rng.Uniform(0.9, 1.0) : rng.Uniform(0.0, 1.5));
        if (mode == 3) h = 0.5 * s;  // every circle passes through one ring: many ties and touches
        const double side = rng.Chance(0.7) ? 1.0 : -1.0;
        arc.center = D_DOT{o.x + (h + side * arc.dRadius) * std::cos(a), o.y + (h + side * arc.dRadius) * std::sin(a)};
        if (mode == 1 && i > 0 && rng.Chance(0.5)) {
            // Nearly tangent to the previous circle.
            const zemref::ArcPlan& prev = scene.arcs.back();
            const double b = rng.Uniform(0, 6.283185307179586);
            const double d = prev.dRadius + arc.dRadius + s * rng.Uniform(-1, 1) * rng.Decade(-12, -6);
            arc.center = D_DOT{prev.center.x + d * std::cos(b), prev.center.y + d * std::sin(b)};
        }
        arc.dStartDeg = rng.Uniform(-360, 360);
        arc.dSweepDeg = rng.Chance(0.4) ? 360.0 : rng.Uniform(-359, 359);
        scene.arcs.push_back(arc);
    }
    scene.bAlwaysInside = true;
    return scene;
}

TEST(CurveCrossingScenes, TheCurveCrossingToolMatchesItsPlainTwin) {
    const long nScenes = EnvCount("ZEMSNAP_DIFFERENTIAL_SCENES", 300);
    const long seed = EnvCount("ZEMSNAP_DIFFERENTIAL_SEED", 20261222);
    zemref::OwnedTool traceTool(RUNTIME_CLASS(CZemPortPntSnapTool));
    zemref::OwnedTool tool(CRuntimeClass::FromName("CZemCurveIntersectSnapTool"));
    zemref::OwnedTool twin(RUNTIME_CLASS(CZemRefCurveIntersectSnapTool));
    CZemSnapManager holder;
    long nChecks = 0, nSnaps = 0, nMismatches = 0;
    for (long i = 0; i < nScenes && nMismatches <= 5; ++i) {
        const std::uint64_t sceneSeed =
            static_cast<std::uint64_t>(seed) * 1000003u + static_cast<std::uint64_t>(i) * 92821u + 5u;
        Rng rng(sceneSeed);
        Frame frame;
        const Scene scene = MakeCurveCrossings(rng, &frame);
        zemref::LoadScene(holder, scene, traceTool.get());
        CZemSnapBuffer* pBuffer = holder.GetSnapBuffer();
        CZemSnapPointList points;
        CZemSnapLineList lines;
        CZemSnapArcList arcs;
        CZemTracePointList traces;
        for (int k = 0; k < pBuffer->GetLineCount(); ++k) lines.AddTail(pBuffer->GetLineAt(k));
        for (int k = 0; k < pBuffer->GetArcCount(); ++k) arcs.AddTail(pBuffer->GetArcAt(k));
        for (int k = 0; k < 10 && nMismatches <= 5; ++k) {
            D_DOT cursor = rng.Around(frame.o, frame.s * rng.Decade(-6, 0));
            const double dAperture = frame.s * rng.Pick(std::vector<double>{1.0, 1.0, 0.5, 2.0, 1e-3});
            CZemSnapResult fromTool;
            CZemSnapResult fromTwin;
            const int nTool = static_cast<CZemCurveSnapTool*>(tool.get())
                                  ->OnSnapCurves(&cursor, dAperture, &points, &lines, &arcs, &traces, &fromTool);
            const int nTwin = static_cast<CZemCurveSnapTool*>(twin.get())
                                  ->OnSnapCurves(&cursor, dAperture, &points, &lines, &arcs, &traces, &fromTwin);
            const Outcome a = zemref::CaptureTool(nTool, fromTool);
            const Outcome b = zemref::CaptureTool(nTwin, fromTwin);
            ++nChecks;
            nSnaps += nTool;
            if (a == b) continue;
            ++nMismatches;
            ADD_FAILURE() << "curve crossings scene seed " << sceneSeed << " cursor (" << Hex(cursor.x) << ", "
                          << Hex(cursor.y) << ") aperture " << Hex(dAperture) << "\n  library:   " << a.Describe()
                          << "\n  reference: " << b.Describe();
        }
    }
    std::printf("[ curve crossings ] %ld checks, %ld snaps, %ld mismatches\n", nChecks, nSnaps, nMismatches);
}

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
