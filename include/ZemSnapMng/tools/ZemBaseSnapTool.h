// The base of every snap tool.
//
// A tool is stateless between calls: given the cursor, the aperture and the
// candidates of one snap, OnSnap either finds one characteristic point strictly
// nearer than the aperture and describes it in the result, or returns 0 and
// leaves the result untouched. Among candidates at equal distance the first
// visited wins. A host may derive its own tools and add them with
// CZemSnapManager::AppendTool.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemPaintProxy.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/object.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"

class ZEMSNAP_API CZemBaseSnapTool : public zem::CObject {
    ZEMSNAP_DECLARE_DYNCREATE(CZemBaseSnapTool)

public:
    // One snap: 1 when the tool snapped and filled pResult (tool, entities,
    // position), 0 with pResult untouched. Every tool of the library answers
    // 0 for a null pCursor (the manager never passes one). The base never
    // snaps. When memory runs out, the library's tools raise std::bad_alloc
    // with pResult as it was handed in.
    virtual int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                       CZemTracePointList* pTracePointList, CZemSnapResult* pResult);

    // Paints a result this tool produced; pProxy is never null. The base
    // paints nothing and returns 0.
    virtual int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult);

    // Whether a result of this tool may become a tracking point; the base says 0.
    virtual int OnQueryTrace();

    // The extension lines at vertex lSection of pLine: the unbounded lines
    // through the segments that meet it, towards the previous vertex first.
    // With pArray null: how many there are (1 at an end vertex, 2 inside).
    // Otherwise fills the first records of *pArray and returns how many. 0 for
    // a null line, a negative section, a failing GetLinePosition, a polyline
    // of fewer than two vertices, a section at or past the vertex count, or an
    // array with too few records; nothing is written then.
    virtual int ExportAnalyzeLine(CZemSnapBaseLine* pLine, long lSection, CZemAnalyzeLineArray* pArray);

    // The extension lines of every line of the result, in the result's line
    // order. With pArray null: their total. Otherwise *pArray must hold
    // exactly that many records; returns the array's size after filling
    // (records a line failed to fill are removed from the array, not deleted).
    // 0 on failure.
    virtual int ExportAnalyzeLine(CZemSnapResult* pResult, CZemAnalyzeLineArray* pArray);

protected:
    CZemBaseSnapTool();
    ~CZemBaseSnapTool() override;
};
