// The side bound of pairs of segment records (tools/ZemSegmentPairs.h)
// against the kernel: for every pair the kernel crosses at a computed
// distance d from the cursor, the bound prepared at radius d must not put the
// pair beyond it. The tight cases are built on purpose: a second segment
// nearly parallel to the first line (just above the kernel's parallel test)
// with an end inside the side tolerance of it, so that the crossing lies far
// along x from the segment, at the cursor; beside them random pairs, short
// first segments, steep and huge ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "geometry/ZemCarrierTerms.h"
#include "tools/ZemSegmentPairs.h"

namespace {

constexpr int kTrials = 40000;

class Random {
public:
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }

private:
    std::mt19937_64 m_engine;
};

struct PairCase {
    D_DOT a, b, e, g;  // first segment A-B (its line), second segment E-G
};

// A second segment at a small angle to the first line, its end E within the
// side tolerance of it, reaching away from the crossing of the two lines.
PairCase NearlyParallel(Random& rng) {
    const double scale = std::pow(10.0, rng.Uniform(-3.0, 4.0));
    const double angle = rng.Uniform(-1.2, 1.2);
    const D_DOT dir{std::cos(angle), std::sin(angle)};
    const D_DOT normal{-dir.y, dir.x};
    const D_DOT origin{rng.Uniform(-50.0, 50.0) * scale, rng.Uniform(-50.0, 50.0) * scale};
    const double length1 = rng.Uniform(0.01, 3.0) * scale;
    PairCase c;
    c.a = origin;
    c.b = D_DOT{origin.x + length1 * dir.x, origin.y + length1 * dir.y};
    // E at a distance of up to the side tolerance over |AB| from the line.
    const double along = rng.Uniform(-20.0, 20.0) * scale;
    const double off = rng.Uniform(-1.5, 1.5) * 1e-6 / length1;
    c.e = D_DOT{origin.x + along * dir.x + off * normal.x, origin.y + along * dir.y + off * normal.y};
    const double theta = std::pow(10.0, rng.Uniform(-7.9, -3.0)) * (rng.Int(0, 1) == 0 ? 1.0 : -1.0);
    const D_DOT dir2{std::cos(angle + theta), std::sin(angle + theta)};
    const double length2 = rng.Uniform(0.01, 3.0) * scale * (rng.Int(0, 1) == 0 ? 1.0 : -1.0);
    c.g = D_DOT{c.e.x + length2 * dir2.x, c.e.y + length2 * dir2.y};
    return c;
}

PairCase Generic(Random& rng) {
    const double scale = std::pow(10.0, rng.Uniform(-6.0, 9.0));
    auto point = [&] { return D_DOT{rng.Uniform(-1.0, 1.0) * scale, rng.Uniform(-1.0, 1.0) * scale}; };
    PairCase c{point(), point(), point(), point()};
    switch (rng.Int(0, 3)) {
        case 0:  // a short first segment: a wide side tolerance
            c.b = D_DOT{c.a.x + rng.Uniform(-1.0, 1.0) * 1e-7 * scale, c.a.y + rng.Uniform(-1.0, 1.0) * 1e-7 * scale};
            break;
        case 1:  // steep
            c.b.x = c.a.x + rng.Uniform(-1.0, 1.0) * 1e-6 * scale;
            break;
        default:
            break;
    }
    return c;
}

