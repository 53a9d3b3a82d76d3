#include "ZemSnapMng/platform/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <vector>

#include "platform/test_hooks.h"

namespace zem {

namespace {

class SteadyClock final : public IZemClock {
public:
    std::int64_t NowMilliseconds() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SteadyClock g_steadyClock;
// Handles are unique across threads, so a handle that reaches another thread
// is never mistaken for one of that thread's windows.
std::atomic<std::uintptr_t> g_nNextHandle{1};

// The calling thread's clock; null: the steady clock. Trivially destructible,
// so readable until the thread is gone.
thread_local IZemClock* t_pClock = nullptr;
thread_local bool t_bWindowCreationFails = false;

const IZemClock& Clock() { return t_pClock != nullptr ? *t_pClock : g_steadyClock; }

struct Timer {
    std::uintptr_t nWindow;  // handle value
    std::uintptr_t nId;
    std::int64_t nPeriod;
    std::int64_t nDue;
    TIMERPROC pfnProc;
    std::uint64_t nSerial;  // tells a restarted timer from the one a pump saw
};

// Set when the calling thread's state has been destroyed (at thread exit, or
// at process exit before objects of static storage), so that windows that
// outlive it do not touch it. Trivially destructible, so always readable.
thread_local bool t_bStateGone = false;

// Windows and timers belong to the thread that created them; so do the
// wake-up hook and the clock (t_pClock). Nothing here is shared between
// threads.
struct ThreadState {
    ThreadState() = default;
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;
    ~ThreadState() { t_bStateGone = true; }

    std::map<std::uintptr_t, CWnd*> windows;
    std::vector<Timer> timers;
    std::uint64_t nNextSerial = 1;
    ZemTimerWakeupHook pfnHook = nullptr;
    void* pHookUser = nullptr;
    std::int64_t nNotifiedDeadline = -1;  // absolute; -1 none
    int nPumpDepth = 0;
};

ThreadState& State() {
    thread_local ThreadState state;
    return state;
}

std::uintptr_t HandleValue(HWND hWnd) { return reinterpret_cast<std::uintptr_t>(hWnd); }
HWND ToHandle(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

std::int64_t EarliestDeadline(const ThreadState& s) {
    std::int64_t nEarliest = -1;
    for (const Timer& t : s.timers)
        if (nEarliest < 0 || t.nDue < nEarliest) nEarliest = t.nDue;
    return nEarliest;
}

// Tells the host hook about a changed earliest deadline; deferred while a
// pump dispatches, which notifies once at its end.
void NotifyWakeup(ThreadState& s) {
    if (s.pfnHook == nullptr || s.nPumpDepth > 0) return;
    std::int64_t nDeadline = EarliestDeadline(s);
    if (nDeadline == s.nNotifiedDeadline) return;
    s.nNotifiedDeadline = nDeadline;
    s.pfnHook(ZemMillisecondsToNextTimer(), s.pHookUser);
}

void RemoveTimers(ThreadState& s, std::uintptr_t nWindow) {
    s.timers.erase(
        std::remove_if(s.timers.begin(), s.timers.end(), [nWindow](const Timer& t) { return t.nWindow == nWindow; }),
        s.timers.end());
}

}  // namespace

IZemClock::~IZemClock() = default;

void ZemSetClock(IZemClock* pClock) { t_pClock = pClock; }
IZemClock* ZemGetClock() { return t_pClock != nullptr ? t_pClock : &g_steadyClock; }
void ZemSetWindowCreationFails(BOOL bFails) { t_bWindowCreationFails = bFails != 0; }

void ZemSetTimerWakeupHook(ZemTimerWakeupHook pfnHook, void* pUser) {
    ThreadState& s = State();
    s.pfnHook = pfnHook;
    s.pHookUser = pUser;
    s.nNotifiedDeadline = -2;  // force the first notification
    NotifyWakeup(s);
}

std::int64_t ZemMillisecondsToNextTimer() {
    std::int64_t nDeadline = EarliestDeadline(State());
    if (nDeadline < 0) return -1;
    return std::max<std::int64_t>(0, nDeadline - Clock().NowMilliseconds());
}

namespace {

// The outermost pump always tells the hook when to call again, changed
// deadline or not: the host's single-shot timer that called this pump is spent,
// and it may have fired a little early (coarse host timers do), in which case
// nothing was due and no deadline moved.
void EndPump(ThreadState& s) {
    if (--s.nPumpDepth > 0) return;
    s.nNotifiedDeadline = -2;
    NotifyWakeup(s);
}

}  // namespace

int ZemPumpMessages() {
    ThreadState& s = State();
    const std::int64_t nNow = Clock().NowMilliseconds();

    std::vector<Timer> due;
    for (const Timer& t : s.timers)
        if (t.nDue <= nNow) due.push_back(t);
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.nDue < b.nDue; });

