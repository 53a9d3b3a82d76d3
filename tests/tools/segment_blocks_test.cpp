// The segment index of long polylines, tool by tool: the vertex, midpoint and
// foot tools give bit for bit the same result with the index as walking the
// whole array, over seeded polylines whose shapes reach the corners of the
// block bounds (runs along the axes, segments the foot tool tests along x
// although they are not horizontal, repeated vertices, non-finite and huge
// coordinates, lengths over several sections), cursors on and off them and
// apertures from tiny to huge.
// The index is kept while the polyline is unchanged and rebuilt for another
// array or count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/ZemSegmentBlocks.h"
#include "tools/entity_tool_fixture.h"

namespace {

constexpr std::uint64_t kSeed = 20270116;
constexpr int kPolylines = 60;
constexpr int kCursorsPerPolyline = 150;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kSectionSegments =
    static_cast<int>(zem::SegmentBlocks::kSegmentsPerBlock * zem::SegmentBlocks::kBlocksPerGroup *
                     zem::SegmentBlocks::kGroupsPerSection);
// Every so many polylines is long enough for several sections.
constexpr int kLongPolylineEvery = 20;
constexpr int kCursorsPerLongPolyline = 30;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Generator {
public:
    explicit Generator(std::uint64_t seed) : m_random(seed) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

    // bLong: over two sections of groups, the last one partly filled.
    std::vector<D_DOT> Polyline(bool bLong) {
        const double scale = Chance(0.1) ? 1e12 : Chance(0.1) ? 1e-6 : 1.0;
        const int n =
            bLong ? Int(2 * kSectionSegments, 3 * kSectionSegments) : Int(zem::SegmentBlocks::kMinVertices, 3000);
        std::vector<D_DOT> dots;
        D_DOT at{Uniform(-50.0, 50.0) * scale, Uniform(-50.0, 50.0) * scale};
        for (int i = 0; i < n; ++i) {
            D_DOT v = at;
            if (Chance(0.003)) v.x = Chance(0.5) ? zemtest::kNaN : kInf;
            if (Chance(0.003)) v.y = Chance(0.5) ? zemtest::kNaN : -kInf;
            dots.push_back(v);
            switch (Int(0, 6)) {
                case 0:
                    at.x += Uniform(-1.0, 1.0) * scale;
                    break;
                case 1:
                    at.y += Uniform(-1.0, 1.0) * scale;
                    break;
                case 2:
                    break;
                case 3:
                    at.x += Uniform(-1.0, 1.0) * scale;
                    at.y += Uniform(-5e-9, 5e-9);
                    break;
                default:
                    at.x += Uniform(-0.8, 0.8) * scale;
                    at.y += Uniform(-0.8, 0.8) * scale;
                    break;
            }
        }
        return dots;
    }

    D_DOT Cursor(const std::vector<D_DOT>& dots, double aperture) {
        const std::size_t i = static_cast<std::size_t>(Int(0, static_cast<int>(dots.size()) - 2));
        const D_DOT& a = dots[i];
        const D_DOT& b = dots[i + 1];
        const double t = Chance(0.3) ? 0.5 : Uniform(-0.2, 1.2);
        const D_DOT on{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        const double r = std::isfinite(aperture) ? aperture : 1.0;
        // Exactly an aperture away along an axis now and then: a bound's edge.
        if (Chance(0.1)) return D_DOT{a.x + r, a.y};
        return D_DOT{on.x + Uniform(-1.5, 1.5) * r, on.y + Uniform(-1.5, 1.5) * r};
    }

    double Aperture(double scale) {
        if (Chance(0.05)) return Chance(0.5) ? kInf : zemtest::kNaN;
        return std::pow(10.0, Uniform(-4.0, 0.5)) * scale;
    }

private:
    std::mt19937_64 m_random;
};

struct Outcome {
    int nSnapped = 0;
    long lSection = -1;
    D_DOT position{0.0, 0.0};
};

Outcome SnapWith(zemtest::EntityToolFixture& f, D_DOT cursor, double aperture) {
    CZemSnapResult fresh;
    fresh.SetPosition(&zemtest::kUnwritten);
    f.result = fresh;
    Outcome o;
    o.nSnapped = f.Snap(cursor, aperture);
    o.lSection = f.result.GetSnapLineSection(0);
    o.position = *f.result.GetPosition();
    return o;
}

class SegmentBlocksTool : public ::testing::TestWithParam<const char*> {};

TEST_P(SegmentBlocksTool, GivesTheWalksResult) {
    Generator gen(kSeed + std::hash<std::string>{}(GetParam()) % 1000);
    long nSnapped = 0;
    for (int p = 0; p < kPolylines; ++p) {
        zemtest::EntityToolFixture f(GetParam());
        const std::vector<D_DOT> dots = gen.Polyline(p % kLongPolylineEvery == kLongPolylineEvery - 1);
        zemtest::TestLine* pLine = f.Line(dots);
        const double scale = std::fabs(dots[0].x) > 1e6 ? 1e12 : 1.0;
        const bool bLong = dots.size() > static_cast<std::size_t>(kSectionSegments);
        for (int c = 0; c < (bLong ? kCursorsPerLongPolyline : kCursorsPerPolyline); ++c) {
            const double aperture = gen.Aperture(scale);
            const D_DOT cursor = gen.Cursor(dots, aperture);
            zem::SetAnswersBounds(pLine, false);
            const Outcome walked = SnapWith(f, cursor, aperture);
            zem::SetAnswersBounds(pLine, true);
            const Outcome indexed = SnapWith(f, cursor, aperture);
            ASSERT_EQ(indexed.nSnapped, walked.nSnapped) << "polyline " << p << " cursor " << c;
            ASSERT_EQ(indexed.lSection, walked.lSection) << "polyline " << p << " cursor " << c;
            ASSERT_TRUE(SameBits(indexed.position.x, walked.position.x) &&
                        SameBits(indexed.position.y, walked.position.y))
                << "polyline " << p << " cursor " << c;
            nSnapped += walked.nSnapped;
        }
    }
    EXPECT_GT(nSnapped, kPolylines * kCursorsPerPolyline / 10);  // the cases reach the tool's snaps
}

INSTANTIATE_TEST_SUITE_P(Tools, SegmentBlocksTool,
                         ::testing::Values("CZemPortPntSnapTool", "CZemMidPntSnapTool", "CZemNearLineFootSnapTool"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(4);
                         });

TEST(SegmentBlocks, KeptForTheSameArrayAndRebuiltForAnother) {
    zemtest::EntityToolFixture f("CZemPortPntSnapTool");
    std::vector<D_DOT> dots;
    for (int i = 0; i < 400; ++i) dots.push_back(D_DOT{i * 1.0, 0.0});
    zemtest::TestLine* pLine = f.Line(dots);
    // Only a polyline whose bounds were read gets one; a short one never.
    EXPECT_EQ(zem::SegmentBlocksOf(pLine, pLine->vertices.data(), 400), nullptr);
    zem::SetAnswersBounds(pLine, true);
    const zem::SegmentBlocks* pFirst = zem::SegmentBlocksOf(pLine, pLine->vertices.data(), 400);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(zem::SegmentBlocksOf(pLine, pLine->vertices.data(), 400), pFirst);
    EXPECT_EQ(zem::SegmentBlocksOf(pLine, pLine->vertices.data(), 10), nullptr);
    const zem::SegmentBlocks* pShorter = zem::SegmentBlocksOf(pLine, pLine->vertices.data(), 300);
    ASSERT_NE(pShorter, nullptr);
    EXPECT_TRUE(pShorter->IsOver(pLine->vertices.data(), 300));

    // Moved without the update call, in place and then into a longer array:
    // no read outside the array, and the right answer once rebuilt.
    for (D_DOT& v : pLine->vertices) v.y = 100.0;
    SnapWith(f, D_DOT{10.0, 100.0}, 0.5);
    pLine->vertices.resize(5000, D_DOT{7000.5, 3.0});
    const Outcome moved = SnapWith(f, D_DOT{7000.5, 3.0}, 0.5);
    EXPECT_EQ(moved.nSnapped, 1);
    EXPECT_EQ(moved.lSection, 400);
    // The report drops it.
    f.buffer.UpdateLineAt(0);
    const Outcome after = SnapWith(f, D_DOT{10.0, 100.0}, 0.5);
    EXPECT_EQ(after.nSnapped, 1);
    EXPECT_EQ(after.lSection, 10);
}

}  // namespace
