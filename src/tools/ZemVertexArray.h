// Reading a candidate polyline's vertices safely, for the entity snap tools.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"

namespace zem {

// The polyline's vertex array and count, or false: a null polyline, a failing
// GetLinePosition, a null array or a count below nMinCount (a negative count
// included) offers nothing. On true, indices in [0, *pCount) are safe to read
// as far as the host's count is truthful.
inline bool GetVertices(CZemSnapBaseLine* pLine, long nMinCount, D_DOT** ppDots, long* pCount) {
    if (pLine == nullptr) return false;
    D_DOT* pDots = nullptr;
    long nCount = 0;
    if (pLine->GetLinePosition(&pDots, &nCount) == 0) return false;
    if (pDots == nullptr || nCount < nMinCount || nCount < 1) return false;
    *ppDots = pDots;
    *pCount = nCount;
    return true;
}

// Vertex counts that offer something: one vertex for the vertex tools, one
// segment (two vertices) for the segment tools.
constexpr long kMinVertexCount = 1;
constexpr long kMinSegmentCount = 2;

// Calls visit(pLine, pDots, nCount) for every candidate polyline in list
// order whose vertex array GetVertices accepts with nMinCount.
template <class Visit>
void ForEachVertexArray(CZemSnapLineList* pLineList, long nMinCount, Visit visit) {
    if (pLineList == nullptr) return;
    for (POSITION pos = pLineList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapBaseLine* pLine = pLineList->GetNext(pos);
        D_DOT* pDots = nullptr;
        long nCount = 0;
        if (GetVertices(pLine, nMinCount, &pDots, &nCount)) visit(pLine, pDots, nCount);
    }
}

}  // namespace zem
