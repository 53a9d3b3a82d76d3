// The snap tip window and its dwell timer. Once created, the window gets a
// timer tick every 500 ms, and each tick performs one dwell step of its
// manager (CZemSnapManager::SetTracePoint). Ticks arrive through the
// portability layer's message pump (ZemPumpMessages) on the creating thread.
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/window.h"

class CZemSnapManager;

class ZEMSNAP_API CZemSnapTipCtrl : public zem::CToolTipCtrl {
public:
    static constexpr zem::UINT kTimerId = 0;
    static constexpr zem::UINT kTimerPeriodMs = 500;

    CZemSnapTipCtrl();
    ~CZemSnapTipCtrl() override;  // destroys the window if it is still open

    // Creates the window (with no parent: hwndParent plays no part) and starts
    // the timer; 1 on success. 0 when the window exists already (window, timer
    // and manager are kept) or cannot be created.
    int Create(zem::HWND hwndParent, CZemSnapManager* pManager);
    void Destroy();             // the timer ends with the window
    int Show(zem::BOOL bShow);  // TTM_POPUP or TTM_POP; 0 without a window, else 1
    void UpdatePos();           // does nothing

protected:
    void OnTimer(std::uintptr_t nIDEvent) override;  // one dwell step

    CZemSnapManager* m_pSnapManager;  // not owned
};
