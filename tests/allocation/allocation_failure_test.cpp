// Out of memory, the one rule of every tool: wherever an allocation fails
// inside a tool's OnSnap or the manager's Snap, std::bad_alloc reaches the
// caller (no tool swallows it or snaps as if a polyline were missing), and
// the result handed in and the manager's current result are as they were;
// a tracking point's lines, a cache, are as they were or complete. Each case fails the first allocation of the call,
// then the second, and so on, until a call makes all of its allocations.
//
// This program replaces the global operator new: a failure armed on a thread
// strikes that thread's n-th allocation from then on. Every call runs on a
// fresh thread, so that the scratch storage the crossing tools keep per
// thread starts empty and its growth fails too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

thread_local long t_nAllocationsLeft = -1;  // before the armed failure; -1: none armed
thread_local bool t_bStruck = false;

// nAlign 0: the default alignment.
void* Allocate(std::size_t nSize, std::size_t nAlign = 0) {
    if (t_nAllocationsLeft == 0) {
        t_nAllocationsLeft = -1;
        t_bStruck = true;
        return nullptr;
    }
    if (t_nAllocationsLeft > 0) --t_nAllocationsLeft;
    if (nSize == 0) nSize = 1;
    // aligned_alloc takes a size that is a multiple of the alignment.
    return nAlign == 0 ? std::malloc(nSize) : std::aligned_alloc(nAlign, (nSize + nAlign - 1) / nAlign * nAlign);
}

void* AllocateOrThrow(std::size_t nSize, std::size_t nAlign = 0) {
    void* p = Allocate(nSize, nAlign);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

std::size_t Bytes(std::align_val_t align) { return static_cast<std::size_t>(align); }

}  // namespace

