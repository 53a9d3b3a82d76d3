// Runtime class records and the dynamically creatable object base.
//
// Every class declared with DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE (library
// and host classes alike) owns one static CRuntimeClass record, named
// class<Name>. Records compare by identity, and every record is registered at
// static initialisation so that CRuntimeClass::FromName can find it.
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/types.h"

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
    // name, the one registered first wins.
    static CRuntimeClass* FromName(const char* lpszClassName);
};

// Links a record into the registry for the lifetime of this object; the
// IMPLEMENT_DYNCREATE macro places one next to every record. Unregistering on
// destruction keeps FromName safe when a host module is unloaded.
class ZEMSNAP_API ZemRuntimeClassRegistration {
public:
    explicit ZemRuntimeClassRegistration(CRuntimeClass* pClass);
    ~ZemRuntimeClassRegistration();
    ZemRuntimeClassRegistration(const ZemRuntimeClassRegistration&) = delete;
    ZemRuntimeClassRegistration& operator=(const ZemRuntimeClassRegistration&) = delete;

private:
    CRuntimeClass* m_pClass;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNCREATE(class_name)                \
public:                                              \
    static CRuntimeClass class##class_name;          \
    static CRuntimeClass* GetThisClass();            \
    CRuntimeClass* GetRuntimeClass() const override; \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() { return new (std::nothrow) class_name; }                  \
    CRuntimeClass class_name::class##class_name = {#class_name, 0xFFFF, &class_name::CreateObject, \
                                                   RUNTIME_CLASS(base_class_name), nullptr};       \
    CRuntimeClass* class_name::GetThisClass() { return RUNTIME_CLASS(class_name); }                \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }       \
    static ZemRuntimeClassRegistration zemRegistration##class_name(RUNTIME_CLASS(class_name));

// The root of every dynamically creatable class. Its virtual operations, in
// this order: GetRuntimeClass, the destructor, Serialize, AssertValid, Dump.
class ZEMSNAP_API CObject {
public:
    static CRuntimeClass classCObject;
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

// IMPLEMENT_DYNCREATE expands to a nothrow new.
#include <new>
