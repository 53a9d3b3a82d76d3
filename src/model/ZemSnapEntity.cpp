#include "ZemSnapMng/core/ZemSnapEntity.h"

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