void* operator new(std::size_t nSize) { return AllocateOrThrow(nSize); }
void* operator new[](std::size_t nSize) { return AllocateOrThrow(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept { return Allocate(nSize); }
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept { return Allocate(nSize); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The over-aligned forms (the carrier index's lines), failing the same way.
void* operator new(std::size_t nSize, std::align_val_t align) { return AllocateOrThrow(nSize, Bytes(align)); }
void* operator new[](std::size_t nSize, std::align_val_t align) { return AllocateOrThrow(nSize, Bytes(align)); }
void* operator new(std::size_t nSize, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Allocate(nSize, Bytes(align));
}
void* operator new[](std::size_t nSize, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Allocate(nSize, Bytes(align));
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using zemtest::TestLine;
using zemtest::TestPoint;

// How one call went.
struct Attempt {
    bool bStruck = false;  // the armed failure happened
    bool bRaised = false;  // std::bad_alloc reached the caller
};

// Runs call on a fresh thread with its nFail-th allocation failing.
template <class Call>
Attempt RunFailingAt(long nFail, Call call) {
    Attempt attempt;
    std::thread thread([&] {
        t_nAllocationsLeft = nFail;
        try {
            call();
        } catch (const std::bad_alloc&) {
            attempt.bRaised = true;
        }
        t_nAllocationsLeft = -1;
        attempt.bStruck = t_bStruck;
    });
    thread.join();
    return attempt;
}

std::uint64_t Bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// Everything a result holds, compared bit for bit.
struct ResultState {
    CZemBaseSnapTool* pTool = nullptr;
    std::vector<CZemSnapBasePoint*> points;
    std::vector<std::pair<CZemSnapBaseLine*, long>> lines;
    std::vector<std::pair<CZemSnapBaseArc*, long>> arcs;
    std::uint64_t x = 0, y = 0;

    explicit ResultState(const CZemSnapResult& result)
        : pTool(result.GetBaseSnapTool()), x(Bits(result.GetPosition()->x)), y(Bits(result.GetPosition()->y)) {
        for (int i = 0; i < result.GetPointCount(); ++i) points.push_back(result.GetSnapPoint(i));
        for (int i = 0; i < result.GetLineCount(); ++i)
            lines.emplace_back(result.GetSnapLine(i), result.GetSnapLineSection(i));
        for (int i = 0; i < result.GetArcCount(); ++i)
            arcs.emplace_back(result.GetSnapArc(i), result.GetSnapArcPart(i));
    }
    bool operator==(const ResultState& o) const {
        return pTool == o.pTool && points == o.points && lines == o.lines && arcs == o.arcs && x == o.x && y == o.y;
    }
};

// A tracking point whose generated lines can be counted.
class CountedTracePoint : public CZemSnapTracePoint {
public:
    std::pair<int, int> LineCounts() const { return {m_listExtension.GetCount(), m_listPoleLine.GetCount()}; }
};

// Two polylines that cross, a point entity, and tracking points acquired on
// a vertex of each polyline:
//   A (0,0) (10,0) (10,10), B (2,-3) (8,3) crossing A at (5,0), P (3,7);
//   tracked: A's vertex (10,0), B's vertex (2,-3).
// Extension lines: y = 0 and x = 10 from (10,0), y = x - 5 from (2,-3);
// polar lines (step 90): the axis-parallel lines through both.
class Scene {
public:
    Scene() : m_vertexTool(CRuntimeClass::FromName("CZemPortPntSnapTool")->CreateObject()) {
        TestLine* pA = zemtest::AddLine(buffer, {{0, 0}, {10, 0}, {10, 10}});
        TestLine* pB = zemtest::AddLine(buffer, {{2, -3}, {8, 3}});
        points.AddTail(zemtest::AddPoint(buffer, {3, 7}));
        lines.AddTail(pA);
        lines.AddTail(pB);
        Track(pA, 1);
        Track(pB, 0);
        arcs.AddTail(zemtest::AddArc(buffer, {5, 0}, 1, 0, 360));
        m_pSentinelLine = zemtest::AddLine(buffer, {{50, 50}, {60, 60}});
    }
    ~Scene() {
        for (CountedTracePoint* pPoint : m_tracked) delete pPoint;
        delete static_cast<CObject*>(m_vertexTool);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A result as a host might hand it in: not empty, so that "as it was"
    // means more than empty.
    void Prefill(CZemSnapResult* pResult) const {
        pResult->SetNull();
        pResult->AppendLine(m_pSentinelLine, 1);
        const D_DOT at{-12345.0, 6789.0};
        pResult->SetPosition(&at);
    }
    void DropLines() {
        for (CountedTracePoint* pPoint : m_tracked) pPoint->RemoveAllAnalyzeLine();
    }
    std::vector<std::pair<int, int>> LineCounts() const {
        std::vector<std::pair<int, int>> counts;
        for (const CountedTracePoint* pPoint : m_tracked) counts.push_back(pPoint->LineCounts());
        return counts;
    }

    CZemSnapBuffer buffer;
    CZemSnapPointList points;
    CZemSnapLineList lines;
    CZemSnapArcList arcs;  // the circle of radius 1 about (5, 0), for the curve tools
    CZemTracePointList traces;

private:
    void Track(TestLine* pLine, long lSection) {
        CZemSnapResult acquired;
        acquired.SetBaseSnapTool(static_cast<CZemBaseSnapTool*>(m_vertexTool));
        acquired.AppendLine(pLine, lSection);
        acquired.SetPosition(&pLine->vertices[static_cast<std::size_t>(lSection)]);
        auto* pPoint = new CountedTracePoint;
        pPoint->SetSnapResult(acquired);
        m_tracked.push_back(pPoint);
        traces.AddTail(pPoint);
    }

    CObject* m_vertexTool;
    TestLine* m_pSentinelLine = nullptr;
    std::vector<CountedTracePoint*> m_tracked;
};

// Each library tool at a cursor where it snaps, called on its own.
struct ToolCase {
    const char* tool;
    D_DOT cursor;
};

const ToolCase kToolCases[] = {
    {"CZemPointSnapTool", {3.1, 7.1}},
    {"CZemPortPntSnapTool", {0.1, 0.1}},
    {"CZemMidPntSnapTool", {5.1, 0.2}},
    {"CZemLineIntersectSnapTool", {5.1, 0.1}},
    {"CZemExtendLineIntersectSnapTool", {10.1, 5.1}},
    {"CZemPoleLineIntersectSnapTool", {2.1, 0.1}},
    {"CZemPoleExtIntersectSnapTool", {5.1, 0.1}},
    {"CZemPoleIntersectSnapTool", {2.1, 0.1}},
    {"CZemExtIntersectSnapTool", {5.1, 0.1}},
    {"CZemNearLineFootSnapTool", {5.0, 0.3}},
    {"CZemExtendTraceSnapTool", {20.0, 15.2}},
    {"CZemPoleTraceSnapTool", {30.0, -3.2}},
    // Given the circle and the base point (5, 5): A crosses it at (4, 0); the
    // extension and polar lines along y = 0 at (6, 0); the perpendicular
    // from the base meets it at (5, 1), the tangents touch it at (5 -+ 0.98, 0.2).
    {"CZemArcCenterSnapTool", {5.05, 0.05}},
    {"CZemQuadrantSnapTool", {6.05, 0.05}},
    {"CZemNearCurveSnapTool", {5.6, 0.85}},
    {"CZemCurveIntersectSnapTool", {4.05, 0.05}},
    {"CZemExtendCurveIntersectSnapTool", {6.05, 0.05}},
    {"CZemPoleCurveIntersectSnapTool", {6.05, 0.05}},
    {"CZemTangentSnapTool", {4.05, 0.25}},
    {"CZemPerpendicularSnapTool", {5.05, 1.05}},
};

const D_DOT kBasePoint{5, 5};

constexpr long kMostAllocations = 100000;  // a call that needs more has run away

TEST(AllocationFailure, EveryToolRaisesAndLeavesItsResultAndTheTrackingLinesAsTheyWere) {
    for (const bool bLinesGenerated : {false, true}) {
        for (const ToolCase& c : kToolCases) {
            SCOPED_TRACE(std::string(c.tool) +
                         (bLinesGenerated ? ", lines already generated" : ", lines generated in the call"));
            Scene scene;
            CObject* pObject = CRuntimeClass::FromName(c.tool)->CreateObject();
            ASSERT_NE(pObject, nullptr);
            CZemBaseSnapTool* pTool = static_cast<CZemBaseSnapTool*>(pObject);
            CZemSnapResult result;
            D_DOT cursor = c.cursor;
            auto snap = [&] {
                if (!pTool->IsKindOf(RUNTIME_CLASS(CZemCurveSnapTool)))
                    return pTool->OnSnap(&cursor, 1.0, &scene.points, &scene.lines, &scene.traces, &result);
                auto* pCurveTool = static_cast<CZemCurveSnapTool*>(pTool);
                pCurveTool->SetSnapBasePoint(&kBasePoint);
                return pCurveTool->OnSnapCurves(&cursor, 1.0, &scene.points, &scene.lines, &scene.arcs, &scene.traces,
                                                &result);
            };
            auto prepare = [&] {
                scene.DropLines();
                if (bLinesGenerated) {
                    CZemAnalyzeLineList lines;
                    for (POSITION pos = scene.traces.GetHeadPosition(); pos != nullptr;) {
                        CZemSnapTracePoint* pPoint = scene.traces.GetNext(pos);
                        pPoint->ExportExtension(&lines);
                        pPoint->ExportPoleLine(&lines);
                    }
                }
                scene.Prefill(&result);
            };

            prepare();
            ASSERT_EQ(snap(), 1) << "the case must snap";
            const ResultState snapped(result);
            const std::vector<std::pair<int, int>> generated = scene.LineCounts();

            long nFail = 0;
            for (; nFail < kMostAllocations; ++nFail) {
                prepare();
                const ResultState before(result);
                const std::vector<std::pair<int, int>> linesBefore = scene.LineCounts();
                int nSnapped = -1;
                const Attempt attempt = RunFailingAt(nFail, [&] { nSnapped = snap(); });
                if (!attempt.bStruck) {
                    EXPECT_EQ(nSnapped, 1);
                    EXPECT_TRUE(ResultState(result) == snapped);
                    break;
                }
                SCOPED_TRACE("allocation " + std::to_string(nFail) + " failed");
                ASSERT_TRUE(attempt.bRaised) << "the failure was swallowed";
                EXPECT_TRUE(ResultState(result) == before);
                // A tracking point's lines are a cache: as they were, or all
                // of them, never a part.
                const std::vector<std::pair<int, int>> linesAfter = scene.LineCounts();
                for (std::size_t i = 0; i < linesAfter.size(); ++i) {
                    EXPECT_TRUE(linesAfter[i].first == linesBefore[i].first ||
                                linesAfter[i].first == generated[i].first);
                    EXPECT_TRUE(linesAfter[i].second == linesBefore[i].second ||
                                linesAfter[i].second == generated[i].second);
                }
                // Nothing half done is left behind: the same call now snaps as
                // it would have.
                EXPECT_EQ(snap(), 1);
                EXPECT_TRUE(ResultState(result) == snapped);
                EXPECT_EQ(scene.LineCounts(), generated);
            }
            EXPECT_GT(nFail, 0) << "the call allocates";
            EXPECT_LT(nFail, kMostAllocations);
            delete pObject;
        }
    }
}

// The manager's Snap with the full tool set, at cursors where a vertex, a
// crossing of a polar line with a segment and the two trace-following tools
// win: the current result stays as it was.
TEST(AllocationFailure, TheManagersSnapRaisesAndKeepsItsCurrentResult) {
    const D_DOT cursors[] = {{0.1, 0.1}, {2.1, 0.1}, {20.0, 15.2}, {30.0, -3.2}};
    for (const D_DOT& at : cursors) {
        SCOPED_TRACE("cursor (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
        CZemSnapManager manager;
        CZemSnapBuffer& buffer = *manager.GetSnapBuffer();
        zemtest::AddLine(buffer, {{0, 0}, {10, 0}, {10, 10}});
        zemtest::AddLine(buffer, {{2, -3}, {8, 3}});
        zemtest::AddPoint(buffer, {3, 7});
        // Acquire the two tracking points the way a user does.
        for (const D_DOT& vertex : {D_DOT{10, 0}, D_DOT{2, -3}}) {
            D_DOT on = vertex;
            ASSERT_EQ(manager.Snap(&on, 0.5, nullptr), SNAPTYPE_PORTPNT);
            manager.SetTracePoint();
            manager.SetTracePoint();
        }
        ASSERT_EQ(manager.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 2);
        D_DOT elsewhere{3, 7};
        ASSERT_EQ(manager.Snap(&elsewhere, 1.0, nullptr), SNAPTYPE_POINT);  // the current result to keep
        const ResultState current(*manager.GetSnapResult());

        D_DOT cursor = at;
        enum_ZemSnapType type = SNAPTYPE_NONE;
        auto snap = [&] { type = manager.Snap(&cursor, 1.0, nullptr); };
        RunFailingAt(-1, snap);
        const enum_ZemSnapType expected = type;
        ASSERT_NE(expected, SNAPTYPE_NONE);
        const ResultState snapped(*manager.GetSnapResult());

        long nFail = 0;
        for (; nFail < kMostAllocations; ++nFail) {
            ASSERT_EQ(manager.Snap(&elsewhere, 1.0, nullptr), SNAPTYPE_POINT);
            type = SNAPTYPE_NONE;
            const Attempt attempt = RunFailingAt(nFail, snap);
            if (!attempt.bStruck) {
                EXPECT_EQ(type, expected);
                EXPECT_TRUE(ResultState(*manager.GetSnapResult()) == snapped);
                break;
            }
            SCOPED_TRACE("allocation " + std::to_string(nFail) + " failed");
            ASSERT_TRUE(attempt.bRaised) << "the failure was swallowed";
            EXPECT_TRUE(ResultState(*manager.GetSnapResult()) == current);
            EXPECT_EQ(manager.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 2);
            snap();
            EXPECT_EQ(type, expected);
            EXPECT_TRUE(ResultState(*manager.GetSnapResult()) == snapped);
        }
        EXPECT_GT(nFail, 0);
        EXPECT_LT(nFail, kMostAllocations);
    }
}

// The buffer's spatial index under a failing allocation: a Snap that reads
// many new bounds at once (and packs a tree) may raise, and removals one by
// one and in bulk either raise and change nothing or finish, destroying what
// they remove; whichever happens, every later Snap finds exactly the arcs
// where they are.
class IndexUnderFailure {
public:
    IndexUnderFailure() {
        manager.SetAllSnapTool();
        for (int i = 0; i < kArcs; ++i) zemtest::AddArc(*manager.GetSnapBuffer(), {10.0 * i, 0.0}, 1.0)->bBounds = true;
    }
    // The arc a Snap at arc i's center names; null for none.
    CZemSnapBaseArc* ArcAtCenterOf(int i) {
        D_DOT cursor{10.0 * i + 0.05, 0.0};
        if (manager.Snap(&cursor, 0.5, nullptr) != SNAPTYPE_ARCCENTER) return nullptr;
        return manager.GetSnapResult()->GetSnapArc(0);
    }
    CZemSnapBaseArc* Arc(int i) { return manager.GetSnapBuffer()->GetArcAt(i); }

    static constexpr int kArcs = 100;
    CZemSnapManager manager;
};

TEST(AllocationFailure, TheIndexRaisesOrFinishesAndStaysTrueToTheBuffer) {
    long nFail = 0;
    for (; nFail < kMostAllocations; ++nFail) {
        SCOPED_TRACE("snap, allocation " + std::to_string(nFail) + " failed");
        IndexUnderFailure scene;
        D_DOT cursor{500.05, 0.0};
        const Attempt attempt = RunFailingAt(nFail, [&] { scene.manager.Snap(&cursor, 0.5, nullptr); });
        // Raised or not (giving back spare capacity may fail silently), the
        // arcs are found where they are.
        for (int i : {0, 7, 50, 99}) EXPECT_EQ(scene.ArcAtCenterOf(i), scene.Arc(i));
        if (!attempt.bStruck) break;
    }
    EXPECT_GT(nFail, 0);

    const int nLiveBefore = zemtest::TestArc::s_nLive;
    for (const int nRemoved : {5, 70}) {
        for (nFail = 0; nFail < kMostAllocations; ++nFail) {
            SCOPED_TRACE("removing " + std::to_string(nRemoved) + ", allocation " + std::to_string(nFail) + " failed");
            IndexUnderFailure scene;
            ASSERT_EQ(scene.ArcAtCenterOf(20), scene.Arc(20));  // every bound read, the tree packed
            const Attempt attempt =
                RunFailingAt(nFail, [&] { scene.manager.GetSnapBuffer()->RemoveArcAt(10, nRemoved); });
            const int nGone = attempt.bRaised ? 0 : nRemoved;
            EXPECT_EQ(scene.manager.GetSnapBuffer()->GetArcCount(), IndexUnderFailure::kArcs - nGone);
            EXPECT_EQ(zemtest::TestArc::s_nLive, nLiveBefore + IndexUnderFailure::kArcs - nGone);
            // Arc i of the scene now at buffer index i, or i - nGone past the range.
            for (int i : {0, 9, 10, 12, 79, 80, 99}) {
                const bool bGone = i >= 10 && i < 10 + nGone;
                CZemSnapBaseArc* pExpected = bGone ? nullptr : scene.Arc(i >= 10 + nGone ? i - nGone : i);
                EXPECT_EQ(scene.ArcAtCenterOf(i), pExpected) << "arc " << i;
            }
            if (!attempt.bStruck) break;
        }
        EXPECT_GT(nFail, 0);
    }
}

}  // namespace
