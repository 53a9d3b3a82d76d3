// The snap manager end to end: candidate filtering, the ordered tool loop,
// painting, the dwell steps, the tool-list operations, failures passing through
// Snap, and the release of tracking points and results that name removed
// entities or deleted tools.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"
#include "support/scripted_tool.h"

// A host point whose IsInsideRect throws while s_bThrow is set.
class ThrowingPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(ThrowingPoint)

public:
    // Ignores the rectangle altogether: while the flag is clear the point is offered at every
    // cursor position, and while it is set the failure comes from the middle of Snap's candidate
    // filtering.
    int IsInsideRect(D_RECT*) override {
        if (s_bThrow) throw std::runtime_error("entity");
        return 1;
    }
    // Shared by all instances, because the buffer creates the entity from its runtime class and
    // the test holds no pointer on which to arm it. It outlives a test, so the fixture clears it
    // in SetUp.
    static bool s_bThrow;

protected:
    ThrowingPoint() = default;
    ~ThrowingPoint() override = default;
};
IMPLEMENT_DYNCREATE(ThrowingPoint, CZemSnapBasePoint)
bool ThrowingPoint::s_bThrow = false;

// A tool class whose creation yields nothing.
class NoCreateTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(NoCreateTool)

protected:
    NoCreateTool() = default;
    ~NoCreateTool() override = default;
};
// Written by hand together with the runtime class below, in place of IMPLEMENT_DYNCREATE, whose
// CreateObject would return a real object.
CObject* NoCreateTool::CreateObject() { return nullptr; }
// Naming CZemBaseSnapTool as the base makes this a proper tool class by type, so a refusal by
// AppendTool can be put down to the null creation alone.
CRuntimeClass NoCreateTool::zemRuntimeClass = {"NoCreateTool", 0xFFFF, &NoCreateTool::CreateObject,
                                               RUNTIME_CLASS(CZemBaseSnapTool), nullptr};
CRuntimeClass* NoCreateTool::GetRuntimeClass() const { return RUNTIME_CLASS(NoCreateTool); }

namespace {

using zemtest::AddLine;
using zemtest::AddPoint;
using zemtest::Inside;
using zemtest::InstallScriptedTools;
using zemtest::OtherScriptedTool;
using zemtest::ScriptedTool;
using zemtest::TestLine;
using zemtest::TestPoint;

// Fails at the last stage of a snap: a tool has already won and is drawing its result when the
// exception starts.
class ThrowingProxy : public zemtest::RecordingProxy {
public:
    int PaintPoint(D_DOT*) override { throw std::runtime_error("proxy"); }
};

// Draw-trace announcements, with how many host entities and test tools were
// alive at each: a release must be announced before anything is destroyed.
struct Announcement {
    double x;
    double y;
    int bAdded;
    int nLiveEntities;
    int nLiveTools;
};

struct Announcements {
    // Static because the manager takes a plain function pointer; the recorder itself travels in
    // the user value. The live counts are read during the call, so they show what still existed at
    // that moment and not after the operation ended.
    static void Proc(long, double x, double y, int bAdded, long lUser) {
        auto* pSelf = reinterpret_cast<Announcements*>(lUser);
        pSelf->events.push_back({x, y, bAdded, TestPoint::s_nLive + TestLine::s_nLive, ScriptedTool::s_nLive});
        // Runs after the event is stored, so the record is complete whatever the hook does to the
        // manager.
        if (pSelf->onAnnounce) pSelf->onAnnounce();
    }
    // The manager is handed this object's address, so the object must stay where it is for as long
    // as announcements can arrive.
    void Install(CZemSnapManager& manager) { manager.SetDrawTraceProc(nullptr, &Proc, reinterpret_cast<long>(this)); }
    // Keeps the announcement order, which the tests compare with the order of the tracking points.
    std::vector<double> ReleasedXs() const {
        std::vector<double> xs;
        for (const Announcement& a : events)
            if (a.bAdded == 0) xs.push_back(a.x);
        return xs;
    }
    std::vector<Announcement> events;
    std::function<void()> onAnnounce;
};

// Empties the shared log as it reads it, so each check sees just the events since the previous
// call.
std::vector<std::string> TakeLog() {
    std::vector<std::string> log = ScriptedTool::s_log;
    ScriptedTool::s_log.clear();
    return log;
}

class ManagerTest : public ::testing::Test {
protected:
    // These statics survive from one test to the next; a log entry or an armed throw left behind
    // would otherwise leak into the following test.
    void SetUp() override {
        ScriptedTool::s_log.clear();
        ThrowingPoint::s_bThrow = false;
    }

    CZemSnapBuffer& Buffer() { return *manager.GetSnapBuffer(); }

    // The aperture is half the side of the search square: a cursor at (10, 10) with aperture 2
    // covers 8 to 12 on both axes. The cursor is a local, so it is gone when the call returns.
    enum_ZemSnapType SnapAt(double x, double y, double dAperture = 1.0, CZemBaseSnapTool** ppTool = nullptr) {
        D_DOT cursor{x, y};
        return manager.Snap(&cursor, dAperture, ppTool);
    }

    // Snaps tool at (x, y), with the tool naming the candidates there, and
    // dwells twice so that the result becomes a tracking point.
    void Acquire(ScriptedTool* pTool, double x, double y) {
        // The tool's setting is put back after the Snap, so that a tool which normally misses goes
        // on missing in later calls.
        const bool bWas = pTool->bSnaps;
        pTool->bSnaps = true;
        pTool->at = D_DOT{x, y};
        // The tool is called here only if an entity lies in the square or a tracking point already
        // exists. ReleaseTest relies on the second condition for its point at (50, 50), where
        // there is no entity.
        SnapAt(x, y);
        pTool->bSnaps = bWas;
        // The first step only counts and the second acquires. Acquiring where a tracking point
        // already stands would toggle that point off, so callers use a fresh position or empty the
        // list first.
        manager.SetTracePoint();
        manager.SetTracePoint();
    }

