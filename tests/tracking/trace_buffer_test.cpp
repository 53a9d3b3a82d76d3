// The trace buffer: the acquisition toggle, the bound that drops the oldest,
// and the announcements to the host's draw-trace procedure.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

using zemtest::TraceEvent;
using zemtest::TraceRecorder;

// Feeds snap results into a CZemSnapTraceBuffer and checks two views of the outcome: the list of
// kept points and the calls made to the draw-trace procedure. The fixture's Trackable builds a
// result at a chosen position, SetTracePoint or AppendTracePoint takes it in, Positions reads the
// list back oldest first, and the recorder holds the announcements in the order they came. Several
// tests clear the recorded events after their setup, so that the counts that follow cover just the
// step under test. The results refer to tools and a line held by the fixture, which therefore have
// to outlive them.
struct Tool {
    // The looked-up class is used at once, so the name must be one that the runtime class registry
    // knows.
    explicit Tool(const char* name) : pObject(CRuntimeClass::FromName(name)->CreateObject()) {}
    // The downcast is unchecked: the named class has to derive from CZemBaseSnapTool. The pointer
    // stays valid as long as this Tool lives.
    CZemBaseSnapTool* get() const { return static_cast<CZemBaseSnapTool*>(pObject.get()); }
    std::unique_ptr<CObject> pObject;
};

// Exposes the protected search.
class ProbeBuffer : public CZemSnapTraceBuffer {
public:
    using CZemSnapTraceBuffer::FindTracePoint;
};

// Copies the coordinates out, head to tail, so the answer stays usable after points leave the
// list. Entries are dereferenced without a check, so the list must hold no null entry.
std::vector<D_DOT> Positions(CZemSnapTraceBuffer& buffer) {
    std::vector<D_DOT> out;
    CZemTracePointList* pList = buffer.GetTracePointList();
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
        out.push_back(*pList->GetNext(pos)->GetSnapResult().GetPosition());
    return out;
}

class TraceBufferTest : public ::testing::Test {
protected:
    // A trackable (port-point) result at (x, y) on a polyline vertex.
    CZemSnapResult& Trackable(double x, double y) {
        // Held through pointers because callers keep the returned reference while later calls grow
        // the vector; results stored by value would move on reallocation.
        results.push_back(std::make_unique<CZemSnapResult>());
        CZemSnapResult& r = *results.back();
        r.SetBaseSnapTool(portPnt.get());
        // The section is vertex 1, at (10, 0), whatever x and y are. The tests can so vary the
        // position alone, which is what the buffer compares.
        r.AppendLine(pLine, 1);
        const D_DOT at{x, y};
        r.SetPosition(&at);
        return r;
    }

    void ExpectEvent(const TraceEvent& e, double x, double y, int bAdded) {
        // Exact comparison is right here: the coordinates are passed through, not computed.
        EXPECT_EQ(e.x, x);
        EXPECT_EQ(e.y, y);
        EXPECT_EQ(e.bAdded, bAdded);
        EXPECT_EQ(e.lUser, recorder.UserValue());
    }

