// The crossings of one indexed polyline's segments with one another, against
// testing every pair in the enumeration order: the same success, the same
// pair, the same position to the last bit, for shapes that reach each of the
// search's cases (segments near the cursor and away from it, nearly
// parallel segments whose ends lie within the side tolerance of one
// another's lines, equal slopes, slopes either side of 0, segments repeated
// exactly, vertical segments, repeated vertices, steep segments) and
// apertures from tiny to beyond the side bound's range; and an earlier
// vertical segment crossing either of the sloped segments near the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "model/ZemCarrierIndex.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemNearest.h"
#include "tools/ZemSelfCrossings.h"

namespace {

constexpr double kTurn = 6.283185307179586;
constexpr int kScenes = 5;
constexpr int kCursors = 10;

std::uint64_t Bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

CZemSnapBaseLine* Tag(const std::vector<D_DOT>& dots) {
    return reinterpret_cast<CZemSnapBaseLine*>(const_cast<D_DOT*>(dots.data()));
}

// Every usable segment as a record, in vertex order.
std::vector<CZemAnalyzeLine> Records(const std::vector<D_DOT>& dots) {
    std::vector<CZemAnalyzeLine> out;
    for (std::size_t i = 0; i + 1 < dots.size(); ++i) {
        CZemAnalyzeLine record;
        if (!zem::SetAnalyzeLine(&dots[i], &dots[i + 1], ANALYZELINE_SEGMENT, &record)) continue;
        record.m_pSnapLine = Tag(dots);
        record.m_lSection = static_cast<long>(i);
        out.push_back(record);
    }
    return out;
}

// The plain computation: every pair i < j, the first strictly nearest.
zem::NearestCandidate<zem::CrossingPair> Plain(const std::vector<CZemAnalyzeLine>& records, const D_DOT& cursor) {
    zem::NearestCandidate<zem::CrossingPair> nearest;
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            D_DOT crossing;
            if (!zem::IntersectAnalyzeLine(&records[i], &records[j], &crossing)) continue;
            nearest.Offer(zem::CalcDotDistance(&crossing, &cursor),
                          zem::CrossingPair{&records[i], &records[j], crossing});
        }
    }
    return nearest;
}

using Random = std::mt19937_64;
double Uniform(Random& random, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }

// The shapes, each a polyline of a few hundred vertices.
struct Shape {
    const char* name;
    std::function<std::vector<D_DOT>(Random&)> make;
};

std::vector<D_DOT> WindingRows(Random& random) {
    std::vector<D_DOT> dots;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 30; ++col) {
            const int x = row % 2 == 0 ? col : 29 - col;
            dots.push_back(D_DOT{x + Uniform(random, -0.2, 0.2), row + Uniform(random, -0.1, 0.1)});
        }
    return dots;
}

std::vector<D_DOT> RandomWalk(Random& random) {
    std::vector<D_DOT> dots{D_DOT{0.0, 0.0}};
    for (int v = 0; v < 300; ++v) {
        D_DOT p = dots.back();
        switch (random() % 8) {
            case 0:
                p.y += Uniform(random, -2.0, 2.0);  // vertical
                break;
            case 1:
                p.x += Uniform(random, -2.0, 2.0);  // horizontal
                break;
            case 2:
                break;  // a repeated vertex
            case 3:
                p.x += Uniform(random, -1e-9, 1e-9);  // nearly vertical, steep
                p.y += Uniform(random, 0.5, 1.0);
                break;
            default: {
                const double a = Uniform(random, 0.0, kTurn);
                p = D_DOT{p.x + 1.5 * std::cos(a), p.y + 1.5 * std::sin(a)};
            }
        }
        dots.push_back(p);
    }
    return dots;
}

// A slowly turning curve: consecutive and near segments nearly parallel.
std::vector<D_DOT> SlowCurve(Random& random) {
    std::vector<D_DOT> dots;
    const double turn = std::pow(10.0, Uniform(random, -7.5, -3.0));
    double a = Uniform(random, -1.0, 1.0);
    D_DOT p{0.0, 0.0};
    for (int v = 0; v < 300; ++v) {
        dots.push_back(p);
        p = D_DOT{p.x + 0.3 * std::cos(a), p.y + 0.3 * std::sin(a)};
        a += turn * (random() % 3 == 0 ? -1.0 : 1.0);
    }
    return dots;
}

