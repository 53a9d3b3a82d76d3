// A long host polyline answers IsInsideRect through its block bounds; every
// answer must be the plain rule's: the vertices' box, then every segment in
// turn. Compared on seeded rectangles over polylines with NaN, infinite, huge
// and tiny coordinates, degenerate segments, and rectangles on the blocks'
// borders, inverted or with NaN sides; and the bounds must follow Set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/ZemHostEntities.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kBlock = CZemHostPolyline::kSegmentsPerBlock;
constexpr std::size_t kGroup = CZemHostPolyline::kSegmentsPerBlock * CZemHostPolyline::kBlocksPerGroup;
constexpr std::size_t kSection = kGroup * CZemHostPolyline::kGroupsPerSection;

// The rule walked in full: the polyline's answered box first, then each segment.
int WalkAnswer(CZemHostPolyline& line, const D_RECT& r) {
    const std::vector<D_DOT>& v = line.GetVertices();
    D_RECT box{0.0, 0.0, 0.0, 0.0};
    if (line.GetBoundRect(&box) == 0) return 0;
    if (box.maxX < r.minX || box.minX > r.maxX || box.maxY < r.minY || box.minY > r.maxY) return 0;
    if (v.size() == 1) return zemsnap::PointInRect(v[0], r) ? 1 : 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        if (zemsnap::SegmentTouchesRect(v[i], v[i + 1], r)) return 1;
    return 0;
}

// The closed box of vertices [nFirst, nLast], finite ones only.
D_RECT VertexBox(const std::vector<D_DOT>& v, std::size_t nFirst, std::size_t nLast) {
    D_RECT box{kInf, kInf, -kInf, -kInf};
    for (std::size_t i = nFirst; i <= nLast && i < v.size(); ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) continue;
        box.minX = std::min(box.minX, v[i].x);
        box.minY = std::min(box.minY, v[i].y);
        box.maxX = std::max(box.maxX, v[i].x);
        box.maxY = std::max(box.maxY, v[i].y);
    }
    return box;
}

// A walk of n steps, each up to `step` along either axis; every fifth step
// repeats the vertex (a segment of zero length), every seventh runs along an
// axis. On a lattice the vertices are integers times `step`.
std::vector<D_DOT> Walk(std::size_t n, double step, bool bLattice, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> tick(-2, 2);
    std::vector<D_DOT> v;
    D_DOT at{0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i) {
        v.push_back(at);
        if (i % 5 == 4) continue;
        const double dx = bLattice ? tick(rng) * step : unit(rng) * step;
        const double dy = bLattice ? tick(rng) * step : unit(rng) * step;
        at.x += dx;
        at.y += i % 7 == 6 ? 0.0 : dy;
    }
    return v;
}

struct BlocksCase {
    const char* name;
    std::vector<D_DOT> (*make)(std::mt19937_64& rng);
};

void PrintTo(const BlocksCase& c, std::ostream* os) { *os << c.name; }

