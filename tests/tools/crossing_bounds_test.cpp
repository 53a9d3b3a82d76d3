// The bounds the searches prune with, each against the unpruned computation
// it stands in for, over seeded random cases: a bound may keep too much,
// never too little. The end-to-end comparison with the unpruned tools is the
// differential test (tests/differential); here each bound is caught alone.
//
// For a pair whose crossing the kernel computes at distance d from the
// cursor, at the radius d (the tightest at which the pair must be tested):
// - each record's reach in its kernel role is at most d;
// - the screen does not put either record out of reach in its role;
// - a first pass that knows no partner term and leaves the second line out
//   sees it again in the check made with the final term;
// and over polylines and partner lines, ScreenSegments keeps every segment
// of a pair within the radius. The usable-length test is SetAnalyzeLine's,
// and the vertex, midpoint and foot prefilters never skip a candidate whose
// distance is below the aperture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemNearest.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHalfTurn = 3.141592653589793;
constexpr std::uint64_t kSeed = 20270113;
constexpr int kTrials = 30000;  // per shape of case

// Where the tight and the fragile corners of the bounds are.
enum class Shape { Random, NearHorizontal, NearVertical, NearParallel, Steep, Huge, Tiny };
const Shape kShapes[] = {Shape::Random, Shape::NearHorizontal, Shape::NearVertical, Shape::NearParallel,
                         Shape::Steep,  Shape::Huge,           Shape::Tiny};

const char* Name(Shape shape) {
    switch (shape) {
        case Shape::Random:
            return "random";
        case Shape::NearHorizontal:
            return "near horizontal";
        case Shape::NearVertical:
            return "near vertical";
        case Shape::NearParallel:
            return "near parallel";
        case Shape::Steep:
            return "steep";
        case Shape::Huge:
            return "huge";
        case Shape::Tiny:
            return "tiny";
    }
    return "?";
}

// Records through points near a cursor, of one shape.
class Cases {
public:
    explicit Cases(Shape shape) : m_shape(shape), m_random(kSeed + static_cast<std::uint64_t>(shape)) {}

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    double Exp10(double lo, double hi) { return std::pow(10.0, Uniform(lo, hi)); }
    bool Coin() { return std::uniform_int_distribution<int>(0, 1)(m_random) == 1; }
    double Sign() { return Coin() ? 1.0 : -1.0; }

    // A cursor and the magnitude of the coordinates around it.
    void NewCursor() {
        switch (m_shape) {
            case Shape::Huge:
                m_scale = Exp10(100, 150);
                break;
            case Shape::Tiny:
                m_scale = Exp10(-160, -140);
                break;
            case Shape::Steep:
                m_scale = Exp10(0, 150);
                break;
            default:
                m_scale = Exp10(-4, 8);
        }
        cursor = D_DOT{Uniform(-m_scale, m_scale), Uniform(-m_scale, m_scale)};
    }
    // A point at most the scale from the cursor, often much nearer.
    D_DOT Near() {
        const double r = m_scale * Exp10(-14, 0);
        const double a = Uniform(0.0, 2 * kHalfTurn);
        return D_DOT{cursor.x + r * std::cos(a), cursor.y + r * std::sin(a)};
    }
    // A direction of a record (not of unit length).
    D_DOT Direction() {
        switch (m_shape) {
            case Shape::NearHorizontal:  // where the screen is tightest
                return D_DOT{Sign(), Coin() ? 0.0 : Sign() * Exp10(-16, -9)};
            case Shape::NearVertical:
                return D_DOT{Sign() * Exp10(-12, -6), 1.0};
            case Shape::Steep:
                return D_DOT{Sign() * Exp10(-140, -17), 1.0};
            default: {
                const double a = Uniform(0.0, 2 * kHalfTurn);
                return D_DOT{std::cos(a), std::sin(a)};
            }
        }
    }
    // The direction of its partner: nearly the same, or any.
    D_DOT PartnerDirection(const D_DOT& first) {
        if (m_shape == Shape::NearParallel) {
            const double a = std::atan2(first.y, first.x) + Sign() * Exp10(-7, -3);
            return D_DOT{std::cos(a), std::sin(a)};
        }
        if (m_shape == Shape::NearHorizontal || m_shape == Shape::NearVertical || m_shape == Shape::Steep) {
            const double a = Uniform(0.0, 2 * kHalfTurn);
            return Coin() ? Direction() : D_DOT{std::cos(a), std::sin(a)};
        }
        return Direction();
    }

