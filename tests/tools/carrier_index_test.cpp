// The screen over a polyline's carrier index against the screen that walks
// the vertex array, over seeded polylines whose carriers are random, nearly
// horizontal, nearly vertical, steep, huge, tiny, far from the index's
// reference abscissa, or broken by NaN and infinite vertices. Among the lines
// (finite, not vertical, not steep) the index must keep exactly what the walk
// keeps (it applies the walk's own test to every line it does not leave out,
// so "exactly" checks that it leaves out none the walk keeps); among the
// vertical segments, every one whose reach is within the radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry/ZemCarrierTerms.h"
#include "model/ZemCarrierIndex.h"
#include "model/ZemSegmentBlocks.h"
#include "tools/ZemCrossingSearch.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kPolylinesPerShape = 40;
constexpr int kCursorsPerPolyline = 25;

enum class Shape { Random, Rows, NearVertical, Steep, Huge, Tiny, FarAway, Broken };
struct ShapeCase {
    Shape shape;
    const char* name;
};
const ShapeCase kShapes[] = {{Shape::Random, "random"},
                             {Shape::Rows, "winding rows"},
                             {Shape::NearVertical, "near vertical"},
                             {Shape::Steep, "steep"},
                             {Shape::Huge, "huge"},
                             {Shape::Tiny, "tiny"},
                             {Shape::FarAway, "far from x0"},
                             {Shape::Broken, "NaN and infinity"}};

class Random {
public:
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

private:
    std::mt19937_64 m_engine;
};

// nVertices 0: a random count up to 3000.
std::vector<D_DOT> MakePolyline(Shape shape, Random& rng, double* pScale, int nVertices = 0) {
    const int n = nVertices > 0 ? nVertices : rng.Int(2, 3000);
    double scale = 1.0;
    if (shape == Shape::Huge) scale = std::pow(10.0, rng.Uniform(6.0, 150.0));
    if (shape == Shape::Tiny) scale = std::pow(10.0, -rng.Uniform(6.0, 150.0));
    *pScale = scale;
    std::vector<D_DOT> dots;
    const int nRow = rng.Int(5, 60);
    for (int i = 0; i < n; ++i) {
        D_DOT p{0.0, 0.0};
        switch (shape) {
            case Shape::Rows: {
                const int row = i / nRow, col = i % nRow;
                p = D_DOT{(row % 2 == 0 ? col : nRow - 1 - col) + rng.Uniform(-0.2, 0.2), row + rng.Uniform(-0.1, 0.1)};
                break;
            }
            case Shape::NearVertical:
                p = D_DOT{rng.Uniform(-1.0, 1.0) * (rng.Chance(0.5) ? 1e-8 : 1e-5) + (i % 7), rng.Uniform(-50.0, 50.0)};
                break;
            case Shape::Steep:
                p = D_DOT{(i % 2) * std::pow(10.0, -rng.Uniform(7.0, 300.0)) + 3.0, rng.Uniform(-1.0, 1.0) * 1e8};
                break;
            case Shape::FarAway:
                p = D_DOT{(i % 2 == 0 ? -1e5 : 1e5) + rng.Uniform(-3.0, 3.0), rng.Uniform(-3.0, 3.0)};
                break;
            default:
                p = D_DOT{rng.Uniform(-20.0, 20.0), rng.Uniform(-20.0, 20.0)};
                break;
        }
        p.x *= scale;
        p.y *= scale;
        if (shape == Shape::Broken && rng.Chance(0.05)) {
            const double bad[] = {kNaN, kInf, -kInf};
            (rng.Chance(0.5) ? p.x : p.y) = bad[rng.Int(0, 2)];
        }
        if (i > 0 && rng.Chance(0.02)) p = dots.back();  // a repeated vertex: an unusable segment
        dots.push_back(p);
    }
    return dots;
}