std::vector<D_DOT> Jittered(std::mt19937_64& rng) { return Walk(3 * kGroup + 7, 1.0, false, rng); }
std::vector<D_DOT> Lattice(std::mt19937_64& rng) { return Walk(2 * kGroup + kBlock + 1, 1.0, true, rng); }
std::vector<D_DOT> Sections(std::mt19937_64& rng) { return Walk(kSection + kGroup + 7, 1.0, false, rng); }
std::vector<D_DOT> AtThreshold(std::mt19937_64& rng) {
    return Walk(CZemHostPolyline::kBlockedMinVertices, 1.0, true, rng);
}
std::vector<D_DOT> BelowThreshold(std::mt19937_64& rng) {
    return Walk(CZemHostPolyline::kBlockedMinVertices - 1, 1.0, true, rng);
}
std::vector<D_DOT> NonFinite(std::mt19937_64& rng) {
    std::vector<D_DOT> v = Walk(2 * kGroup + 3, 1.0, false, rng);
    v[5].x = kNaN;            // first block
    v[kBlock].y = kNaN;       // the vertex two blocks share
    v[kGroup + 40].x = kInf;  // second group
    v[kGroup + 41].y = -kInf;
    v[v.size() - 1] = {kNaN, kNaN};  // the last vertex
    return v;
}
std::vector<D_DOT> NonFiniteFirst(std::mt19937_64& rng) {
    std::vector<D_DOT> v = Walk(kGroup + 9, 1.0, true, rng);
    v[0].x = kNaN;  // the answered box starts from it
    v[3 * kBlock + 1].y = kInf;
    return v;
}
std::vector<D_DOT> Huge(std::mt19937_64& rng) {
    std::vector<D_DOT> v = Walk(kGroup + 100, 3e306, false, rng);  // up to about 1e308
    v[17] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    return v;
}
std::vector<D_DOT> Tiny(std::mt19937_64& rng) { return Walk(kGroup + 50, 1e-310, false, rng); }  // subnormal
std::vector<D_DOT> OnePoint(std::mt19937_64&) { return std::vector<D_DOT>(kGroup + 1, D_DOT{2.0, -3.0}); }

class PolylineBlocks : public ::testing::TestWithParam<BlocksCase> {};