    int TraceCount() { return manager.GetSnapTraceBuffer()->GetTracePointList()->GetCount(); }

    // Positions from the head of the list to its tail, which is oldest first; the release tests
    // depend on that order.
    std::vector<double> TraceXs() {
        std::vector<double> xs;
        CZemTracePointList* pList = manager.GetSnapTraceBuffer()->GetTracePointList();
        // GetNext returns the current element and moves pos on, so the loop has no step of its own
        // and does not run at all for an empty list.
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
            xs.push_back(pList->GetNext(pos)->GetSnapResult().GetPosition()->x);
        return xs;
    }

    // Starts with the full tool set from its constructor; tests that need predictable tools
    // replace that set through InstallScriptedTools.
    CZemSnapManager manager;
};

std::vector<std::string> ToolClassNames(CZemSnapManager& manager) {
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetToolCount(); ++i)
        names.push_back(manager.GetToolAt(i)->GetRuntimeClass()->m_lpszClassName);
    return names;
}

// ---------------------------------------------------------------------------
// Tool sets and the tool list

TEST_F(ManagerTest, ConstructionInstallsTheFullSetInSnappingOrder) {
    // The order matters as much as the names, since Snap stops at the first tool that succeeds.
    const std::vector<std::string> full = {
        "CZemPointSnapTool",
        "CZemPortPntSnapTool",
        "CZemMidPntSnapTool",
        "CZemLineIntersectSnapTool",
        "CZemExtendLineIntersectSnapTool",
        "CZemPoleLineIntersectSnapTool",
        "CZemPoleExtIntersectSnapTool",
        "CZemPoleIntersectSnapTool",
        "CZemExtIntersectSnapTool",
        "CZemNearLineFootSnapTool",
        "CZemExtendTraceSnapTool",
        "CZemPoleTraceSnapTool",
    };
    EXPECT_EQ(ToolClassNames(manager), full);
    // AppendTool returns the index of the new tool: with twelve tools at 0 to 11, the next one
    // lands at 12.
    EXPECT_EQ(manager.AppendTool(RUNTIME_CLASS(ScriptedTool)), 12);

    // Choosing a set replaces the whole list, so the tool appended above disappears too.
    manager.SetSimpleSnapTool();
    EXPECT_EQ(ToolClassNames(manager), (std::vector<std::string>{"CZemPointSnapTool", "CZemNearLineFootSnapTool"}));
    manager.SetFullSnapTool();
    EXPECT_EQ(ToolClassNames(manager), full);
    // One past the last index, the nearest value that must be refused.
    EXPECT_THROW(manager.GetToolAt(12), CInvalidArgException);
    EXPECT_THROW(manager.GetToolAt(-1), CInvalidArgException);
}

TEST_F(ManagerTest, AppendToolRefusesWithMinusOneAndChangesNothing) {
    // Starts from an empty list so that any tool wrongly added shows as a count other than 0.
    manager.RemoveAllTool();
    struct Case {
        const char* what;
        CRuntimeClass* pClass;
    };
    const Case cases[] = {
        {"null class", nullptr},
        {"an entity class", RUNTIME_CLASS(CZemSnapBasePoint)},
        {"CObject", RUNTIME_CLASS(CObject)},
        {"a creation that yields nothing", RUNTIME_CLASS(NoCreateTool)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.AppendTool(c.pClass), -1) << c.what;
        EXPECT_EQ(manager.GetToolCount(), 0) << c.what;
    }
    // The base class itself is accepted as well as classes derived from it. The index 0 also
    // confirms that the four refusals left no gap.
    EXPECT_EQ(manager.AppendTool(RUNTIME_CLASS(CZemBaseSnapTool)), 0);
    EXPECT_EQ(manager.AppendTool(RUNTIME_CLASS(ScriptedTool)), 1);
}

TEST_F(ManagerTest, RemoveToolByIndexDeletesAndShiftsAndRaisesForABadIndex) {
    InstallScriptedTools(manager, {"a", "b", "c"});
    // Throws away anything logged during installation, so the checks below see deletions made by
    // RemoveTool alone.
    TakeLog();
    EXPECT_THROW(manager.RemoveTool(3), CInvalidArgException);
    EXPECT_THROW(manager.RemoveTool(-1), CInvalidArgException);
    EXPECT_EQ(manager.GetToolCount(), 3);
    // A refused index must raise before anything is deleted.
    EXPECT_TRUE(TakeLog().empty());

    manager.RemoveTool(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"delete:b"}));
    ASSERT_EQ(manager.GetToolCount(), 2);
    // Removing index 1 moves "c" from 2 to 1, so an index kept across a removal may name another
    // tool or none.
    EXPECT_EQ(static_cast<ScriptedTool*>(manager.GetToolAt(1))->name, "c");

    manager.RemoveAllTool();
    // The remaining tools are deleted in list order.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"delete:a", "delete:c"}));
    EXPECT_EQ(manager.GetToolCount(), 0);
    EXPECT_EQ(ScriptedTool::s_nLive, 0);
}

TEST_F(ManagerTest, RemoveToolByClassDeletesTheFirstExactMatchOnly) {
    // The "~" prefix asks for an OtherScriptedTool, a class derived from ScriptedTool. It stands
    // first so that a match by kind instead of by exact class would remove it by mistake.
    InstallScriptedTools(manager, {"~o1", "a", "b"});
    TakeLog();
    // A class that is not in the list is no error, unlike a bad index, which raises.
    manager.RemoveTool(RUNTIME_CLASS(CZemExtendTraceSnapTool));  // no match
    EXPECT_EQ(manager.GetToolCount(), 3);
    manager.RemoveTool(RUNTIME_CLASS(ScriptedTool));  // skips the derived class
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"delete:a"}));
    manager.RemoveTool(RUNTIME_CLASS(ScriptedTool));
    manager.RemoveTool(RUNTIME_CLASS(ScriptedTool));  // none left of that class
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"delete:b"}));
    ASSERT_EQ(manager.GetToolCount(), 1);
    EXPECT_EQ(manager.GetToolAt(0)->GetRuntimeClass(), RUNTIME_CLASS(OtherScriptedTool));
}

