// The one object a host creates to snap.
//
// It owns the candidate buffer, the current result, the trace buffer, the
// ordered tool list and the tip window. Snap runs once per mouse move: the
// entities whose IsInsideRect accepts the aperture square are offered, with
// the tracking points, to the tools in list order (the arcs only to the
// tools of kind CZemCurveSnapTool, with the base point), and the first tool
// that finds something strictly inside the aperture wins.
//
// Nothing in the manager ever uses a deleted entity or tool: before the buffer
// destroys entities, or the manager deletes tools, every tracking point whose
// result names one of them (or the part line of a doomed arc) is released
// (announced with flag 0), oldest first, and a current result naming one
// becomes null.
//
// While the manager is itself walking its lists (inside Snap, a dwell step or
// such a release), host code it calls cannot pull entities or tools from under
// it: removing entities from the buffer or deleting tools then raises
// CInvalidArgException and changes nothing, a nested Snap returns
// SNAPTYPE_NONE, and a nested dwell step does nothing.
//
// Threads. A manager and everything it owns (buffer, results, trace buffer,
// tools, tip window), and the host objects it calls (entities, the paint
// proxy, the draw-trace procedure), belong to one thread: the one that
// creates the manager, calls it and pumps its tip window's timer
// (ZemPumpMessages). Nothing of a manager is locked; another thread must not
// touch it. Several threads may each run managers of their own. What they
// share:
//  - the class registry (CRuntimeClass::FromName, and the registration of the
//    classes of modules that load or unload): locked, safe from any thread;
//  - nothing of the portability layer's windows, timers, wake-up hook and
//    clock (ZemSetClock): each thread has its own;
//  - CZemSnapTracePoint::s_dAngleStep: one value for the process, read without
//    locking whenever polar lines are generated. It is NOT safe to assign it
//    while another thread snaps: set it before such threads start, or while
//    none of them snaps.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemPaintProxy.h"
#include "ZemSnapMng/core/ZemSnapBuffer.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/core/ZemSnapTipCtrl.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/tracking/ZemSnapTraceBuffer.h"

class CZemBaseSnapTool;

class ZEMSNAP_API CZemSnapManager : private IZemSnapBufferListener {
public:
    CZemSnapManager();  // the full tool set installed
    virtual ~CZemSnapManager();
    CZemSnapManager(const CZemSnapManager&) = delete;
    CZemSnapManager& operator=(const CZemSnapManager&) = delete;

    // One snap. Returns the winning result's type; on success *ppTool (when
    // ppTool is not null) receives the winning tool, the result is painted
    // through the proxy and then becomes the current result. A miss, or a
    // null cursor, returns SNAPTYPE_NONE and keeps the current result and
    // *ppTool. An exception from a host entity, the proxy or a tool passes to
    // the caller with the current result unchanged.
    enum_ZemSnapType Snap(D_DOT* pCursor, double dAperture, CZemBaseSnapTool** ppTool);

    // Creates a tool of pClass (CZemBaseSnapTool or derived) and appends it;
    // its index, or -1 for a null class, a wrong base or a failed creation.
    int AppendTool(zem::CRuntimeClass* pClass);
    // Deletes the tool at nIndex; a bad index raises CInvalidArgException.
    void RemoveTool(int nIndex);
    // Deletes the first tool whose class is exactly pClass; no match: nothing.
    void RemoveTool(zem::CRuntimeClass* pClass);
    void RemoveAllTool();
    void SetFullSnapTool();    // the twelve tools in snapping order
    void SetSimpleSnapTool();  // point tool, then nearest-line-foot tool
    // The curve tools with the full set's, 21 in all: the full set's order,
    // the arc end tool after the vertex tool, the arc midpoint, center and
    // quadrant tools after the midpoint tool, the crossing tool for segments
    // and arcs in the segment crossing tool's place, each tracking-line
    // crossing with arcs after its twin with segments, the tangent and the
    // perpendicular tool (from the base point) before the perpendicular foot
    // tool, the nearest-on-curve tool after it. Without arcs and without a
    // base point it snaps exactly as the full set does, its crossing tool
    // reporting SNAPTYPE_CURVEINTERSECT for the segment crossings.
    void SetAllSnapTool();
    // The base point: where the host's current command started (a line's
    // first point, say). Only the tools of the set of all tools that snap
    // from it read it (tangent and perpendicular points); the full and the
    // simple set ignore it. SetBasePoint copies *pBase (a null pBase clears
    // it); it holds until cleared or set again, across snaps and tool set
    // changes. A point that is not finite is kept as given and offers
    // nothing. A Snap uses the base point it was called with: a change made
    // by host code during the call takes effect at the next Snap.
    // GetBasePoint: non-zero with *pBase written when one is set, 0 with
    // *pBase untouched otherwise (or when pBase is null).
    void SetBasePoint(const D_DOT* pBase);
    void ClearBasePoint();
    int GetBasePoint(D_DOT* pBase) const;

    int GetToolCount() const;
    CZemBaseSnapTool* GetToolAt(int nIndex) const;  // raises CInvalidArgException for a bad index

    // One dwell step: after a successful Snap the second step hands the
    // current result to the trace buffer; other steps only count.
    void SetTracePoint();

    int CreateToolTip(zem::HWND hWnd);  // 0 when the tip window exists or cannot be created
    void DestroyToolTip();

    int SetDrawTraceProc(zem::HWND hWnd, DrawTraceProc pfnProc, long lUser);  // always 1
    int SetExternalPaint(CZemPaintProxy* pProxy);                             // always 1; null: no painting
    CZemPaintProxy* GetPaintProxy() const;
    CZemSnapBuffer* GetSnapBuffer();
    CZemSnapResult* GetSnapResult();
    CZemSnapTraceBuffer* GetSnapTraceBuffer();
    CZemSnapTipCtrl* GetToolTip();

    zem::BOOL IsSnapped() const { return m_bSnapped; }
    int GetDwellCount() const { return m_nDwellCount; }

protected:
    CZemPaintProxy* m_pPaintProxy;  // not owned
    CZemSnapBuffer m_snapBuffer;
    CZemSnapResult m_snapResult;
    CZemSnapTraceBuffer m_snapTraceBuffer;
    zem::CTypedPtrArray<zem::CObArray, CZemBaseSnapTool*> m_arrSnapTool;  // owned
    CZemSnapTipCtrl m_tipCtrl;
    zem::BOOL m_bSnapped;
    int m_nDwellCount;

private:
    class BusyScope;
    class TraceListGuard;
    template <class Names>
    void ReleaseWhere(Names names);
    void ReleaseTools(CZemBaseSnapTool* const* ppTools, int nTools);
    void RefuseWhileBusy(const char* what) const;
    void DeleteAllToolsUnannounced();
    bool MayKeepExtension(const CZemSnapResult& result) const;
    void PrepareTrackingLines(CZemTracePointList* pTraceList);

    int m_nBusy = 0;  // depth of the manager's own walks (Snap, dwell step, release)
    D_DOT m_dotBase{0.0, 0.0};
    bool m_bHasBase = false;

    void OnEntitiesRemoving(CZemSnapBasePoint* const* ppPoints, int nPoints, CZemSnapBaseLine* const* ppLines,
                            int nLines, CZemSnapBaseArc* const* ppArcs, int nArcs) override;
};
