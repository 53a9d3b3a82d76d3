#include "ZemSnapMng/tracking/ZemSnapTraceBuffer.h"

#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"

// Placeholder: acquisition and release are built in their own change.

CZemSnapTraceBuffer::CZemSnapTraceBuffer()
    : m_nMaxCount(7), m_pfnDrawTraceProc(nullptr), m_lUserData(0), m_hWnd(nullptr) {}
CZemSnapTraceBuffer::~CZemSnapTraceBuffer() { RemoveAllTracePoint(); }
CZemTracePointList* CZemSnapTraceBuffer::GetTracePointList() { return &m_listTracePoint; }
int CZemSnapTraceBuffer::SetTracePoint(CZemSnapResult&) { return 0; }
POSITION CZemSnapTraceBuffer::AppendTracePoint(CZemSnapResult&) { return nullptr; }
void CZemSnapTraceBuffer::RemoveTracePoint(POSITION) {}
void CZemSnapTraceBuffer::RemoveAllTracePoint() {
    while (!m_listTracePoint.IsEmpty()) delete m_listTracePoint.RemoveHead();
}
void CZemSnapTraceBuffer::ResetAllTracePoint() {}
void CZemSnapTraceBuffer::SetMaxCount(int nCount) { m_nMaxCount = nCount < 1 ? 1 : nCount; }
int CZemSnapTraceBuffer::SetDrawTraceProc(HWND hWnd, DrawTraceProc pfnProc, long lUser) {
    m_hWnd = hWnd;
    m_pfnDrawTraceProc = pfnProc;
    m_lUserData = lUser;
    return 1;
}
POSITION CZemSnapTraceBuffer::FindTracePoint(const D_DOT*) { return nullptr; }
void CZemSnapTraceBuffer::Announce(const CZemSnapTracePoint*, int) const {}