// ---------------------------------------------------------------------------
// Snap

TEST_F(ManagerTest, SnapOffersOnlyEntitiesInsideTheApertureSquareInBufferOrder) {
    auto tools = InstallScriptedTools(manager, {"t"});
    // Cursor (10, 10), aperture 2: the square is [8, 12] x [8, 12], borders included.
    TestPoint* pCorner = AddPoint(Buffer(), {12.0, 8.0});
    // Just outside the right border at 12, while the corner point lies exactly on it: the border
    // counts as inside, with no tolerance beyond it.
    AddPoint(Buffer(), {12.0 + 1e-9, 10.0});
    TestPoint* pNever = AddPoint(Buffer(), {10.0, 10.0});
    // At the cursor yet left out, as the answer comes from the entity's own IsInsideRect and not
    // from its coordinates. The next point is the reverse case: far away but offered.
    pNever->inside = Inside::Never;
    TestPoint* pAlways = AddPoint(Buffer(), {500.0, 500.0});
    pAlways->inside = Inside::Always;
    TestPoint* pCentre = AddPoint(Buffer(), {10.0, 10.0});
    // Both ends lie outside the square, so the line must be chosen for passing through it and not
    // for having a vertex there.
    TestLine* pCrossing = AddLine(Buffer(), {{0.0, 10.0}, {20.0, 10.0}});
    AddLine(Buffer(), {{0.0, 0.0}, {20.0, 0.0}});

    EXPECT_EQ(SnapAt(10.0, 10.0, 2.0), SNAPTYPE_NONE);
    ASSERT_EQ(tools[0]->nSnapCalls, 1);
    // Pointers are compared in order, so this checks identity, the filtering and the buffer order
    // at once.
    EXPECT_EQ(tools[0]->offeredPoints, (std::vector<CZemSnapBasePoint*>{pCorner, pAlways, pCentre}));
    EXPECT_EQ(tools[0]->offeredLines, (std::vector<CZemSnapBaseLine*>{pCrossing}));
    // The tools get the manager's own tracking list, not a copy of it.
    EXPECT_EQ(tools[0]->pOfferedTraceList, manager.GetSnapTraceBuffer()->GetTracePointList());
}

TEST_F(ManagerTest, NothingToOfferCallsNoToolUnlessThereAreTrackingPoints) {
    auto tools = InstallScriptedTools(manager, {"t"});
    AddPoint(Buffer(), {100.0, 100.0});
    EXPECT_EQ(SnapAt(0.0, 0.0), SNAPTYPE_NONE);
    EXPECT_EQ(tools[0]->nSnapCalls, 0);

    // With a tracking point the tools run without candidates, and its
    // analysis lines have been dropped first: the extension lines a tool asks for
    // are built from the geometry as it is now, not the cached one.
    TestLine* pLine = AddLine(Buffer(), {{50.0, 50.0}, {60.0, 50.0}});
    // Snaps on the line's first vertex, so the tracking point names that line and can build an
    // extension from it.
    Acquire(tools[0], 50.0, 50.0);
    ASSERT_EQ(TraceCount(), 1);
    CZemSnapTracePoint* pTracePoint = manager.GetSnapTraceBuffer()->GetTracePointList()->GetHead();
    CZemAnalyzeLineList cached;
    // This first export fills the tracking point's cache with a line starting at x = 50, which the
    // next Snap has to discard.
    ASSERT_EQ(pTracePoint->ExportExtension(&cached), 1);
    EXPECT_EQ(cached.GetHead()->m_dotStart.x, 50.0);

    // The vertex is changed behind the manager's back, with no notification. A cache that was kept
    // would still give 50 below, while a rebuilt one gives 70.
    pLine->vertices[0] = D_DOT{70.0, 50.0};
    std::vector<double> startsSeen;
    // The export is made inside the tool's call, since what counts is the state the tools see
    // during Snap, not the state afterwards.
    tools[0]->onSnap = [&] {
        CZemAnalyzeLineList fresh;
        pTracePoint->ExportExtension(&fresh);
        startsSeen.push_back(fresh.GetHead()->m_dotStart.x);
    };
    // Acquire has already called the tool, so the check compares with this count and not with
    // zero.
    const int nCallsBefore = tools[0]->nSnapCalls;
    EXPECT_EQ(SnapAt(0.0, 0.0), SNAPTYPE_NONE);
    EXPECT_EQ(tools[0]->nSnapCalls, nCallsBefore + 1);
    EXPECT_TRUE(tools[0]->offeredPoints.empty());
    EXPECT_TRUE(tools[0]->offeredLines.empty());
    EXPECT_EQ(startsSeen, (std::vector<double>{70.0}));
}

