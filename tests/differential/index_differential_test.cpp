// Snap with the buffer's spatial index against Snap without it: managers get
// the same host calls, one with the index (the default), one with it
// switched off, and one with the index and the reference tool set; every
// Snap must give the same outcome (tool, entities and sections in order,
// position to the last bit, snap type), and the first two must offer the
// tools the same candidates in the same order.
//
// Generated sessions append entities (appended first, then filled, as hosts
// do), move them with the update call and without it, switch their bounds
// on and off, remove ranges, remove all and clear, switch the index off and
// on, acquire tracking points and change the polar step, all between snaps;
// the sessions with arcs (and the drawings with their arcs as arcs) do so
// under the set of all tools, the others under the full set.
// While an entity has moved without its update call the two may differ (the
// host broke its promise): nothing is compared then, but everything runs,
// under the sanitizers too, and once the host makes the call the two agree
// again. The real drawings under ZEMSNAP_DRAWINGS are snapped near their
// vertices and segments, with tracking points, once in chords under the
// full set and once with their arcs as arcs (snapped near them too) under
// the set of all tools.
//
// Size, by environment variables:
//   ZEMSNAP_INDEX_SESSIONS   generated sessions (default 400)
//   ZEMSNAP_INDEX_ARC_SESSIONS generated sessions with arcs (default 300)
//   ZEMSNAP_INDEX_OPERATIONS operations per session (default 80)
//   ZEMSNAP_INDEX_POSITIONS  cursors per real drawing (default 300)
//   ZEMSNAP_INDEX_SEED       base seed (default 20260116)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "differential/differential_support.h"
#include "reference/ZemReferenceHost.h"
#include "reference/ZemReferenceTools.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemToolSets.h"
#ifdef ZEMREF_HAVE_DRAWINGS
#include "reference/ZemReferenceDrawings.h"
#endif

// Placed first in the library tool lists: records, by scene id, what the manager
// offers (the points, -1, the polylines, -2, the arcs), and never snaps.
class CZemIndexRecorderTool : public CZemCurveSnapTool {
    DECLARE_DYNCREATE(CZemIndexRecorderTool)

public:
    int OnSnapCurves(D_DOT*, double, CZemSnapPointList* pPoints, CZemSnapLineList* pLines, CZemSnapArcList* pArcs,
                     CZemTracePointList*, CZemSnapResult*) override {
        offered.clear();
        for (POSITION pos = pPoints->GetHeadPosition(); pos != nullptr;)
            offered.push_back(static_cast<CZemRefPoint*>(pPoints->GetNext(pos))->m_nId);
        offered.push_back(-1);
        for (POSITION pos = pLines->GetHeadPosition(); pos != nullptr;)
            offered.push_back(static_cast<CZemRefPolyline*>(pLines->GetNext(pos))->m_nId);
        offered.push_back(-2);
        for (POSITION pos = pArcs->GetHeadPosition(); pos != nullptr;)
            offered.push_back(static_cast<CZemRefArc*>(pArcs->GetNext(pos))->m_nId);
        return 0;
    }
    std::vector<int> offered;

protected:
    CZemIndexRecorderTool() = default;
    ~CZemIndexRecorderTool() override = default;
};
IMPLEMENT_DYNCREATE(CZemIndexRecorderTool, CZemCurveSnapTool)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using zemdiff::EnvCount;
using zemdiff::Hex;
using zemdiff::Rng;

// One entity's geometry and answers, as every manager gets it.
struct PointSpec {
    D_DOT position{0.0, 0.0};
    bool bBounds = true;
};
struct LineSpec {
    std::vector<D_DOT> vertices;
    bool bBounds = true;
    bool bAlwaysInside = false;
};
struct ArcSpec {
    D_DOT center{0.0, 0.0};
    double dRadius = 1.0;
    double dStartDeg = 0.0;
    double dSweepDeg = 360.0;
    bool bBounds = true;
    bool bAlwaysInside = false;
};

void Fill(CZemRefPoint* p, int nId, const PointSpec& shape) {
    p->m_nId = nId;
    p->m_position = shape.position;
    p->m_bAnswerBounds = shape.bBounds;
}
void Fill(CZemRefPolyline* p, int nId, const LineSpec& shape) {
    p->Set(nId, shape.vertices, shape.bAlwaysInside);
    p->m_bAnswerBounds = shape.bBounds;
}
void Fill(CZemRefArc* p, int nId, const ArcSpec& shape) {
    p->m_nId = nId;
    p->m_center = shape.center;
    p->m_dRadius = shape.dRadius;
    p->m_dStartDeg = shape.dStartDeg;
    p->m_dSweepDeg = shape.dSweepDeg;
    p->m_bAnswerBounds = shape.bBounds;
    p->m_bAlwaysInside = shape.bAlwaysInside;
}

CZemRefArc* RefArc(CZemSnapBuffer& buffer, int i) { return static_cast<CZemRefArc*>(buffer.GetArcAt(i)); }

// Three managers that get the same calls: the library's tools with the
// index, the library's tools without it, and the reference tool set (every
// pair tested) with the index; the full set, or with bAllTools the set of
// all tools, which sees the arcs.
class IndexedAndScanned {
public:
    static constexpr int kManagers = 3;

