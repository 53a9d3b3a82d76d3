#include "ZemSnapMng/platform/object.h"

#include <cstring>

namespace {
// Head of the registry of runtime class records. A plain pointer is
// constant-initialised, so registrations from any translation unit's static
// initialisers find it ready.
CRuntimeClass* g_pFirstClass = nullptr;
}  // namespace

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject == nullptr ? nullptr : m_pfnCreateObject(); }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const {
    if (pBase == nullptr) return FALSE;
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
        if (p == pBase) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
    if (lpszClassName == nullptr) return nullptr;
    CRuntimeClass* pFound = nullptr;
    // Registration prepends, so the last match in the walk was registered first.
    for (CRuntimeClass* p = g_pFirstClass; p != nullptr; p = p->m_pNextClass)
        if (p->m_lpszClassName != nullptr && std::strcmp(p->m_lpszClassName, lpszClassName) == 0) pFound = p;
    return pFound;
}

ZemRuntimeClassRegistration::ZemRuntimeClassRegistration(CRuntimeClass* pClass) : m_pClass(pClass) {
    if (m_pClass == nullptr) return;
    for (CRuntimeClass* p = g_pFirstClass; p != nullptr; p = p->m_pNextClass)
        if (p == m_pClass) {
            m_pClass = nullptr;  // already registered; the first registration owns it
            return;
        }
    m_pClass->m_pNextClass = g_pFirstClass;
    g_pFirstClass = m_pClass;
}

ZemRuntimeClassRegistration::~ZemRuntimeClassRegistration() {
    if (m_pClass == nullptr) return;
    for (CRuntimeClass** pp = &g_pFirstClass; *pp != nullptr; pp = &(*pp)->m_pNextClass)
        if (*pp == m_pClass) {
            *pp = m_pClass->m_pNextClass;
            m_pClass->m_pNextClass = nullptr;
            return;
        }
}

CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr, nullptr};
static ZemRuntimeClassRegistration zemRegistrationCObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetThisClass() { return RUNTIME_CLASS(CObject); }
CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
