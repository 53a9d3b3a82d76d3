// Runtime class records and the dynamically creatable object base.
//
// Every class declared with ZEMSNAP_DECLARE_DYNCREATE and defined with
// ZEMSNAP_IMPLEMENT_DYNCREATE (library and host classes alike) owns one
// static CRuntimeClass record, zemRuntimeClass, also reachable under the name
// class<Name>. Records compare by identity, and every record is registered at
// static initialisation so that CRuntimeClass::FromName can find it.
//
// The macros take qualified names: a host class host::P is declared with
// ZEMSNAP_DECLARE_DYNCREATE(P) inside its class, defined with
// ZEMSNAP_IMPLEMENT_DYNCREATE(host::P, Base) at global scope (or with the
// unqualified name inside namespace host), and named with
// ZEMSNAP_RUNTIME_CLASS(host::P); the record's class name is the name given
// to ZEMSNAP_IMPLEMENT_DYNCREATE, "host::P".
#pragma once

#include <new>
#include <type_traits>

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/types.h"

namespace zem {

class CObject;
class CArchive;
class CDumpContext;

struct ZEMSNAP_API CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;                   // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();  // null for a class that cannot be created
    CRuntimeClass* m_pBaseClass;      // null only for CObject
    CRuntimeClass* m_pNextClass;      // registry link, owned by the layer

    // A new instance through the creation function; null when the class has
    // none or the creation yields nothing.
    CObject* CreateObject() const;

    // True when this record is pBase or one of its descendants. A null pBase
    // is never an ancestor.
    BOOL IsDerivedFrom(const CRuntimeClass* pBase) const;

    // The registered record whose class name equals lpszClassName exactly;
    // null for an unknown name or a null pointer. When several records share a
    // name, the one registered first wins. Safe to call from any thread, also
    // while another thread loads or unloads a module that registers records.
    static CRuntimeClass* FromName(const char* lpszClassName);
};

// Links a record into the registry for the lifetime of this object;
// ZEMSNAP_IMPLEMENT_DYNCREATE places one next to every record. Unregistering
// on destruction keeps FromName safe when a host module is unloaded.
class ZEMSNAP_API ZemRuntimeClassRegistration {
public:
    explicit ZemRuntimeClassRegistration(CRuntimeClass* pClass);
    ~ZemRuntimeClassRegistration();
    ZemRuntimeClassRegistration(const ZemRuntimeClassRegistration&) = delete;
    ZemRuntimeClassRegistration& operator=(const ZemRuntimeClassRegistration&) = delete;

private:
    CRuntimeClass* m_pClass;
};

namespace detail {

// The record of T. A class that inherits its record instead of declaring one
// of its own does not compile, rather than answering with its base's record.
template <class T>
constexpr CRuntimeClass* RuntimeClassOf() {
    static_assert(std::is_same<typename T::ZemDeclaredClass, T>::value,
                  "the class needs ZEMSNAP_DECLARE_DYNCREATE of its own");
    return &T::zemRuntimeClass;
}

}  // namespace detail

}  // namespace zem

// The record of a class, a constant expression.
#define ZEMSNAP_RUNTIME_CLASS(class_name) (::zem::detail::RuntimeClassOf<class_name>())

// Inside the class body, with the class's own (unqualified) name; leaves the
// class in its public section.
#define ZEMSNAP_DECLARE_DYNCREATE(class_name)                                                    \
private:                                                                                         \
    static const ::zem::ZemRuntimeClassRegistration zemRegistration;                             \
                                                                                                 \
public:                                                                                          \
    typedef class_name ZemDeclaredClass;                                                         \
    static ::zem::CRuntimeClass zemRuntimeClass;                                                 \
    [[maybe_unused]] static constexpr ::zem::CRuntimeClass& class##class_name = zemRuntimeClass; \
    static ::zem::CRuntimeClass* GetThisClass() { return &zemRuntimeClass; }                     \
    ::zem::CRuntimeClass* GetRuntimeClass() const override;                                      \
    static ::zem::CObject* CreateObject();

// At namespace scope, once per class, with the class's name as seen there
// (qualified or not) and its base's. Creation uses a nothrow new: a failed
// allocation creates nothing.
#define ZEMSNAP_IMPLEMENT_DYNCREATE(class_name, base_class_name)                                            \
    ::zem::CObject* class_name::CreateObject() { return new (std::nothrow) class_name; }                    \
    ::zem::CRuntimeClass class_name::zemRuntimeClass = {#class_name, 0xFFFF, &class_name::CreateObject,     \
                                                        ZEMSNAP_RUNTIME_CLASS(base_class_name), nullptr};   \
    ::zem::CRuntimeClass* class_name::GetRuntimeClass() const { return ZEMSNAP_RUNTIME_CLASS(class_name); } \
    const ::zem::ZemRuntimeClassRegistration class_name::zemRegistration{ZEMSNAP_RUNTIME_CLASS(class_name)};

namespace zem {

// The root of every dynamically creatable class. Its virtual operations, in
// this order: GetRuntimeClass, the destructor, Serialize, AssertValid, Dump.
class ZEMSNAP_API CObject {
public:
    typedef CObject ZemDeclaredClass;
    static CRuntimeClass zemRuntimeClass;
    static constexpr CRuntimeClass& classCObject = zemRuntimeClass;
    static CRuntimeClass* GetThisClass();

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);       // nothing is serialised; does nothing
    virtual void AssertValid() const;           // does nothing
    virtual void Dump(CDumpContext& dc) const;  // does nothing

    // True when this object's class is pClass or derived from it.
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

}  // namespace zem