    explicit IndexedAndScanned(bool bAllTools = false) {
        m_scanned.GetSnapBuffer()->SetSpatialIndex(FALSE);
        for (CZemSnapManager* pManager : {&m_indexed, &m_scanned}) {
            pManager->RemoveAllTool();
            pManager->AppendTool(RUNTIME_CLASS(CZemIndexRecorderTool));
            std::size_t nClasses = 0;
            CRuntimeClass* const* ppClasses =
                bAllTools ? zem::AllSnapToolClasses(&nClasses) : zem::FullSnapToolClasses(&nClasses);
            for (std::size_t i = 0; i < nClasses; ++i) pManager->AppendTool(ppClasses[i]);
        }
        if (bAllTools) {
            zemref::SetReferenceAllSnapTool(m_reference);
        } else {
            zemref::SetReferenceFullSnapTool(m_reference);
        }
        for (int k = 0; k < kManagers; ++k) Manager(k).GetSnapTraceBuffer()->SetMaxCount(7);
    }
    ~IndexedAndScanned() {
        for (int k = 0; k < kManagers; ++k) Manager(k).GetSnapTraceBuffer()->RemoveAllTracePoint();
    }

    CZemSnapManager& Manager(int k) { return k == 0 ? m_indexed : k == 1 ? m_scanned : m_reference; }
    CZemSnapManager& indexed() { return m_indexed; }
    CZemSnapManager& scanned() { return m_scanned; }
    CZemSnapManager& reference() { return m_reference; }
    CZemSnapBuffer& Buffer(int k) { return *Manager(k).GetSnapBuffer(); }

    void AppendPoint(const PointSpec& shape) {
        const int nId = m_nNextId++;
        for (int k = 0; k < kManagers; ++k) {
            const int i = Buffer(k).AppendPoint(RUNTIME_CLASS(CZemRefPoint));
            Fill(static_cast<CZemRefPoint*>(Buffer(k).GetPointAt(i)), nId, shape);
        }
    }
    void AppendLine(const LineSpec& shape) {
        const int nId = m_nNextId++;
        for (int k = 0; k < kManagers; ++k) {
            const int i = Buffer(k).AppendLine(RUNTIME_CLASS(CZemRefPolyline));
            Fill(static_cast<CZemRefPolyline*>(Buffer(k).GetLineAt(i)), nId, shape);
        }
    }
    void AppendArc(const ArcSpec& shape) {
        const int nId = m_nNextId++;
        for (int k = 0; k < kManagers; ++k)
            Fill(RefArc(Buffer(k), Buffer(k).AppendArc(RUNTIME_CLASS(CZemRefArc))), nId, shape);
    }
    // Changes entity i; with bReport the host tells the buffers.
    void ChangePoint(int i, const PointSpec& shape, bool bReport) {
        for (int k = 0; k < kManagers; ++k) {
            auto* p = static_cast<CZemRefPoint*>(Buffer(k).GetPointAt(i));
            Fill(p, p->m_nId, shape);
            if (bReport) Buffer(k).UpdatePointAt(i);
        }
        if (!bReport) m_unreported.insert(static_cast<CZemRefPoint*>(Buffer(0).GetPointAt(i))->m_nId);
    }
    void ChangeLine(int i, const LineSpec& shape, bool bReport) {
        for (int k = 0; k < kManagers; ++k) {
            auto* p = static_cast<CZemRefPolyline*>(Buffer(k).GetLineAt(i));
            Fill(p, p->m_nId, shape);
            if (bReport) Buffer(k).UpdateLineAt(i);
        }
        if (!bReport) m_unreported.insert(static_cast<CZemRefPolyline*>(Buffer(0).GetLineAt(i))->m_nId);
    }
    void ChangeArc(int i, const ArcSpec& shape, bool bReport) {
        for (int k = 0; k < kManagers; ++k) {
            CZemRefArc* p = RefArc(Buffer(k), i);
            Fill(p, p->m_nId, shape);
            if (bReport) Buffer(k).UpdateArcAt(i);
        }
        if (!bReport) m_unreported.insert(RefArc(Buffer(0), i)->m_nId);
    }
    // The host makes every update call it owes.
    void ReportAll() {
        for (int k = 0; k < kManagers; ++k) {
            for (int i = 0; i < Buffer(k).GetPointCount(); ++i)
                if (m_unreported.count(static_cast<CZemRefPoint*>(Buffer(k).GetPointAt(i))->m_nId) != 0)
                    Buffer(k).UpdatePointAt(i);
            for (int i = 0; i < Buffer(k).GetLineCount(); ++i)
                if (m_unreported.count(static_cast<CZemRefPolyline*>(Buffer(k).GetLineAt(i))->m_nId) != 0)
                    Buffer(k).UpdateLineAt(i);
            for (int i = 0; i < Buffer(k).GetArcCount(); ++i)
                if (m_unreported.count(RefArc(Buffer(k), i)->m_nId) != 0) Buffer(k).UpdateArcAt(i);
        }
        m_unreported.clear();
    }
    bool Promised() const { return m_unreported.empty(); }
    bool bLastSnapAgreed = false;

