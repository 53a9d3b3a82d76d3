// The documented inside rules of zemsnap's entities: a point in the closed
// rectangle; a polyline with a vertex in it or a segment that crosses or
// touches it, decided exactly; and the exact sign of a cross product they
// rest on.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "host/ZemExactGeometry.h"
#include "host/ZemHostEntities.h"

namespace {

constexpr D_RECT kSquare{0.0, 0.0, 10.0, 10.0};

struct InsideCase {
    const char* name;
    std::vector<D_DOT> vertices;
    bool inside;
    D_RECT rect = kSquare;
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class PolylineInside : public ::testing::TestWithParam<InsideCase> {};

TEST_P(PolylineInside, FollowsTheDocumentedRule) {
    CZemSnapBuffer buffer;
    CZemHostPolyline* pLine = zemsnap::AddHostPolyline(buffer, 4, GetParam().vertices);
    D_RECT rect = GetParam().rect;
    EXPECT_EQ(pLine->IsInsideRect(&rect), GetParam().inside ? 1 : 0);
}

// The near-corner cases: a segment passes a corner of the rectangle closer
// than the rounding error of the cross product in doubles, so that the
// rounded products put the corner on the wrong side or on the line. The
// answers are those of exact rational arithmetic.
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
        InsideCase{"ZeroLengthSegmentOutside", {{11, 11}, {11, 11}}, false},
        InsideCase{"ZeroLengthSegmentInside", {{1, 1}, {1, 1}}, true}, InsideCase{"Empty", {}, false},
        InsideCase{"MissesCornerByLessThanRounding",
                   {{-0x1.0c539b29bc48fp+1, 0x1.9e4abcba39160p-1}, {0x1.1aa8a6d8e1550p+1, 0x1.1cd9c856f15b0p-3}},
                   false,
                   {0x1.c60745ad2265cp-1, 0x1.6113339392f47p-2, 0x1.2303a2d69132ep+0, 0x1.308999c9c97a4p-1}},
        InsideCase{"MissesAnotherCornerByLessThanRounding",
                   {{0x1.0749bc153aa38p+0, -0x1.4ed2e830b2966p+1}, {0x1.8ca443b7d6e54p+0, 0x1.17dba0906e550p-1}},
                   false,
                   {0x1.e986e94cf2144p-1, -0x1.899214bcef29cp+0, 0x1.34c374a6790a2p+0, -0x1.499214bcef29cp+0}},
        InsideCase{"CutsCornerByLessThanRounding",
                   {{-0x1.0c539b29bc48fp+1, 0x1.9e4abcba39160p-1}, {0x1.1aa8a6d8e1550p+1, 0x1.1cd9c856f15b0p-3}},
                   true,
                   {0x1.460745ad2265cp-1, 0x1.844cce4e4bd1cp-4, 0x1.c60745ad2265cp-1, 0x1.6113339392f47p-2}},
        InsideCase{"CutsAnotherCornerByLessThanRounding",
                   {{-0x1.7e46b3c76e0d1p+0, -0x1.0c6b141aa5b78p-2}, {0x1.1cb020e6f5660p-1, -0x1.1470e5ddef66fp+0}},
                   true,
                   {-0x1.62209212a1049p-1, -0x1.29fa9ad4a1701p-1, -0x1.c441242542092p-2, -0x1.53f535a942e02p-2}},
        // A negative aperture gives an inverted rectangle, which holds no point.
        InsideCase{"InvertedRectangle", {{-5, 5}, {15, 5}}, false, {10.0, 0.0, 0.0, 10.0}},
        // A huge aperture: the rectangle's far corners overflow the cross
        // product in doubles; the answer does not change.
        InsideCase{"HugeRectangle", {{1, 2}, {3, 4}}, true, {-1.7e308, -1.7e308, 1.7e308, 1.7e308}},
        InsideCase{"InfiniteRectangleBeside",
                   {{1, 2}, {3, 4}},
                   false,
                   {-std::numeric_limits<double>::infinity(), 5.0, std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()}},
        InsideCase{"NaNRectangle", {{1, 2}, {3, 4}}, false, {std::nan(""), 0.0, 10.0, 10.0}}),
    [](const ::testing::TestParamInfo<InsideCase>& param) { return std::string(param.param.name); });

