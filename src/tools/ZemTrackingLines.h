// What the tracking snap tools share: collecting the tracking points' lines
// for one snap, telling a usable tracking line, and finding the vertex a
// tracking line is painted from.
#pragma once

#include <cmath>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"
#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"
#include "geometry/ZemTolerance.h"
#include "tracking/ZemPolarLineView.h"

namespace zem {

// CZemSnapTracePoint::ExportExtension or CZemSnapTracePoint::ExportPoleLine.
using ExportTrackingLines = int (CZemSnapTracePoint::*)(CZemAnalyzeLineList*);

// Appends the records of every tracking point, oldest first and each point's
// own order, to the tail of *pLines; the records are only borrowed and stay
// valid until the manager drops the points' lines at the next Snap. Within
// one Snap the first tool that asks generates them and later tools get the
// same records. False at the first null entry (the records appended so far
// stay in *pLines; the caller gives up). A null or empty trace list appends
// nothing and answers true.
inline bool CollectTrackingLines(CZemTracePointList* pTraceList, ExportTrackingLines pfnExport,
                                 CZemAnalyzeLineList* pLines) {
    if (pTraceList == nullptr) return true;
    for (POSITION pos = pTraceList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapTracePoint* pTracePoint = pTraceList->GetNext(pos);
        if (pTracePoint == nullptr) return false;
        (pTracePoint->*pfnExport)(pLines);
    }
    return true;
}

// The vertices tracking lines are painted from: for each of the result's
// line indices pIndices[0..nCount), the vertex its section names in the
// array its polyline's GetLinePosition hands out now. All the lines and
// sections are checked first (non-null, section 0 or more), then each
// polyline is asked in index order; a failing GetLinePosition, a null array
// or a section at or past the reported count refuses. On false nothing is
// written to ppVertices beyond what was resolved, and the caller paints
// nothing.
inline bool ResolveTrackingVertices(CZemSnapResult* pResult, const int* pIndices, int nCount, D_DOT** ppVertices) {
    for (int k = 0; k < nCount; ++k) {
        if (pResult->GetSnapLine(pIndices[k]) == nullptr || pResult->GetSnapLineSection(pIndices[k]) < 0) return false;
    }
    for (int k = 0; k < nCount; ++k) {
        const long lSection = pResult->GetSnapLineSection(pIndices[k]);
        D_DOT* pDots = nullptr;
        long nVertices = 0;
        if (pResult->GetSnapLine(pIndices[k])->GetLinePosition(&pDots, &nVertices) == 0) return false;
        if (pDots == nullptr || lSection >= nVertices) return false;
        ppVertices[k] = &pDots[lSection];
    }
    return true;
}

}  // namespace zem