    int nDelivered = 0;
    ++s.nPumpDepth;
    try {
        for (const Timer& seen : due) {
            // A handler may have killed, restarted or destroyed what the pump saw.
            auto it = std::find_if(s.timers.begin(), s.timers.end(),
                                   [&seen](const Timer& t) { return t.nSerial == seen.nSerial; });
            if (it == s.timers.end()) continue;
            // Coalesce every missed tick into this one and keep the phase.
            std::int64_t nMissed = (nNow - it->nDue) / it->nPeriod;
            it->nDue += (nMissed + 1) * it->nPeriod;
            const std::uintptr_t nWindow = it->nWindow;
            const std::uintptr_t nId = it->nId;
            const TIMERPROC pfnProc = it->pfnProc;
            ++nDelivered;
            if (pfnProc != nullptr) {
                pfnProc(ToHandle(nWindow), WM_TIMER, nId, static_cast<std::uint32_t>(nNow));
            } else if (CWnd* pWnd = CWnd::FromHandle(ToHandle(nWindow))) {
                pWnd->SendMessage(WM_TIMER, nId, 0);
            }
        }
    } catch (...) {
        EndPump(s);
        throw;
    }
    EndPump(s);
    return nDelivered;
}

CWnd::CWnd() = default;

CWnd::~CWnd() { DestroyWindow(); }

BOOL CWnd::CreateHandle() {
    if (m_hWnd != nullptr || t_bWindowCreationFails || t_bStateGone) return FALSE;
    std::uintptr_t n = g_nNextHandle.fetch_add(1);
    State().windows[n] = this;
    m_hWnd = ToHandle(n);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    if (t_bStateGone) {  // the thread's windows and timers are gone already
        m_hWnd = nullptr;
        return TRUE;
    }
    ThreadState& s = State();
    const std::uintptr_t n = HandleValue(m_hWnd);
    s.windows.erase(n);
    RemoveTimers(s, n);
    m_hWnd = nullptr;
    NotifyWakeup(s);
    return TRUE;
}

std::uintptr_t CWnd::SetTimer(std::uintptr_t nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    if (m_hWnd == nullptr || t_bStateGone) return 0;
    ThreadState& s = State();
    const std::uintptr_t n = HandleValue(m_hWnd);
    const std::int64_t nPeriod = std::max<UINT>(nElapse, 1);
    const std::int64_t nDue = Clock().NowMilliseconds() + nPeriod;
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.nWindow == n && t.nId == nIDEvent; });
    Timer timer{n, nIDEvent, nPeriod, nDue, lpfnTimer, s.nNextSerial++};
    if (it != s.timers.end())
        *it = timer;
    else
        s.timers.push_back(timer);
    NotifyWakeup(s);
    return nIDEvent + 1;
}

BOOL CWnd::KillTimer(std::uintptr_t nIDEvent) {
    if (m_hWnd == nullptr || t_bStateGone) return FALSE;
    ThreadState& s = State();
    const std::uintptr_t n = HandleValue(m_hWnd);
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.nWindow == n && t.nId == nIDEvent; });
    if (it == s.timers.end()) return FALSE;
    s.timers.erase(it);
    NotifyWakeup(s);
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr) return 0;
    return WindowProc(message, wParam, lParam);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    ThreadState& s = State();
    auto it = s.windows.find(HandleValue(hWnd));
    return it == s.windows.end() ? nullptr : it->second;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER) OnTimer(static_cast<std::uintptr_t>(wParam));
    return 0;
}

void CWnd::OnTimer(std::uintptr_t) {}

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd*, std::uint32_t) {
    if (!CreateHandle()) return FALSE;  // a refusal keeps the existing window's state
    m_bPoppedUp = FALSE;
    return TRUE;
}

LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case TTM_POPUP:
            m_bPoppedUp = TRUE;
            return 0;
        case TTM_POP:
            m_bPoppedUp = FALSE;
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName) {}
CWinApp::~CWinApp() = default;
BOOL CWinApp::InitInstance() { return TRUE; }

}  // namespace zem
