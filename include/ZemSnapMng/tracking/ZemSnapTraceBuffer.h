// The acquired tracking points, oldest first, at most m_nMaxCount of them.
//
// Acquisition is a toggle: SetTracePoint on a position that already holds a
// tracking point releases it. Every acquisition and release through
// SetTracePoint, AppendTracePoint and RemoveTracePoint is announced to the
// host's DrawTraceProc; RemoveAllTracePoint and destruction announce nothing.
// While an announcement runs, the list stays as the announcement describes
// it, and while the owning manager's Snap runs, the points its tools read
// stay alive: SetTracePoint, AppendTracePoint, RemoveTracePoint or
// RemoveAllTracePoint called then (from a DrawTraceProc, or from host code
// that Snap calls: entity callbacks, tools, the paint proxy) raise
// CInvalidArgException and leave the buffer unchanged.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/geometry/ZemTolerance.h"
#include "ZemSnapMng/platform/types.h"

class ZEMSNAP_API CZemSnapTraceBuffer {
public:
    CZemSnapTraceBuffer();  // empty, maximum 7, no procedure
    virtual ~CZemSnapTraceBuffer();
    CZemSnapTraceBuffer(const CZemSnapTraceBuffer&) = delete;
    CZemSnapTraceBuffer& operator=(const CZemSnapTraceBuffer&) = delete;

    // The buffer's own list; walkers must not add or remove points.
    CZemTracePointList* GetTracePointList();

    // The toggle. Returns 1 when a point was added, 0 otherwise: the result's
    // tool refuses tracking (or there is no tool), or the point at that
    // position was released.
    int SetTracePoint(CZemSnapResult& result);
    // Adds a point for the result, first dropping the oldest while the buffer
    // is full; returns the new point's position.
    zem::POSITION AppendTracePoint(CZemSnapResult& result);
    // Announces the release (flag 0), then deletes and unlinks the point. pos
    // must be a position of this buffer's list.
    void RemoveTracePoint(zem::POSITION pos);
    void RemoveAllTracePoint();  // without announcements
    void ResetAllTracePoint();   // drops every point's lines; the points stay

    // Nothing is dropped before the next AppendTracePoint; below 1 counts as 1.
    void SetMaxCount(int nCount);
    int GetMaxCount() const { return m_nMaxCount; }

    // Always 1. A null procedure switches the announcements off.
    int SetDrawTraceProc(zem::HWND hWnd, DrawTraceProc pfnProc, long lUser);

protected:
    // The oldest point whose position equals *pDot within
    // zem::kTracePointTolerance on each coordinate (inclusive); null when none
    // does.
    zem::POSITION FindTracePoint(const D_DOT* pDot);

    CZemTracePointList m_listTracePoint;  // owned, oldest at the head
    int m_nMaxCount;
    DrawTraceProc m_pfnDrawTraceProc;
    long m_lUserData;
    zem::HWND m_hWnd;

private:
    friend class CZemSnapManager;  // guards the list while its tools run

    void Announce(const CZemSnapTracePoint* pPoint, int bAdded);
    void RefuseWhileGuarded(const char* lpszOperation) const;

    int m_nGuard = 0;  // depth of announcements and Snaps under way
};
