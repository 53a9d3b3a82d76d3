/*
 * Create starts a timer on the tooltip window, and each tick calls the manager's SetTracePoint,
 * which hands a standing snap result to the trace buffer on the second tick after the snap.
 */
#include "ZemSnapMng/core/ZemSnapTipCtrl.h"

#include "ZemSnapMng/core/ZemSnapManager.h"

CZemSnapTipCtrl::CZemSnapTipCtrl() : m_pSnapManager(nullptr) {}

CZemSnapTipCtrl::~CZemSnapTipCtrl() { DestroyWindow(); }

int CZemSnapTipCtrl::Create(HWND, CZemSnapManager* pManager) {
    // A repeated Create keeps the existing window, timer and manager.
    if (IsWindow()) return 0;
    if (!CToolTipCtrl::Create(nullptr, 0)) return 0;
    SetTimer(kTimerId, kTimerPeriodMs, nullptr);
    m_pSnapManager = pManager;
    return 1;
}

void CZemSnapTipCtrl::Destroy() {
    if (IsWindow()) DestroyWindow();
}

int CZemSnapTipCtrl::Show(BOOL bShow) {
    if (!IsWindow()) return 0;
    SendMessage(bShow ? TTM_POPUP : TTM_POP, 0, 0);
    return 1;
}

void CZemSnapTipCtrl::UpdatePos() {}

void CZemSnapTipCtrl::OnTimer(std::uintptr_t) {
    if (m_pSnapManager != nullptr) m_pSnapManager->SetTracePoint();
}
