// Windows and timers of the portability layer, driven by a manual clock: the
// phase of repeating timers, coalescing of missed ticks, delivery order,
// handlers that destroy windows, the wake-up hook a host event loop relies
// on, thread affinity, and the tooltip window's answers.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "platform/test_hooks.h"

namespace {

// Installs a manual clock for one test and puts every global hook back.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ZemSetClock(&clock); }
    void TearDown() override {
        ZemSetTimerWakeupHook(nullptr, nullptr);
        zem::ZemSetWindowCreationFails(FALSE);
        ZemSetClock(nullptr);
    }
    CZemManualClock clock{1000};
};

// A window that records its WM_TIMER messages into a shared log.
class LoggingWnd : public CToolTipCtrl {
public:
    LoggingWnd(std::vector<std::pair<int, std::uintptr_t>>* pLog, int nName) : m_pLog(pLog), m_nName(nName) {}
    std::function<void()> onTimer;

protected:
    void OnTimer(std::uintptr_t nIDEvent) override {
        m_pLog->push_back({m_nName, nIDEvent});
        if (onTimer) onTimer();
    }

private:
    std::vector<std::pair<int, std::uintptr_t>>* m_pLog;
    int m_nName;
};

TEST_F(WindowTest, ARepeatingTimerKeepsItsPhaseAndCoalescesMissedTicks) {
    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd wnd(&log, 1);
    ASSERT_TRUE(wnd.Create(nullptr));
    EXPECT_EQ(wnd.SetTimer(7, 500, nullptr), 8u);
    struct Step {
        std::int64_t nAdvance;
        int nDelivered;
        std::int64_t nNextIn;
    };
    const Step steps[] = {
        {499, 0, 1},     // t 1499
        {1, 1, 500},     // 1500: due
        {510, 1, 490},   // 2010: late, the next tick keeps the phase (2500)
        {1700, 1, 290},  // 3710: the ticks of 2500, 3000 and 3500 delivered as one; next 4000
        {0, 0, 290},     // nothing more now
    };
    for (const Step& s : steps) {
        clock.Advance(s.nAdvance);
        EXPECT_EQ(ZemPumpMessages(), s.nDelivered) << "at " << clock.NowMilliseconds();
        EXPECT_EQ(ZemMillisecondsToNextTimer(), s.nNextIn) << "at " << clock.NowMilliseconds();
    }
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].second, 7u);

    // Restarting the timer restarts its phase; killing it stops it.
    clock.Advance(100);  // 3810
    wnd.SetTimer(7, 500, nullptr);
    EXPECT_EQ(ZemMillisecondsToNextTimer(), 500);
    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    EXPECT_EQ(ZemMillisecondsToNextTimer(), -1);
    clock.Advance(5000);
    EXPECT_EQ(ZemPumpMessages(), 0);
}

TEST_F(WindowTest, DueTimersArriveInDeadlineOrderAndHandlersMayDestroyWindows) {
    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd first(&log, 1);
    LoggingWnd second(&log, 2);
    ASSERT_TRUE(first.Create(nullptr));
    ASSERT_TRUE(second.Create(nullptr));
    first.SetTimer(0, 300, nullptr);
    second.SetTimer(0, 200, nullptr);
    clock.Advance(300);
    EXPECT_EQ(ZemPumpMessages(), 2);
    EXPECT_EQ(log, (std::vector<std::pair<int, std::uintptr_t>>{{2, 0}, {1, 0}}));

    // The earlier handler destroys the other window: its due tick is dropped.
    log.clear();
    second.onTimer = [&] { first.DestroyWindow(); };
    clock.Advance(600);
    EXPECT_EQ(ZemPumpMessages(), 1);
    EXPECT_EQ(log, (std::vector<std::pair<int, std::uintptr_t>>{{2, 0}}));
    EXPECT_FALSE(first.IsWindow());

    // A handler that destroys its own window stops its own timer.
    log.clear();
    second.onTimer = [&] { second.DestroyWindow(); };
    clock.Advance(200);
    EXPECT_EQ(ZemPumpMessages(), 1);
    EXPECT_EQ(ZemMillisecondsToNextTimer(), -1);
}