D_DOT MakeCursor(const std::vector<D_DOT>& dots, double scale, Random& rng) {
    const D_DOT& v = dots[static_cast<std::size_t>(rng.Int(0, static_cast<int>(dots.size()) - 1))];
    D_DOT c{rng.Uniform(-25.0, 25.0) * scale, rng.Uniform(-25.0, 25.0) * scale};
    if (rng.Chance(0.6) && std::isfinite(v.x) && std::isfinite(v.y))
        c = D_DOT{v.x + rng.Uniform(-2.0, 2.0) * scale, v.y + rng.Uniform(-2.0, 2.0) * scale};
    if (rng.Chance(0.05)) c.x = 1e6 * scale;  // far out along x
    return c;
}

// The index's screen against the walk's at one cursor: every line the walk
// keeps (and every vertical segment that can reach) is kept, and nothing the
// walk leaves out comes back; the kept ones sorted, each once.
void ExpectSameScreen(const std::vector<D_DOT>& dots, const zem::CarrierIndex& index, const D_DOT& cursor,
                      double dRadius, double dUlps, const char* pName, long* pKept) {
    const long nCount = static_cast<long>(dots.size());
    std::vector<long> walked(static_cast<std::size_t>(nCount)), indexed(static_cast<std::size_t>(nCount));
    const zem::CarrierScreen screen(cursor, dRadius);
    double dMinGap = kInf, dMaxSlope = 0.0;
    const long nWalked = zem::ScreenSegments(dots.data(), nCount, screen, dUlps, walked.data(), &dMinGap, &dMaxSlope);
    const long nIndexed = zem::ScreenCarriers(index, cursor, dRadius, screen, dUlps, indexed.data());
    ASSERT_TRUE(std::is_sorted(indexed.begin(), indexed.begin() + nIndexed));
    const std::set<long> got(indexed.begin(), indexed.begin() + nIndexed);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(nIndexed)) << "a segment twice";
    const zem::CrossingReach reach(cursor);
    for (long s = 0; s < nWalked; ++s) {
        const long i = walked[static_cast<std::size_t>(s)];
        const zem::CarrierTerms terms = zem::MeasureCarrier(dots[i], dots[i + 1]);
        bool bExpected = false;
        if (terms.bVertical) {
            double dFirst = 0.0, dWeight = 0.0;
            reach.Measure(terms, &dFirst, &dWeight);
            bExpected = dFirst <= dRadius;
        } else {
            bExpected = terms.bFinite && !terms.bSteep;
        }
        if (bExpected) {
            ++*pKept;
            ASSERT_EQ(got.count(i), 1u) << pName << ": segment " << i << " of " << nCount << " left out, cursor ("
                                        << cursor.x << ", " << cursor.y << "), radius " << dRadius;
        }
    }
    // Nothing the walk leaves out comes back among the lines.
    const std::set<long> walkedSet(walked.begin(), walked.begin() + nWalked);
    for (long i : got) {
        if (zem::MeasureCarrier(dots[i], dots[i + 1]).bVertical) continue;
        ASSERT_EQ(walkedSet.count(i), 1u) << pName << ": segment " << i;
    }
}

double RandomUlps(const zem::CarrierIndex& index, Random& rng) {
    return rng.Chance(0.5) ? 0.0
                           : zem::CarrierScreen::SecondRoleUlps(
                                 zem::CrossingReach::PartnerTerm(index.MaxIntercept(), index.MaxSlope()));
}

