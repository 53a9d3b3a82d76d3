/*
 * Ties one manager's candidate buffer, tracking points, tooltip and owned tools together, mostly
 * by forwarding the host's calls to these members. The manager listens to its own candidate buffer
 * from construction until the end of its destructor. The buffer, result and tooltip getters return
 * addresses of members, so those pointers end with the manager.
 */
#include "ZemSnapMng/core/ZemSnapManager.h"

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

// Placeholder: the snap loop is built in its own change.

CZemSnapManager::CZemSnapManager() : m_pPaintProxy(nullptr), m_bSnapped(FALSE), m_nDwellCount(0) {
    m_snapBuffer.SetListener(this);
}
CZemSnapManager::~CZemSnapManager() {
    RemoveAllTool();
    m_tipCtrl.Destroy();
    m_snapTraceBuffer.RemoveAllTracePoint();
    // Unhooked before the members are destroyed, so the buffer cannot call back into a manager
    // that is already gone.
    m_snapBuffer.SetListener(nullptr);
}
enum_ZemSnapType CZemSnapManager::Snap(D_DOT*, double, CZemBaseSnapTool**) { return SNAPTYPE_NONE; }
int CZemSnapManager::AppendTool(CRuntimeClass*) { return -1; }
void CZemSnapManager::RemoveTool(int) {}
void CZemSnapManager::RemoveTool(CRuntimeClass*) {}
void CZemSnapManager::RemoveAllTool() {
    // The tools' destructors are protected, so deletion goes through the virtual one of CObject.
    for (int i = 0; i < m_arrSnapTool.GetSize(); ++i) delete static_cast<CObject*>(m_arrSnapTool[i]);
    // Emptying the array lets the destructor call this again without deleting a tool twice.
    m_arrSnapTool.RemoveAll();
}
void CZemSnapManager::SetFullSnapTool() {}
void CZemSnapManager::SetSimpleSnapTool() {}
int CZemSnapManager::GetToolCount() const { return m_arrSnapTool.GetSize(); }
CZemBaseSnapTool* CZemSnapManager::GetToolAt(int nIndex) const { return m_arrSnapTool.GetAt(nIndex); }
void CZemSnapManager::SetTracePoint() {}
int CZemSnapManager::CreateToolTip(HWND hWnd) { return m_tipCtrl.Create(hWnd, this); }
void CZemSnapManager::DestroyToolTip() { m_tipCtrl.Destroy(); }
int CZemSnapManager::SetDrawTraceProc(HWND hWnd, DrawTraceProc pfnProc, long lUser) {
    return m_snapTraceBuffer.SetDrawTraceProc(hWnd, pfnProc, lUser);
}
int CZemSnapManager::SetExternalPaint(CZemPaintProxy* pProxy) {
    // Borrowed: the destructor does not delete the proxy, and null is stored as given.
    m_pPaintProxy = pProxy;
    return 1;
}
CZemPaintProxy* CZemSnapManager::GetPaintProxy() const { return m_pPaintProxy; }
CZemSnapBuffer* CZemSnapManager::GetSnapBuffer() { return &m_snapBuffer; }
CZemSnapResult* CZemSnapManager::GetSnapResult() { return &m_snapResult; }
CZemSnapTraceBuffer* CZemSnapManager::GetSnapTraceBuffer() { return &m_snapTraceBuffer; }
CZemSnapTipCtrl* CZemSnapManager::GetToolTip() { return &m_tipCtrl; }
void CZemSnapManager::OnEntitiesRemoving(CZemSnapBasePoint* const*, int, CZemSnapBaseLine* const*, int) {}
