// The tip window: its Create, Show and Destroy answers, and its 500 ms ticks,
// driven by a manual clock, performing the manager's dwell steps.
#include <gtest/gtest.h>

#include <memory>

#include "ZemSnapMng/ZemSnapMng.h"
#include "platform/test_hooks.h"
#include "support/host_fixture.h"
#include "support/scripted_tool.h"

namespace {

using zemtest::ScriptedTool;

class TipCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZemSetClock(&clock);
        tool = zemtest::InstallScriptedTools(manager, {"t"})[0];
        tool->bSnaps = true;
        tool->at = D_DOT{2.0, 3.0};
        zemtest::AddPoint(*manager.GetSnapBuffer(), {2.0, 3.0});
        recorder.Install(manager);
    }
    void TearDown() override {
        zem::ZemSetWindowCreationFails(FALSE);
        ZemSetClock(nullptr);
    }

    void Snap(CZemSnapManager& m) {
        D_DOT cursor{2.0, 3.0};
        m.Snap(&cursor, 1.0, nullptr);
    }
    int Tick(std::int64_t nMs = 500) {
        clock.Advance(nMs);
        return ZemPumpMessages();
    }

    CZemManualClock clock{0};
    CZemSnapManager manager;
    ScriptedTool* tool = nullptr;
    zemtest::TraceRecorder recorder;
};

TEST_F(TipCtrlTest, CreateShowAndDestroyAnswers) {
    CZemSnapTipCtrl tip;
    EXPECT_EQ(tip.Show(TRUE), 0);  // no window: nothing sent
    EXPECT_FALSE(tip.IsPoppedUp());
    tip.Destroy();  // no window: nothing happens

    zem::ZemSetWindowCreationFails(TRUE);
    EXPECT_EQ(tip.Create(nullptr, &manager), 0);
    EXPECT_FALSE(tip.IsWindow());
    zem::ZemSetWindowCreationFails(FALSE);

    EXPECT_EQ(tip.Create(nullptr, &manager), 1);
    EXPECT_EQ(tip.Show(TRUE), 1);
    EXPECT_TRUE(tip.IsPoppedUp());
    EXPECT_EQ(tip.Create(nullptr, &manager), 0);
    EXPECT_TRUE(tip.IsPoppedUp());  // the refused Create kept the window as it was
    EXPECT_EQ(tip.Show(FALSE), 1);
    EXPECT_FALSE(tip.IsPoppedUp());
    tip.UpdatePos();

    tip.Destroy();
    EXPECT_FALSE(tip.IsWindow());
    EXPECT_EQ(tip.Show(TRUE), 0);
    EXPECT_EQ(tip.Create(nullptr, &manager), 1);  // a fresh window after Destroy
}

TEST_F(TipCtrlTest, TicksPerformTheDwellStepsAndStopWithTheWindow) {
    EXPECT_EQ(manager.CreateToolTip(nullptr), 1);
    EXPECT_EQ(manager.CreateToolTip(nullptr), 0);
    EXPECT_TRUE(manager.GetToolTip()->IsWindow());

    // Not snapped yet: ticks change nothing.
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(manager.GetDwellCount(), 0);

    Snap(manager);  // at t = 500; the timer keeps its phase: ticks at 1000, 1500...
    struct Step {
        std::int64_t nAdvance;
        int nDelivered;
        int nCount;
        size_t nEvents;
    };
    const Step steps[] = {
        {499, 0, 0, 0},  // 999
        {1, 1, 1, 0},    // 1000: the first step only counts
        {500, 1, 2, 1},  // 1500: the second hands the result to the trace buffer
        {500, 1, 3, 1},  // later ticks only count
        {500, 1, 4, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Tick(s.nAdvance), s.nDelivered) << "at " << clock.NowMilliseconds();
        EXPECT_EQ(manager.GetDwellCount(), s.nCount) << "at " << clock.NowMilliseconds();
        EXPECT_EQ(recorder.events.size(), s.nEvents) << "at " << clock.NowMilliseconds();
    }
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].bAdded, 1);
    EXPECT_EQ(recorder.events[0].x, 2.0);

    // Ticks do not count while the current result names no tool.
    Snap(manager);
    manager.GetSnapResult()->SetNull();
    Tick();
    EXPECT_EQ(manager.GetDwellCount(), 0);

    // After Destroy no tick arrives; the host's own dwell steps still work.
    Snap(manager);
    manager.DestroyToolTip();
    EXPECT_FALSE(manager.GetToolTip()->IsWindow());
    EXPECT_EQ(Tick(5000), 0);
    EXPECT_EQ(manager.GetDwellCount(), 0);
    manager.SetTracePoint();
    manager.SetTracePoint();
    EXPECT_EQ(recorder.events.size(), 2u);  // the point toggled off
}

TEST_F(TipCtrlTest, ASecondCreateKeepsTheFirstManager) {
    CZemSnapManager other;
    zemtest::InstallScriptedTools(other, {"o"})[0]->bSnaps = true;
    zemtest::AddPoint(*other.GetSnapBuffer(), {2.0, 3.0});
    CZemSnapTipCtrl tip;
    ASSERT_EQ(tip.Create(nullptr, &manager), 1);
    EXPECT_EQ(tip.Create(nullptr, &other), 0);
    Snap(manager);
    Snap(other);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(manager.GetDwellCount(), 1);
    EXPECT_EQ(other.GetDwellCount(), 0);

    CZemSnapTipCtrl orphan;  // without a manager its ticks do nothing
    ASSERT_EQ(orphan.Create(nullptr, nullptr), 1);
    EXPECT_EQ(Tick(), 2);
    EXPECT_EQ(manager.GetDwellCount(), 2);
}

TEST_F(TipCtrlTest, TheManagersDestructionTakesTheTipWindowAndItsTimer) {
    auto pManager = std::make_unique<CZemSnapManager>();
    ASSERT_EQ(pManager->CreateToolTip(nullptr), 1);
    EXPECT_EQ(ZemMillisecondsToNextTimer(), 500);
    pManager.reset();
    EXPECT_EQ(ZemMillisecondsToNextTimer(), -1);
    EXPECT_EQ(Tick(), 0);
}

TEST(SnapMngApp, InitInstanceAnswersOne) {
    CZemSnapMngApp app;
    EXPECT_EQ(app.m_pszAppName, nullptr);
    EXPECT_EQ(app.InitInstance(), TRUE);
}

}  // namespace