    // A record through (or, past its ends, in line with) q, of a random kind.
    // Tiny coordinates get records of ordinary length, which the kernel can
    // use; steep ones are long enough not to be vertical.
    CZemAnalyzeLine Record(const D_DOT& q, const D_DOT& dir) {
        const double dNorm = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        double dBase = m_shape == Shape::Tiny ? 1.0 : m_scale;
        if (std::fabs(dir.x) > 0.0) dBase = std::max(dBase, 1e-7 * dNorm / std::fabs(dir.x));
        const double dLength = dBase * Exp10(-3, 1) / dNorm;  // per unit of dir
        const double t = Uniform(-1.2, 0.2) * dLength;
        const D_DOT start{q.x + t * dir.x, q.y + t * dir.y};
        const D_DOT end{start.x + dLength * dir.x, start.y + dLength * dir.y};
        CZemAnalyzeLine record;
        zem::SetAnalyzeLine(&start, &end, Coin() ? ANALYZELINE_SEGMENT : ANALYZELINE_LINE, &record);
        return record;
    }

    // Where the cursor goes once the crossing is known: it stays; or it moves
    // onto the computed crossing, within a few roundings of it (there the
    // errors the bounds allow for are all there is); or off it across one of
    // the records, so that the record's line passes as far from the cursor as
    // the crossing does (there a reach is as tight as it gets).
    void PlaceCursor(const D_DOT& crossing, const CZemAnalyzeLine& first, const CZemAnalyzeLine& second) {
        const int nWhere = std::uniform_int_distribution<int>(0, 2)(m_random);
        if (nWhere == 0) return;
        if (nWhere == 1) {
            const double r = (std::fabs(crossing.x) + std::fabs(crossing.y)) * 0x1p-52 * Exp10(0, 8);
            const double a = Uniform(0.0, 2 * kHalfTurn);
            cursor = D_DOT{crossing.x + r * std::cos(a), crossing.y + r * std::sin(a)};
            return;
        }
        const CZemAnalyzeLine& across = Coin() ? first : second;
        const double dx = across.m_dotEnd.x - across.m_dotStart.x;
        const double dy = across.m_dotEnd.y - across.m_dotStart.y;
        const double dNorm = std::sqrt(dx * dx + dy * dy);
        const double r = Sign() * m_scale * Exp10(-14, 0);
        cursor = D_DOT{crossing.x - r * dy / dNorm, crossing.y + r * dx / dNorm};
    }

    D_DOT cursor{0.0, 0.0};

private:
    Shape m_shape;
    std::mt19937_64 m_random;
    double m_scale = 1.0;
};

// What the bounds know of one record.
struct Bounds {
    zem::CarrierTerms terms;
    double dFirstReach = 0.0;
    double dWeight = 0.0;
};

Bounds Measure(const CZemAnalyzeLine& record, const D_DOT& cursor) {
    Bounds bounds;
    bounds.terms = zem::MeasureCarrier(record.m_dotStart, record.m_dotEnd);
    zem::CrossingReach(cursor).Measure(bounds.terms, &bounds.dFirstReach, &bounds.dWeight);
    return bounds;
}

// The partner term a second line gets from its first line.
double PartnerTermOf(const zem::CarrierTerms& firstLine) {
    if (firstLine.bVertical) return zem::CrossingReach::PartnerTerm(0.0, 0.0);
    return zem::CrossingReach::PartnerTerm(std::fabs(firstLine.dIntercept), std::fabs(firstLine.dSlope));
}

