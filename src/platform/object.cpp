#include "ZemSnapMng/platform/object.h"

#include <cstring>
#include <mutex>

namespace zem {

namespace {
// The registry of runtime class records: a list linked through the records'
// m_pNextClass, newest first. Modules register while they load and unregister
// while they unload, on whatever thread does that, so every walk and change
// holds the lock. Both objects are constant-initialised, so registrations from
// any translation unit's static initialisers find them ready.
CRuntimeClass* g_pFirstClass = nullptr;
std::mutex g_registryLock;
}  // namespace

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject == nullptr ? nullptr : m_pfnCreateObject(); }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const {
    if (pBase == nullptr) return 0;
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
        if (p == pBase) return 1;
    return 0;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
    if (lpszClassName == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(g_registryLock);
    CRuntimeClass* pFound = nullptr;
    // Registration prepends, so the last match in the walk was registered first.
    for (CRuntimeClass* p = g_pFirstClass; p != nullptr; p = p->m_pNextClass)
        if (p->m_lpszClassName != nullptr && std::strcmp(p->m_lpszClassName, lpszClassName) == 0) pFound = p;
    return pFound;
}

ZemRuntimeClassRegistration::ZemRuntimeClassRegistration(CRuntimeClass* pClass) : m_pClass(pClass) {
    if (m_pClass == nullptr) return;
    std::lock_guard<std::mutex> lock(g_registryLock);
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
    std::lock_guard<std::mutex> lock(g_registryLock);
    for (CRuntimeClass** pp = &g_pFirstClass; *pp != nullptr; pp = &(*pp)->m_pNextClass)
        if (*pp == m_pClass) {
            *pp = m_pClass->m_pNextClass;
            m_pClass->m_pNextClass = nullptr;
            return;
        }
}

CRuntimeClass CObject::zemRuntimeClass = {"CObject", 0xFFFF, nullptr, nullptr, nullptr};
static const ZemRuntimeClassRegistration zemRegistrationCObject(ZEMSNAP_RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetThisClass() { return ZEMSNAP_RUNTIME_CLASS(CObject); }
CRuntimeClass* CObject::GetRuntimeClass() const { return ZEMSNAP_RUNTIME_CLASS(CObject); }
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

}  // namespace zem
