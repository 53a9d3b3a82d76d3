// A host that sees only the installed headers and the shared library: every
// class it needs must be exported, and the internal tools must be reachable
// by name.
#include <gtest/gtest.h>

#include <ZemSnapMng/ZemSnapMng.h>

#include <vector>

class HostPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(HostPoint)

public:
    int GetPointPosition(D_DOT* pDot) override {
        *pDot = position;
        return 1;
    }
    int IsInsideRect(D_RECT* r) override {
        return position.x >= r->minX && position.x <= r->maxX && position.y >= r->minY && position.y <= r->maxY;
    }
    D_DOT position{0.0, 0.0};

protected:
    HostPoint() = default;
    ~HostPoint() override = default;
};
IMPLEMENT_DYNCREATE(HostPoint, CZemSnapBasePoint)

namespace {

TEST(PublicApi, EveryLibraryToolIsReachableByName) {
    const char* kNames[] = {"CZemPointSnapTool",
                            "CZemPortPntSnapTool",
                            "CZemMidPntSnapTool",
                            "CZemLineIntersectSnapTool",
                            "CZemExtendLineIntersectSnapTool",
                            "CZemPoleLineIntersectSnapTool",
                            "CZemPoleExtIntersectSnapTool",
                            "CZemPoleIntersectSnapTool",
                            "CZemExtIntersectSnapTool",
                            "CZemNearLineFootSnapTool",
                            "CZemExtendTraceSnapTool",
                            "CZemPoleTraceSnapTool"};
    for (const char* name : kNames) {
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        ASSERT_NE(pClass, nullptr) << name;
        EXPECT_TRUE(pClass->IsDerivedFrom(RUNTIME_CLASS(CZemBaseSnapTool))) << name;
    }
    EXPECT_EQ(CRuntimeClass::FromName("HostPoint"), RUNTIME_CLASS(HostPoint));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

TEST(PublicApi, HostRegistersEntitiesThroughTheManager) {
    CZemSnapManager manager;
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    ASSERT_EQ(pBuffer->AppendPoint(RUNTIME_CLASS(HostPoint)), 0);
    static_cast<HostPoint*>(pBuffer->GetPointAt(0))->position = D_DOT{3.0, 4.0};
    EXPECT_EQ(pBuffer->GetPointCount(), 1);
    EXPECT_EQ(manager.GetToolCount(), 12);
}

}  // namespace