TEST_F(ManagerTest, TheFirstToolThatSnapsWinsAndSeesTheSameLocalResultAsTheOthers) {
    auto tools = InstallScriptedTools(manager, {"miss", "far", "near"});
    AddPoint(Buffer(), {0.0, 0.0});
    tools[1]->bSnaps = true;
    // Farther from the cursor than the third tool's result at distance 0, yet this one must win:
    // list order decides, not distance.
    tools[1]->at = D_DOT{0.9, 0.0};
    tools[2]->bSnaps = true;
    tools[2]->at = D_DOT{0.0, 0.0};

    CZemBaseSnapTool* pWinner = nullptr;
    EXPECT_EQ(SnapAt(0.0, 0.0, 1.0, &pWinner), SNAPTYPE_NONE);  // a test tool has no snap type
    EXPECT_EQ(pWinner, tools[1]);
    // The third tool is missing from the log because the loop ends at the first success.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"snap:miss", "snap:far"}));
    // Both tools were handed the same result object, so a tool that misses should leave nothing in
    // it that the next one would take over.
    EXPECT_EQ(tools[0]->pOfferedResult, tools[1]->pOfferedResult);
    EXPECT_EQ(manager.GetSnapResult()->GetBaseSnapTool(), tools[1]);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, 0.9);
    EXPECT_NE(manager.GetSnapResult(), tools[1]->pOfferedResult);  // a copy, not the local result
    EXPECT_TRUE(manager.IsSnapped());
}

TEST_F(ManagerTest, PPToolIsWrittenOnlyOnSuccess) {
    auto tools = InstallScriptedTools(manager, {"t", "sentinel"});
    AddPoint(Buffer(), {0.0, 0.0});
    // A non-null marker tells "left untouched" from "set to null"; starting from null could not
    // show the difference.
    CZemBaseSnapTool* const pSentinel = tools[1];  // never snaps
    CZemBaseSnapTool* pTool = pSentinel;
    SnapAt(0.0, 0.0, 1.0, &pTool);  // the tool misses
    EXPECT_EQ(pTool, pSentinel);
    SnapAt(50.0, 50.0, 1.0, &pTool);  // nothing to offer
    EXPECT_EQ(pTool, pSentinel);
    D_DOT* pNoCursor = nullptr;
    manager.Snap(pNoCursor, 1.0, &pTool);
    EXPECT_EQ(pTool, pSentinel);

    tools[0]->bSnaps = true;
    SnapAt(0.0, 0.0, 1.0, &pTool);
    EXPECT_EQ(pTool, tools[0]);
    SnapAt(0.0, 0.0, 1.0, nullptr);  // a null ppTool is fine
    EXPECT_TRUE(manager.IsSnapped());
}

TEST_F(ManagerTest, ARealPointEntityBeatsANearerSegmentCrossing) {
    // The crossing of the two segments is at (0, 0), the point at (0.5, 0):
    // the cursor at (0.1, 0) is nearer the crossing, but the point tool
    // comes first in the full set.
    AddPoint(Buffer(), {0.5, 0.0});
    // The midpoint is (5, 5), outside the square around the cursor, so the midpoint tool cannot
    // interfere.
    AddLine(Buffer(), {{-5.0, -5.0}, {15.0, 15.0}});  // midpoints away from the crossing
    AddLine(Buffer(), {{-5.0, 5.0}, {15.0, -15.0}});
    CZemBaseSnapTool* pTool = nullptr;
    // The crossing is 0.1 from the cursor and the point 0.4, both inside the aperture of 1, so
    // only the tool order can give the point the win.
    EXPECT_EQ(SnapAt(0.1, 0.0, 1.0, &pTool), SNAPTYPE_POINT);
    EXPECT_EQ(pTool, manager.GetToolAt(0));

    // Away from the point the crossing wins; the simple set has no crossing
    // tool and finds the foot on a segment instead.
    EXPECT_EQ(SnapAt(0.0, -0.1, 0.3), SNAPTYPE_LINEINTERSECT);
    // The cursor stays at (0, -0.1) with aperture 0.3. Its square reaches from -0.3 to 0.3 in x,
    // which leaves out the point at 0.5, so the segments are the only candidates for either set.
    manager.SetSimpleSnapTool();
    EXPECT_EQ(SnapAt(0.0, -0.1, 0.3), SNAPTYPE_NEARLINEFOOT);
}

TEST_F(ManagerTest, PaintsTheLocalResultOnceBeforeTheCurrentResultChanges) {
    auto tools = InstallScriptedTools(manager, {"old", "new"});
    AddPoint(Buffer(), {0.0, 0.0});
    tools[0]->bSnaps = true;
    tools[0]->at = D_DOT{0.25, 0.0};
    SnapAt(0.0, 0.0);  // no proxy: nothing painted
    EXPECT_EQ(tools[0]->nPaintCalls, 0);

    // Notes what the current result showed while it was asked to paint.
    struct ObservingProxy : zemtest::RecordingProxy {
        int PaintPoint(D_DOT* p) override {
            // Reads the manager's current result from within the paint call, the one moment at
            // which the order of painting and copying can be seen.
            dCurrentAtPaint = pManager->GetSnapResult()->GetPosition()->x;
            return zemtest::RecordingProxy::PaintPoint(p);
        }
        CZemSnapManager* pManager = nullptr;
        // No tool here uses this value, so it would show that painting never happened.
        double dCurrentAtPaint = -1.0;
    };
    ObservingProxy proxy;
    proxy.pManager = &manager;
    manager.SetExternalPaint(&proxy);
    EXPECT_EQ(manager.GetPaintProxy(), &proxy);
    // The older tool now misses, so the loop passes on to the second one and the current result
    // has something to change to.
    tools[0]->bSnaps = false;
    tools[1]->bSnaps = true;
    tools[1]->at = D_DOT{0.5, 0.0};
    TakeLog();
    SnapAt(0.0, 0.0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"snap:old", "snap:new", "paint:new"}));
    ASSERT_EQ(proxy.calls.size(), 1u);
    EXPECT_EQ(proxy.calls[0].op, "PaintPoint");
    EXPECT_EQ(proxy.calls[0].a.x, 0.5);
    // It painted the local result, while the current result was still the old one.
    EXPECT_EQ(tools[1]->pPaintedResult, tools[1]->pOfferedResult);
    EXPECT_EQ(proxy.calls[0].pA, tools[1]->pPaintedPosition);
    // Still 0.25 from the first snap, although 0.5 was being painted: the copy to the current
    // result comes after the painting.
    EXPECT_EQ(proxy.dCurrentAtPaint, 0.25);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, 0.5);

    // A winner whose result names no tool paints nothing; its result is still
    // taken as the current one.
    tools[1]->bNamesItself = false;
    CZemBaseSnapTool* pTool = nullptr;
    EXPECT_EQ(SnapAt(0.0, 0.0, 1.0, &pTool), SNAPTYPE_NONE);
    EXPECT_EQ(pTool, tools[1]);
    EXPECT_EQ(proxy.calls.size(), 1u);
    // A result that names no tool counts as null even though the snap succeeded, so IsNull and
    // IsSnapped answer different questions.
    EXPECT_TRUE(manager.GetSnapResult()->IsNull());
    EXPECT_TRUE(manager.IsSnapped());

    manager.SetExternalPaint(nullptr);
    // The result names its tool again, which leaves the missing proxy as the only reason for not
    // painting.
    tools[1]->bNamesItself = true;
    SnapAt(0.0, 0.0);
    EXPECT_EQ(proxy.calls.size(), 1u);
}