    // Declaration order matters: the line is added to this buffer by the next initializer, and the
    // results, declared after the tools, are destroyed before the tools they point to.
    CZemSnapBuffer entities;
    zemtest::TestLine* pLine = zemtest::AddLine(entities, {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    Tool portPnt{"CZemPortPntSnapTool"};
    Tool pointTool{"CZemPointSnapTool"};
    std::vector<std::unique_ptr<CZemSnapResult>> results;
    TraceRecorder recorder;
};

TEST_F(TraceBufferTest, SetTracePointTogglesAndKeepsItsOwnCopy) {
    CZemSnapTraceBuffer buffer;
    recorder.Install(buffer);
    CZemSnapResult& r = Trackable(4.0, 5.0);

    EXPECT_EQ(buffer.SetTracePoint(r), 1);
    ASSERT_EQ(buffer.GetTracePointList()->GetCount(), 1);
    CZemSnapTracePoint* pPoint = buffer.GetTracePointList()->GetHead();
    EXPECT_NE(&pPoint->GetSnapResult(), &r);
    EXPECT_EQ(pPoint->GetSnapResult().GetBaseSnapTool(), portPnt.get());
    EXPECT_EQ(pPoint->GetSnapResult().GetSnapLine(0), pLine);
    r.GetPosition()->x = 99.0;  // the copy does not follow
    EXPECT_EQ(pPoint->GetSnapResult().GetPosition()->x, 4.0);
    // Put back so that the next call meets the listed point. At x = 99 it would acquire a second
    // point instead of releasing the first.
    r.GetPosition()->x = 4.0;

    EXPECT_EQ(buffer.SetTracePoint(r), 0);
    EXPECT_TRUE(buffer.GetTracePointList()->IsEmpty());
    ASSERT_EQ(recorder.events.size(), 2u);
    ExpectEvent(recorder.events[0], 4.0, 5.0, 1);
    ExpectEvent(recorder.events[1], 4.0, 5.0, 0);

    // The point tool's results are trackable too.
    CZemSnapResult& rp = Trackable(1.0, 1.0);
    // The list is empty again by now, so the 1 below can come from an acquisition alone.
    rp.SetBaseSnapTool(pointTool.get());
    EXPECT_EQ(buffer.SetTracePoint(rp), 1);
}

TEST_F(TraceBufferTest, ResultsThatMayNotBeTrackedChangeNothing) {
    CZemSnapTraceBuffer buffer;
    recorder.Install(buffer);
    ASSERT_EQ(buffer.SetTracePoint(Trackable(4.0, 5.0)), 1);
    recorder.events.clear();

    // Each of these tools is tried at the acquired position and at a free one, so neither the
    // releasing nor the acquiring half of the toggle may react to it.
    const char* refusing[] = {"CZemBaseSnapTool",
                              "CZemMidPntSnapTool",
                              "CZemLineIntersectSnapTool",
                              "CZemNearLineFootSnapTool",
                              "CZemExtendTraceSnapTool",
                              "CZemPoleTraceSnapTool",
                              "CZemExtIntersectSnapTool",
                              "CZemPoleIntersectSnapTool",
                              "CZemExtendLineIntersectSnapTool",
                              "CZemPoleLineIntersectSnapTool",
                              "CZemPoleExtIntersectSnapTool"};
    for (const char* name : refusing) {
        Tool tool(name);
        ASSERT_NE(tool.get(), nullptr) << name;
        CZemSnapResult& r = Trackable(4.0, 5.0);  // at the acquired point: would release it
        r.SetBaseSnapTool(tool.get());
        // A release answers 0 as well, so this value alone does not prove a refusal. The event and
        // count checks after the loop tell the two apart.
        EXPECT_EQ(buffer.SetTracePoint(r), 0) << name;
        CZemSnapResult& fresh = Trackable(7.0, 7.0);
        fresh.SetBaseSnapTool(tool.get());
        EXPECT_EQ(buffer.SetTracePoint(fresh), 0) << name;
    }
    // A result that names no tool at all.
    CZemSnapResult& noTool = Trackable(4.0, 5.0);
    noTool.SetBaseSnapTool(nullptr);
    EXPECT_EQ(buffer.SetTracePoint(noTool), 0);

    EXPECT_TRUE(recorder.events.empty());
    ASSERT_EQ(buffer.GetTracePointList()->GetCount(), 1);
    EXPECT_EQ(Positions(buffer)[0].x, 4.0);
}

TEST_F(TraceBufferTest, EighthPointDropsTheOldestAnnouncedFirst) {
    CZemSnapTraceBuffer buffer;
    recorder.Install(buffer);
    EXPECT_EQ(buffer.GetMaxCount(), 7);
    // Positions 0 to 7 are distinct, so no call toggles an earlier point off. The eighth call
    // finds seven points, drops x = 0 and then adds x = 7, which leaves x = 1 to 7.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(buffer.SetTracePoint(Trackable(i, 0.0)), 1);

    std::vector<D_DOT> kept = Positions(buffer);
    ASSERT_EQ(kept.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(kept[static_cast<std::size_t>(i)].x, i + 1.0);
    // Eight additions and one removal. The removal stands at index 7, ahead of the addition that
    // caused it.
    ASSERT_EQ(recorder.events.size(), 9u);
    for (int i = 0; i < 7; ++i) ExpectEvent(recorder.events[static_cast<std::size_t>(i)], i, 0.0, 1);
    ExpectEvent(recorder.events[7], 0.0, 0.0, 0);
    ExpectEvent(recorder.events[8], 7.0, 0.0, 1);
}

TEST_F(TraceBufferTest, LoweredMaximumTakesEffectAtTheNextAcquisition) {
    CZemSnapTraceBuffer buffer;
    recorder.Install(buffer);
    for (int i = 0; i < 7; ++i) buffer.SetTracePoint(Trackable(i, 0.0));
    recorder.events.clear();

    buffer.SetMaxCount(3);
    // Lowering the bound neither trims the list nor announces anything by itself.
    EXPECT_EQ(buffer.GetTracePointList()->GetCount(), 7);
    EXPECT_TRUE(recorder.events.empty());

    // Room for one more under a maximum of 3 means keeping two of the seven: x = 0 to 4 go, oldest
    // first, then x = 7 is added. That makes five removals and one addition, six events.
    const POSITION pos = buffer.AppendTracePoint(Trackable(7.0, 0.0));
    EXPECT_EQ(pos, buffer.GetTracePointList()->GetTailPosition());
    ASSERT_EQ(recorder.events.size(), 6u);
    for (int i = 0; i < 5; ++i) ExpectEvent(recorder.events[static_cast<std::size_t>(i)], i, 0.0, 0);
    ExpectEvent(recorder.events[5], 7.0, 0.0, 1);
    std::vector<D_DOT> kept = Positions(buffer);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].x, 5.0);
    EXPECT_EQ(kept[1].x, 6.0);
    EXPECT_EQ(kept[2].x, 7.0);
}

TEST_F(TraceBufferTest, MaximumBelowOneCountsAsOne) {
    for (int nCount : {0, -1, -100}) {
        CZemSnapTraceBuffer buffer;
        recorder.events.clear();
        recorder.Install(buffer);
        // Each count is raised to 1, so the buffer always has room for the newest point and the
        // second acquisition replaces the first: add 1, drop 1, add 2.
        buffer.SetMaxCount(nCount);
        EXPECT_EQ(buffer.GetMaxCount(), 1) << nCount;
        EXPECT_EQ(buffer.SetTracePoint(Trackable(1.0, 0.0)), 1);
        EXPECT_EQ(buffer.SetTracePoint(Trackable(2.0, 0.0)), 1);
        ASSERT_EQ(buffer.GetTracePointList()->GetCount(), 1);
        EXPECT_EQ(Positions(buffer)[0].x, 2.0);
        ASSERT_EQ(recorder.events.size(), 3u);
        ExpectEvent(recorder.events[1], 1.0, 0.0, 0);
        ExpectEvent(recorder.events[2], 2.0, 0.0, 1);
    }
}

// Records what the list holds at every call of the procedure.
struct ListWatcher {
    // Must be set before the first announcement, since Proc reads the list through it.
    CZemSnapTraceBuffer* pBuffer = nullptr;
    struct Seen {
        int bAdded;
        int nCount;
        bool bPointListed;  // a listed point sits at the announced position
    };
    std::vector<Seen> seen;

