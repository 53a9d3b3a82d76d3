// Filling a result all or nothing. A tool makes one right before it writes
// its winner into the result; unless Commit is called, its destructor puts
// the result back as it was: the tool, the entities (arcs too) appended since
// and the position. So a tool whose fill raises (std::bad_alloc from a growing
// array, or an exception from host code it calls meanwhile) leaves the
// result as it was handed in, which is the one rule of every tool for a
// failed allocation: it passes to the caller, and no container is changed.
#pragma once

#include "ZemSnapMng/core/ZemSnapResult.h"

namespace zem {

class ResultFill {
public:
    explicit ResultFill(CZemSnapResult* pResult)
        : m_pResult(pResult),
          m_pTool(pResult->m_pSnapTool),
          m_nPoints(pResult->m_arrSnapPoint.GetSize()),
          m_nLines(pResult->m_arrSnapLine.GetSize()),
          m_nSections(pResult->m_arrLineSection.GetSize()),
          m_nArcs(pResult->m_arrSnapArc.GetSize()),
          m_nArcParts(pResult->m_arrArcPart.GetSize()),
          m_position(pResult->m_dotPosition) {}
    ~ResultFill() {
        if (m_pResult == nullptr) return;
        m_pResult->m_pSnapTool = m_pTool;
        Truncate(&m_pResult->m_arrSnapPoint, m_nPoints);
        Truncate(&m_pResult->m_arrSnapLine, m_nLines);
        Truncate(&m_pResult->m_arrLineSection, m_nSections);
        Truncate(&m_pResult->m_arrSnapArc, m_nArcs);
        Truncate(&m_pResult->m_arrArcPart, m_nArcParts);
        m_pResult->m_dotPosition = m_position;
    }
    ResultFill(const ResultFill&) = delete;
    ResultFill& operator=(const ResultFill&) = delete;

    // The fill is complete: the result keeps it.
    void Commit() { m_pResult = nullptr; }

private:
    // Removing from the end never allocates.
    template <class Array>
    static void Truncate(Array* pArray, int nCount) {
        if (pArray->GetSize() > nCount) pArray->RemoveAt(nCount, pArray->GetSize() - nCount);
    }

    CZemSnapResult* m_pResult;
    CZemBaseSnapTool* m_pTool;
    int m_nPoints;
    int m_nLines;
    int m_nSections;
    int m_nArcs;
    int m_nArcParts;
    D_DOT m_position;
};

}  // namespace zem