std::vector<std::uintptr_t> g_procTicks;
void RecordTick(HWND, UINT message, std::uintptr_t nId, std::uint32_t) {
    if (message == WM_TIMER) g_procTicks.push_back(nId);
}

TEST_F(WindowTest, ATimerProcedureReplacesTheMessageAndADestroyedWindowHasNoTimers) {
    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd wnd(&log, 1);
    EXPECT_EQ(wnd.SetTimer(0, 100, nullptr), 0u);  // no window yet
    ASSERT_TRUE(wnd.Create(nullptr));
    g_procTicks.clear();
    wnd.SetTimer(3, 100, &RecordTick);
    clock.Advance(100);
    EXPECT_EQ(ZemPumpMessages(), 1);
    EXPECT_EQ(g_procTicks, (std::vector<std::uintptr_t>{3}));
    EXPECT_TRUE(log.empty());

    const HWND hWnd = wnd.GetSafeHwnd();
    EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_FALSE(wnd.DestroyWindow());
    EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
    EXPECT_EQ(ZemMillisecondsToNextTimer(), -1);
    EXPECT_EQ(wnd.SendMessage(TTM_POPUP), 0);
}

// The wake-up hook as a host event loop uses it: it arms one single-shot
// timer of its own at every notification and pumps when that fires.
struct SingleShot {
    static void Hook(std::int64_t nMs, void* pUser) {
        auto* p = static_cast<SingleShot*>(pUser);
        p->notified.push_back(nMs);
        p->bArmed = nMs >= 0;
        if (nMs >= 0) p->nDue = p->pClock->NowMilliseconds() + nMs;
    }
    CZemManualClock* pClock = nullptr;
    std::vector<std::int64_t> notified;
    bool bArmed = false;
    std::int64_t nDue = 0;
};

TEST_F(WindowTest, TheWakeUpHookHearsEveryDeadlineChangeAndTheEndOfEveryPump) {
    SingleShot shot;
    shot.pClock = &clock;
    ZemSetTimerWakeupHook(&SingleShot::Hook, &shot);
    EXPECT_EQ(shot.notified, (std::vector<std::int64_t>{-1}));  // installed: no timer

    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd wnd(&log, 1);
    ASSERT_TRUE(wnd.Create(nullptr));
    wnd.SetTimer(0, 500, nullptr);
    EXPECT_EQ(shot.notified.back(), 500);

    // A host timer that fires early: nothing is due, yet the pump tells the
    // hook when to come back, or the host would never pump again.
    shot.notified.clear();
    clock.Advance(498);
    EXPECT_EQ(ZemPumpMessages(), 0);
    EXPECT_EQ(shot.notified, (std::vector<std::int64_t>{2}));
    clock.Advance(2);
    EXPECT_EQ(ZemPumpMessages(), 1);
    EXPECT_EQ(shot.notified.back(), 500);

    wnd.DestroyWindow();
    EXPECT_EQ(shot.notified.back(), -1);
}

TEST_F(WindowTest, AHostLoopDrivenOnlyByTheHookMissesNoTick) {
    SingleShot shot;
    shot.pClock = &clock;
    ZemSetTimerWakeupHook(&SingleShot::Hook, &shot);
    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd wnd(&log, 1);
    ASSERT_TRUE(wnd.Create(nullptr));
    wnd.SetTimer(0, 500, nullptr);
    const std::int64_t nStart = clock.NowMilliseconds();

    // The host's timer fires 1 ms early every other time, as coarse timers do.
    for (int i = 0; i < 40 && shot.bArmed; ++i) {
        shot.bArmed = false;
        clock.Set(i % 2 == 0 ? shot.nDue - 1 : shot.nDue);
        ZemPumpMessages();
    }
    EXPECT_EQ(log.size(), static_cast<size_t>((clock.NowMilliseconds() - nStart) / 500));
    EXPECT_GE(log.size(), 10u);
}