// The screen measures non-vertical carriers with a finite k and b; others it
// keeps (vertical) or leaves to the reach (not finite).
bool Screened(const zem::CarrierTerms& terms) { return !terms.bVertical && terms.bFinite; }

TEST(CrossingBounds, EveryBoundKeepsAPairAtTheDistanceTheKernelComputes) {
    int nCheckedAll = 0;
    for (Shape shape : kShapes) {
        SCOPED_TRACE(Name(shape));
        Cases cases(shape);
        int nPairs = 0, nChecked = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            cases.NewCursor();
            const D_DOT q = cases.Near();
            const D_DOT dir = cases.Direction();
            const CZemAnalyzeLine first = cases.Record(q, dir);
            const CZemAnalyzeLine second = cases.Record(q, cases.PartnerDirection(dir));
            D_DOT crossing;
            if (!zem::IntersectAnalyzeLine(&first, &second, &crossing)) continue;
            cases.PlaceCursor(crossing, first, second);
            const double d = zem::CalcDotDistance(&crossing, &cases.cursor);
            if (!(d > 0.0 && d <= zem::kNoCandidateDistance)) continue;  // a radius the search may have

            const bool bFirstIsCarrier = zem::KernelTakesFirstAsCarrier(first.m_nKind, second.m_nKind);
            const Bounds l1 = Measure(bFirstIsCarrier ? first : second, cases.cursor);
            const Bounds l2 = Measure(bFirstIsCarrier ? second : first, cases.cursor);
            if (l1.terms.bSteep || l2.terms.bSteep) continue;  // the bounds are off for the call then
            ++nPairs;
            const std::string where = "trial " + std::to_string(trial);

            // The reaches.
            const double dPartner = PartnerTermOf(l1.terms);
            const double dSecondReach = zem::CrossingReach::SecondReach(l2.dFirstReach, l2.dWeight, dPartner);
            ASSERT_LE(l1.dFirstReach, d) << "first line's reach, " << where;
            ASSERT_LE(dSecondReach, d) << "second line's reach, " << where;

            // The screen, at the radius d.
            const zem::CarrierScreen screen(cases.cursor, d);
            const double dGap1 = Screened(l1.terms) ? screen.Gap(l1.terms.dSlope, l1.terms.dIntercept) : -kInf;
            const double dGap2 = Screened(l2.terms) ? screen.Gap(l2.terms.dSlope, l2.terms.dIntercept) : -kInf;
            ASSERT_FALSE(dGap1 > 0.0) << "first line screened out, " << where;
            ASSERT_FALSE(dGap2 > zem::CarrierScreen::SecondRoleAllowance(dPartner, l2.terms.dSlope))
                << "second line screened out, " << where;

            // A first pass that knows no partner term keeps the second line
            // only when it reaches as a first line; otherwise the check with
            // the final term must see it.
            const bool bScreenedOut = dGap2 > 0.0;
            if (!bScreenedOut && l2.dFirstReach <= d) continue;
            ++nChecked;
            const bool bSeen =
                bScreenedOut
                    ? dGap2 <= zem::CarrierScreen::SecondRoleAllowance(dPartner, l2.terms.dSlope)
                    : (l2.dFirstReach - d) / l2.dWeight <=
                          -zem::CrossingReach::SecondReach(0.0, 1.0, dPartner) * (1.0 + zem::kSecondRoleCheckSlack);
            ASSERT_TRUE(bSeen) << (bScreenedOut ? "screened out" : "measured out") << " and not seen again, " << where;
        }
        EXPECT_GT(nPairs, kTrials / 4) << "the cases must cross";
        nCheckedAll += nChecked;
    }
    EXPECT_GT(nCheckedAll, 0) << "some second lines must need the check";
}