    void RemovePoints(int i, int n) {
        for (int k = 0; k < kManagers; ++k) Buffer(k).RemovePointAt(i, n);
    }
    void RemoveLines(int i, int n) {
        for (int k = 0; k < kManagers; ++k) Buffer(k).RemoveLineAt(i, n);
    }
    void RemoveArcs(int i, int n) {
        for (int k = 0; k < kManagers; ++k) Buffer(k).RemoveArcAt(i, n);
    }
    // 0 every point, 1 every polyline, 2 everything, 3 every arc.
    void Clear(int nWhat) {
        for (int k = 0; k < kManagers; ++k) {
            if (nWhat == 0) Buffer(k).RemoveAllPoint();
            if (nWhat == 1) Buffer(k).RemoveAllLine();
            if (nWhat == 2) Buffer(k).Clear();
            if (nWhat == 3) Buffer(k).RemoveAllArc();
        }
    }
    // A tracking point at vertex lSection of line i, in every manager.
    void Track(int i, long lSection) {
        for (int k = 0; k < kManagers; ++k) {
            CZemSnapBaseLine* pLine = Buffer(k).GetLineAt(i);
            const auto& vertices = static_cast<CZemRefPolyline*>(pLine)->m_vertices;
            CZemSnapResult result;
            result.SetBaseSnapTool(m_traceTool.get());
            result.AppendLine(pLine, lSection);
            result.SetPosition(&vertices[static_cast<std::size_t>(lSection)]);
            Manager(k).GetSnapTraceBuffer()->AppendTracePoint(result);
        }
    }
    // A tracking point at a random vertex of a random polyline, if any.
    void TrackSomeVertex(Rng& rng) {
        const int nLines = Buffer(0).GetLineCount();
        if (nLines == 0) return;
        const int i = rng.Int(0, nLines - 1);
        const auto& vertices = static_cast<CZemRefPolyline*>(Buffer(0).GetLineAt(i))->m_vertices;
        if (!vertices.empty()) Track(i, rng.Int(0, static_cast<int>(vertices.size()) - 1));
    }
    // The indexed manager's buffer switches its index.
    void SwitchIndex() {
        CZemSnapBuffer* pBuffer = m_indexed.GetSnapBuffer();
        pBuffer->SetSpatialIndex(pBuffer->IsSpatialIndexEnabled() ? FALSE : TRUE);
    }
    // Acquires the last snap's result, when the managers agreed on it.
    void Dwell() {
        if (!bLastSnapAgreed) return;
        for (int k = 0; k < kManagers; ++k) {
            Manager(k).SetTracePoint();
            Manager(k).SetTracePoint();
        }
    }

    std::vector<int> Offered(int k) {
        auto* pRecorder = static_cast<CZemIndexRecorderTool*>((k == 0 ? m_indexed : m_scanned).GetToolAt(0));
        std::vector<int> offered;
        offered.swap(pRecorder->offered);
        return offered;
    }

private:
    zemref::OwnedTool m_traceTool{RUNTIME_CLASS(CZemPortPntSnapTool)};  // outlives the managers' tracking points
    CZemSnapManager m_indexed;
    CZemSnapManager m_scanned;
    CZemSnapManager m_reference;
    int m_nNextId = 0;
    std::set<int> m_unreported;
};

// Compares one Snap of the three; counts and reports mismatches.
class Checker {
public:
    explicit Checker(std::string context) : m_context(std::move(context)) {}

    void Snap(IndexedAndScanned& pair, D_DOT cursor, double dAperture, const std::string& where) {
        const zemref::Outcome indexed = zemref::SnapOnce(pair.indexed(), cursor, dAperture);
        const zemref::Outcome scanned = zemref::SnapOnce(pair.scanned(), cursor, dAperture);
        const zemref::Outcome reference = zemref::SnapOnce(pair.reference(), cursor, dAperture);
        const std::vector<int> offeredIndexed = pair.Offered(0);
        const std::vector<int> offeredScanned = pair.Offered(1);
        pair.bLastSnapAgreed = false;
        if (!pair.Promised()) return;
        ++m_nChecks;
        pair.bLastSnapAgreed = indexed == scanned && indexed == reference && offeredIndexed == offeredScanned;
        if (pair.bLastSnapAgreed) return;
        ++m_nMismatches;
        ADD_FAILURE() << m_context << ", " << where << ": cursor (" << Hex(cursor.x) << ", " << Hex(cursor.y)
                      << ") aperture " << Hex(dAperture) << "\n  indexed: " << indexed.Describe()
                      << "\n  scanned: " << scanned.Describe() << "\n  reference: " << reference.Describe()
                      << "\n  offered the same: " << (offeredIndexed == offeredScanned ? "yes" : "no");
    }
    long checks() const { return m_nChecks; }
    long mismatches() const { return m_nMismatches; }

private:
    std::string m_context;
    long m_nChecks = 0;
    long m_nMismatches = 0;
};

// Geometry of a session: short figures in a square, now and then one with a
// non-finite or huge coordinate, one without bounds or inside everything.
D_DOT SomeDot(Rng& rng) {
    if (rng.Chance(0.02)) return D_DOT{rng.Pick(std::vector<double>{kNaN, kInf, -kInf, 1e39, -1e300}), 0.0};
    return D_DOT{rng.Int(-40, 40) / 2.0 + (rng.Chance(0.5) ? rng.Uniform(-0.5, 0.5) : 0.0),
                 rng.Int(-40, 40) / 2.0 + (rng.Chance(0.5) ? rng.Uniform(-0.5, 0.5) : 0.0)};
}

