// Runtime class records: identity, derivation, creation and the name registry.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

// A class whose creation yields nothing, as a failed allocation would.
class FailingPoint : public CZemSnapBasePoint {
    // Declares the creation function, the class record and GetRuntimeClass, which are defined by
    // hand below so that creation can return null.
    DECLARE_DYNCREATE(FailingPoint)

protected:
    FailingPoint() = default;
    ~FailingPoint() override = default;
};
CObject* FailingPoint::CreateObject() { return nullptr; }
// Name, schema, creation function and base record, in that order. The base record links this class
// into the chain that IsDerivedFrom follows.
CRuntimeClass FailingPoint::zemRuntimeClass = {"FailingPoint", 0xFFFF, &FailingPoint::CreateObject,
                                               RUNTIME_CLASS(CZemSnapBasePoint), nullptr};
CRuntimeClass* FailingPoint::GetRuntimeClass() const { return RUNTIME_CLASS(FailingPoint); }

namespace {

using zemtest::DerivedTestPoint;
using zemtest::TestPoint;

TEST(RuntimeClass, RecordsDescribeTheirClass) {
    const CRuntimeClass* pClass = RUNTIME_CLASS(CZemSnapBasePoint);
    EXPECT_STREQ(pClass->m_lpszClassName, "CZemSnapBasePoint");
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CObject));
    // Compares addresses: both routes must lead to the one record, as class identity is tested by
    // pointer throughout.
    EXPECT_EQ(CZemSnapBasePoint::GetThisClass(), pClass);
    EXPECT_STREQ(RUNTIME_CLASS(CZemSnapBaseLine)->m_lpszClassName, "CZemSnapBaseLine");
    // The chain ends here, which is what stops a walk up the bases.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);  // no creation function
}

TEST(RuntimeClass, DerivationFollowsTheBaseChainOnly) {
    struct Case {
        const CRuntimeClass* pClass;
        const CRuntimeClass* pBase;
        BOOL expected;
    };
    // The table covers direct and distant bases, a class against itself (TRUE), the reversed pair
    // and an unrelated class (both FALSE), and a null base, which is answered with FALSE and not
    // followed.
    const Case cases[] = {
        {RUNTIME_CLASS(DerivedTestPoint), RUNTIME_CLASS(TestPoint), TRUE},
        {RUNTIME_CLASS(DerivedTestPoint), RUNTIME_CLASS(CZemSnapBasePoint), TRUE},
        {RUNTIME_CLASS(DerivedTestPoint), RUNTIME_CLASS(CObject), TRUE},
        {RUNTIME_CLASS(TestPoint), RUNTIME_CLASS(TestPoint), TRUE},
        {RUNTIME_CLASS(TestPoint), RUNTIME_CLASS(DerivedTestPoint), FALSE},
        {RUNTIME_CLASS(TestPoint), RUNTIME_CLASS(CZemSnapBaseLine), FALSE},
        {RUNTIME_CLASS(TestPoint), nullptr, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pClass->IsDerivedFrom(c.pBase), c.expected)
            << c.pClass->m_lpszClassName << " from " << (c.pBase ? c.pBase->m_lpszClassName : "null");
}

TEST(RuntimeClass, CreatesObjectsOfItsClass) {
    // The result comes back as a CObject pointer and belongs to the caller, hence the delete
    // below.
    CObject* pObject = RUNTIME_CLASS(DerivedTestPoint)->CreateObject();
    ASSERT_NE(pObject, nullptr);
    // The object reports its own class, not the base through which it is held.
    EXPECT_EQ(pObject->GetRuntimeClass(), RUNTIME_CLASS(DerivedTestPoint));
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(TestPoint)));
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(pObject->IsKindOf(RUNTIME_CLASS(CZemSnapBaseLine)));
    delete pObject;
    // A null from the creation function is passed on to the caller as null.
    EXPECT_EQ(RUNTIME_CLASS(FailingPoint)->CreateObject(), nullptr);
}