// ---------------------------------------------------------------------------
// Dwell steps

TEST_F(ManagerTest, DwellStepsAcquireOnTheSecondStepAfterASuccessfulSnap) {
    auto tools = InstallScriptedTools(manager, {"t"});
    AddPoint(Buffer(), {3.0, 4.0});
    zemtest::TraceRecorder recorder;
    recorder.Install(manager);
    tools[0]->bSnaps = true;
    tools[0]->at = D_DOT{3.0, 4.0};

    // Without a successful snap a step is ignored and not even counted; otherwise the first step
    // after the Snap would already be the second.
    manager.SetTracePoint();  // not snapped yet
    EXPECT_EQ(manager.GetDwellCount(), 0);

    SnapAt(3.0, 4.0);
    struct Step {
        int nCount;
        size_t nEvents;
    };
    // Pairs of dwell count and total events. Step 2 adds the tracking point; steps 3 and 4 go on
    // counting but must not toggle it off again.
    const Step steps[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}};
    for (const Step& s : steps) {
        manager.SetTracePoint();
        EXPECT_EQ(manager.GetDwellCount(), s.nCount);
        EXPECT_EQ(recorder.events.size(), s.nEvents) << "after step " << s.nCount;
    }
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].bAdded, 1);
    EXPECT_EQ(recorder.events[0].x, 3.0);
    EXPECT_EQ(TraceCount(), 1);

    // A new Snap starts over; the second step toggles the point off again.
    SnapAt(3.0, 4.0);
    // The reset makes a second acquisition possible without leaving the position, and it is that
    // one which removes the point.
    EXPECT_EQ(manager.GetDwellCount(), 0);
    manager.SetTracePoint();
    EXPECT_EQ(recorder.events.size(), 1u);
    manager.SetTracePoint();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].bAdded, 0);
    EXPECT_EQ(TraceCount(), 0);
}

TEST_F(ManagerTest, ANullCursorKeepsAPendingAcquisition) {
    auto tools = InstallScriptedTools(manager, {"t"});
    AddPoint(Buffer(), {0.0, 0.0});
    tools[0]->bSnaps = true;
    SnapAt(0.0, 0.0);
    manager.SetTracePoint();
    EXPECT_EQ(manager.Snap(nullptr, 1.0, nullptr), SNAPTYPE_NONE);
    EXPECT_EQ(tools[0]->nSnapCalls, 1);
    // A null cursor returns before the dwell count is reset, so the count of 1 survives and one
    // more step completes the acquisition.
    EXPECT_EQ(manager.GetDwellCount(), 1);
    manager.SetTracePoint();
    EXPECT_EQ(TraceCount(), 1);
}

TEST_F(ManagerTest, AMissKeepsTheCurrentResultButStopsAcquiringIt) {
    auto tools = InstallScriptedTools(manager, {"t"});
    AddPoint(Buffer(), {0.0, 0.0});
    tools[0]->bSnaps = true;
    tools[0]->at = D_DOT{0.5, 0.0};
    SnapAt(0.0, 0.0);
    manager.SetTracePoint();
    tools[0]->bSnaps = false;
    // The candidate is still there and the tool is still called; it simply declines. This is a
    // true miss, not the case of nothing to offer.
    SnapAt(0.0, 0.0);
    EXPECT_FALSE(manager.IsSnapped());
    EXPECT_EQ(manager.GetSnapResult()->GetBaseSnapTool(), tools[0]);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, 0.5);
    // Two steps would be enough to acquire if the old result still counted as snapped.
    manager.SetTracePoint();
    manager.SetTracePoint();
    EXPECT_EQ(manager.GetDwellCount(), 0);
    EXPECT_EQ(TraceCount(), 0);

    // A current result without a tool is not acquired either.
    tools[0]->bSnaps = true;
    SnapAt(0.0, 0.0);
    // Cleared directly through the manager's pointer after a successful snap, so the missing tool
    // is what has to stop the acquisition.
    manager.GetSnapResult()->SetNull();
    manager.SetTracePoint();
    manager.SetTracePoint();
    EXPECT_EQ(manager.GetDwellCount(), 0);
    EXPECT_EQ(TraceCount(), 0);
}

// ---------------------------------------------------------------------------
// Failures passing through Snap