TEST_F(WindowTest, TimersBelongToTheThreadThatCreatedTheWindow) {
    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd wnd(&log, 1);
    ASSERT_TRUE(wnd.Create(nullptr));
    wnd.SetTimer(0, 100, nullptr);
    clock.Advance(100);
    int nDeliveredThere = -2;
    std::int64_t nNextThere = -2;
    std::thread other([&] {
        nDeliveredThere = ZemPumpMessages();
        nNextThere = ZemMillisecondsToNextTimer();
    });
    other.join();
    EXPECT_EQ(nDeliveredThere, 0);
    EXPECT_EQ(nNextThere, -1);
    EXPECT_EQ(ZemPumpMessages(), 1);
}

// Two threads replaying in simulated time, each on a clock of its own: one
// thread's clock neither moves nor replaces the other's.
TEST_F(WindowTest, EachThreadReadsItsOwnClock) {
    std::vector<std::pair<int, std::uintptr_t>> log;
    LoggingWnd wnd(&log, 1);
    ASSERT_TRUE(wnd.Create(nullptr));
    wnd.SetTimer(0, 500, nullptr);
    std::int64_t nNextThere = -2;
    int nDeliveredThere = -2;
    std::thread other([&] {
        CZemManualClock theirs{0};
        ZemSetClock(&theirs);
        std::vector<std::pair<int, std::uintptr_t>> theirLog;
        LoggingWnd theirWnd(&theirLog, 2);
        theirWnd.Create(nullptr);
        theirWnd.SetTimer(0, 100, nullptr);
        theirs.Advance(1000000);
        nDeliveredThere = ZemPumpMessages();
        nNextThere = ZemMillisecondsToNextTimer();
        ZemSetClock(nullptr);
    });
    other.join();
    EXPECT_EQ(nDeliveredThere, 1);
    EXPECT_EQ(nNextThere, 100);
    EXPECT_EQ(ZemGetClock(), &clock);
    EXPECT_EQ(ZemMillisecondsToNextTimer(), 500);
    EXPECT_EQ(ZemPumpMessages(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, AWindowThatOutlivesItsThreadsStateIsDestroyedSafely) {
    // The thread_local window is constructed before the layer's per-thread
    // state and so destroyed after it, at thread exit.
    bool bCreated = false;
    std::thread other([&] {
        thread_local CToolTipCtrl tip;
        bCreated = tip.Create(nullptr) != FALSE;
        tip.SetTimer(0, 100, nullptr);
    });
    other.join();
    EXPECT_TRUE(bCreated);
}

TEST_F(WindowTest, ToolTipCreationAndPopping) {
    CToolTipCtrl tip;
    EXPECT_FALSE(tip.IsWindow());
    EXPECT_FALSE(tip.IsPoppedUp());
    zem::ZemSetWindowCreationFails(TRUE);
    EXPECT_FALSE(tip.Create(nullptr));
    EXPECT_FALSE(tip.IsWindow());
    zem::ZemSetWindowCreationFails(FALSE);
    ASSERT_TRUE(tip.Create(nullptr));

    tip.SendMessage(TTM_POPUP);
    EXPECT_TRUE(tip.IsPoppedUp());
    const HWND hWnd = tip.GetSafeHwnd();
    EXPECT_FALSE(tip.Create(nullptr));  // refused: the window and its state stay
    EXPECT_EQ(tip.GetSafeHwnd(), hWnd);
    EXPECT_TRUE(tip.IsPoppedUp());
    tip.SendMessage(TTM_POP);
    EXPECT_FALSE(tip.IsPoppedUp());

    tip.SendMessage(TTM_POPUP);
    tip.DestroyWindow();
    EXPECT_FALSE(tip.IsPoppedUp());  // no window, nothing popped up
    ASSERT_TRUE(tip.Create(nullptr));
    EXPECT_FALSE(tip.IsPoppedUp());
    EXPECT_NE(tip.GetSafeHwnd(), hWnd);  // a fresh handle
}

}  // namespace