TEST(CrossingBounds, ScreenSegmentsKeepsEverySegmentOfAPairWithinTheRadius) {
    for (Shape shape : kShapes) {
        SCOPED_TRACE(Name(shape));
        Cases cases(shape);
        int nKeptByNeed = 0;
        for (int trial = 0; trial < kTrials / 300; ++trial) {
            cases.NewCursor();
            // A polyline wandering about the cursor, with repeated vertices,
            // and tracking lines near it.
            std::vector<D_DOT> dots;
            for (int i = 0; i < 40; ++i) {
                const CZemAnalyzeLine record = cases.Record(cases.Near(), cases.Direction());
                dots.push_back(record.m_dotStart);
                if (cases.Uniform(0, 1) < 0.1) dots.push_back(record.m_dotStart);
                dots.push_back(record.m_dotEnd);
            }
            std::vector<CZemAnalyzeLine> lines;
            for (int i = 0; i < 8; ++i) {
                CZemAnalyzeLine line = cases.Record(cases.Near(), cases.Direction());
                line.m_nKind = ANALYZELINE_LINE;
                lines.push_back(line);
            }
            const long n = static_cast<long>(dots.size());
            std::vector<CZemAnalyzeLine> segments(static_cast<std::size_t>(n - 1));
            for (long i = 0; i + 1 < n; ++i) {
                zem::SetAnalyzeLine(&dots[static_cast<std::size_t>(i)], &dots[static_cast<std::size_t>(i) + 1],
                                    ANALYZELINE_SEGMENT, &segments[static_cast<std::size_t>(i)]);
            }

            // Every pair's distance, unpruned: segment with line (the line is
            // the first line), and segment i with a later segment j (i first).
            struct Need {
                double dSecondRole = kInf;  // least distance of a pair it is the second line of
                double dFirstRole = kInf;   // ... the first line of
            };
            std::vector<Need> needs(segments.size());
            std::vector<double> distances;
            auto distance = [&](const CZemAnalyzeLine& a, const CZemAnalyzeLine& b) {
                D_DOT crossing;
                if (!zem::IntersectAnalyzeLine(&a, &b, &crossing)) return kInf;
                const double d = zem::CalcDotDistance(&crossing, &cases.cursor);
                if (d <= zem::kNoCandidateDistance) distances.push_back(d);
                return d;
            };
            for (std::size_t i = 0; i < segments.size(); ++i) {
                for (const CZemAnalyzeLine& line : lines)
                    needs[i].dSecondRole = std::min(needs[i].dSecondRole, distance(segments[i], line));
                for (std::size_t j = i + 1; j < segments.size(); ++j) {
                    const double d = distance(segments[i], segments[j]);
                    needs[i].dFirstRole = std::min(needs[i].dFirstRole, d);
                }
            }
            if (distances.empty()) continue;
            // Radii at the distances of pairs, and between them.
            std::sort(distances.begin(), distances.end());
            for (const double dRadius : {distances.front(), distances[distances.size() / 2], distances.back() * 2}) {
                if (!(dRadius > 0.0) || !std::isfinite(dRadius)) continue;
                // The partner term of the lines that can be first lines within the radius.
                double dIntercept = 0.0, dSlope = 0.0;
                bool bSteep = false;
                for (const CZemAnalyzeLine& line : lines) {
                    const Bounds bounds = Measure(line, cases.cursor);
                    bSteep = bSteep || bounds.terms.bSteep;
                    if (bounds.dFirstReach <= dRadius && !bounds.terms.bVertical) {
                        dIntercept = std::max(dIntercept, std::fabs(bounds.terms.dIntercept));
                        dSlope = std::max(dSlope, std::fabs(bounds.terms.dSlope));
                    }
                }
                const double dPartner = zem::CrossingReach::PartnerTerm(dIntercept, dSlope);
                std::vector<long> kept(static_cast<std::size_t>(n));
                double dMinGap = kInf, dMaxSlope = 0.0;
                const long nKept = zem::ScreenSegments(dots.data(), n, zem::CarrierScreen(cases.cursor, dRadius),
                                                       zem::CarrierScreen::SecondRoleUlps(dPartner), kept.data(),
                                                       &dMinGap, &dMaxSlope);
                if (bSteep || dMaxSlope >= zem::kSteepSlope) continue;  // the bounds are off for the call
                kept.resize(static_cast<std::size_t>(nKept));
                for (std::size_t i = 0; i < segments.size(); ++i) {
                    if (!(needs[i].dSecondRole <= dRadius || needs[i].dFirstRole <= dRadius)) continue;
                    const zem::CarrierTerms terms = zem::MeasureCarrier(segments[i].m_dotStart, segments[i].m_dotEnd);
                    if (terms.bSteep) continue;
                    ++nKeptByNeed;
                    EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), static_cast<long>(i)))
                        << "segment " << i << " of trial " << trial << " at radius " << dRadius;
                }
            }
        }
        EXPECT_GT(nKeptByNeed, 0) << "the cases must have pairs within the radius";
    }
}