PointSpec SomePoint(Rng& rng) {
    PointSpec shape;
    shape.position = SomeDot(rng);
    shape.bBounds = !rng.Chance(0.1);
    return shape;
}

LineSpec SomeLine(Rng& rng) {
    LineSpec shape;
    const int n = rng.Chance(0.05) ? rng.Int(0, 1) : rng.Int(2, 8);
    D_DOT at = SomeDot(rng);
    for (int i = 0; i < n; ++i) {
        shape.vertices.push_back(at);
        at = D_DOT{at.x + rng.Uniform(-4.0, 4.0), at.y + rng.Uniform(-4.0, 4.0)};
        if (rng.Chance(0.05)) at = shape.vertices.front();  // closing or folding back
    }
    shape.bBounds = !rng.Chance(0.1);
    shape.bAlwaysInside = rng.Chance(0.03);
    return shape;
}

// An arc or a circle of a few units, at a multiple of 45 degrees or
// anywhere, now and then with geometry the library refuses or with a
// coordinate beyond single precision.
ArcSpec SomeArc(Rng& rng) {
    ArcSpec shape;
    shape.center = SomeDot(rng);
    shape.dRadius =
        rng.Chance(0.05) ? rng.Pick(std::vector<double>{0.0, -1.0, kNaN, kInf, 1e39, 1e-300}) : rng.Uniform(0.2, 6.0);
    shape.dStartDeg = rng.Chance(0.5) ? rng.Int(-8, 8) * 45.0 : rng.Uniform(-720.0, 720.0);
    shape.dSweepDeg = rng.Chance(0.5)   ? rng.Pick(std::vector<double>{360.0, 90.0, -90.0, 180.0, 45.0, -270.0, 0.0})
                      : rng.Chance(0.5) ? rng.Uniform(-360.0, 360.0)
                                        : rng.Uniform(0.0, 5.0);
    shape.bBounds = !rng.Chance(0.1);
    shape.bAlwaysInside = rng.Chance(0.03);
    return shape;
}

// A cursor near the geometry (on a vertex, an arc's center or a point of its
// curve, exactly an aperture away from one along an axis, so that a bound
// touches the rectangle's border, or near it), or anywhere.
D_DOT SomeCursor(Rng& rng, IndexedAndScanned& pair, double dAperture) {
    CZemSnapBuffer& buffer = pair.Buffer(0);
    std::vector<D_DOT> near;
    for (int i = 0; i < buffer.GetLineCount(); ++i)
        for (const D_DOT& v : static_cast<CZemRefPolyline*>(buffer.GetLineAt(i))->m_vertices) near.push_back(v);
    for (int i = 0; i < buffer.GetPointCount(); ++i)
        near.push_back(static_cast<CZemRefPoint*>(buffer.GetPointAt(i))->m_position);
    for (int i = 0; i < buffer.GetArcCount(); ++i) {
        const CZemRefArc* p = RefArc(buffer, i);
        const double t =
            (p->m_dStartDeg + rng.Pick(std::vector<double>{0.0, 1.0, rng.Uniform(0.0, 1.0)}) * p->m_dSweepDeg) *
            (3.141592653589793 / 180.0);
        near.push_back(p->m_center);
        near.push_back(D_DOT{p->m_center.x + p->m_dRadius * std::cos(t), p->m_center.y + p->m_dRadius * std::sin(t)});
    }
    if (near.empty() || rng.Chance(0.15)) return SomeDot(rng);
    const D_DOT v = rng.Pick(near);
    const double a = std::isfinite(dAperture) ? dAperture : 1.0;
    switch (rng.Int(0, 3)) {
        case 0:
            return v;
        case 1:
            return rng.Chance(0.5) ? D_DOT{v.x + a, v.y} : D_DOT{v.x, v.y - a};
        default:
            return D_DOT{v.x + rng.Uniform(-2.0, 2.0) * a, v.y + rng.Uniform(-2.0, 2.0) * a};
    }
}

double SomeAperture(Rng& rng) {
    if (rng.Chance(0.1)) return rng.Pick(std::vector<double>{0.0, -1.0, kNaN, kInf, 1e-300, 1e30, 1e-7});
    return rng.Uniform(0.05, 3.0);
}