TEST(CarrierIndex, ScreenKeepsWhatTheWalkKeeps) {
    Random rng(20271231);
    long nKept = 0, nChecked = 0;
    for (const ShapeCase& shapeCase : kShapes) {
        for (int p = 0; p < kPolylinesPerShape; ++p) {
            double scale = 1.0;
            std::vector<D_DOT> dots = MakePolyline(shapeCase.shape, rng, &scale);
            const long nCount = static_cast<long>(dots.size());
            const zem::CarrierIndex index(dots.data(), nCount);
            // The index's classes of segments, as the search sees them.
            bool bSteep = false;
            for (long i = 0; i + 1 < nCount; ++i) {
                if (!zem::IsUsableSegment(dots[i], dots[i + 1])) continue;
                const zem::CarrierTerms terms = zem::MeasureCarrier(dots[i], dots[i + 1]);
                bSteep = bSteep || terms.bSteep;
            }
            ASSERT_EQ(index.HasSteep(), bSteep) << shapeCase.name;
            for (int c = 0; c < kCursorsPerPolyline; ++c) {
                const D_DOT cursor = MakeCursor(dots, scale, rng);
                const double dRadius = rng.Uniform(0.01, 3.0) * scale;
                ExpectSameScreen(dots, index, cursor, dRadius, RandomUlps(index, rng), shapeCase.name, &nKept);
                if (HasFatalFailure()) return;
                ++nChecked;
            }
        }
    }
    EXPECT_GT(nKept, 10000);
    EXPECT_EQ(nChecked,
              static_cast<long>(sizeof kShapes / sizeof kShapes[0]) * kPolylinesPerShape * kCursorsPerPolyline);
}