// Pairs of a segment and a nearly parallel later one whose start lies within
// the side tolerance of the first's line, far along it: crossings far from
// the later segment (the side bound's tight case), joined into one polyline.
// Directions within dSpread of dAngle either way.
std::vector<D_DOT> FarCrossings(Random& random, double dAngle, double dSpread) {
    std::vector<D_DOT> dots;
    for (int p = 0; p < 60; ++p) {
        const double angle = dAngle + Uniform(random, -dSpread, dSpread);
        const D_DOT dir{std::cos(angle), std::sin(angle)}, normal{-dir.y, dir.x};
        const D_DOT a{Uniform(random, -0.5, 0.5), Uniform(random, -0.5, 0.5)};
        const double length1 = Uniform(random, 0.05, 2.0);
        const double along = Uniform(random, -8.0, 8.0), off = Uniform(random, -1.2, 1.2) * 1e-6 / length1;
        const double theta = std::pow(10.0, Uniform(random, -7.9, -4.0)) * (random() % 2 == 0 ? 1.0 : -1.0);
        const D_DOT e{a.x + along * dir.x + off * normal.x, a.y + along * dir.y + off * normal.y};
        const double length2 = Uniform(random, 0.05, 2.0) * (along > 0.0 ? 1.0 : -1.0);
        dots.push_back(a);
        dots.push_back(D_DOT{a.x + length1 * dir.x, a.y + length1 * dir.y});
        dots.push_back(e);
        dots.push_back(D_DOT{e.x + length2 * std::cos(angle + theta), e.y + length2 * std::sin(angle + theta)});
    }
    return dots;
}

// Two nearly parallel lines (slopes a window apart) traced back and forth
// over integer abscissas: every segment repeated exactly many times, the
// lines crossing away from all of them.
std::vector<D_DOT> Retraced(Random& random) {
    const double k = Uniform(random, -0.5, 0.5), dk = std::pow(10.0, Uniform(random, -7.5, -5.0));
    const double cross = Uniform(random, 4.0, 8.0);
    std::vector<D_DOT> dots;
    for (int pass = 0; pass < 80; ++pass) {
        const double slope = random() % 2 == 0 ? k : k + dk;
        const double x0 = static_cast<double>(random() % 3), x1 = x0 + 1.0 + static_cast<double>(random() % 2);
        for (const double x : {x0, x1}) dots.push_back(D_DOT{x, k * cross + slope * (x - cross)});
    }
    return dots;
}

// A staircase over a grid: only slopes 0 and vertical, many of each equal.
std::vector<D_DOT> Staircase(Random& random) {
    std::vector<D_DOT> dots;
    D_DOT p{0.0, 0.0};
    for (int v = 0; v < 250; ++v) {
        dots.push_back(p);
        const double step = static_cast<double>(random() % 5) - 2.0;
        if (v % 2 == 0)
            p.x += step;
        else
            p.y += step;
    }
    return dots;
}

// Far from the origin (coordinates near 1e7), and scaled to near 1e160
// (beyond the side bound's range, where the general search decides).
std::vector<D_DOT> Moved(Random& random, double dOffset, double dScale) {
    std::vector<D_DOT> dots = WindingRows(random);
    for (D_DOT& p : dots) p = D_DOT{p.x * dScale + dOffset, p.y * dScale - dOffset};
    return dots;
}

const Shape kShapes[] = {
    {"winding rows", WindingRows},
    {"random walk", RandomWalk},
    {"slow curve", SlowCurve},
    {"far crossings", [](Random& r) { return FarCrossings(r, 0.0, 1.2); }},
    // Slopes on either side of 0 (their keys at both ends of the sweep's
    // order) and of 2^-15 (two keys next to each other), many of them
    // within one window.
    {"far crossings about the x axis", [](Random& r) { return FarCrossings(r, 0.0, 1e-8); }},
    {"far crossings about a key's edge", [](Random& r) { return FarCrossings(r, std::atan(0x1p-15), 1e-8); }},
    {"retraced lines", Retraced},
    {"staircase", Staircase},
    {"far from the origin", [](Random& r) { return Moved(r, 1e7, 1.0); }},
    {"beyond the side bound", [](Random& r) { return Moved(r, 0.0, 1e160); }},
};

