// Windows, timers and the application object of the portability layer.
//
// A window is a handle plus the CWnd that receives its messages. Windows,
// their timers, the wake-up hook and the clock belong to one thread: timers
// started on a window fall due against the clock of the thread that created
// it and are delivered as WM_TIMER messages by ZemPumpMessages on that
// thread. A window is created, used and destroyed on one thread. Ticks
// that fall due while nobody pumps are coalesced into one, and a repeating
// timer keeps its phase: a 500 ms timer started at t fires at t+500, t+1000...
//
// Driving the timers, three ways:
//  - a host without an event loop of its own calls ZemPumpMessages() from its
//    loop, as often as it likes;
//  - a host with an event loop (Qt, SDL, GLib...) installs a wake-up hook with
//    ZemSetTimerWakeupHook; the layer tells it, whenever the earliest deadline
//    of the calling thread changes and at the end of every pump, how many
//    milliseconds remain, and the host arms a single-shot timer of its own
//    that calls ZemPumpMessages() (an SDL loop can instead wait for
//    ZemMillisecondsToNextTimer());
//  - tests install a CZemManualClock and advance it, then pump.
#pragma once

#include <cstdint>

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/types.h"

// Message numbers. Macros (for use in switch labels and preprocessor tests);
// ZemSnapMng/compat.h gives them their familiar names.
#define ZEMSNAP_WM_TIMER 0x0113
#define ZEMSNAP_WM_USER 0x0400
#define ZEMSNAP_TTM_POP (ZEMSNAP_WM_USER + 28)    // 0x041C
#define ZEMSNAP_TTM_POPUP (ZEMSNAP_WM_USER + 34)  // 0x0422

namespace zem {

typedef void (*TIMERPROC)(HWND, UINT, std::uintptr_t, std::uint32_t);

// Milliseconds of a monotonic clock. Each thread's timers read the clock
// installed on that thread; the default is the system's steady clock.
class ZEMSNAP_API IZemClock {
public:
    virtual ~IZemClock();
    virtual std::int64_t NowMilliseconds() const = 0;
};

// A clock that stands still until its owner advances it: for tests, and for
// hosts that replay recorded input in simulated time.
class ZEMSNAP_API CZemManualClock : public IZemClock {
public:
    explicit CZemManualClock(std::int64_t nStartMs = 0) : m_nNow(nStartMs) {}
    std::int64_t NowMilliseconds() const override { return m_nNow; }
    void Advance(std::int64_t nMs) { m_nNow += nMs; }
    void Set(std::int64_t nMs) { m_nNow = nMs; }

private:
    std::int64_t m_nNow;
};

// Installs the clock that the calling thread's timers read (not owned; null
// restores the steady clock). Other threads keep theirs. Install it before
// starting timers: deadlines already set keep the values they were computed
// with. ZemGetClock answers the calling thread's clock.
ZEMSNAP_API void ZemSetClock(IZemClock* pClock);
ZEMSNAP_API IZemClock* ZemGetClock();

// Delivers every timer of the calling thread that is due now, one WM_TIMER
// per due timer, in deadline order. Returns the number of messages delivered.
// A handler may create or destroy windows and timers, also its own.
ZEMSNAP_API int ZemPumpMessages();

// Milliseconds until the calling thread's earliest timer is due (0 when one is
// due already), or -1 when the thread has no timer.
ZEMSNAP_API std::int64_t ZemMillisecondsToNextTimer();

// Called on the thread whose earliest deadline changed, and at the end of each
// outermost ZemPumpMessages of that thread, with the value that
// ZemMillisecondsToNextTimer would now return (-1: no timer left, nothing to
// arm). Also called once when installed. One hook per thread; null removes it.
typedef void (*ZemTimerWakeupHook)(std::int64_t nMsToNextTimer, void* pUser);
ZEMSNAP_API void ZemSetTimerWakeupHook(ZemTimerWakeupHook pfnHook, void* pUser);

// A window that receives messages. Creating a window registers it with the
// calling thread; destroying it (or the CWnd) kills its timers.
class ZEMSNAP_API CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL IsWindow() const { return m_hWnd != nullptr ? 1 : 0; }

    // Destroys the window and its timers; FALSE when there was no window.
    BOOL DestroyWindow();

    // Starts (or restarts) timer nIDEvent with period nElapse ms (at least 1).
    // With a procedure the tick calls it instead of sending WM_TIMER. Returns
    // nIDEvent + 1 on success, 0 without a window.
    std::uintptr_t SetTimer(std::uintptr_t nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    BOOL KillTimer(std::uintptr_t nIDEvent);

    // Delivers the message to this window at once; 0 without a window.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The CWnd of a live handle, null for a stale or unknown one.
    static CWnd* FromHandle(HWND hWnd);

protected:
    // Makes this object a window; FALSE when it already is one.
    BOOL CreateHandle();
    // Message dispatch: ZEMSNAP_WM_TIMER goes to OnTimer; everything else is ignored.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(std::uintptr_t nIDEvent);

private:
    HWND m_hWnd = nullptr;
};

// Tooltip popup window: a window that answers ZEMSNAP_TTM_POPUP and
// ZEMSNAP_TTM_POP.
class ZEMSNAP_API CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    // Creates the popup window; FALSE when it exists already or creation fails.
    BOOL Create(CWnd* pParentWnd, std::uint32_t dwStyle = 0);
    BOOL IsPoppedUp() const { return IsWindow() && m_bPoppedUp ? 1 : 0; }  // FALSE without a window

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_bPoppedUp = 0;
};

// The application object of a module.
class ZEMSNAP_API CWinApp {
public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();  // returns TRUE
    const char* m_pszAppName;
};

}  // namespace zem
