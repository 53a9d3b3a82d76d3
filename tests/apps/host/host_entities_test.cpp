// The documented inside rules of zemsnap's entities: a point in the closed
// rectangle; a polyline with a vertex in it or a segment that crosses or
// touches it.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "host/ZemHostEntities.h"

namespace {

struct InsideCase {
    const char* name;
    std::vector<D_DOT> vertices;
    bool inside;  // of the rectangle (0, 0)..(10, 10)
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class PolylineInside : public ::testing::TestWithParam<InsideCase> {};

TEST_P(PolylineInside, FollowsTheDocumentedRule) {
    CZemSnapBuffer buffer;
    CZemHostPolyline* pLine = zemsnap::AddHostPolyline(buffer, 4, GetParam().vertices);
    D_RECT rect{0.0, 0.0, 10.0, 10.0};
    EXPECT_EQ(pLine->IsInsideRect(&rect), GetParam().inside ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolylineInside,
    ::testing::Values(
        InsideCase{"VertexInside", {{5, 5}, {50, 50}}, true}, InsideCase{"VertexOnBorder", {{10, 3}, {20, 3}}, true},
        InsideCase{"SegmentCrossesWithoutVertexInside", {{-5, 5}, {15, 5}}, true},
        InsideCase{"DiagonalThroughCorner", {{-5, 15}, {5, 5}, {15, -5}}, true},
        InsideCase{"TouchesCornerOnly", {{10, 10}, {20, 0}}, true},
        InsideCase{"RunsAlongBorderOutside", {{-5, 10}, {15, 10}}, true},
        InsideCase{"PassesCornerOutside", {{9, 12}, {12, 9}}, false},
        InsideCase{"CrossesWithBothEndsOutside", {{-5, 12}, {12, -5}, {30, -5}}, true},
        InsideCase{"JustOutside", {{10.000001, -5}, {10.000001, 15}}, false},
        InsideCase{"SingleVertexInside", {{3, 3}}, true}, InsideCase{"SingleVertexOutside", {{30, 3}}, false},
        InsideCase{"ZeroLengthSegmentOutside", {{11, 11}, {11, 11}}, false}, InsideCase{"Empty", {}, false}),
    [](const ::testing::TestParamInfo<InsideCase>& param) { return std::string(param.param.name); });

TEST(HostPoint, InsideWithBordersIncluded) {
    CZemSnapBuffer buffer;
    CZemHostPoint* pPoint = zemsnap::AddHostPoint(buffer, 9, {10.0, 0.0});
    D_RECT closed{0.0, 0.0, 10.0, 10.0};
    D_RECT beside{10.5, 0.0, 20.0, 10.0};
    D_RECT inverted{10.0, 0.0, 0.0, 10.0};  // a negative aperture
    EXPECT_EQ(pPoint->IsInsideRect(&closed), 1);
    EXPECT_EQ(pPoint->IsInsideRect(&beside), 0);
    EXPECT_EQ(pPoint->IsInsideRect(&inverted), 0);
    D_DOT position{0.0, 0.0};
    EXPECT_EQ(pPoint->GetPointPosition(&position), 1);
    EXPECT_EQ(position.x, 10.0);
    EXPECT_EQ(zemsnap::HostPointId(pPoint), 9);
}

TEST(HostPolyline, HandsOutItsVerticesAndAnswersItsIdKey) {
    CZemSnapBuffer buffer;
    zemsnap::AddHostPolyline(buffer, 7, {{0, 0}, {1, 1}});
    zemsnap::AddHostPolyline(buffer, 8, {});
    D_DOT* pDots = nullptr;
    long nCount = 0;
    EXPECT_EQ(buffer.GetLineAt(0)->GetLinePosition(&pDots, &nCount), 1);
    EXPECT_EQ(nCount, 2);
    EXPECT_EQ(pDots[1].x, 1.0);
    EXPECT_EQ(buffer.GetLineAt(1)->GetLinePosition(&pDots, &nCount), 0);
    int key = 8;
    EXPECT_EQ(buffer.FindLine(&key, RUNTIME_CLASS(CZemHostPolyline)), 1);
    EXPECT_EQ(zemsnap::HostPolylineId(buffer.GetLineAt(0)), 7);
    EXPECT_EQ(zemsnap::HostPolylineId(nullptr), -1);
}

}  // namespace
