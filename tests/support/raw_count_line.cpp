/*
 * Overrides the position answer of TestLine so that nCount goes out unchecked beside the real
 * vertex pointer. Inside and bounds answers still use the real vertices.
 */
#include "support/raw_count_line.h"

namespace zemtest {

IMPLEMENT_DYNCREATE(RawCountLine, TestLine)

int RawCountLine::GetLinePosition(D_DOT** ppDots, long* pCount) {
    // No hook runs here and nReportedCount is ignored: an nCount of -3 is reported as -3.
    ++nPositionCalls;
    if (!bHasPosition) return 0;
    *ppDots = vertices.empty() ? nullptr : vertices.data();
    *pCount = nCount;
    return 1;
}

RawCountLine* AddRawCountLine(CZemSnapBuffer& buffer, std::vector<D_DOT> vertices, long nCount) {
    const int nBefore = buffer.GetLineCount();
    buffer.AppendLine(RUNTIME_CLASS(RawCountLine));
    auto* pLine = static_cast<RawCountLine*>(buffer.GetLineAt(nBefore));
    pLine->vertices = std::move(vertices);
    pLine->nCount = nCount;
    return pLine;
}

}  // namespace zemtest
