// The shared crossing search against the plain computation, over families
// the library's own tools never build: borrowed records of both kinds mixed
// in one family, polylines and records in one family, two families of
// polylines; each polyline walked or screened through a carrier index. For
// every pairing, cursor and aperture the search must give
// what testing every pair in the enumeration order gives: the same success,
// the same pair, the same position to the last bit. (The tools' own families
// are compared with the reference tools by the differential test.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemNearest.h"

namespace {

constexpr double kHalfTurn = 3.141592653589793;
constexpr int kScenes = 3000;

std::uint64_t Bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// What a family holds: polylines (their segments become records) and
// borrowed records, in that enumeration order.
struct Family {
    std::vector<std::vector<D_DOT>> polylines;
    std::vector<CZemAnalyzeLine> records;
};

// Every record of the family in enumeration order, as the plain computation
// sees it: each usable segment of each polyline, then the borrowed records.
// A segment is identified by its polyline (the address of its vertices) and
// first vertex.
std::vector<CZemAnalyzeLine> Plain(const Family& family) {
    std::vector<CZemAnalyzeLine> out;
    for (const std::vector<D_DOT>& dots : family.polylines) {
        for (std::size_t i = 0; i + 1 < dots.size(); ++i) {
            CZemAnalyzeLine record;
            if (!zem::SetAnalyzeLine(&dots[i], &dots[i + 1], ANALYZELINE_SEGMENT, &record)) continue;
            record.m_pSnapLine = reinterpret_cast<CZemSnapBaseLine*>(const_cast<D_DOT*>(dots.data()));
            record.m_lSection = static_cast<long>(i);
            out.push_back(record);
        }
    }
    for (const CZemAnalyzeLine& record : family.records) out.push_back(record);
    return out;
}

// The family's polylines and records, each polyline with its carrier index
// where indexes holds one.
void Fill(const Family& family, const std::vector<std::unique_ptr<zem::CarrierIndex>>& indexes,
          zem::CrossingFamily* pFamily) {
    for (std::size_t p = 0; p < family.polylines.size(); ++p) {
        const std::vector<D_DOT>& dots = family.polylines[p];
        pFamily->AddPolyline(reinterpret_cast<CZemSnapBaseLine*>(const_cast<D_DOT*>(dots.data())),
                             const_cast<D_DOT*>(dots.data()), static_cast<long>(dots.size()), indexes[p].get());
    }
    for (const CZemAnalyzeLine& record : family.records) pFamily->AddRecord(&record);
}

// Where a record came from, so that the search's own segment records and
// the plain ones compare.
struct Source {
    CZemSnapBaseLine* pLine;
    long lSection;
    bool operator==(const Source& o) const { return pLine == o.pLine && lSection == o.lSection; }
};
Source SourceOf(const CZemAnalyzeLine* pRecord) { return Source{pRecord->m_pSnapLine, pRecord->m_lSection}; }

class Scenes {
public:
    explicit Scenes(std::uint64_t seed) : m_random(seed) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int Count(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    D_DOT Point() { return D_DOT{Uniform(-10, 10), Uniform(-10, 10)}; }
    // A direction: random, axis-parallel or nearly vertical.
    D_DOT Direction() {
        switch (Count(0, 3)) {
            case 0:
                return D_DOT{1.0, 0.0};
            case 1:
                return D_DOT{Uniform(-1e-9, 1e-9), 1.0};
            default: {
                const double a = Uniform(0.0, 2 * kHalfTurn);
                return D_DOT{std::cos(a), std::sin(a)};
            }
        }
    }

    Family MakeFamily(bool bPolylines, bool bRecords, long lSourceBase) {
        Family family;
        if (bPolylines) {
            for (int p = Count(1, 3); p > 0; --p) {
                std::vector<D_DOT> dots;
                for (int v = Count(0, 4) == 0 ? Count(40, 120) : Count(2, 12); v > 0; --v) dots.push_back(Point());
                if (Count(0, 3) == 0) dots.push_back(dots.back());  // a zero-length segment
                family.polylines.push_back(dots);
            }
        }
        if (bRecords) {
            for (int r = Count(1, 12); r > 0; --r) {
                const D_DOT start = Point();
                const D_DOT dir = Direction();
                const double length = Uniform(0.5, 15.0);
                const D_DOT end{start.x + length * dir.x, start.y + length * dir.y};
                CZemAnalyzeLine record;
                zem::SetAnalyzeLine(&start, &end, Count(0, 1) == 0 ? ANALYZELINE_SEGMENT : ANALYZELINE_LINE, &record);
                record.m_lSection = lSourceBase + static_cast<long>(family.records.size());
                family.records.push_back(record);
            }
        }
        return family;
    }

private:
    std::mt19937_64 m_random;
};

TEST(CrossingSearch, MixedFamiliesGiveWhatTestingEveryPairGives) {
    Scenes scenes(20270114);
    int nSnapped = 0;
    for (int scene = 0; scene < kScenes; ++scene) {
        const bool bWithinFirst = scenes.Count(0, 1) == 0;
        // Which families hold polylines, records or both.
        const int nFirstKinds = scenes.Count(0, 2);
        const int nSecondKinds = scenes.Count(0, 2);
        const Family first = scenes.MakeFamily(nFirstKinds != 1, nFirstKinds != 0, 1000);
        const Family second = scenes.MakeFamily(nSecondKinds != 1, nSecondKinds != 0, 2000);
        const std::vector<CZemAnalyzeLine> plainFirst = Plain(first);
        const std::vector<CZemAnalyzeLine> plainSecond = Plain(second);
        // None, some or all polylines screened through a carrier index.
        const int nIndexed = scenes.Count(0, 2);
        auto indexesOf = [&](const Family& family) {
            std::vector<std::unique_ptr<zem::CarrierIndex>> indexes;
            for (const std::vector<D_DOT>& dots : family.polylines)
                indexes.push_back(nIndexed == 2 || (nIndexed == 1 && scenes.Count(0, 1) == 0)
                                      ? std::make_unique<zem::CarrierIndex>(dots.data(), static_cast<long>(dots.size()))
                                      : nullptr);
            return indexes;
        };
        const std::vector<std::unique_ptr<zem::CarrierIndex>> firstIndexes = indexesOf(first);
        const std::vector<std::unique_ptr<zem::CarrierIndex>> secondIndexes = indexesOf(second);

        for (int c = 0; c < 4; ++c) {
            const D_DOT cursor = scenes.Point();
            // The plain computation: every pair in the enumeration order.
            zem::NearestCandidate<zem::CrossingPair> plain;
            auto offer = [&](const CZemAnalyzeLine& a, const CZemAnalyzeLine& b) {
                D_DOT crossing;
                if (!zem::IntersectAnalyzeLine(&a, &b, &crossing)) return;
                plain.Offer(zem::CalcDotDistance(&crossing, &cursor), zem::CrossingPair{&a, &b, crossing});
            };
            if (bWithinFirst) {
                for (std::size_t i = 0; i < plainFirst.size(); ++i)
                    for (std::size_t j = i + 1; j < plainFirst.size(); ++j) offer(plainFirst[i], plainFirst[j]);
            } else {
                for (const CZemAnalyzeLine& a : plainFirst)
                    for (const CZemAnalyzeLine& b : plainSecond) offer(a, b);
            }
            // Apertures: random, exactly the winner's distance (no snap) and
            // the next double above it (a snap).
            std::vector<double> apertures = {scenes.Uniform(0.01, 3.0)};
            if (plain.HasCandidate()) {
                apertures.push_back(plain.BestDistance());
                apertures.push_back(std::nextafter(plain.BestDistance(), 1e300));
            }
            for (const double dAperture : apertures) {
                SCOPED_TRACE("scene " + std::to_string(scene) + ", cursor " + std::to_string(c) + ", aperture " +
                             std::to_string(dAperture));
                zem::CrossingSearch search;
                Fill(first, firstIndexes, &search.First());
                if (!bWithinFirst) Fill(second, secondIndexes, &search.Second());
                zem::CrossingPair winner;
                const bool bFound = search.FindNearest(
                    bWithinFirst ? zem::CrossingPairs::kWithinFirst : zem::CrossingPairs::kFirstWithSecond, &cursor,
                    dAperture, &winner);
                ASSERT_EQ(bFound, plain.IsInside(dAperture));
                if (!bFound) continue;
                ++nSnapped;
                const zem::CrossingPair& expected = plain.Best();
                EXPECT_TRUE(SourceOf(winner.pFirst) == SourceOf(expected.pFirst));
                EXPECT_TRUE(SourceOf(winner.pSecond) == SourceOf(expected.pSecond));
                EXPECT_EQ(Bits(winner.position.x), Bits(expected.position.x));
                EXPECT_EQ(Bits(winner.position.y), Bits(expected.position.y));
            }
        }
    }
    EXPECT_GT(nSnapped, kScenes);
}

// Segment records whose crossings lie far along x from the later segment:
// pairs of a first line and a nearly parallel later segment whose end lies
// within the side tolerance of it, the cursor near such a crossing, among
// short segments around it. Enough records for the search to use the side
// bound of segment pairs (ZemSegmentPairs.h), whose tight case this is.
TEST(CrossingSearch, SegmentPairsCrossingFarFromTheLaterSegment) {
    std::mt19937_64 random(20271232);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    int nSnapped = 0;
    for (int scene = 0; scene < 150; ++scene) {
        std::vector<CZemAnalyzeLine> records;
        std::vector<D_DOT> crossings;
        auto add = [&](const D_DOT& a, const D_DOT& b) {
            CZemAnalyzeLine record;
            if (!zem::SetAnalyzeLine(&a, &b, ANALYZELINE_SEGMENT, &record)) return;
            record.m_lSection = static_cast<long>(records.size());
            records.push_back(record);
        };
        for (int p = 0; p < 150; ++p) {
            const double angle = uniform(-1.2, 1.2);
            const D_DOT dir{std::cos(angle), std::sin(angle)}, normal{-dir.y, dir.x};
            const D_DOT a{uniform(-0.5, 0.5), uniform(-0.5, 0.5)};
            const double length1 = uniform(0.05, 2.0);
            const double along = uniform(-8.0, 8.0), off = uniform(-1.2, 1.2) * 1e-6 / length1;
            const double theta = std::pow(10.0, uniform(-7.9, -4.0)) * (uniform(0.0, 1.0) < 0.5 ? 1.0 : -1.0);
            const D_DOT e{a.x + along * dir.x + off * normal.x, a.y + along * dir.y + off * normal.y};
            const double length2 = uniform(0.05, 2.0) * (along > 0.0 ? 1.0 : -1.0);
            add(a, D_DOT{a.x + length1 * dir.x, a.y + length1 * dir.y});
            add(e, D_DOT{e.x + length2 * std::cos(angle + theta), e.y + length2 * std::sin(angle + theta)});
            D_DOT crossing;
            if (records.size() >= 2 &&
                zem::IntersectAnalyzeLine(&records[records.size() - 2], &records.back(), &crossing) &&
                std::isfinite(crossing.x) && std::fabs(crossing.x) < 10.0 && std::fabs(crossing.y) < 10.0)
                crossings.push_back(crossing);
        }
        if (crossings.empty()) continue;
        const D_DOT at = crossings[random() % crossings.size()];
        const D_DOT cursor{at.x + uniform(-1e-3, 1e-3), at.y + uniform(-1e-3, 1e-3)};
        zem::NearestCandidate<zem::CrossingPair> plain;
        for (std::size_t i = 0; i < records.size(); ++i) {
            for (std::size_t j = i + 1; j < records.size(); ++j) {
                D_DOT crossing;
                if (!zem::IntersectAnalyzeLine(&records[i], &records[j], &crossing)) continue;
                plain.Offer(zem::CalcDotDistance(&crossing, &cursor),
                            zem::CrossingPair{&records[i], &records[j], crossing});
            }
        }
        for (const double dAperture : {uniform(0.001, 0.5), 3.0}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", aperture " + std::to_string(dAperture));
            zem::CrossingSearch search;
            for (const CZemAnalyzeLine& record : records) search.First().AddRecord(&record);
            zem::CrossingPair winner;
            const bool bFound = search.FindNearest(zem::CrossingPairs::kWithinFirst, &cursor, dAperture, &winner);
            ASSERT_EQ(bFound, plain.IsInside(dAperture));
            if (!bFound) continue;
            ++nSnapped;
            EXPECT_EQ(winner.pFirst->m_lSection, plain.Best().pFirst->m_lSection);
            EXPECT_EQ(winner.pSecond->m_lSection, plain.Best().pSecond->m_lSection);
            EXPECT_EQ(Bits(winner.position.x), Bits(plain.Best().position.x));
            EXPECT_EQ(Bits(winner.position.y), Bits(plain.Best().position.y));
        }
    }
    EXPECT_GT(nSnapped, 150);
}

}  // namespace