TEST_F(ManagerTest, AnExceptionFromTheHostOrAToolLeavesTheCurrentResultAndPPTool) {
    struct Case {
        const char* what;
        // Sets up one source of failure after the good snap, so each case starts from a valid
        // current result and a pending dwell step.
        std::function<void(ScriptedTool*)> arm;
    };
    ThrowingProxy throwingProxy;
    const Case cases[] = {
        {"entity",
         [this](ScriptedTool*) {
             Buffer().AppendPoint(RUNTIME_CLASS(ThrowingPoint));
             ThrowingPoint::s_bThrow = true;
         }},
        {"tool", [](ScriptedTool* pTool) { pTool->bThrows = true; }},
        {"proxy", [this, &throwingProxy](ScriptedTool*) { manager.SetExternalPaint(&throwingProxy); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the throwing entity of an earlier case; the proxy and the flag are reset next,
        // so that only one source of failure is armed at a time.
        Buffer().Clear();
        manager.SetExternalPaint(nullptr);
        ThrowingPoint::s_bThrow = false;
        auto tools = InstallScriptedTools(manager, {"t"});
        AddPoint(Buffer(), {0.0, 0.0});
        tools[0]->bSnaps = true;
        tools[0]->at = D_DOT{0.5, 0.0};
        SnapAt(0.0, 0.0);
        manager.SetTracePoint();
        ASSERT_EQ(manager.GetDwellCount(), 1);

        c.arm(tools[0]);
        // Differs from the 0.5 of the good snap, so a result taken over despite the exception
        // would show below.
        tools[0]->at = D_DOT{0.75, 0.0};
        CZemBaseSnapTool* pTool = nullptr;
        EXPECT_THROW(SnapAt(0.0, 0.0, 1.0, &pTool), std::runtime_error);
        EXPECT_EQ(pTool, nullptr);
        // In the proxy case the tool had already succeeded, so this also shows that neither the
        // current result nor ppTool is written until painting has finished.
        EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, 0.5);
        EXPECT_EQ(manager.GetSnapResult()->GetBaseSnapTool(), tools[0]);
        // The old result stays readable but can no longer be acquired: the snapped state and the
        // dwell count are already cleared when the exception leaves Snap.
        EXPECT_FALSE(manager.IsSnapped());
        EXPECT_EQ(manager.GetDwellCount(), 0);
    }
    ThrowingPoint::s_bThrow = false;
}

// ---------------------------------------------------------------------------
// Removed entities and deleted tools are let go of first

class ReleaseTest : public ManagerTest {
protected:
    // Points A (0, 0) and B (100, 0), lines LA near A and LB near B; tracking
    // points T1 at A (names A, LA), T2 at B (B, LB), T3 at (50, 50) (none),
    // oldest first; the current result names A and LA.
    void SetUp() override {
        ManagerTest::SetUp();
        Build();
    }

    void Build() {
        // Detaches the recorder first, so that clearing the previous case and acquiring the new
        // points are not recorded.
        manager.SetDrawTraceProc(nullptr, nullptr, 0);
        // Needed before the calls to Acquire below: a point left at the same position would be
        // toggled off instead of added.
        manager.GetSnapTraceBuffer()->RemoveAllTracePoint();
        Buffer().Clear();
        announcements.events.clear();
        tools = InstallScriptedTools(manager, {"t"});
        pA = AddPoint(Buffer(), {0.0, 0.0});
        pB = AddPoint(Buffer(), {100.0, 0.0});
        pLA = AddLine(Buffer(), {{0.0, 0.0}, {0.0, 10.0}});
        pLB = AddLine(Buffer(), {{100.0, 0.0}, {100.0, 10.0}});
        Acquire(tools[0], 0.0, 0.0);
        Acquire(tools[0], 100.0, 0.0);
        // No entity is near, but the two tracking points already present make the tool run. The
        // result names a tool and no entity, so this point should survive every entity removal.
        Acquire(tools[0], 50.0, 50.0);
        ASSERT_EQ(TraceXs(), (std::vector<double>{0.0, 100.0, 50.0}));
        tools[0]->bSnaps = true;
        tools[0]->at = D_DOT{0.0, 0.0};
        // Leaves the manager snapped on A and LA, which gives the removals a current result to
        // clear.
        SnapAt(0.0, 0.0);
        tools[0]->bSnaps = false;
        // Attached last, so the list holds only what the operation under test announces.
        announcements.Install(manager);
    }

    // A later Snap whose tool reads every tracking point's entities and tool.
    void UseEverything() {
        for (int i = 0; i < manager.GetToolCount(); ++i) {
            // After a switch to the full or simple set the list holds no scripted tools; the cast
            // then gives null and those tools are left as they are.
            auto* pTool = dynamic_cast<ScriptedTool*>(manager.GetToolAt(i));
            if (pTool != nullptr) pTool->bTouchesTraced = true;
        }
        // A tracking point still naming a destroyed entity or tool would be followed here, so a
        // missed release shows up even if the counts were right.
        SnapAt(50.0, 50.0);
        manager.SetTracePoint();
        manager.SetTracePoint();
    }

    std::vector<ScriptedTool*> tools;
    TestPoint* pA = nullptr;
    TestPoint* pB = nullptr;
    TestLine* pLA = nullptr;
    TestLine* pLB = nullptr;
    Announcements announcements;
};

TEST_F(ReleaseTest, RemovingEntitiesReleasesTheTrackingPointsAndResultThatNameThem) {
    struct Case {
        const char* what;
        std::function<void(CZemSnapBuffer&)> remove;
        std::vector<double> released;  // x of the released points, in announcement order
        bool bCurrentNulled;
        int nEntitiesGone;
    };
    // The arguments are a start index and a count. In the last case, index 1 with count 2 runs
    // past the two points, and the whole call is ignored rather than cut down to B. The point at
    // (50, 50) names no entity and is never in the released list.
    const Case cases[] = {
        {"RemovePointAt A", [](CZemSnapBuffer& b) { b.RemovePointAt(0, 1); }, {0.0}, true, 1},
        {"RemoveLineAt LB", [](CZemSnapBuffer& b) { b.RemoveLineAt(1, 1); }, {100.0}, false, 1},
        {"RemovePointAt B", [](CZemSnapBuffer& b) { b.RemovePointAt(1, 1); }, {100.0}, false, 1},
        {"RemoveAllPoint", [](CZemSnapBuffer& b) { b.RemoveAllPoint(); }, {0.0, 100.0}, true, 2},
        {"RemoveAllLine", [](CZemSnapBuffer& b) { b.RemoveAllLine(); }, {0.0, 100.0}, true, 2},
        {"Clear", [](CZemSnapBuffer& b) { b.Clear(); }, {0.0, 100.0}, true, 4},
        {"ignored range", [](CZemSnapBuffer& b) { b.RemovePointAt(1, 2); }, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // Taken after Build, as rebuilding destroys and creates entities itself.
        const int nLiveBefore = TestPoint::s_nLive + TestLine::s_nLive;
        c.remove(Buffer());
        EXPECT_EQ(announcements.ReleasedXs(), c.released);
        for (const Announcement& a : announcements.events) {
            EXPECT_EQ(a.bAdded, 0);
            EXPECT_EQ(a.nLiveEntities, nLiveBefore);  // announced before anything is destroyed
        }
        EXPECT_EQ(TestPoint::s_nLive + TestLine::s_nLive, nLiveBefore - c.nEntitiesGone);
        EXPECT_EQ(TraceCount(), 3 - static_cast<int>(c.released.size()));
        EXPECT_EQ(manager.GetSnapResult()->IsNull() != 0, c.bCurrentNulled);
        // Clearing the current result also ends the snapped state, while a removal that does not
        // concern it leaves the snap in force.
        EXPECT_EQ(manager.IsSnapped() != 0, !c.bCurrentNulled);
        UseEverything();
    }
}

TEST_F(ReleaseTest, DeletingToolsReleasesTheTrackingPointsAndResultThatNameThem) {
    // tools: x (class ScriptedTool), y (OtherScriptedTool). T1 and T3 are x's,
    // T2 is y's; the current result is x's.
    auto setUp = [this] {
        announcements.events.clear();
        // The recorder is attached by now, so this and the acquisitions that follow are recorded;
        // that is why the events are cleared again at the end.
        manager.GetSnapTraceBuffer()->RemoveAllTracePoint();
        tools = InstallScriptedTools(manager, {"x", "~y"});
        Acquire(tools[0], 0.0, 0.0);
        Acquire(tools[1], 100.0, 0.0);
        Acquire(tools[0], 50.0, 50.0);
        tools[0]->bSnaps = true;
        SnapAt(0.0, 0.0);
        tools[0]->bSnaps = false;
        announcements.events.clear();
    };
    struct Case {
        const char* what;
        std::function<void(CZemSnapManager&)> remove;
        std::vector<double> released;
        bool bCurrentNulled;
    };
    // Released positions follow the tracking list, oldest first, and not the tool order. Deleting
    // x therefore gives 0 and 50, and deleting everything gives 0, 100, 50 with y's point in the
    // middle.
    const Case cases[] = {
        {"RemoveTool(0)", [](CZemSnapManager& m) { m.RemoveTool(0); }, {0.0, 50.0}, true},
        {"RemoveTool(1)", [](CZemSnapManager& m) { m.RemoveTool(1); }, {100.0}, false},
        {"RemoveTool(class)",
         [](CZemSnapManager& m) { m.RemoveTool(RUNTIME_CLASS(OtherScriptedTool)); },
         {100.0},
         false},
        {"RemoveAllTool", [](CZemSnapManager& m) { m.RemoveAllTool(); }, {0.0, 100.0, 50.0}, true},
        {"SetFullSnapTool", [](CZemSnapManager& m) { m.SetFullSnapTool(); }, {0.0, 100.0, 50.0}, true},
        {"SetSimpleSnapTool", [](CZemSnapManager& m) { m.SetSimpleSnapTool(); }, {0.0, 100.0, 50.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUp();
        const int nToolsBefore = ScriptedTool::s_nLive;
        c.remove(manager);
        EXPECT_EQ(announcements.ReleasedXs(), c.released);
        // Every tool must still exist at each announcement, even when the whole set is being
        // replaced.
        for (const Announcement& a : announcements.events) EXPECT_EQ(a.nLiveTools, nToolsBefore);
        EXPECT_EQ(TraceCount(), 3 - static_cast<int>(c.released.size()));
        EXPECT_EQ(manager.GetSnapResult()->IsNull() != 0, c.bCurrentNulled);
        EXPECT_EQ(manager.IsSnapped() != 0, !c.bCurrentNulled);
        UseEverything();
    }
}

// Clear releases the points and the polylines in one pass over the tracking
// points, oldest first, before it destroys anything: here the older tracking
// point names only a polyline, the newer one only a point entity.
TEST_F(ManagerTest, ClearReleasesInOnePassOldestFirstBeforeDestroyingAnything) {
    AddLine(Buffer(), {{0, 0}, {10, 0}, {10, 10}});
    AddPoint(Buffer(), {50, 50});
    // The square around (10, 0) holds only the polyline's middle vertex and the one around (50,
    // 50) only the point, so each tracking point names a single entity.
    for (const D_DOT& at : {D_DOT{10, 0}, D_DOT{50, 50}}) {
        // Snap takes a pointer to a non-const point, while the elements of the braced list are
        // const, so it needs a copy.
        D_DOT cursor = at;
        ASSERT_NE(manager.Snap(&cursor, 1.0, nullptr), SNAPTYPE_NONE);
        manager.SetTracePoint();
        manager.SetTracePoint();
    }
    ASSERT_EQ(TraceXs(), (std::vector<double>{10.0, 50.0}));
    Announcements announcements;
    announcements.Install(manager);

    Buffer().Clear();

    // Releasing for the points first and for the polylines afterwards would give 50, 10 instead.
    EXPECT_EQ(announcements.ReleasedXs(), (std::vector<double>{10.0, 50.0}));
    // One polyline and one point: both are still alive at each of the two releases.
    for (const Announcement& a : announcements.events) EXPECT_EQ(a.nLiveEntities, 2);
    EXPECT_EQ(TestPoint::s_nLive + TestLine::s_nLive, 0);
    EXPECT_TRUE(manager.GetSnapResult()->IsNull());
}

TEST_F(ReleaseTest, APointNamingSeveralRemovedEntitiesIsReleasedOnce) {
    Buffer().RemovePointAt(0, 2);  // A and B
    EXPECT_EQ(announcements.ReleasedXs(), (std::vector<double>{0.0, 100.0}));
    announcements.events.clear();
    // The lines LA and LB were named by the same two tracking points, so nothing is left to
    // announce for them.
    Buffer().RemoveAllLine();  // LA and LB: their points are gone already
    EXPECT_TRUE(announcements.events.empty());
    EXPECT_EQ(TraceXs(), (std::vector<double>{50.0}));
}

TEST_F(ReleaseTest, DestructionDeletesEverythingAndAnnouncesNothing) {
    // A manager of its own, because the fixture's manager outlives the test body and its
    // destruction could not be observed from here.
    auto pManager = std::make_unique<CZemSnapManager>();
    auto local = InstallScriptedTools(*pManager, {"a", "b"});
    AddPoint(*pManager->GetSnapBuffer(), {0.0, 0.0});
    local[0]->bSnaps = true;
    D_DOT cursor{0.0, 0.0};
    pManager->Snap(&cursor, 1.0, nullptr);
    pManager->SetTracePoint();
    pManager->SetTracePoint();
    ASSERT_EQ(pManager->GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 1);
    Announcements mine;
    // Attached after the acquisition, so any event at all would come from the destructor.
    mine.Install(*pManager);
    const int nToolsBefore = ScriptedTool::s_nLive;
    const int nPointsBefore = TestPoint::s_nLive;
    pManager.reset();
    EXPECT_TRUE(mine.events.empty());
    // The fixture's tool and points are still alive and included in the counts, so the checks look
    // at the difference: two tools and one point.
    EXPECT_EQ(ScriptedTool::s_nLive, nToolsBefore - 2);
    EXPECT_EQ(TestPoint::s_nLive, nPointsBefore - 1);
}

// While the manager walks its own lists, host code it calls cannot pull
// entities or tools from under it.
TEST_F(ReleaseTest, RemovalsFromInsideTheManagersOwnWalksAreRefused) {
    struct Case {
        const char* what;
        std::function<void(CZemSnapManager&)> act;
    };
    const Case cases[] = {
        {"RemovePointAt", [](CZemSnapManager& m) { m.GetSnapBuffer()->RemovePointAt(0, 1); }},
        {"Clear", [](CZemSnapManager& m) { m.GetSnapBuffer()->Clear(); }},
        {"RemoveTool", [](CZemSnapManager& m) { m.RemoveTool(0); }},
        {"RemoveAllTool", [](CZemSnapManager& m) { m.RemoveAllTool(); }},
        {"SetSimpleSnapTool", [](CZemSnapManager& m) { m.SetSimpleSnapTool(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int nEntities = TestPoint::s_nLive + TestLine::s_nLive;
        const int nTools = manager.GetToolCount();

        // From a tool during Snap.
        tools[0]->onSnap = [&] { c.act(manager); };
        // The refusal is raised inside the tool's hook and passes out through Snap, so the caller
        // sees the same exception type.
        EXPECT_THROW(SnapAt(0.0, 0.0), CInvalidArgException);
        tools[0]->onSnap = nullptr;
        // From the draw-trace procedure during a dwell step.
        tools[0]->bSnaps = true;
        // Away from the fixture's entities and tracking points, so the dwell steps add a new point
        // instead of toggling an old one off.
        tools[0]->at = D_DOT{7.0, 7.0};
        AddPoint(Buffer(), {7.0, 7.0});
        SnapAt(7.0, 7.0);
        tools[0]->bSnaps = false;
        manager.SetTracePoint();
        bool bRefused = false;
        // Catches the refusal within the callback, so that no exception crosses the manager's
        // dwell step and the acquisition can finish normally.
        announcements.onAnnounce = [&] {
            try {
                c.act(manager);
            } catch (const CInvalidArgException&) {
                bRefused = true;
            }
        };
        manager.SetTracePoint();
        // Must be cleared before the removal below, which announces a release and would run the
        // forbidden action once more.
        announcements.onAnnounce = nullptr;
        EXPECT_TRUE(bRefused);
        Buffer().RemovePointAt(Buffer().GetPointCount() - 1, 1);  // the (7, 7) point and its tracking point

        // Equal counts show that the refused calls removed nothing and that the case cleaned up
        // its own point, so the next case starts from the same state.
        EXPECT_EQ(TestPoint::s_nLive + TestLine::s_nLive, nEntities);
        EXPECT_EQ(manager.GetToolCount(), nTools);
        UseEverything();
    }

    // A nested Snap does nothing.
    enum_ZemSnapType nested = SNAPTYPE_POINT;
    // The variable starts as SNAPTYPE_POINT, so SNAPTYPE_NONE afterwards proves that the nested
    // call ran and returned. Had it reached the tools, this hook would have called itself without
    // end.
    tools[0]->onSnap = [&] {
        D_DOT cursor{0.0, 0.0};
        nested = manager.Snap(&cursor, 1.0, nullptr);
    };
    const int nCalls = tools[0]->nSnapCalls;
    SnapAt(0.0, 0.0);
    EXPECT_EQ(nested, SNAPTYPE_NONE);
    // One call more, from the outer Snap; the nested one never got as far as the tool.
    EXPECT_EQ(tools[0]->nSnapCalls, nCalls + 1);
    EXPECT_EQ(manager.GetDwellCount(), 0);
}

}  // namespace