TEST(SegmentPairs, NoPairTheKernelCrossesWithinTheRadiusIsBeyondIt) {
    Random rng(20271231);
    long nChecked = 0, nTight = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const bool bTight = trial % 2 == 0;
        const PairCase c = bTight ? NearlyParallel(rng) : Generic(rng);
        CZemAnalyzeLine first, second;
        if (!zem::SetAnalyzeLine(&c.a, &c.b, ANALYZELINE_SEGMENT, &first)) continue;
        if (!zem::SetAnalyzeLine(&c.e, &c.g, ANALYZELINE_SEGMENT, &second)) continue;
        D_DOT crossing;
        if (!zem::IntersectAnalyzeLine(&first, &second, &crossing)) continue;
        if (!std::isfinite(crossing.x) || !std::isfinite(crossing.y)) continue;
        // Cursors at and around the crossing, the radius exactly the distance.
        for (int k = 0; k < 3; ++k) {
            const double r = k == 0 ? 0.0 : std::pow(10.0, rng.Uniform(-9.0, 1.0)) * std::fabs(crossing.x - c.e.x);
            const double w = rng.Uniform(0.0, 6.283185307179586);
            const D_DOT cursor{crossing.x + r * std::cos(w), crossing.y + r * std::sin(w)};
            const double d = zem::CalcDotDistance(&crossing, &cursor);
            zem::SegmentPairBound bound;
            if (!bound.Prepare({&first, &second}, cursor, d)) continue;
            ASSERT_FALSE(zem::SegmentPairBound::Beyond(bound.Terms(0), bound.Terms(1)))
                << "trial " << trial << ": A (" << c.a.x << ", " << c.a.y << ") B (" << c.b.x << ", " << c.b.y
                << ") E (" << c.e.x << ", " << c.e.y << ") G (" << c.g.x << ", " << c.g.y << "), distance " << d;
            ++nChecked;
            // A crossing far along x from the second segment: the case the
            // side tolerance makes.
            const double gap = std::min(std::fabs(crossing.x - c.e.x), std::fabs(crossing.x - c.g.x));
            const bool bOutside = (crossing.x - c.e.x) * (crossing.x - c.g.x) > 0.0;
            if (bTight && bOutside && gap > 10.0 * (d + 1e-300)) ++nTight;
        }
    }
    EXPECT_GT(nChecked, kTrials);
    EXPECT_GT(nTight, kTrials / 20);  // the tight cases are there
}

// The bound is not used where a magnitude could overflow its terms, nor for
// records that are not segments.
TEST(SegmentPairs, RefusedBeyondItsRange) {
    const D_DOT a{0.0, 0.0}, b{1.0, 1.0}, huge{1e200, 0.0};
    CZemAnalyzeLine segment, far, line;
    ASSERT_TRUE(zem::SetAnalyzeLine(&a, &b, ANALYZELINE_SEGMENT, &segment));
    ASSERT_TRUE(zem::SetAnalyzeLine(&a, &huge, ANALYZELINE_SEGMENT, &far));
    ASSERT_TRUE(zem::SetAnalyzeLine(&a, &b, ANALYZELINE_LINE, &line));
    zem::SegmentPairBound bound;
    const D_DOT cursor{0.5, 0.5};
    EXPECT_TRUE(bound.Prepare({&segment, &segment}, cursor, 1.0));
    EXPECT_FALSE(bound.Prepare({&segment, &far}, cursor, 1.0));
    EXPECT_FALSE(bound.Prepare({&segment, &line}, cursor, 1.0));
}