TEST(RuntimeClass, FromNameFindsLibraryAndHostClasses) {
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("CZemSnapBaseLine"), RUNTIME_CLASS(CZemSnapBaseLine));
    EXPECT_EQ(CRuntimeClass::FromName("CZemBaseSnapTool"), RUNTIME_CLASS(CZemBaseSnapTool));
    EXPECT_EQ(CRuntimeClass::FromName("DerivedTestPoint"), RUNTIME_CLASS(DerivedTestPoint));
    // The record found by name carries its base link, so derivation can be tested from a name
    // alone.
    EXPECT_EQ(CRuntimeClass::FromName("CZemPoleTraceSnapTool")->m_pBaseClass, RUNTIME_CLASS(CZemBaseSnapTool));
    EXPECT_EQ(CRuntimeClass::FromName("czemsnapbaseline"), nullptr);  // exact spelling only
    EXPECT_EQ(CRuntimeClass::FromName(""), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST(RuntimeClass, ARegistrationEndsWithItsOwner) {
    // Static, so the record outlives any registration that refers to it. It has no creation
    // function, which a lookup does not need.
    static CRuntimeClass transient = {"TransientClass", 0xFFFF, nullptr, RUNTIME_CLASS(CObject), nullptr};
    {
        // Registers on construction and unregisters at the closing brace, so the name can be found
        // only inside this block.
        ZemRuntimeClassRegistration registration(&transient);
        // The lookup returns the registered record itself, not a copy.
        EXPECT_EQ(CRuntimeClass::FromName("TransientClass"), &transient);
    }
    EXPECT_EQ(CRuntimeClass::FromName("TransientClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));  // the rest of the registry survives
}

// A module that loads and unloads on one thread (registering and
// unregistering its records) while another thread looks classes up: every
// lookup sees the whole registry.
TEST(RuntimeClass, LookupsWhileAnotherThreadRegistersSeeTheWholeRegistry) {
    static CRuntimeClass transient = {"ChurningClass", 0xFFFF, nullptr, RUNTIME_CLASS(CObject), nullptr};
    std::atomic<bool> bDone{false};
    // The loop body is a single declaration, so every turn registers the record and removes it
    // again.
    std::thread churn([&] {
        while (!bDone.load()) ZemRuntimeClassRegistration registration(&transient);
    });
    // Misses are counted and checked once, so a broken registry gives one failure instead of up to
    // 200000.
    int nMissed = 0;
    for (int i = 0; i < 200000; ++i)
        if (CRuntimeClass::FromName("CObject") != RUNTIME_CLASS(CObject)) ++nMissed;
    // Must come before the join, or the other thread would loop forever and the join would never
    // return.
    bDone = true;
    churn.join();
    EXPECT_EQ(nMissed, 0);
    // Checked after the join, when the last registration has certainly been destroyed.
    EXPECT_EQ(CRuntimeClass::FromName("ChurningClass"), nullptr);
}

TEST(Entities, BaseClassDefaultsTakePartInNothing) {
    CObject* pPointObject = RUNTIME_CLASS(CZemSnapBasePoint)->CreateObject();
    CObject* pLineObject = RUNTIME_CLASS(CZemSnapBaseLine)->CreateObject();
    auto* pPoint = static_cast<CZemSnapBasePoint*>(pPointObject);
    auto* pLine = static_cast<CZemSnapBaseLine*>(pLineObject);
    // Recognisable starting values, as with the 42 below: a default that wrote to its output would
    // change them.
    D_DOT dot{5.0, 6.0};
    D_DOT* pDots = &dot;
    long nCount = 42;
    // Practically any position lies inside this rectangle, so an answer of 0 comes from the
    // default and not from geometry.
    D_RECT everything{-1e300, -1e300, 1e300, 1e300};
    int nKey = 0;
    EXPECT_EQ(pPoint->GetPointPosition(&dot), 0);
    EXPECT_EQ(pPoint->IsInsideRect(&everything), 0);
    EXPECT_EQ(pPoint->Compare(&nKey), 0);
    EXPECT_EQ(pLine->GetLinePosition(&pDots, &nCount), 0);
    EXPECT_EQ(pLine->IsInsideRect(&everything), 0);
    EXPECT_EQ(pLine->Compare(&nKey), 0);
    EXPECT_EQ(dot.x, 5.0);  // nothing written
    // The line's default must leave the caller's array pointer alone as well as the count.
    EXPECT_EQ(pDots, &dot);
    EXPECT_EQ(nCount, 42);
    delete pPointObject;
    delete pLineObject;
}

}  // namespace