// The promises the screen rests on, checked on the built index: each line's
// parameter (k, or 1 / k in a transposed slab) within its slab's range, |b|,
// |k| and the parameter within the slab's bounds, its value the computed
// one, non-decreasing along the slab, and the exact value (b + k x0, or
// (y0 - b) / k transposed) within the slab's slack of it; in a keyed slab,
// its key the nearest floats of its value and slope, non-decreasing too; the
// slabs cover the lines one after the other; and each bucket of a slab's
// directory starts at the first line whose value's bucket is it or later.
// The values are checked in long double, which holds them to within far
// less than the slack.
void ExpectSlabsHoldTheirLines(const std::vector<D_DOT>& dots, const zem::CarrierIndex& index, const char* pName) {
    std::uint32_t nNext = 0;
    const auto& directory = index.Directory();
    for (const zem::CarrierIndex::Slab& slab : index.Slabs()) {
        ASSERT_EQ(slab.nBegin, nNext) << pName;
        ASSERT_LT(slab.nBegin, slab.nEnd) << pName;
        nNext = slab.nEnd;
        ASSERT_GE(slab.nBuckets, 1u);
        ASSERT_LE(std::size_t{slab.nFirstBucket} + slab.nBuckets, directory.size() - 1);
        ASSERT_EQ(directory[slab.nFirstBucket], slab.nBegin) << pName;
        ASSERT_EQ(directory[slab.nFirstBucket + slab.nBuckets], slab.nEnd) << pName;
        ASSERT_EQ(slab.bKeyed, slab.dMaxValue <= zem::kMaxKeyedValue) << pName;
        double dPrev = -kInf;
        float fPrev = -std::numeric_limits<float>::infinity();
        for (std::uint32_t i = slab.nBegin; i < slab.nEnd; ++i) {
            const zem::CarrierIndex::Line& line = index.Lines()[i];
            const double dValue = index.ValueOf(slab, line);
            ASSERT_LE(dPrev, dValue) << pName;
            dPrev = dValue;
            if (slab.bKeyed) {
                const zem::CarrierIndex::Key& key = index.Keys()[i];
                ASSERT_EQ(key.fValue, static_cast<float>(dValue)) << pName;
                ASSERT_EQ(key.fSlope, slab.bTransposed ? 0.0f : static_cast<float>(line.dSlope)) << pName;
                ASSERT_LE(fPrev, key.fValue) << pName;
                fPrev = key.fValue;
            }
            const std::uint32_t j = zem::CarrierIndex::BucketOf(slab, dValue);
            ASSERT_LT(j, slab.nBuckets);
            ASSERT_LE(directory[slab.nFirstBucket + j], i) << pName << ": line " << i << " bucket " << j;
            ASSERT_GT(directory[slab.nFirstBucket + j + 1], i) << pName << ": line " << i << " bucket " << j;
            const double param = slab.bTransposed ? 1.0 / line.dSlope : line.dSlope;
            ASSERT_GE(param, slab.dParamLo);
            ASSERT_LE(param, slab.dParamHi);
            ASSERT_LE(std::fabs(param), slab.dMaxParam);
            ASSERT_LE(std::fabs(line.dSlope), slab.dMaxSlope);
            ASSERT_GE(std::fabs(line.dSlope), slab.dMinSlope);
            ASSERT_EQ(std::fabs(line.dSlope) > zem::kShallowSlope, slab.bTransposed);
            ASSERT_LE(std::fabs(line.dIntercept), slab.dMaxIntercept);
            const zem::CarrierTerms terms = zem::MeasureCarrier(dots[line.nSegment], dots[line.nSegment + 1]);
            ASSERT_EQ(terms.dSlope, line.dSlope);
            ASSERT_EQ(terms.dIntercept, line.dIntercept);
            const double dComputed = slab.bTransposed ? (slab.dReference - line.dIntercept) / line.dSlope
                                                      : line.dIntercept + line.dSlope * slab.dReference;
            ASSERT_EQ(dComputed, dValue) << pName;
            if (!std::isfinite(slab.dValueSlack)) continue;
            const long double k = static_cast<long double>(line.dSlope);
            const long double bb = static_cast<long double>(line.dIntercept);
            const long double x0 = static_cast<long double>(slab.dReference);
            const long double slack = static_cast<long double>(slab.dValueSlack);
            const long double v = slab.bTransposed ? (x0 - bb) / k : bb + k * x0;
            ASSERT_GE(v, static_cast<long double>(dValue) - slack) << pName;
            ASSERT_LE(v, static_cast<long double>(dValue) + slack) << pName;
        }
    }
    ASSERT_EQ(nNext, index.Lines().size()) << pName;
    ASSERT_EQ(index.Keys().size(), index.Lines().size()) << pName;
    // The sheets: their slabs one after the other, each sheet's slabs by
    // slope and transposed about its own reference, and each sheet holding
    // every line once.
    const auto& sheets = index.Sheets();
    ASSERT_EQ(sheets.size(), index.LinesPerSheet() >= zem::CarrierIndex::kMinTwoSheetLines ? 2u : 1u) << pName;
    std::uint32_t nSlab = 0;
    std::vector<std::uint32_t> firstSheet;
    for (std::size_t n = 0; n < sheets.size(); ++n) {
        const zem::CarrierIndex::Sheet& sheet = sheets[n];
        ASSERT_EQ(sheet.nShallowBegin, nSlab) << pName;
        ASSERT_LE(sheet.nShallowBegin, sheet.nShallowEnd) << pName;
        ASSERT_LE(sheet.nShallowEnd, sheet.nSteepEnd) << pName;
        nSlab = sheet.nSteepEnd;
        std::vector<std::uint32_t> segments;
        for (std::uint32_t s = sheet.nShallowBegin; s < sheet.nSteepEnd; ++s) {
            const zem::CarrierIndex::Slab& slab = index.Slabs()[s];
            ASSERT_EQ(slab.bTransposed, s >= sheet.nShallowEnd) << pName;
            ASSERT_EQ(slab.dReference, slab.bTransposed ? sheet.dY0 : sheet.dX0) << pName;
            for (std::uint32_t i = slab.nBegin; i < slab.nEnd; ++i) segments.push_back(index.Lines()[i].nSegment);
        }
        std::sort(segments.begin(), segments.end());
        ASSERT_EQ(segments.size(), index.LinesPerSheet()) << pName;
        ASSERT_TRUE(std::adjacent_find(segments.begin(), segments.end()) == segments.end()) << pName;
        if (n == 0) firstSheet = segments;
        ASSERT_EQ(segments, firstSheet) << pName;
    }
    ASSERT_EQ(nSlab, index.Slabs().size()) << pName;
}