// Cursors near crossings of random pairs, near vertices and anywhere.
std::vector<D_DOT> Cursors(const std::vector<CZemAnalyzeLine>& records, const std::vector<D_DOT>& dots,
                           Random& random) {
    std::vector<D_DOT> cursors;
    // A convex shape has few crossings: the vertices make up the rest.
    // Half of them near pairs close in the enumeration, where the shapes
    // put their crossings far from one of the two segments.
    for (int nTries = 0; cursors.size() < 8 && nTries < 20000; ++nTries) {
        const std::size_t i = random() % records.size();
        const std::size_t j = nTries % 2 == 0 ? i + 1 + random() % 3 : random() % records.size();
        if (j >= records.size()) continue;
        D_DOT crossing;
        if (i < j && zem::IntersectAnalyzeLine(&records[i], &records[j], &crossing) && std::isfinite(crossing.x) &&
            std::isfinite(crossing.y)) {
            const double r = std::fabs(crossing.x) * 1e-9 + 1e-3;
            cursors.push_back(D_DOT{crossing.x + Uniform(random, -r, r), crossing.y + Uniform(random, -r, r)});
        }
    }
    while (cursors.size() < static_cast<std::size_t>(kCursors)) {
        const D_DOT& v = dots[random() % dots.size()];
        const double r = std::fabs(v.x) * 1e-9 + 0.3;
        cursors.push_back(D_DOT{v.x + Uniform(random, -r, r), v.y + Uniform(random, -r, r)});
    }
    return cursors;
}

TEST(SelfCrossings, OneIndexedPolylineGivesWhatTestingEveryPairGives) {
    Random random(20261231);
    // One unit for every call, as a tool keeps it: what a call leaves in it
    // (its table of members by slope) must not reach the next.
    zem::SelfCrossingSearch self;
    for (const Shape& shape : kShapes) {
        int nSnapped = 0, nHandled = 0;
        for (int scene = 0; scene < kScenes; ++scene) {
            const std::vector<D_DOT> dots = shape.make(random);
            const std::vector<CZemAnalyzeLine> records = Records(dots);
            const zem::CarrierIndex index(dots.data(), static_cast<long>(dots.size()));
            for (const D_DOT& cursor : Cursors(records, dots, random)) {
                const zem::NearestCandidate<zem::CrossingPair> plain = Plain(records, cursor);
                for (const double dAperture : {1e-4, Uniform(random, 0.01, 0.5), 3.0, 1e200}) {
                    SCOPED_TRACE(std::string(shape.name) + ", scene " + std::to_string(scene) + ", aperture " +
                                 std::to_string(dAperture));
                    const bool bExpected = plain.IsInside(dAperture);
                    auto expectWinner = [&](const zem::CrossingPair& winner) {
                        EXPECT_EQ(winner.pFirst->m_lSection, plain.Best().pFirst->m_lSection);
                        EXPECT_EQ(winner.pSecond->m_lSection, plain.Best().pSecond->m_lSection);
                        EXPECT_EQ(winner.pFirst->m_pSnapLine, Tag(dots));
                        EXPECT_EQ(Bits(winner.position.x), Bits(plain.Best().position.x));
                        EXPECT_EQ(Bits(winner.position.y), Bits(plain.Best().position.y));
                    };
                    // The unit itself, where it decides.
                    zem::CrossingPair winner;
                    const double dRadius = std::min(dAperture, zem::kNoCandidateDistance);
                    const auto outcome = index.HasSteep()
                                             ? zem::SelfCrossingSearch::Outcome::kNotHandled
                                             : self.FindNearest(Tag(dots), dots.data(), static_cast<long>(dots.size()),
                                                                index, cursor, dRadius, &winner);
                    if (outcome != zem::SelfCrossingSearch::Outcome::kNotHandled) {
                        ++nHandled;
                        ASSERT_EQ(outcome == zem::SelfCrossingSearch::Outcome::kFound, bExpected);
                        if (bExpected) expectWinner(winner);
                    }
                    // And through the crossing search, which hands it the family.
                    zem::CrossingSearch search;
                    search.First().AddPolyline(Tag(dots), const_cast<D_DOT*>(dots.data()),
                                               static_cast<long>(dots.size()), &index);
                    const bool bFound =
                        search.FindNearest(zem::CrossingPairs::kWithinFirst, &cursor, dAperture, &winner);
                    ASSERT_EQ(bFound, bExpected);
                    if (!bFound) continue;
                    ++nSnapped;
                    expectWinner(winner);
                }
            }
        }
        SCOPED_TRACE(shape.name);
        EXPECT_GT(nSnapped, 20);
        // The unit decides every case but those beyond the side bound's
        // range: the largest aperture, the coordinates near 1e160.
        EXPECT_EQ(nHandled, std::string(shape.name) == "beyond the side bound" ? 0 : kScenes * kCursors * 3);
    }
}

