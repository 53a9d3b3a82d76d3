#include "ZemSnapMng/tracking/ZemSnapTraceBuffer.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"
#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"
#include "geometry/ZemTolerance.h"

CZemSnapTraceBuffer::CZemSnapTraceBuffer()
    : m_nMaxCount(7), m_pfnDrawTraceProc(nullptr), m_lUserData(0), m_hWnd(nullptr) {}

CZemSnapTraceBuffer::~CZemSnapTraceBuffer() {
    while (!m_listTracePoint.IsEmpty()) delete m_listTracePoint.RemoveHead();
}

CZemTracePointList* CZemSnapTraceBuffer::GetTracePointList() { return &m_listTracePoint; }

int CZemSnapTraceBuffer::SetTracePoint(CZemSnapResult& result) {
    RefuseWhileGuarded("CZemSnapTraceBuffer::SetTracePoint");
    CZemBaseSnapTool* pTool = result.GetBaseSnapTool();
    if (pTool == nullptr || pTool->OnQueryTrace() == 0) return 0;
    const POSITION pos = FindTracePoint(result.GetPosition());
    if (pos != nullptr) {
        RemoveTracePoint(pos);
        return 0;
    }
    AppendTracePoint(result);
    return 1;
}

// The new point is held locally until it is linked, so a host procedure that
// throws leaves no half-added point behind. The check for an empty list keeps
// a maximum below 1 (a subclass may write the member) from faulting.
POSITION CZemSnapTraceBuffer::AppendTracePoint(CZemSnapResult& result) {
    RefuseWhileGuarded("CZemSnapTraceBuffer::AppendTracePoint");
    auto pNew = std::make_unique<CZemSnapTracePoint>();
    pNew->SetSnapResult(result);
    while (m_listTracePoint.GetCount() >= m_nMaxCount && !m_listTracePoint.IsEmpty()) {
        CZemSnapTracePoint* pOldest = m_listTracePoint.GetHead();
        Announce(pOldest, 0);
        m_listTracePoint.RemoveHead();
        delete pOldest;
    }
    Announce(pNew.get(), 1);  // before it is linked, as the host is told
    const POSITION pos = m_listTracePoint.AddTail(pNew.get());
    pNew.release();
    return pos;
}

void CZemSnapTraceBuffer::RemoveTracePoint(POSITION pos) {
    RefuseWhileGuarded("CZemSnapTraceBuffer::RemoveTracePoint");
    CZemSnapTracePoint* pPoint = m_listTracePoint.GetAt(pos);
    Announce(pPoint, 0);  // the point is still linked and alive here
    m_listTracePoint.RemoveAt(pos);
    delete pPoint;
}

void CZemSnapTraceBuffer::RemoveAllTracePoint() {
    RefuseWhileGuarded("CZemSnapTraceBuffer::RemoveAllTracePoint");
    while (!m_listTracePoint.IsEmpty()) delete m_listTracePoint.RemoveHead();
}

void CZemSnapTraceBuffer::ResetAllTracePoint() {
    for (POSITION pos = m_listTracePoint.GetHeadPosition(); pos != nullptr;) {
        CZemSnapTracePoint* pPoint = m_listTracePoint.GetNext(pos);
        if (pPoint != nullptr) pPoint->RemoveAllAnalyzeLine();
    }
}

void CZemSnapTraceBuffer::SetMaxCount(int nCount) { m_nMaxCount = nCount < 1 ? 1 : nCount; }

int CZemSnapTraceBuffer::SetDrawTraceProc(HWND hWnd, DrawTraceProc pfnProc, long lUser) {
    m_hWnd = hWnd;
    m_pfnDrawTraceProc = pfnProc;
    m_lUserData = lUser;
    return 1;
}

POSITION CZemSnapTraceBuffer::FindTracePoint(const D_DOT* pDot) {
    if (pDot == nullptr) return nullptr;
    for (POSITION pos = m_listTracePoint.GetHeadPosition(); pos != nullptr;) {
        const POSITION current = pos;
        const CZemSnapTracePoint* pPoint = m_listTracePoint.GetNext(pos);
        if (pPoint == nullptr) continue;
        const D_DOT* pAt = pPoint->GetSnapResult().GetPosition();
        if (std::fabs(pAt->x - pDot->x) <= zem::kTracePointTolerance &&
            std::fabs(pAt->y - pDot->y) <= zem::kTracePointTolerance)
            return current;
    }
    return nullptr;
}

void CZemSnapTraceBuffer::Announce(const CZemSnapTracePoint* pPoint, int bAdded) {
    if (m_pfnDrawTraceProc == nullptr) return;
    const D_DOT* pAt = pPoint->GetSnapResult().GetPosition();
    ++m_nGuard;
    try {
        m_pfnDrawTraceProc(static_cast<long>(reinterpret_cast<std::intptr_t>(m_hWnd)), pAt->x, pAt->y, bAdded,
                           m_lUserData);
    } catch (...) {
        --m_nGuard;
        throw;
    }
    --m_nGuard;
}

// An announcement holds the point it announces, and a Snap's tools hold the
// points whose lines they read; a change to the list under either would pull
// those points away.
void CZemSnapTraceBuffer::RefuseWhileGuarded(const char* lpszOperation) const {
    if (m_nGuard > 0) throw CInvalidArgException(lpszOperation);
}
