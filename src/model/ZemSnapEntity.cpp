/*
 * Gives the base point, line and arc default geometry queries that return 0 and leave their output
 * arguments untouched. An arc can also hand out lines for its parts, and FromPartLine leads from
 * such a line back to the arc. The arc owns these lines, so pointers to them end with it.
 */
#include "ZemSnapMng/core/ZemSnapEntity.h"

#include "model/ZemArcParts.h"
#include "model/ZemSegmentBlocks.h"

IMPLEMENT_DYNCREATE(CZemSnapBasePoint, CObject)

CZemSnapBasePoint::CZemSnapBasePoint() = default;
CZemSnapBasePoint::~CZemSnapBasePoint() = default;
int CZemSnapBasePoint::GetPointPosition(D_DOT*) { return 0; }
int CZemSnapBasePoint::IsInsideRect(D_RECT*) { return 0; }
int CZemSnapBasePoint::Compare(void*) { return 0; }
int CZemSnapBasePoint::GetBoundRect(D_RECT*) { return 0; }

IMPLEMENT_DYNCREATE(CZemSnapBaseLine, CObject)

CZemSnapBaseLine::CZemSnapBaseLine() = default;
CZemSnapBaseLine::~CZemSnapBaseLine() { zem::ForgetSegmentBlocks(this); }
int CZemSnapBaseLine::GetLinePosition(D_DOT**, long*) { return 0; }
int CZemSnapBaseLine::IsInsideRect(D_RECT*) { return 0; }
int CZemSnapBaseLine::Compare(void*) { return 0; }
int CZemSnapBaseLine::GetBoundRect(D_RECT*) { return 0; }

IMPLEMENT_DYNCREATE(CZemSnapBaseArc, CObject)

CZemSnapBaseArc::CZemSnapBaseArc() = default;
CZemSnapBaseArc::~CZemSnapBaseArc() { delete m_pPartLines; }
int CZemSnapBaseArc::GetArcGeometry(D_DOT*, double*, double*, double*) { return 0; }
int CZemSnapBaseArc::IsInsideRect(D_RECT*) { return 0; }
int CZemSnapBaseArc::Compare(void*) { return 0; }
int CZemSnapBaseArc::GetBoundRect(D_RECT*) { return 0; }

CZemSnapBaseLine* CZemSnapBaseArc::GetPartLine(long lPart) {
    // Checked before the set is built, so a bad number allocates nothing; kCount itself is already
    // out of range.
    if (lPart < 0 || lPart >= zem::ArcPartLines::kCount) return nullptr;
    // If new throws, the pointer stays null and a later call tries again.
    if (m_pPartLines == nullptr) m_pPartLines = new zem::ArcPartLines(this);
    return &m_pPartLines->lines[lPart];
}

CZemSnapBaseArc* CZemSnapBaseArc::FromPartLine(const CZemSnapBaseLine* pLine, long* pPart) {
    // The exact class match makes the cast below valid; on a mismatch *pPart keeps its old value.
    if (pLine == nullptr || pLine->GetRuntimeClass() != &CZemArcPartLine::classCZemArcPartLine) return nullptr;
    const auto* pPartLine = static_cast<const CZemArcPartLine*>(pLine);
    if (pPart != nullptr) *pPart = pPartLine->m_lPart;
    return pPartLine->m_pArc;
}