TEST(CarrierIndex, SlabsHoldTheirLines) {
    Random rng(42);
    long nTransposed = 0, nKeyed = 0, nNotKeyed = 0;
    for (const ShapeCase& shapeCase : kShapes) {
        for (int p = 0; p < 10; ++p) {
            double scale = 1.0;
            std::vector<D_DOT> dots = MakePolyline(shapeCase.shape, rng, &scale);
            const zem::CarrierIndex index(dots.data(), static_cast<long>(dots.size()));
            for (const zem::CarrierIndex::Slab& slab : index.Slabs()) {
                nTransposed += slab.bTransposed ? 1 : 0;
                (slab.bKeyed ? nKeyed : nNotKeyed) += 1;
            }
            ExpectSlabsHoldTheirLines(dots, index, shapeCase.name);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(nTransposed, 0);
    // The huge shapes reach values beyond the float keys (slabs tested line
    // by line), the tiny ones values below the normal floats.
    EXPECT_GT(nKeyed, 0);
    EXPECT_GT(nNotKeyed, 0);
}

// Long polylines have two sheets and many slabs, which the screen takes in
// chunks side by side: more than two chunks here, the last one partial,
// shallow and transposed slabs of unequal lengths (and of two sheets) in one
// chunk, and (huge, broken) slabs that leave nothing out among those
// searched.
TEST(CarrierIndex, ScreenOverManySlabsKeepsWhatTheWalkKeeps) {
    Random rng(20280101);
    const ShapeCase longShapes[] = {{Shape::Random, "random"},
                                    {Shape::Rows, "winding rows"},
                                    {Shape::Huge, "huge"},
                                    {Shape::Broken, "NaN and infinity"}};
    long nKept = 0;
    for (const ShapeCase& shapeCase : longShapes) {
        double scale = 1.0;
        const std::vector<D_DOT> dots = MakePolyline(shapeCase.shape, rng, &scale, 300001);
        const zem::CarrierIndex index(dots.data(), static_cast<long>(dots.size()));
        ASSERT_GT(index.Slabs().size(), 64u) << shapeCase.name;
        ASSERT_EQ(index.Sheets().size(), 2u) << shapeCase.name;
        ExpectSlabsHoldTheirLines(dots, index, shapeCase.name);
        if (HasFatalFailure()) return;
        for (int c = 0; c < 40; ++c) {
            const D_DOT cursor = MakeCursor(dots, scale, rng);
            const double dRadius = rng.Uniform(0.01, 3.0) * scale;
            ExpectSameScreen(dots, index, cursor, dRadius, RandomUlps(index, rng), shapeCase.name, &nKept);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(nKept, 1000);
}

// Polylines whose slabs and directories take the paths the random shapes
// rarely reach: a staircase (thousands of lines of one slope, slabs cut by
// count alone and nothing widening them); rows with a far outlier of the
// same slopes (the directory's even buckets over a huge range: nearly every
// line in one bucket, where the run's start is bisected for); a short
// polyline (one slab); and magnitudes near the top of the range, beyond
// those the screen's rounding bounds are written for (where a slab leaves
// nothing out).
enum class Fixture { Staircase, Outlier, Short, Overflow };
constexpr double kHugeScale = 1e302;
struct FixtureCase {
    Fixture fixture;
    const char* name;
};

std::vector<D_DOT> MakeFixture(Fixture fixture, Random& rng) {
    std::vector<D_DOT> dots;
    switch (fixture) {
        case Fixture::Staircase:
            for (int i = 0; i < 20000; ++i) {
                dots.push_back(D_DOT{static_cast<double>(i / 2 + i % 2), static_cast<double>(i / 2)});
            }
            break;
        case Fixture::Outlier:
            for (int i = 0; i < 6000; ++i) {
                const int row = i / 60, col = i % 60;
                dots.push_back(
                    D_DOT{(row % 2 == 0 ? col : 59 - col) + rng.Uniform(-0.2, 0.2), row + rng.Uniform(-0.1, 0.1)});
            }
            dots.push_back(D_DOT{0.0, 1e9});
            dots.push_back(D_DOT{30.0, 1e9 + 0.1});
            dots.push_back(D_DOT{60.0, 1e9 - 0.1});
            break;
        case Fixture::Short:
            for (int i = 0; i < 40; ++i) dots.push_back(D_DOT{i + rng.Uniform(-0.3, 0.3), rng.Uniform(-0.15, 0.15)});
            break;
        case Fixture::Overflow:
            for (int i = 0; i < 600; ++i)
                dots.push_back(D_DOT{rng.Uniform(-20.0, 20.0) * kHugeScale, rng.Uniform(-20.0, 20.0) * kHugeScale});
            break;
    }
    return dots;
}

TEST(CarrierIndex, ScreenOverEdgeSlabsKeepsWhatTheWalkKeeps) {
    const FixtureCase fixtures[] = {{Fixture::Staircase, "staircase"},
                                    {Fixture::Outlier, "far outlier"},
                                    {Fixture::Short, "short"},
                                    {Fixture::Overflow, "near the top of the range"}};
    Random rng(20280202);
    for (const FixtureCase& fixtureCase : fixtures) {
        const std::vector<D_DOT> dots = MakeFixture(fixtureCase.fixture, rng);
        const zem::CarrierIndex index(dots.data(), static_cast<long>(dots.size()));
        ExpectSlabsHoldTheirLines(dots, index, fixtureCase.name);
        if (HasFatalFailure()) return;
        const std::vector<zem::CarrierIndex::Slab>& slabs = index.Slabs();
        const auto& directory = index.Directory();
        // The fixture has the shape it stands for.
        switch (fixtureCase.fixture) {
            case Fixture::Staircase:
                ASSERT_GT(slabs.size(), 1u);
                for (const zem::CarrierIndex::Slab& slab : slabs) ASSERT_EQ(slab.dParamLo, slab.dParamHi);
                break;
            case Fixture::Outlier: {
                std::uint32_t nMost = 0;
                for (const zem::CarrierIndex::Slab& slab : slabs)
                    for (std::uint32_t j = 0; j < slab.nBuckets; ++j)
                        nMost =
                            std::max(nMost, directory[slab.nFirstBucket + j + 1] - directory[slab.nFirstBucket + j]);
                ASSERT_GT(nMost, 1000u);
                break;
            }
            case Fixture::Short:
                ASSERT_EQ(slabs.size(), 1u);
                break;
            case Fixture::Overflow:
                ASSERT_TRUE(std::all_of(slabs.begin(), slabs.end(), [](const zem::CarrierIndex::Slab& slab) {
                    return slab.dMaxIntercept > 1e300;
                }));
                break;
        }
        long nKept = 0;
        for (int c = 0; c < 300; ++c) {
            const double scale = fixtureCase.fixture == Fixture::Overflow ? kHugeScale : 1.0;
            D_DOT cursor = MakeCursor(dots, scale, rng);
            // Near the outlier too, at some of the cursors.
            if (fixtureCase.fixture == Fixture::Outlier && c % 10 == 0) cursor = D_DOT{rng.Uniform(0.0, 60.0), 1e9};
            const double dRadius = rng.Uniform(0.01, 3.0) * scale;
            ExpectSameScreen(dots, index, cursor, dRadius, RandomUlps(index, rng), fixtureCase.name, &nKept);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(nKept, 0) << fixtureCase.name;
    }
}

// A polyline's segment index builds its carrier index only at the
// kCarrierAsksBeforeBuild-th ask, and keeps it after: an array that changes at
// every snap is walked rather than sorted each time.
TEST(CarrierIndex, BuiltOnlyForAnArrayAskedRepeatedly) {
    Random rng(7);
    double scale = 1.0;
    const std::vector<D_DOT> dots = MakePolyline(Shape::Rows, rng, &scale);
    const zem::SegmentBlocks blocks(dots.data(), static_cast<long>(dots.size()));
    for (int k = 1; k < zem::SegmentBlocks::kCarrierAsksBeforeBuild; ++k) EXPECT_EQ(blocks.Carriers(), nullptr) << k;
    const zem::CarrierIndex* pIndex = blocks.Carriers();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(blocks.Carriers(), pIndex);
}

}  // namespace