    // Static, so that it can be passed as a plain function; the watcher itself travels in the user
    // value and is cast back here.
    static void Proc(long, double x, double y, int bAdded, long lUser) {
        auto* self = reinterpret_cast<ListWatcher*>(lUser);
        bool bListed = false;
        // Walks the list from inside the announcement, so the list has to be intact at that
        // moment, even halfway through dropping a point.
        for (const D_DOT& p : Positions(*self->pBuffer)) bListed = bListed || (p.x == x && p.y == y);
        self->seen.push_back({bAdded, self->pBuffer->GetTracePointList()->GetCount(), bListed});
    }
};

TEST_F(TraceBufferTest, AnnouncementsSeeTheListAsTheHostIsPromised) {
    CZemSnapTraceBuffer buffer;
    ListWatcher watcher;
    watcher.pBuffer = &buffer;
    buffer.SetDrawTraceProc(nullptr, &ListWatcher::Proc, reinterpret_cast<long>(&watcher));
    buffer.SetMaxCount(2);

    buffer.SetTracePoint(Trackable(1.0, 0.0));  // added: announced before it is linked
    buffer.SetTracePoint(Trackable(2.0, 0.0));
    buffer.SetTracePoint(Trackable(3.0, 0.0));                               // drops (1, 0) while it is still listed
    buffer.SetTracePoint(Trackable(2.0, 0.0));                               // releases (2, 0) while it is still listed
    buffer.RemoveTracePoint(buffer.GetTracePointList()->GetHeadPosition());  // (3, 0) likewise

    ASSERT_EQ(watcher.seen.size(), 6u);
    // With a maximum of 2, the third acquisition yields two entries: the drop sees both old
    // points, {0, 2, true}, and the addition then sees the one left, {1, 1, false}. The last two
    // entries are the release of (2, 0) and the removal of (3, 0), both counted before unlinking.
    const ListWatcher::Seen expected[] = {{1, 0, false}, {1, 1, false}, {0, 2, true},
                                          {1, 1, false}, {0, 2, true},  {0, 1, true}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(watcher.seen[i].bAdded, expected[i].bAdded) << i;
        EXPECT_EQ(watcher.seen[i].nCount, expected[i].nCount) << i;
        EXPECT_EQ(watcher.seen[i].bPointListed, expected[i].bPointListed) << i;
    }
    EXPECT_TRUE(buffer.GetTracePointList()->IsEmpty());
}

struct NearCase {
    D_DOT offset;
    bool bFound;
};

TEST_F(TraceBufferTest, FindTracePointToleranceIsInclusivePerCoordinate) {
    // The pair {1e-15, -1e-15} is found although its distance is about 1.4e-15, which shows that x
    // and y are tested separately and not as a radius.
    const NearCase cases[] = {
        {{0.0, 0.0}, true},     {{1e-15, 0.0}, true},    {{-1e-15, 0.0}, true},
        {{0.0, 1e-15}, true},   {{1e-15, -1e-15}, true}, {{2e-15, 0.0}, false},
        {{0.0, -2e-15}, false}, {{1e-15, 2e-15}, false}, {{1.1e-15, 0.0}, false},
    };
    for (const NearCase& c : cases) {
        ProbeBuffer buffer;
        // The listed point sits at the origin because doubles near 10 are about 1.8e-15 apart, too
        // coarse to express these offsets.
        buffer.AppendTracePoint(Trackable(0.0, 0.0));
        EXPECT_EQ(buffer.FindTracePoint(&c.offset) != nullptr, c.bFound) << c.offset.x << ", " << c.offset.y;
        // The toggle follows the same rule: release, or acquire a second point.
        EXPECT_EQ(buffer.SetTracePoint(Trackable(c.offset.x, c.offset.y)), c.bFound ? 0 : 1);
        // A match empties the list; a miss leaves the old point and the new one.
        EXPECT_EQ(buffer.GetTracePointList()->GetCount(), c.bFound ? 0 : 2);
    }
}

TEST_F(TraceBufferTest, FindTracePointAnswersTheOldestAndSkipsNullEntries) {
    ProbeBuffer buffer;
    const D_DOT at{3.0, 4.0};
    EXPECT_EQ(buffer.FindTracePoint(&at), nullptr);  // empty list
    buffer.AppendTracePoint(Trackable(9.0, 9.0));
    const POSITION first = buffer.AppendTracePoint(Trackable(3.0, 4.0));
    buffer.AppendTracePoint(Trackable(3.0, 4.0));  // appending does not check for duplicates
    EXPECT_EQ(buffer.FindTracePoint(&at), first);

    // A null entry put in by a walker is skipped, not dereferenced.
    CZemTracePointList* pList = buffer.GetTracePointList();
    // At the head the null entry comes before any match, so the search has to step over it to
    // reach the same answer.
    const POSITION nullPos = pList->AddHead(nullptr);
    EXPECT_EQ(buffer.FindTracePoint(&at), first);
    // The reset has to pass the null entry too. It is taken out afterwards, before the buffer is
    // destroyed.
    buffer.ResetAllTracePoint();
    pList->RemoveAt(nullPos);
}

TEST_F(TraceBufferTest, RemoveAllAndDestructionAnnounceNothing) {
    auto pBuffer = std::make_unique<CZemSnapTraceBuffer>();
    recorder.Install(*pBuffer);
    for (int i = 0; i < 5; ++i) pBuffer->SetTracePoint(Trackable(i, 1.0));
    recorder.events.clear();
    pBuffer->RemoveAllTracePoint();
    EXPECT_TRUE(pBuffer->GetTracePointList()->IsEmpty());
    pBuffer->RemoveAllTracePoint();  // an empty buffer too

    for (int i = 0; i < 5; ++i) pBuffer->SetTracePoint(Trackable(i, 1.0));
    recorder.events.clear();
    // Five points are still listed here, so the destructor has something to discard, and the
    // events were cleared just before.
    pBuffer.reset();
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(TraceBufferTest, WindowHandleReachesTheProcedureAsALong) {
    CZemSnapTraceBuffer buffer;
    // The value fits a positive 32-bit long, so the comparison holds whether long has four or
    // eight bytes.
    const std::intptr_t nHandle = 0x5a5a1234;
    recorder.Install(buffer, reinterpret_cast<HWND>(nHandle));
    buffer.SetTracePoint(Trackable(1.0, 2.0));
    // The same position again: an addition and a release, so both kinds of announcement are
    // checked for the handle.
    buffer.SetTracePoint(Trackable(1.0, 2.0));
    ASSERT_EQ(recorder.events.size(), 2u);
    for (const TraceEvent& e : recorder.events) EXPECT_EQ(e.hWnd, static_cast<long>(nHandle));

    recorder.events.clear();
    recorder.Install(buffer);  // null handle
    buffer.SetTracePoint(Trackable(1.0, 2.0));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].hWnd, 0L);
}

