/*
 * Supplies the default answers of a snap tool and the export of snapped polyline vertices as
 * analysis lines. The default OnSnap returns 0, which makes the manager go on to the next tool.
 * Export takes two calls: one with a null array returns the number of records needed, and one with
 * an array of that many record pointers fills them. The overload for a whole result uses the
 * single-line one for both passes.
 */
#include "ZemSnapMng/tools/ZemBaseSnapTool.h"

#include "model/ZemAnalyzeLineBuilders.h"

IMPLEMENT_DYNCREATE(CZemBaseSnapTool, CObject)

CZemBaseSnapTool::CZemBaseSnapTool() = default;
CZemBaseSnapTool::~CZemBaseSnapTool() = default;

int CZemBaseSnapTool::OnSnap(D_DOT*, double, CZemSnapPointList*, CZemSnapLineList*, CZemTracePointList*,
                             CZemSnapResult*) {
    return 0;
}

int CZemBaseSnapTool::OnPaintResult(CZemPaintProxy*, CZemSnapResult*) { return 0; }

int CZemBaseSnapTool::OnQueryTrace() { return 0; }

int CZemBaseSnapTool::ExportAnalyzeLine(CZemSnapBaseLine* pLine, long lSection, CZemAnalyzeLineArray* pArray) {
    if (pLine == nullptr || lSection < 0) return 0;
    D_DOT* pDots = nullptr;
    long nCount = 0;
    if (pLine->GetLinePosition(&pDots, &nCount) == 0) return 0;
    // Nothing reads outside the vertex array, whatever the host reports.
    if (pDots == nullptr || nCount < 2 || lSection >= nCount) return 0;

    const long s = lSection;
    // An end vertex has one neighbour, an inner one two: with 5 vertices, sections 0 and 4 give 1
    // record and section 2 gives 2.
    const int n = (s == 0 || s == nCount - 1) ? 1 : 2;
    if (pArray == nullptr) return n;
    // A longer array is accepted and just its first n records are used; the overload for a whole
    // result relies on this. The null check below runs before any write, so a refused array keeps
    // its records unchanged.
    if (pArray->GetSize() < n) return 0;
    for (int k = 0; k < n; ++k)
        if (pArray->GetAt(k) == nullptr) return 0;

    // The start is always the vertex itself; towards the previous vertex first.
    // A neighbour closer than kMinLineLength leaves the builder's record
    // without a sine, but it is still filled and counted.
    auto fill = [&](int k, const D_DOT& end) {
        CZemAnalyzeLine* pRecord = pArray->GetAt(k);
        zem::SetAnalyzeLine(&pDots[s], &end, ANALYZELINE_LINE, pRecord);
        pRecord->m_pSnapLine = pLine;
        pRecord->m_lSection = s;
    };
    if (s == 0) {
        fill(0, pDots[1]);
    } else if (s == nCount - 1) {
        fill(0, pDots[s - 1]);
    } else {
        fill(0, pDots[s - 1]);
        fill(1, pDots[s + 1]);
    }
    return n;
}

int CZemBaseSnapTool::ExportAnalyzeLine(CZemSnapResult* pResult, CZemAnalyzeLineArray* pArray) {
    if (pResult == nullptr) return 0;
    const int nLines = pResult->GetLineCount();
    if (nLines < 1) return 0;

    int nTotal = 0;
    for (int i = 0; i < nLines; ++i) {
        CZemSnapBaseLine* pLine = pResult->GetSnapLine(i);
        const long lSection = pResult->GetSnapLineSection(i);
        if (pLine == nullptr || lSection < 0) return 0;
        // A line that cannot be exported adds 0 here and does not fail the whole result.
        nTotal += ExportAnalyzeLine(pLine, lSection, nullptr);
    }
    if (pArray == nullptr) return nTotal;
    if (pArray->GetSize() != nTotal) return 0;

    // Each line fills the next records; the work array holds the ones left.
    CZemAnalyzeLineArray work;
    // The elements are pointers, so filling through the copy writes the caller's own records,
    // while removals from it leave the caller's array intact.
    work.Copy(*pArray);
    for (int i = 0; i < nLines; ++i) {
        CZemSnapBaseLine* pLine = pResult->GetSnapLine(i);
        const long lSection = pResult->GetSnapLineSection(i);
        if (pLine == nullptr || lSection < 0) return 0;
        const int nFilled = ExportAnalyzeLine(pLine, lSection, &work);
        // Moves the next line's records to the front: with 3 records and a first line that fills
        // 2, the third becomes index 0.
        if (nFilled > 0) work.RemoveAt(0, nFilled < work.GetSize() ? nFilled : work.GetSize());
    }
    const int nLeft = work.GetSize();
    // A line may yield fewer records now than when it was counted. Filled records are contiguous
    // from the front, so the unused ones are cut from the tail: 3 counted and 2 filled removes
    // index 2 and returns 2.
    if (nLeft > 0) pArray->RemoveAt(pArray->GetSize() - nLeft, nLeft);
    return pArray->GetSize();
}