TEST(CrossingBounds, TheUsableLengthTestIsTheBuildersOwn) {
    std::mt19937_64 random(kSeed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int nUsable = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        // Lengths within a few per mille of kMinLineLength, where the square
        // root decides.
        const double dLength = zem::kMinLineLength * (1.0 + 0.003 * unit(random));
        const double dAngle = 4.0 * unit(random);
        const D_DOT start{1e-3 * unit(random), 1e-3 * unit(random)};
        const D_DOT end{start.x + dLength * std::cos(dAngle), start.y + dLength * std::sin(dAngle)};
        CZemAnalyzeLine record;
        const bool bUsable = zem::SetAnalyzeLine(&start, &end, ANALYZELINE_SEGMENT, &record) != 0;
        nUsable += bUsable ? 1 : 0;
        ASSERT_EQ(zem::IsUsableSegment(start, end), bUsable) << "trial " << trial;
    }
    EXPECT_GT(nUsable, 0);
    EXPECT_LT(nUsable, kTrials);
}

TEST(CrossingBounds, TheVertexAndFootPrefiltersNeverSkipACandidateInsideTheAperture) {
    for (Shape shape : kShapes) {
        SCOPED_TRACE(Name(shape));
        Cases cases(shape);
        int nFeet = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            cases.NewCursor();
            const CZemAnalyzeLine record = cases.Record(cases.Near(), cases.Direction());

            // A vertex (or midpoint) at the record's start, in the smallest
            // aperture it lies inside of: the next double above its distance.
            const D_DOT vertex = record.m_dotStart;
            const double d = zem::CalcDotDistance(&vertex, &cases.cursor);
            const double dx = cases.cursor.x - vertex.x;
            const double dy = cases.cursor.y - vertex.y;
            if (std::isfinite(d)) {
                ASSERT_FALSE(dx * dx + dy * dy > zem::SquaredReach(std::nextafter(d, kInf)))
                    << "vertex, trial " << trial;
            }

            // The foot on the segment, when it lies on it.
            const D_DOT segment[2] = {record.m_dotStart, record.m_dotEnd};
            D_DOT foot;
            if (zem::CalcLineFoot(segment, cases.cursor.x, cases.cursor.y, &foot) != 1) continue;
            const double dFoot = zem::CalcDotDistance(&foot, &cases.cursor);
            if (!std::isfinite(dFoot)) continue;
            ++nFeet;
            const double dReach = zem::AxisReach(std::nextafter(dFoot, kInf));
            const bool bAlongX = std::fabs(segment[0].y - segment[1].y) < zem::kAxisTolerance;
            const double dLow = bAlongX ? std::min(segment[0].x, segment[1].x) : std::min(segment[0].y, segment[1].y);
            const double dHigh = bAlongX ? std::max(segment[0].x, segment[1].x) : std::max(segment[0].y, segment[1].y);
            const double dCursor = bAlongX ? cases.cursor.x : cases.cursor.y;
            ASSERT_FALSE(dCursor < dLow - dReach || dCursor > dHigh + dReach) << "foot, trial " << trial;
        }
        EXPECT_GT(nFeet, 0);
    }
}

}  // namespace