// The terms from a carrier and an x range alone are the exact terms or
// looser: the same slope, the same gap (no larger from the index's floats),
// no smaller slack, so Beyond holds for them
// only where it holds for the exact ones.
TEST(SegmentPairs, TermsFromTheCarrierAreNeverTighter) {
    Random rng(20261231);
    int nCompared = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const PairCase c = trial % 2 == 0 ? NearlyParallel(rng) : Generic(rng);
        const D_DOT cursor{c.e.x + rng.Uniform(-2.0, 2.0), c.e.y + rng.Uniform(-2.0, 2.0)};
        for (const auto& [a, z] : {std::pair<D_DOT, D_DOT>{c.a, c.b}, std::pair<D_DOT, D_DOT>{c.g, c.e}}) {
            const zem::CarrierTerms carrier = zem::MeasureCarrier(a, z);
            if (carrier.bVertical || !carrier.bFinite) continue;
            double m = std::fabs(cursor.x);
            for (const double v : {a.x, a.y, z.x, z.y}) m = std::max(m, std::fabs(v));
            const double dLoss = zem::SegmentPairBound::GapLoss(cursor, 0.5);
            const zem::SideTerms exact = zem::SegmentPairBound::TermsOf(a, z, carrier, m, cursor, dLoss);
            // The exact range, and the range as the carrier index keeps it.
            const double xlo = std::min(a.x, z.x), xhi = std::max(a.x, z.x), dx = std::fabs(z.x - a.x);
            const float flo = std::nextafter(static_cast<float>(xlo), -HUGE_VALF);
            const float fhi = std::nextafter(static_cast<float>(xhi), HUGE_VALF);
            const float fdx = std::nextafter(static_cast<float>(dx), 0.0f);
            for (const bool bFloats : {false, true}) {
                const zem::SideTerms bound =
                    bFloats ? zem::SegmentPairBound::TermsBound(carrier.dSlope, carrier.dIntercept,
                                                                static_cast<double>(flo), static_cast<double>(fhi),
                                                                static_cast<double>(fdx), m, cursor, dLoss)
                            : zem::SegmentPairBound::TermsBound(carrier.dSlope, carrier.dIntercept, xlo, xhi, dx, m,
                                                                cursor, dLoss);
                ASSERT_EQ(bound.bLine, exact.bLine);
                if (!exact.bLine) continue;
                ++nCompared;
                EXPECT_EQ(bound.dSlope, exact.dSlope);
                if (bFloats)
                    EXPECT_LE(bound.dGap, exact.dGap);
                else
                    EXPECT_EQ(bound.dGap, exact.dGap);
                EXPECT_GE(bound.dOwnSlack, exact.dOwnSlack);
                EXPECT_GE(bound.dSideSlack, exact.dSideSlack);
            }
        }
    }
    EXPECT_GT(nCompared, kTrials);
}

// Where both ends of the second segment are said to lie on one side of the
// first line, the kernel refuses the pair; ends placed just beyond the side
// tolerance and the slacks are decided both ways.
TEST(SegmentPairs, BothEndsOnOneSideOnlyWhereTheKernelRefuses) {
    Random rng(20261232);
    int nSaid = 0, nRefused = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        PairCase c = trial % 2 == 0 ? NearlyParallel(rng) : Generic(rng);
        if (trial % 4 == 1) {
            // Both ends a hair off the first line, on one side or on two.
            const double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y, len = std::hypot(dx, dy);
            const D_DOT normal{-dy / len, dx / len};
            for (D_DOT* p : {&c.e, &c.g}) {
                const double t = rng.Uniform(-3.0, 3.0);
                const double off = rng.Uniform(-3.0, 3.0) * 1e-6 / len;
                *p = D_DOT{c.a.x + t * dx + off * normal.x, c.a.y + t * dy + off * normal.y};
            }
        }
        CZemAnalyzeLine first, second;
        if (!zem::SetAnalyzeLine(&c.a, &c.b, ANALYZELINE_SEGMENT, &first) ||
            !zem::SetAnalyzeLine(&c.e, &c.g, ANALYZELINE_SEGMENT, &second))
            continue;
        const zem::CarrierTerms carrier = zem::MeasureCarrier(c.a, c.b);
        double m = 0.0;
        for (const D_DOT& p : {c.a, c.b, c.e, c.g}) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
        const D_DOT cursor{c.e.x, c.e.y};
        const zem::SideTerms terms = zem::SegmentPairBound::TermsOf(c.a, c.b, carrier, m, cursor, 0.0);
        if (!zem::SegmentPairBound::BothEndsOnOneSide(terms, carrier.dIntercept, c.e, c.g, m)) continue;
        ++nSaid;
        D_DOT crossing;
        if (!zem::IntersectAnalyzeLine(&first, &second, &crossing)) ++nRefused;
    }
    EXPECT_EQ(nRefused, nSaid);
    EXPECT_GT(nSaid, kTrials / 10);
}

}  // namespace