// With bArcs, arcs too, under the set of all tools.
void RunSession(std::uint64_t seed, long nOperations, bool bArcs, long* pChecks) {
    Rng rng(seed);
    IndexedAndScanned pair(bArcs);
    Checker checker(std::string(bArcs ? "session with arcs" : "session") + " seed " + std::to_string(seed));
    const double savedStep = CZemSnapTracePoint::s_dAngleStep;
    CZemSnapTracePoint::s_dAngleStep = 90.0;
    const int nStart = rng.Int(0, 40);
    for (int i = 0; i < nStart; ++i) {
        if (bArcs && rng.Chance(0.4)) {
            pair.AppendArc(SomeArc(rng));
            continue;
        }
        rng.Chance(0.4) ? pair.AppendPoint(SomePoint(rng)) : pair.AppendLine(SomeLine(rng));
    }

    for (long op = 0; op < nOperations; ++op) {
        CZemSnapBuffer& buffer = pair.Buffer(0);
        const int nPoints = buffer.GetPointCount();
        const int nLines = buffer.GetLineCount();
        const int nArcs = buffer.GetArcCount();
        const std::string where = "operation " + std::to_string(op);
        switch (rng.Int(0, bArcs ? 24 : 19)) {
            case 0:
            case 1:
                pair.AppendPoint(SomePoint(rng));
                break;
            case 2:
            case 3:
                pair.AppendLine(SomeLine(rng));
                break;
            case 4:
                if (nPoints > 0) pair.ChangePoint(rng.Int(0, nPoints - 1), SomePoint(rng), !rng.Chance(0.2));
                break;
            case 5:
            case 6:
                if (nLines > 0) pair.ChangeLine(rng.Int(0, nLines - 1), SomeLine(rng), !rng.Chance(0.2));
                break;
            case 7:
                pair.ReportAll();
                break;
            case 8:
                if (nPoints > 0) {
                    const int i = rng.Int(0, nPoints - 1);
                    pair.RemovePoints(i, rng.Int(0, std::min(3, nPoints - i)));
                }
                break;
            case 9:
                if (nLines > 0) {
                    const int i = rng.Int(0, nLines - 1);
                    pair.RemoveLines(i, rng.Int(0, std::min(nLines - i, rng.Chance(0.2) ? nLines : 3)));
                }
                break;
            case 10:
                if (rng.Chance(0.3)) pair.Clear(rng.Int(0, 2));
                break;
            case 11:
                if (rng.Chance(0.3)) pair.SwitchIndex();
                break;
            case 12:
                pair.TrackSomeVertex(rng);
                break;
            case 13:
                CZemSnapTracePoint::s_dAngleStep = rng.Pick(std::vector<double>{90.0, 45.0, 30.0, 15.0, 7.0});
                break;
            case 14:
                pair.Dwell();
                break;
            case 20:
            case 21:
                pair.AppendArc(SomeArc(rng));
                break;
            case 22:
                if (nArcs > 0) pair.ChangeArc(rng.Int(0, nArcs - 1), SomeArc(rng), !rng.Chance(0.2));
                break;
            case 23:
                if (nArcs > 0) {
                    const int i = rng.Int(0, nArcs - 1);
                    pair.RemoveArcs(i, rng.Int(0, std::min(nArcs - i, rng.Chance(0.2) ? nArcs : 3)));
                }
                break;
            case 24:
                if (rng.Chance(0.3)) pair.Clear(3);
                break;
            default: {
                const double dAperture = SomeAperture(rng);
                checker.Snap(pair, SomeCursor(rng, pair, dAperture), dAperture, where);
                break;
            }
        }
    }
    // Once every promise is kept the two agree again.
    pair.ReportAll();
    for (int k = 0; k < 20; ++k) {
        const double dAperture = SomeAperture(rng);
        checker.Snap(pair, SomeCursor(rng, pair, dAperture), dAperture, "final " + std::to_string(k));
    }
    CZemSnapTracePoint::s_dAngleStep = savedStep;
    *pChecks += checker.checks();
    ASSERT_EQ(checker.mismatches(), 0);
}

TEST(IndexDifferential, GeneratedSessionsSnapAsTheScan) {
    const long nSessions = EnvCount("ZEMSNAP_INDEX_SESSIONS", 400);
    const long nOperations = EnvCount("ZEMSNAP_INDEX_OPERATIONS", 80);
    const std::uint64_t base = static_cast<std::uint64_t>(EnvCount("ZEMSNAP_INDEX_SEED", 20260116));
    long nChecks = 0;
    for (long s = 0; s < nSessions; ++s) {
        RunSession(base + static_cast<std::uint64_t>(s), nOperations, false, &nChecks);
        if (HasFatalFailure()) return;
    }
    std::printf("[ index ] %ld sessions, %ld snaps compared\n", nSessions, nChecks);
    EXPECT_GT(nChecks, nSessions * 10);
}

TEST(IndexDifferential, GeneratedSessionsWithArcsSnapAsTheScan) {
    const long nSessions = EnvCount("ZEMSNAP_INDEX_ARC_SESSIONS", 300);
    const long nOperations = EnvCount("ZEMSNAP_INDEX_OPERATIONS", 80);
    const std::uint64_t base = static_cast<std::uint64_t>(EnvCount("ZEMSNAP_INDEX_SEED", 20260116)) + 1000000;
    long nChecks = 0;
    for (long s = 0; s < nSessions; ++s) {
        RunSession(base + static_cast<std::uint64_t>(s), nOperations, true, &nChecks);
        if (HasFatalFailure()) return;
    }
    std::printf("[ index ] %ld sessions with arcs, %ld snaps compared\n", nSessions, nChecks);
    EXPECT_GT(nChecks, nSessions * 10);
}