// Rectangles: around vertices and segment points at many sizes, points,
// the borders of blocks, groups and sections (touching them from outside, and one step
// beyond), inverted, with NaN or infinite sides, and anywhere.
TEST_P(PolylineBlocks, AnswerAsTheWalkForEveryRectangle) {
    std::mt19937_64 rng(20261231);
    CZemSnapBuffer buffer;
    CZemHostPolyline* pLine = zemsnap::AddHostPolyline(buffer, 1, GetParam().make(rng));
    const std::vector<D_DOT>& v = pLine->GetVertices();
    const D_RECT all = VertexBox(v, 0, v.size());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const auto within = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    double span = std::max(all.maxX - all.minX, all.maxY - all.minY);
    if (!std::isfinite(span)) span = 1e307;  // the huge case's extent overflows
    const double sizes[] = {0.0, span * 1e-9, span * 1e-4, span * 1e-2, span * 0.2};
    const auto around = [&](D_DOT c, double h) { return D_RECT{c.x - h, c.y - h, c.x + h, c.y + h}; };
    int counts[2] = {0, 0};
    for (int k = 0; k < 4000; ++k) {
        D_RECT r{0.0, 0.0, 0.0, 0.0};
        const std::size_t i = pick(v.size() - 1);
        const D_DOT& a = v[i];
        const std::size_t nSpan = k % 5 == 0 ? kSection : k % 3 == 0 ? kGroup : kBlock;
        const std::size_t nFirst = pick(v.size() / nSpan + 1) * nSpan;
        const D_RECT box = VertexBox(v, nFirst, nFirst + nSpan);
        const double h = sizes[pick(5)];
        switch (k % 8) {
            case 0:
                r = around(a, h);
                break;
            case 1: {
                const D_DOT& b = v[i + 1];
                const double t = unit(rng);
                r = around(D_DOT{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, h);
                break;
            }
            case 2:  // against a side of a block's or group's box, from outside
                r = k % 16 < 8 ? D_RECT{box.maxX, box.minY - h, box.maxX + h, box.maxY + h}
                               : D_RECT{box.minX - h, box.minY - h, box.maxX + h, box.minY};
                break;
            case 3:  // one double beyond that side
                r = k % 16 < 8 ? D_RECT{std::nextafter(box.maxX, kInf), box.minY, box.maxX + h + 1.0, box.maxY}
                               : D_RECT{box.minX, box.minY - h - 1.0, box.maxX, std::nextafter(box.minY, -kInf)};
                break;
            case 4:
                r = D_RECT{a.x + h, a.y - h, a.x - h, a.y + h};
                break;  // inverted (or a point)
            case 5: {
                const D_RECT odd[] = {{kNaN, a.y - h, a.x + h, a.y + h}, {a.x - h, a.y - h, a.x + h, kNaN},
                                      {-kInf, -kInf, kInf, kInf},        {a.x, -kInf, a.x, kInf},
                                      {kInf, kInf, kInf, kInf},          {-kInf, a.y, -kInf, a.y}};
                r = odd[pick(6)];
                break;
            }
            default: {
                const double x = within(all.minX, all.maxX), y = within(all.minY, all.maxY);
                r = D_RECT{x, y, x + h, y + h};
                break;
            }
        }
        const int expected = WalkAnswer(*pLine, r);
        ASSERT_EQ(pLine->IsInsideRect(&r), expected)
            << "rectangle " << r.minX << " " << r.minY << " " << r.maxX << " " << r.maxY << " at " << k;
        ++counts[expected];
    }
    EXPECT_GT(counts[0], 100) << "rectangles that miss occur";
    EXPECT_GT(counts[1], 100) << "rectangles that touch occur";
}

INSTANTIATE_TEST_SUITE_P(Cases, PolylineBlocks,
                         ::testing::Values(BlocksCase{"Jittered", Jittered}, BlocksCase{"Lattice", Lattice},
                                           BlocksCase{"Sections", Sections}, BlocksCase{"AtThreshold", AtThreshold},
                                           BlocksCase{"BelowThreshold", BelowThreshold},
                                           BlocksCase{"NonFinite", NonFinite},
                                           BlocksCase{"NonFiniteFirst", NonFiniteFirst}, BlocksCase{"Huge", Huge},
                                           BlocksCase{"Tiny", Tiny}, BlocksCase{"OnePoint", OnePoint}),
                         [](const ::testing::TestParamInfo<BlocksCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// The bounds belong to the vertices of the last Set: moved vertices of the
// same count, then a short polyline and a long one again, each answer the
// walk of the new vertices; and through the buffer's update call a Snap
// finds the polyline where it now is.
TEST(PolylineBlocks, FollowSetAndTheBuffersUpdate) {
    std::mt19937_64 rng(7);
    const std::vector<D_DOT> here = Walk(2 * kGroup, 1.0, true, rng);
    std::vector<D_DOT> there = here;
    for (D_DOT& p : there) p.x += 1.0e4;
    CZemSnapManager manager;
    CZemSnapBuffer& buffer = *manager.GetSnapBuffer();
    CZemHostPolyline* pLine = zemsnap::AddHostPolyline(buffer, 3, here);
    D_RECT atHere{here[kGroup].x - 0.1, here[kGroup].y - 0.1, here[kGroup].x + 0.1, here[kGroup].y + 0.1};
    D_RECT atThere{there[kGroup].x - 0.1, there[kGroup].y - 0.1, there[kGroup].x + 0.1, there[kGroup].y + 0.1};
    EXPECT_EQ(pLine->IsInsideRect(&atHere), 1);
    EXPECT_EQ(pLine->IsInsideRect(&atThere), 0);

    pLine->Set(3, there);
    EXPECT_EQ(pLine->IsInsideRect(&atThere), 1) << "blocks of the old vertices would refuse it";
    EXPECT_EQ(pLine->IsInsideRect(&atHere), 0);

    pLine->Set(3, {here[kGroup], here[kGroup + 1]});
    EXPECT_EQ(pLine->IsInsideRect(&atHere), 1);
    pLine->Set(3, there);
    EXPECT_EQ(pLine->IsInsideRect(&atThere), 1);

    buffer.UpdateLineAt(0);
    D_DOT cursor = there[kGroup];
    CZemBaseSnapTool* pTool = nullptr;
    ASSERT_NE(manager.Snap(&cursor, 0.05, &pTool), SNAPTYPE_NONE);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->x, there[kGroup].x);
    EXPECT_EQ(manager.GetSnapResult()->GetPosition()->y, there[kGroup].y);
    cursor = here[kGroup];
    EXPECT_EQ(manager.Snap(&cursor, 0.05, &pTool), SNAPTYPE_NONE);
}

}  // namespace