// A small fixture: testing every pair finds segments lFirst and lSecond
// crossing inside the aperture (the fixture has the shape it stands for),
// and the search finds the same pair at the same position, to the bit.
void ExpectTheSearchFindsThePlainWinner(const std::vector<D_DOT>& dots, const D_DOT& cursor, double dAperture,
                                        long lFirst, long lSecond) {
    const std::vector<CZemAnalyzeLine> records = Records(dots);
    const zem::CarrierIndex index(dots.data(), static_cast<long>(dots.size()));
    const zem::NearestCandidate<zem::CrossingPair> plain = Plain(records, cursor);
    ASSERT_TRUE(plain.IsInside(dAperture));
    ASSERT_EQ(plain.Best().pFirst->m_lSection, lFirst);
    ASSERT_EQ(plain.Best().pSecond->m_lSection, lSecond);
    zem::SelfCrossingSearch self;
    zem::CrossingPair winner;
    ASSERT_EQ(
        self.FindNearest(Tag(dots), dots.data(), static_cast<long>(dots.size()), index, cursor, dAperture, &winner),
        zem::SelfCrossingSearch::Outcome::kFound);
    EXPECT_EQ(winner.pFirst->m_lSection, lFirst);
    EXPECT_EQ(winner.pSecond->m_lSection, lSecond);
    EXPECT_EQ(Bits(winner.position.x), Bits(plain.Best().position.x));
    EXPECT_EQ(Bits(winner.position.y), Bits(plain.Best().position.y));
}

// A vertical segment, then three sloped ones near the cursor; the second of
// them crosses the vertical one's line right at the cursor. Mirrored, the
// near segments come to the search in the other order, so the crossing
// segment is once the first and once the second of the two it takes
// together.
TEST(SelfCrossings, AnEarlierVerticalSegmentCrossesEitherNearSegment) {
    for (const double flip : {1.0, -1.0}) {
        SCOPED_TRACE(flip);
        const std::vector<D_DOT> dots{
            {0.0, -flip}, {0.0, flip}, {-0.3, 0.1 * flip}, {0.3, -0.05 * flip}, {0.6, 0.1 * flip}};
        ExpectTheSearchFindsThePlainWinner(dots, D_DOT{1e-4, 0.025 * flip}, 0.5, 0, 2);
        if (HasFatalFailure()) return;
    }
}

// A short segment through the cursor (a large side slack) and, 50 units
// away along x, a segment of nearly its slope whose ends lie within the side
// tolerance of its line: the kernel takes the pair, right at the cursor. The
// far segment's own slack is small, so it is the short one's that must
// widen its window; the two slopes' keys are one apart, either way round.
TEST(SelfCrossings, AShortSegmentWidensTheWindowOfAFarSegmentOfNearlyItsSlope) {
    const double kKeyUnit = 1.0 / zem::kSlopeKeyScale;  // a slope key's width
    const struct {
        double dShortKey, dFarKey;  // k / kKeyUnit
    } cases[] = {{255.51, 255.49}, {255.49, 255.51}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dShortKey);
        const double ks = c.dShortKey * kKeyUnit, kf = c.dFarKey * kKeyUnit;
        // Both lines through the origin; between them a detour far from the
        // cursor.
        const std::vector<D_DOT> dots{{-0.005, -0.005 * ks}, {0.005, 0.005 * ks}, {0.005, 30.0},
                                      {50.0, 30.0},          {50.0, 50.0 * kf},   {51.0, 51.0 * kf}};
        ExpectTheSearchFindsThePlainWinner(dots, D_DOT{0.0005, 0.0002}, 0.01, 0, 4);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