// Many entities at once, so that the index packs its tree in bulk, then
// removes a large range (a rebuild) and single entities (one by one).
TEST(IndexDifferential, BulkLoadsAndLargeRemovalsSnapAsTheScan) {
    Rng rng(7);
    IndexedAndScanned pair;
    Checker checker("bulk");
    for (int i = 0; i < 3000; ++i) {
        LineSpec shape;
        const D_DOT at{rng.Int(0, 99) * 1.0, rng.Int(0, 29) * 1.0};
        shape.vertices = {at, D_DOT{at.x + rng.Uniform(0.0, 0.9), at.y + rng.Uniform(0.0, 0.9)}};
        pair.AppendLine(shape);
    }
    auto snapAround = [&](const std::string& where) {
        for (int k = 0; k < 200; ++k) {
            const double dAperture = rng.Uniform(0.1, 1.5);
            checker.Snap(pair, SomeCursor(rng, pair, dAperture), dAperture, where);
        }
    };
    snapAround("after the bulk load");
    pair.RemoveLines(500, 1500);
    snapAround("after a large removal");
    for (int k = 0; k < 50; ++k) pair.RemoveLines(rng.Int(0, pair.Buffer(0).GetLineCount() - 1), 1);
    for (int k = 0; k < 100; ++k) pair.ChangeLine(rng.Int(0, pair.Buffer(0).GetLineCount() - 1), SomeLine(rng), true);
    snapAround("after single removals and moves");
    EXPECT_EQ(checker.mismatches(), 0);
    EXPECT_GT(checker.checks(), 500);
}

// A long polyline, so that it gets an index over its own segments: a random
// walk of short steps with runs along the axes (the foot tool's two kinds of
// inside test), repeated vertices, turns back over itself and now and then a
// non-finite vertex.
LineSpec LongLine(Rng& rng, int nVertices) {
    LineSpec shape;
    D_DOT at{rng.Uniform(-20.0, 20.0), rng.Uniform(-20.0, 20.0)};
    for (int i = 0; i < nVertices; ++i) {
        shape.vertices.push_back(rng.Chance(0.002) ? SomeDot(rng) : at);
        switch (rng.Int(0, 9)) {
            case 0:
                at.x += rng.Uniform(-1.0, 1.0);  // along x
                break;
            case 1:
                at.y += rng.Uniform(-1.0, 1.0);  // along y
                break;
            case 2:
                break;  // the same vertex again
            case 3:
                at.y += rng.Uniform(-1e-9, 1e-9);  // tested along x by the foot tool
                at.x += rng.Uniform(-1.0, 1.0);
                break;
            default:
                at = D_DOT{at.x + rng.Uniform(-0.7, 0.7), at.y + rng.Uniform(-0.7, 0.7)};
                break;
        }
    }
    shape.bBounds = !rng.Chance(0.1);
    return shape;
}

// Cursors near a vertex of the buffer's polylines, or on a segment between
// two, at the aperture's scale.
D_DOT CursorOnSegments(Rng& rng, IndexedAndScanned& pair, double dAperture) {
    CZemSnapBuffer& buffer = pair.Buffer(0);
    if (buffer.GetLineCount() == 0 || rng.Chance(0.1)) return SomeDot(rng);
    const auto& vertices =
        static_cast<CZemRefPolyline*>(buffer.GetLineAt(rng.Int(0, buffer.GetLineCount() - 1)))->m_vertices;
    if (vertices.size() < 2) return SomeDot(rng);
    const std::size_t i = static_cast<std::size_t>(rng.Int(0, static_cast<int>(vertices.size()) - 2));
    const double t = rng.Chance(0.3) ? rng.Pick(std::vector<double>{0.0, 0.5, 1.0}) : rng.Uniform(0.0, 1.0);
    const D_DOT on{vertices[i].x + t * (vertices[i + 1].x - vertices[i].x),
                   vertices[i].y + t * (vertices[i + 1].y - vertices[i].y)};
    const double a = std::isfinite(dAperture) ? dAperture : 1.0;
    return D_DOT{on.x + rng.Uniform(-1.2, 1.2) * a, on.y + rng.Uniform(-1.2, 1.2) * a};
}

// A long polyline whose segments' carriers pass near one another: rows
// winding back and forth with a jitter, as in a hatched or scanned drawing,
// so that at any cursor in the band tens of carriers pass within the aperture
// and the crossing tool decides; now and then a nearly vertical or steep
// step, and the whole at a small or large scale or far from the origin
// (the carrier index's slack and reference abscissa).
LineSpec CrossingLine(Rng& rng, int nVertices) {
    LineSpec shape;
    const int nRow = rng.Int(8, 40);
    const double scale = rng.Chance(0.8) ? 1.0 : rng.Pick(std::vector<double>{1e-4, 1e5});
    const double dShift = rng.Chance(0.2) ? 1e6 : 0.0;
    for (int i = 0; i < nVertices; ++i) {
        const int row = i / nRow, col = i % nRow;
        D_DOT at{(row % 2 == 0 ? col : nRow - 1 - col) + rng.Uniform(-0.3, 0.3), row * 0.3 + rng.Uniform(-0.2, 0.2)};
        if (rng.Chance(0.03) && i > 0) at.x = shape.vertices.back().x / scale - dShift + rng.Uniform(-1e-9, 1e-9);
        shape.vertices.push_back(D_DOT{(at.x + dShift) * scale, at.y * scale});
    }
    shape.bBounds = !rng.Chance(0.1);
    return shape;
}