// Triples of points whose cross product in doubles has the wrong sign (or is
// zero where the true value is not), and extremes of magnitude: subnormal
// coordinates whose products underflow, coordinates at the edge of the
// supported range whose differences lose a subnormal term. Signs are those of
// exact rational arithmetic.
struct OrientationCase {
    const char* name;
    D_DOT a, b, c;
    int sign;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, IsTheExactSign) {
    const OrientationCase& c = GetParam();
    EXPECT_EQ(zemsnap::OrientationSign(c.a, c.b, c.c), c.sign);
    // Swapping a and b or moving c to the far side mirrors the answer.
    EXPECT_EQ(zemsnap::OrientationSign(c.b, c.a, c.c), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(Cases, Orientation,
                         ::testing::Values(OrientationCase{"RoundingFlipsTheSign",
                                                           {0x1.5efda8c8df4acp+1, -0x1.ab4a79a629920p-4},
                                                           {-0x1.ac8933f34f703p+0, -0x1.59d33bab20af2p+1},
                                                           {-0x1.594430cf31db4p+2, -0x1.38fa00bbf4db2p+2},
                                                           -1},
                                           OrientationCase{"RoundingFlipsAnother",
                                                           {-0x1.3a584d5b121c8p+0, 0x1.44982de27b6bap+1},
                                                           {0x1.30bd8ba5a908cp+1, -0x1.d3b478c35a03ap+0},
                                                           {0x1.0f06452415e3dp+2, -0x1.0460b793c4641p+2},
                                                           -1},
                                           OrientationCase{"RoundingGivesZeroOnTheRight",
                                                           {-0x1.24947c671c240p-2, 0x1.6f3dd592121e8p-2},
                                                           {0x1.45cb31caff370p+1, -0x1.a6178949fc4e0p-3},
                                                           {0x1.32450b209f4c6p+0, 0x1.01fa1ddf309a8p-4},
                                                           -1},
                                           OrientationCase{"RoundingGivesZeroOnTheLeft",
                                                           {0x1.0c7239c8ec210p-1, -0x1.e45c9925a6b14p+0},
                                                           {0x1.24aaadb58b6e0p-4, 0x1.8effed6bc29b8p-1},
                                                           {-0x1.9a3677d2bfd48p-4, 0x1.caa2cd5038f64p+0},
                                                           1},
                                           OrientationCase{"SubnormalProductsUnderflow",
                                                           {0.0, 0.0},
                                                           {0x0.0000000000003p-1022, 0x0.0000000000005p-1022},
                                                           {0x0.0000000000006p-1022, 0x0.000000000000bp-1022},
                                                           1},
                                           OrientationCase{"RangeEdgeAndSubnormalBeside",
                                                           {1e150, -1e150},
                                                           {-1e150, 1e150},
                                                           {0x0.0000000000001p-1022, 0.0},
                                                           -1},
                                           OrientationCase{"RangeEdgeAndSubnormalOnTheLine",
                                                           {1e150, -1e150},
                                                           {-1e150, 1e150},
                                                           {0x0.0000000000001p-1022, -0x0.0000000000001p-1022},
                                                           0},
                                           OrientationCase{"Collinear", {1, 2}, {3, 6}, {-2, -4}, 0},
                                           OrientationCase{"CoincidentEnds", {1, 2}, {1, 2}, {5, 5}, 0}),
                         [](const ::testing::TestParamInfo<OrientationCase>& param) {
                             return std::string(param.param.name);
                         });

// Points on a fine grid on the line through two others or one grid cell
// beside it, where the products of the cross product need more bits than a
// double holds (about 2^55 grid units squared, against a result of -1, 0 or
// 1): the sign agrees with integer arithmetic, which is exact there. With
// d = b - a of coprime components and n with d x n = 1 (extended Euclid),
// c = a + m d + k n gives a cross product of exactly k.
TEST(Orientation, AgreesWithIntegerArithmeticNextToTheLine) {
    constexpr double kUnit = 0x1p-20;  // grid step
    std::mt19937_64 random(18);
    std::uniform_int_distribution<std::int64_t> start(-(1 << 28), 1 << 28);
    std::uniform_int_distribution<std::int64_t> step(-(1 << 27), 1 << 27);
    std::uniform_int_distribution<std::int64_t> multiple(-1, 2);
    std::uniform_int_distribution<std::int64_t> side(-1, 1);
    const auto dot = [&](std::int64_t x, std::int64_t y) {
        return D_DOT{static_cast<double>(x) * kUnit, static_cast<double>(y) * kUnit};
    };
    // x and y with p x + q y = gcd(p, q).
    const auto euclid = [](std::int64_t p, std::int64_t q, std::int64_t* pX, std::int64_t* pY) {
        std::int64_t x0 = 1, y0 = 0, x1 = 0, y1 = 1;
        while (q != 0) {
            const std::int64_t f = p / q;
            p = std::exchange(q, p - f * q);
            x0 = std::exchange(x1, x0 - f * x1);
            y0 = std::exchange(y1, y0 - f * y1);
        }
        *pX = x0;
        *pY = y0;
        return p;
    };
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t dx = step(random), dy = step(random);
        std::int64_t u = 0, v = 0;
        const std::int64_t g = euclid(dx, -dy, &u, &v);  // dx u - dy v = g
        if (g != 1 && g != -1) continue;
        const std::int64_t nx = v * g, ny = u * g;  // dx ny - dy nx = 1
        const std::int64_t ax = start(random), ay = start(random);
        const std::int64_t m = multiple(random), k = side(random);
        const std::int64_t bx = ax + dx, by = ay + dy;
        const std::int64_t cx = ax + m * dx + k * nx, cy = ay + m * dy + k * ny;
        const std::int64_t cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        ASSERT_EQ(cross, k);
        ++counts[k + 1];
        ASSERT_EQ(zemsnap::OrientationSign(dot(ax, ay), dot(bx, by), dot(cx, cy)), static_cast<int>(k))
            << ax << " " << ay << " " << bx << " " << by << " " << cx << " " << cy;
    }
    for (int n : counts) EXPECT_GT(n, 10000) << "left, on and right of the line all occur";
}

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