TEST_F(TraceBufferTest, WithoutAProcedureEverythingWorksSilently) {
    CZemSnapTraceBuffer buffer;
    recorder.Install(buffer);
    // Replaces the procedure installed above; the empty event list at the end shows that the
    // earlier one is no longer called.
    EXPECT_EQ(buffer.SetDrawTraceProc(nullptr, nullptr, 0), 1);  // switched off
    // A bound of 2 makes the third acquisition drop (1, 0), so dropping, releasing and removing
    // all run without a procedure.
    buffer.SetMaxCount(2);
    EXPECT_EQ(buffer.SetTracePoint(Trackable(1.0, 0.0)), 1);
    EXPECT_EQ(buffer.SetTracePoint(Trackable(2.0, 0.0)), 1);
    EXPECT_EQ(buffer.SetTracePoint(Trackable(3.0, 0.0)), 1);
    EXPECT_EQ(buffer.SetTracePoint(Trackable(2.0, 0.0)), 0);
    buffer.RemoveTracePoint(buffer.GetTracePointList()->GetHeadPosition());
    EXPECT_TRUE(buffer.GetTracePointList()->IsEmpty());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(TraceBufferTest, ResetDropsTheLinesButKeepsThePoints) {
    CZemSnapTraceBuffer buffer;
    buffer.SetTracePoint(Trackable(10.0, 0.0));
    buffer.SetTracePoint(Trackable(20.0, 0.0));
    CZemAnalyzeLineList lines;
    CZemTracePointList* pList = buffer.GetTracePointList();
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) pList->GetNext(pos)->ExportExtension(&lines);
    // Two lines per point: both results name interior vertex 1, and their differing positions do
    // not affect the number.
    ASSERT_EQ(lines.GetCount(), 4);
    const int nCalls = pLine->nPositionCalls;

    buffer.ResetAllTracePoint();
    EXPECT_EQ(pList->GetCount(), 2);
    CZemAnalyzeLineList again;
    pList->GetHead()->ExportExtension(&again);
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_GT(pLine->nPositionCalls, nCalls);  // regenerated, so they had been dropped
}

}  // namespace