// Cursors in the band of a crossing line, away from its vertices: in the
// middle part of a segment, off it by up to the aperture.
D_DOT CursorInBand(Rng& rng, IndexedAndScanned& pair, double dAperture) {
    CZemSnapBuffer& buffer = pair.Buffer(0);
    const auto& vertices =
        static_cast<CZemRefPolyline*>(buffer.GetLineAt(rng.Int(0, buffer.GetLineCount() - 1)))->m_vertices;
    if (vertices.size() < 2 || rng.Chance(0.05)) return SomeDot(rng);
    const std::size_t i = static_cast<std::size_t>(rng.Int(0, static_cast<int>(vertices.size()) - 2));
    const double t = rng.Uniform(0.25, 0.75);
    const D_DOT on{vertices[i].x + t * (vertices[i + 1].x - vertices[i].x),
                   vertices[i].y + t * (vertices[i + 1].y - vertices[i].y)};
    const double scale = std::max(std::fabs(vertices[i + 1].x - vertices[i].x), 1e-300);
    const double a = std::isfinite(dAperture) ? dAperture : 1.0;
    return D_DOT{on.x + rng.Uniform(-0.5, 0.5) * a * scale, on.y + rng.Uniform(-1.0, 1.0) * a * scale};
}

// A family of long polylines for the session below.
struct LongFamily {
    const char* name;
    LineSpec (*make)(Rng&, int);
    D_DOT (*cursor)(Rng&, IndexedAndScanned&, double);
    double dMaxAperture;  // the usual apertures are up to this (times the segments' length for winding rows)
    std::uint64_t seed;
};

// Long polylines (each with its segment and carrier indexes) against the
// walk over the whole array: appended, changed in place (the same array and
// count, so an index left over would be stale) or anew, with and without the
// update call, the buffer's index switched, tracking points on them; among
// short polylines, so that the crossing search screens indexed and walked
// polylines in one family.
class LongPolylines : public ::testing::TestWithParam<LongFamily> {};

TEST_P(LongPolylines, SnapAsTheWalk) {
    const LongFamily family = GetParam();
    const long nSessions = EnvCount("ZEMSNAP_INDEX_LONG_SESSIONS", 12);
    long nChecks = 0;
    for (long s = 0; s < nSessions; ++s) {
        Rng rng(static_cast<std::uint64_t>(family.seed + static_cast<std::uint64_t>(s)));
        IndexedAndScanned pair;
        Checker checker(std::string(family.name) + ", session " + std::to_string(s));
        const double savedStep = CZemSnapTracePoint::s_dAngleStep;
        CZemSnapTracePoint::s_dAngleStep = 45.0;
        for (int i = 0; i < 3; ++i) pair.AppendLine(family.make(rng, rng.Int(256, 700)));
        for (int i = 0; i < 5; ++i) pair.AppendLine(SomeLine(rng));
        for (int op = 0; op < 60; ++op) {
            const int nLines = pair.Buffer(0).GetLineCount();
            const std::string where = "operation " + std::to_string(op);
            switch (rng.Int(0, 11)) {
                case 0: {
                    // In place: same count, new values.
                    const int i = rng.Int(0, nLines - 1);
                    LineSpec shape = family.make(
                        rng, static_cast<int>(
                                 static_cast<CZemRefPolyline*>(pair.Buffer(0).GetLineAt(i))->m_vertices.size()));
                    pair.ChangeLine(i, shape, !rng.Chance(0.3));
                    break;
                }
                case 1:
                    pair.ChangeLine(rng.Int(0, nLines - 1), family.make(rng, rng.Int(256, 700)), !rng.Chance(0.3));
                    break;
                case 2:
                    pair.ReportAll();
                    break;
                case 3:
                    if (rng.Chance(0.3)) pair.SwitchIndex();
                    break;
                case 4:
                    pair.TrackSomeVertex(rng);
                    break;
                case 5:
                    pair.Dwell();
                    break;
                default: {
                    const double dAperture =
                        rng.Chance(0.1) ? SomeAperture(rng) : rng.Uniform(0.01, family.dMaxAperture);
                    checker.Snap(pair, family.cursor(rng, pair, dAperture), dAperture, where);
                    break;
                }
            }
        }
        pair.ReportAll();
        for (int k = 0; k < 20; ++k) {
            const double dAperture = rng.Uniform(0.01, family.dMaxAperture);
            checker.Snap(pair, family.cursor(rng, pair, dAperture), dAperture, "final " + std::to_string(k));
        }
        CZemSnapTracePoint::s_dAngleStep = savedStep;
        nChecks += checker.checks();
        ASSERT_EQ(checker.mismatches(), 0);
    }
    EXPECT_GT(nChecks, nSessions * 20);
}

INSTANTIATE_TEST_SUITE_P(Families, LongPolylines,
                         ::testing::Values(LongFamily{"random walks", LongLine, CursorOnSegments, 1.5, 9100},
                                           LongFamily{"winding rows", CrossingLine, CursorInBand, 0.12, 9300}),
                         [](const ::testing::TestParamInfo<LongFamily>& param) {
                             return std::string(param.param.seed == 9100 ? "RandomWalks" : "WindingRows");
                         });

