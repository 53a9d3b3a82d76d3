#include "ZemSnapMng/core/ZemSnapResult.h"

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"
#include "model/ZemToolCatalog.h"

CZemSnapResult::CZemSnapResult() : m_pSnapTool(nullptr), m_dotPosition{0.0, 0.0} {}

CZemSnapResult::~CZemSnapResult() = default;

// Room for the copies is made first: out of memory raises before anything
// has changed, and copying into room already there allocates nothing.
CZemSnapResult& CZemSnapResult::operator=(const CZemSnapResult& other) {
    if (this == &other) return *this;
    m_arrSnapPoint.Reserve(other.m_arrSnapPoint.GetSize());
    m_arrSnapLine.Reserve(other.m_arrSnapLine.GetSize());
    m_arrLineSection.Reserve(other.m_arrLineSection.GetSize());
    m_pSnapTool = other.m_pSnapTool;
    m_arrSnapPoint.Copy(other.m_arrSnapPoint);
    m_arrSnapLine.Copy(other.m_arrSnapLine);
    m_arrLineSection.Copy(other.m_arrLineSection);
    m_dotPosition = other.m_dotPosition;
    m_arrSnapArc.Copy(other.m_arrSnapArc);
    m_arrArcPart.Copy(other.m_arrArcPart);
    return *this;
}

int CZemSnapResult::SetBaseSnapTool(CZemBaseSnapTool* pTool) {
    m_pSnapTool = pTool;
    return 1;
}

CZemBaseSnapTool* CZemSnapResult::GetBaseSnapTool() const { return m_pSnapTool; }

int CZemSnapResult::AppendPoint(CZemSnapBasePoint* pPoint) { return m_arrSnapPoint.Add(pPoint); }

int CZemSnapResult::AppendLine(CZemSnapBaseLine* pLine, long lSection) {
    m_arrSnapLine.Add(pLine);
    try {
        return m_arrLineSection.Add(lSection);
    } catch (...) {
        m_arrSnapLine.RemoveAt(m_arrSnapLine.GetSize() - 1);  // keep lines and sections in step
        throw;
    }
}

int CZemSnapResult::AppendArc(CZemSnapBaseArc* pArc, long lPart) {
    m_arrSnapArc.Add(pArc);
    try {
        return m_arrArcPart.Add(lPart);
    } catch (...) {
        m_arrSnapArc.RemoveAt(m_arrSnapArc.GetSize() - 1);  // keep arcs and parts in step
        throw;
    }
}

int CZemSnapResult::GetPointCount() const { return m_arrSnapPoint.GetSize(); }
int CZemSnapResult::GetLineCount() const { return m_arrSnapLine.GetSize(); }
int CZemSnapResult::GetArcCount() const { return m_arrSnapArc.GetSize(); }

CZemSnapBasePoint* CZemSnapResult::GetSnapPoint(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrSnapPoint.GetSize() ? m_arrSnapPoint.GetAt(nIndex) : nullptr;
}

CZemSnapBaseLine* CZemSnapResult::GetSnapLine(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrSnapLine.GetSize() ? m_arrSnapLine.GetAt(nIndex) : nullptr;
}

long CZemSnapResult::GetSnapLineSection(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrLineSection.GetSize() ? m_arrLineSection.GetAt(nIndex) : -1;
}

CZemSnapBaseArc* CZemSnapResult::GetSnapArc(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrSnapArc.GetSize() ? m_arrSnapArc.GetAt(nIndex) : nullptr;
}

long CZemSnapResult::GetSnapArcPart(int nIndex) const {
    return nIndex >= 0 && nIndex < m_arrArcPart.GetSize() ? m_arrArcPart.GetAt(nIndex) : -1;
}

int CZemSnapResult::SetPosition(const D_DOT* pDot) {
    if (pDot == nullptr) return 0;
    m_dotPosition = *pDot;
    return 1;
}

D_DOT* CZemSnapResult::GetPosition() { return &m_dotPosition; }
const D_DOT* CZemSnapResult::GetPosition() const { return &m_dotPosition; }

void CZemSnapResult::SetNull() {
    m_pSnapTool = nullptr;
    m_arrSnapPoint.RemoveAll();
    m_arrSnapLine.RemoveAll();
    m_arrLineSection.RemoveAll();
    m_arrSnapArc.RemoveAll();
    m_arrArcPart.RemoveAll();
    m_dotPosition = D_DOT{0.0, 0.0};
}

int CZemSnapResult::IsNull() const { return m_pSnapTool == nullptr ? 1 : 0; }

// The library's table of tools gives the type; a class it does not list,
// a host's class derived from a library tool included, gives SNAPTYPE_NONE.
// A polar-trace snap moved the cursor and painted its marker, so its tool
// has a type of its own (SNAPTYPE_POLETRACE): it is not "nothing snapped".
enum_ZemSnapType CZemSnapResult::GetSnapType() const {
    if (m_pSnapTool == nullptr) return SNAPTYPE_NONE;
    const zem::ToolDescriptor* pTool = zem::FindTool(zem::LibraryToolTable(), m_pSnapTool->GetRuntimeClass());
    return pTool != nullptr ? pTool->snapType : SNAPTYPE_NONE;
}

int CZemSnapResult::Paint(CZemPaintProxy* pProxy) {
    if (m_pSnapTool == nullptr || pProxy == nullptr) return 0;
    return m_pSnapTool->OnPaintResult(pProxy, this);
}