#ifdef ZEMREF_HAVE_DRAWINGS

using zemdiff::DrawingNames;

class IndexedDrawings : public ::testing::TestWithParam<std::string> {};

// In chords under the full set, or with bArcs with the drawing's arcs as arcs
// under the set of all tools, half of the cursors near an arc's center, ends
// or curve.
void SnapDrawing(const std::string& name, bool bArcs) {
    const std::string folder = zemref::DrawingsFolder();
    std::vector<std::string> refused;
    std::vector<zemref::Drawing> drawings = zemref::LoadDrawings(folder, &refused, name, bArcs);
    if (drawings.empty()) GTEST_SKIP() << "no drawing " << name << " under '" << folder << "'";
    const zemref::Drawing& drawing = drawings.front();
    IndexedAndScanned pair(bArcs);
    for (const D_DOT& p : drawing.scene.points) pair.AppendPoint(PointSpec{p, true});
    for (const auto& polyline : drawing.scene.polylines) {
        LineSpec shape;
        shape.vertices = polyline;
        pair.AppendLine(shape);
    }
    for (const zemref::ArcPlan& plan : drawing.scene.arcs)
        pair.AppendArc(ArcSpec{plan.center, plan.dRadius, plan.dStartDeg, plan.dSweepDeg, true, false});
    const double savedStep = CZemSnapTracePoint::s_dAngleStep;
    Checker checker(drawing.name + (bArcs ? " with arcs" : ""));
    Rng rng(std::hash<std::string>()(drawing.name) + (bArcs ? 1 : 0));
    const double size = std::max(drawing.extent.maxX - drawing.extent.minX, drawing.extent.maxY - drawing.extent.minY);
    const double pixel = size / 1000.0;
    std::vector<int> usable;
    for (std::size_t i = 0; i < drawing.scene.polylines.size(); ++i)
        if (drawing.scene.polylines[i].size() >= 2) usable.push_back(static_cast<int>(i));
    ASSERT_FALSE(usable.empty());
    const long nPositions = EnvCount("ZEMSNAP_INDEX_POSITIONS", 300);
    for (long k = 0; k < nPositions; ++k) {
        if (k % 50 == 0) {
            for (int m = 0; m < IndexedAndScanned::kManagers; ++m)
                pair.Manager(m).GetSnapTraceBuffer()->RemoveAllTracePoint();
            CZemSnapTracePoint::s_dAngleStep = rng.Pick(std::vector<double>{90.0, 45.0, 15.0});
            const int nTraces = rng.Int(0, 7);
            for (int t = 0; t < nTraces; ++t) {
                const int i = rng.Pick(usable);
                pair.Track(
                    i, rng.Int(0, static_cast<int>(drawing.scene.polylines[static_cast<std::size_t>(i)].size()) - 1));
            }
        }
        D_DOT on{0.0, 0.0};
        if (!drawing.scene.arcs.empty() && rng.Chance(0.5)) {
            const zemref::ArcPlan& arc = rng.Pick(drawing.scene.arcs);
            const double t =
                (arc.dStartDeg + rng.Pick(std::vector<double>{0.0, 1.0, rng.Uniform(0.0, 1.0)}) * arc.dSweepDeg) *
                (3.141592653589793 / 180.0);
            on = rng.Chance(0.2)
                     ? arc.center
                     : D_DOT{arc.center.x + arc.dRadius * std::cos(t), arc.center.y + arc.dRadius * std::sin(t)};
        } else {
            const auto& polyline = drawing.scene.polylines[static_cast<std::size_t>(rng.Pick(usable))];
            const std::size_t i = static_cast<std::size_t>(rng.Int(0, static_cast<int>(polyline.size()) - 2));
            const double t = rng.Chance(0.4) ? 0.0 : rng.Uniform(0.0, 1.0);
            on = D_DOT{polyline[i].x + t * (polyline[i + 1].x - polyline[i].x),
                       polyline[i].y + t * (polyline[i + 1].y - polyline[i].y)};
        }
        const double dAperture = pixel * rng.Pick(std::vector<double>{5.0, 5.0, 2.0, 20.0});
        const double r = rng.Uniform(0.0, 1.5) * dAperture, w = rng.Uniform(0.0, 6.283185307179586);
        checker.Snap(pair, D_DOT{on.x + r * std::cos(w), on.y + r * std::sin(w)}, dAperture,
                     "position " + std::to_string(k));
    }
    CZemSnapTracePoint::s_dAngleStep = savedStep;
    std::printf("[ index ] %s%s: %ld snaps compared\n", drawing.name.c_str(), bArcs ? " with arcs" : "",
                checker.checks());
    EXPECT_EQ(checker.mismatches(), 0);
}

TEST_P(IndexedDrawings, SnapAsTheScan) { SnapDrawing(GetParam(), false); }
TEST_P(IndexedDrawings, WithTheirArcsSnapAsTheScan) { SnapDrawing(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Drawings, IndexedDrawings, ::testing::ValuesIn(DrawingNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return zemdiff::TestNameOf(param.param);
                         });

#endif

}  // namespace
