// The polar lines' windows: every line a window leaves out is one no
// tracking tool could have chosen (checked against each tool's kernel, line
// by line, over seeded scenes of odd steps, tiny to huge coordinates and
// cursors on, near and far from the tracking point), and the tools that use
// them give what walking every line gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "geometry/ZemArcGeometry.h"
#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemCurveCrossings.h"
#include "tools/ZemNearest.h"
#include "tools/ZemPolarWindow.h"
#include "tools/tracking_tool_fixture.h"
#include "tracking/ZemPolarLineView.h"
#include "tracking/ZemTracePointLines.h"

namespace {

using zemtest::AddArc;
using zemtest::TestArc;
using zemtest::TestLine;
using zemtest::tracking::DirectTracking;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class AngleStep {
public:
    explicit AngleStep(double dStep) : m_dSaved(CZemSnapTracePoint::s_dAngleStep) {
        CZemSnapTracePoint::s_dAngleStep = dStep;
    }
    ~AngleStep() { CZemSnapTracePoint::s_dAngleStep = m_dSaved; }
    AngleStep(const AngleStep&) = delete;
    AngleStep& operator=(const AngleStep&) = delete;

private:
    double m_dSaved;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Rng {
    explicit Rng(std::uint32_t seed) : engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    std::mt19937 engine;
};

const double kSteps[] = {1.0, 0.7, 7.0, 90.0, 0.25, 13.3, 45.0};
const double kMagnitudes[] = {1.0, 1e-6, 1e3, 1e7, 1e9, 1e13};

// Where the cursor goes relative to the tracking point P.
// kHuge: so far that the crossing search's reaches overflow.
enum class Place { kOnPoint, kBesidePoint, kNear, kAlongLine, kFar, kHuge };

struct Scene {
    double dStep;
    D_DOT origin;
    D_DOT cursor;
    double dAperture;
    std::string Describe() const {
        char text[256];
        std::snprintf(text, sizeof text, "step %.17g origin (%a, %a) cursor (%a, %a) aperture %a", dStep, origin.x,
                      origin.y, cursor.x, cursor.y, dAperture);
        return text;
    }
};

Scene MakeScene(Rng& rng, Place place) {
    Scene s;
    s.dStep = kSteps[rng.Int(0, static_cast<int>(std::size(kSteps)) - 1)];
    const double m = kMagnitudes[rng.Int(0, static_cast<int>(std::size(kMagnitudes)) - 1)];
    s.origin = D_DOT{rng.Uniform(-m, m), rng.Uniform(-m, m)};
    s.dAperture = m * std::pow(10.0, rng.Uniform(-7.0, -1.0));
    const double a = rng.Int(0, 359) * zem::kPi / 180.0 + rng.Uniform(-1e-3, 1e-3);
    const D_DOT dir{std::cos(a), std::sin(a)};
    const D_DOT normal{-dir.y, dir.x};
    auto at = [&](double t, double off) {
        return D_DOT{s.origin.x + t * dir.x + off * normal.x, s.origin.y + t * dir.y + off * normal.y};
    };
    switch (place) {
        case Place::kOnPoint:
            s.cursor = s.origin;
            break;
        case Place::kBesidePoint:
            s.cursor = at(m * 1e-13, m * 1e-13);
            break;
        case Place::kNear:
            s.cursor = at(s.dAperture * rng.Uniform(0.5, 8.0), s.dAperture * rng.Uniform(-2.0, 2.0));
            break;
        case Place::kAlongLine:
            s.cursor = at(m * rng.Uniform(0.01, 10.0), s.dAperture * rng.Uniform(-1.5, 1.5));
            break;
        case Place::kFar:
            s.cursor = at(m * rng.Uniform(1e2, 1e5), s.dAperture * rng.Uniform(-1.5, 1.5));
            break;
        case Place::kHuge:
            s.cursor = at(rng.Uniform(1e306, 1e307), s.dAperture * rng.Uniform(-1.5, 1.5));
            break;
    }
    return s;
}

// The indices of Records() a window leaves out; checks that the window is
// ascending, without repeats and within range.
std::vector<std::uint32_t> LeftOut(const zem::PolarLineView& view, const D_DOT& cursor, double dReach) {
    std::vector<std::uint32_t> in;
    view.Window(cursor, dReach, &in);
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));
    EXPECT_EQ(std::adjacent_find(in.begin(), in.end()), in.end());
    std::vector<std::uint32_t> out;
    std::size_t k = 0;
    for (std::uint32_t i = 0; i < view.Records().size(); ++i) {
        if (k < in.size() && in[k] == i)
            ++k;
        else
            out.push_back(i);
    }
    EXPECT_EQ(k, in.size()) << "an index past the records";
    return out;
}

// The exact distance from the cursor to the line through a and b, in long
// double (64 bits of mantissa; the margins compared are far wider).
long double LineDistance(const D_DOT& a, const D_DOT& b, const D_DOT& c) {
    const long double dx = static_cast<long double>(b.x) - a.x, dy = static_cast<long double>(b.y) - a.y;
    const long double cross = dx * (static_cast<long double>(c.y) - a.y) - dy * (static_cast<long double>(c.x) - a.x);
    return std::fabs(cross) / std::sqrt(dx * dx + dy * dy);
}

// The kernel's line of a record: x = X0, or y = k x + b with its doubles.
long double KernelLineDistance(const CZemAnalyzeLine& record, const D_DOT& c) {
    const zem::CarrierTerms terms = zem::MeasureCarrier(record.m_dotStart, record.m_dotEnd);
    if (terms.bVertical) return std::fabs(static_cast<long double>(c.x) - terms.dStartX);
    const long double k = terms.dSlope, b = terms.dIntercept;
    return std::fabs(k * c.x + b - c.y) / std::sqrt(1.0L + k * k);
}

// A tracking point at origin with its polar lines at the current step.
struct OnePoint {
    explicit OnePoint(const D_DOT& origin) {
        TestLine* pLine = fixture.Line({origin, D_DOT{origin.x + 1.0, origin.y}});
        pPoint = fixture.Acquire(pLine, 0);
    }
    const zem::PolarLineView& View() { return zem::TracePointLines::PoleLines(pPoint); }
    DirectTracking fixture;
    CZemSnapTracePoint* pPoint = nullptr;
};

void CheckWindows(const Scene& s, Rng& rng) {
    SCOPED_TRACE(s.Describe());
    AngleStep step(s.dStep);
    OnePoint point(s.origin);
    const zem::PolarLineView& view = point.View();
    ASSERT_FALSE(view.Records().empty());
    const D_DOT& c = s.cursor;
    const double dRadius = s.dAperture;

    // The view's own promise, for a reach of its own.
    const double dReach = s.dAperture * rng.Uniform(0.1, 3.0);
    for (std::uint32_t i : LeftOut(view, c, dReach)) {
        const CZemAnalyzeLine& r = *view.Records()[i];
        EXPECT_GT(LineDistance(r.m_dotStart, r.m_dotEnd, c), dReach) << "stored line " << i;
        EXPECT_GT(KernelLineDistance(r, c), dReach) << "kernel line " << i;
    }
    // Following: every line left out projects at or beyond the aperture.
    for (std::uint32_t i : LeftOut(view, c, zem::FollowWindowReach(view, c, s.dAperture))) {
        D_DOT foot;
        const double d = zem::ProjectToAnalyzeLine(view.Records()[i], &c, &foot);
        EXPECT_FALSE(d < s.dAperture) << "follow " << i << " at " << d;
    }
    // Crossing search, first line only: the first reach exceeds the radius.
    const zem::CrossingReach reach(c);
    for (std::uint32_t i : LeftOut(view, c, zem::CrossingWindowReach(view, c, dRadius))) {
        const CZemAnalyzeLine& r = *view.Records()[i];
        double dFirst = 0.0, dWeight = 0.0;
        reach.Measure(zem::MeasureCarrier(r.m_dotStart, r.m_dotEnd), &dFirst, &dWeight);
        EXPECT_GT(dFirst, dRadius) << "first role " << i;
    }
    // Crossing search, both roles against the point's own lines.
    const double dTerm = zem::CrossingReach::PartnerTerm(view.MaxIntercept(), view.MaxSlope());
    const double dBound = zem::SecondRoleBound(dRadius, view.MaxIntercept(), view.MaxSlope());
    for (std::uint32_t i : LeftOut(view, c, zem::CrossingWindowReach(view, c, dBound))) {
        const CZemAnalyzeLine& r = *view.Records()[i];
        double dFirst = 0.0, dWeight = 0.0;
        reach.Measure(zem::MeasureCarrier(r.m_dotStart, r.m_dotEnd), &dFirst, &dWeight);
        EXPECT_GT(dFirst, dRadius) << "both roles, first " << i;
        EXPECT_GT(zem::CrossingReach::SecondReach(dFirst, dWeight, dTerm), dRadius) << "both roles, second " << i;
    }
    // Arcs passing through the aperture around the cursor: no line left out
    // crosses one of them strictly inside the aperture.
    std::vector<zem::ZemArc> arcs;
    double dMagnitude = std::max({std::fabs(c.x), std::fabs(c.y), view.Magnitude()});
    for (int n = 0; n < 4; ++n) {
        const double r = s.dAperture * std::pow(10.0, rng.Uniform(-1.0, 3.0));
        const double a = rng.Uniform(0.0, 2.0 * zem::kPi);
        const double d = r + s.dAperture * rng.Uniform(-0.9, 0.9);
        arcs.push_back(zem::ZemArc{D_DOT{c.x + d * std::cos(a), c.y + d * std::sin(a)}, r, 0.0, 360.0});
        dMagnitude = std::max({dMagnitude, std::fabs(arcs.back().center.x), std::fabs(arcs.back().center.y), r});
    }
    for (std::uint32_t i : LeftOut(view, c, zem::ArcWindowReach(s.dAperture, dMagnitude))) {
        const CZemAnalyzeLine& r = *view.Records()[i];
        const D_DOT line[2] = {r.m_dotStart, r.m_dotEnd};
        for (const zem::ZemArc& arc : arcs) {
            D_DOT points[2];
            const int nPoints = zem::IntersectArcLine(arc, line, points);
            for (int p = 0; p < nPoints; ++p)
                EXPECT_FALSE(zem::CalcDotDistance(&points[p], &c) < s.dAperture) << "arc crossing of " << i;
        }
    }
}

TEST(PolarWindow, LeavesOutOnlyLinesNoToolCouldChoose) {
    const Place places[] = {Place::kOnPoint,   Place::kBesidePoint, Place::kNear,
                            Place::kAlongLine, Place::kFar,         Place::kHuge};
    for (std::uint32_t seed = 0; seed < 480; ++seed) {
        Rng rng(seed);
        CheckWindows(MakeScene(rng, places[seed % std::size(places)]), rng);
        if (HasFailure()) return;
    }
}

TEST(PolarWindow, IsNarrowWhereTheCursorIsFarAndWholeWhereItCannotTell) {
    AngleStep step(1.0);
    OnePoint point(D_DOT{3.0, -2.0});
    const zem::PolarLineView& view = point.View();
    ASSERT_EQ(view.Records().size(), 360u);
    std::vector<std::uint32_t> in;
    // 100 away, just below the 0-degree line, reach 2: the lines at 0 and
    // 180 degrees and their neighbours below, 359 and 179 (the window around
    // 0 degrees wraps), nothing else.
    view.Window(D_DOT{103.0, -2.5}, 2.0, &in);
    EXPECT_EQ(in, (std::vector<std::uint32_t>{0u, 179u, 180u, 359u}));

    struct Whole {
        const char* what;
        D_DOT cursor;
        double dReach;
    };
    const Whole cases[] = {
        {"cursor on the point", D_DOT{3.0, -2.0}, 1.0},
        {"reach beyond half the distance", D_DOT{5.0, -2.0}, 1.0},
        {"NaN cursor", D_DOT{kNaN, 0.0}, 1.0},
        {"infinite cursor", D_DOT{std::numeric_limits<double>::infinity(), 0.0}, 1.0},
        {"NaN reach", D_DOT{103.0, -1.7}, kNaN},
    };
    for (const Whole& w : cases) {
        in.clear();
        view.Window(w.cursor, w.dReach, &in);
        EXPECT_EQ(in.size(), 360u) << w.what;
    }
    // Beyond what the crossing search's reaches can hold without overflow,
    // no crossing window.
    EXPECT_EQ(zem::CrossingWindowReach(view, D_DOT{1e200, 0.0}, 1.0), std::numeric_limits<double>::infinity());
}

// A cursor whose offset from the point overflows has lost its direction
// (here the offset's y overflows, and atan2 would say 90 degrees where the
// cursor lies on the point's line at about 68 degrees): every line is
// listed.
TEST(PolarWindow, ListsEveryLineWhenTheOffsetOverflows) {
    DirectTracking fixture;
    const D_DOT origin{0.0, -1.3e308};
    TestLine* pLine = fixture.Line({origin, D_DOT{0.0, 0.0}});
    zemtest::tracking::RecordTracePoint* pPoint = fixture.Blank();
    CZemSnapResult result;
    result.AppendLine(pLine, 0);
    result.SetPosition(&origin);
    pPoint->SetSnapResult(result);
    using zemtest::tracking::Record;
    const D_DOT cursor{1e308, 1.2e308};
    pPoint->AddPole(Record(origin, D_DOT{origin.x + 1e300, origin.y}, pLine, 0));
    pPoint->AddPole(Record(origin, D_DOT{origin.x + 1e300, origin.y + 1e300}, pLine, 0));
    // Towards the cursor, whose offset from the point is (1e308, 2.5e308).
    pPoint->AddPole(Record(origin, D_DOT{origin.x + 1e300, origin.y + 2.5e300}, pLine, 0));
    const zem::PolarLineView& view = zem::TracePointLines::PoleLines(pPoint);
    ASSERT_EQ(view.Records().size(), 3u);
    std::vector<std::uint32_t> in;
    view.Window(cursor, 1.0, &in);
    EXPECT_EQ(in, (std::vector<std::uint32_t>{0u, 1u, 2u}));
}

// Records a derived tracking point writes itself are windowed too, the ones
// not through its position always listed; a change of the list rebuilds the
// view.
TEST(PolarWindow, FollowsTheListOfADerivedPoint) {
    DirectTracking fixture;
    TestLine* pLine = fixture.Line({D_DOT{0.0, 0.0}, D_DOT{1.0, 0.0}});
    zemtest::tracking::RecordTracePoint* pPoint = fixture.Blank();
    CZemSnapResult result;
    result.AppendLine(pLine, 0);
    const D_DOT origin{0.0, 0.0};
    result.SetPosition(&origin);
    pPoint->SetSnapResult(result);
    using zemtest::tracking::Record;
    pPoint->AddPole(Record(origin, D_DOT{1000.0, 0.0}, pLine, 0));           // through the position
    pPoint->AddPole(Record(D_DOT{0.0, 5.0}, D_DOT{1000.0, 5.0}, pLine, 0));  // not through it
    const zem::PolarLineView& view = zem::TracePointLines::PoleLines(pPoint);
    ASSERT_EQ(view.Records().size(), 2u);
    std::vector<std::uint32_t> in;
    view.Window(D_DOT{0.0, 100.0}, 1.0, &in);
    EXPECT_EQ(in, (std::vector<std::uint32_t>{1u}));

    pPoint->AddPole(Record(origin, D_DOT{0.0, 1000.0}, pLine, 0));
    const zem::PolarLineView& again = zem::TracePointLines::PoleLines(pPoint);
    ASSERT_EQ(again.Records().size(), 3u);
    in.clear();
    again.Window(D_DOT{0.0, 100.0}, 1.0, &in);
    EXPECT_EQ(in, (std::vector<std::uint32_t>{1u, 2u}));
}

// ---- The tools against the walk over every line --------------------------

// The polar following tool's plain walk: every exported record projected.
struct FollowOutcome {
    bool bSnapped = false;
    CZemSnapBaseLine* pLine = nullptr;
    long lSection = 0;
    D_DOT position{0.0, 0.0};
};

FollowOutcome WalkEveryPolarLine(CZemTracePointList* pTraces, const D_DOT& cursor, double dAperture) {
    struct Candidate {
        CZemSnapBaseLine* pLine = nullptr;
        long lSection = 0;
        D_DOT foot{0.0, 0.0};
    };
    CZemAnalyzeLineList lines;
    for (POSITION pos = pTraces->GetHeadPosition(); pos != nullptr;) pTraces->GetNext(pos)->ExportPoleLine(&lines);
    zem::NearestCandidate<Candidate> nearest;
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (!zem::IsUsableTrackingLine(pLine)) continue;
        D_DOT foot;
        const double d = zem::ProjectToAnalyzeLine(pLine, &cursor, &foot);
        nearest.Offer(d, Candidate{pLine->m_pSnapLine, pLine->m_lSection, foot});
    }
    FollowOutcome out;
    if (!nearest.IsInside(dAperture)) return out;
    out.bSnapped = true;
    out.pLine = nearest.Best().pLine;
    out.lSection = nearest.Best().lSection;
    out.position = nearest.Best().foot;
    return out;
}

struct ToolOutcome {
    int nSnapped = 0;
    std::vector<std::pair<CZemSnapBaseLine*, long>> lines;
    D_DOT position{0.0, 0.0};
};

ToolOutcome SnapWith(DirectTracking& f, const char* name, const D_DOT& cursor, double dAperture) {
    ToolOutcome out;
    out.nSnapped = f.Snap(name, cursor, dAperture);
    out.lines = f.Lines();
    out.position = *f.result.GetPosition();
    return out;
}

void ExpectSame(const ToolOutcome& library, const ToolOutcome& plain, const char* what) {
    EXPECT_EQ(library.nSnapped, plain.nSnapped) << what;
    EXPECT_EQ(library.lines, plain.lines) << what;
    EXPECT_TRUE(SameBits(library.position.x, plain.position.x) && SameBits(library.position.y, plain.position.y))
        << what << ": (" << library.position.x << ", " << library.position.y << ") against (" << plain.position.x
        << ", " << plain.position.y << ")";
}

// Up to seven tracking points of one magnitude, candidate segments around
// the cursor (one steep enough to switch the crossing search's bounds off
// in some scenes), cursors along polar lines and at their crossings, and
// apertures at the nearest line's own distance (no snap) or a hair above.
TEST(PolarWindow, ToolsGiveWhatTheWalkGives) {
    const char* const pairs[][2] = {
        {"CZemPoleLineIntersectSnapTool", "CZemRefPoleLineIntersectSnapTool"},
        {"CZemPoleIntersectSnapTool", "CZemRefPoleIntersectSnapTool"},
        {"CZemPoleExtIntersectSnapTool", "CZemRefPoleExtIntersectSnapTool"},
    };
    // The reference pairs every two polar lines: at most about 1,100 lines.
    const double steps[] = {1.0, 0.7, 7.0, 90.0, 13.3, 45.0, 2.5};
    for (std::uint32_t seed = 0; seed < 120; ++seed) {
        Rng rng(1000 + seed);
        const double dStep = steps[seed % std::size(steps)];
        const double m = kMagnitudes[(seed / std::size(steps)) % std::size(kMagnitudes)];
        AngleStep step(dStep);
        DirectTracking f;
        std::vector<D_DOT> origins;
        const int nPoints = rng.Int(1, std::max(1, std::min(7, static_cast<int>(1100.0 * dStep / 360.0))));
        for (int k = 0; k < nPoints; ++k) {
            const D_DOT p{rng.Uniform(-m, m), rng.Uniform(-m, m)};
            const double a = rng.Uniform(0.0, 2.0 * zem::kPi);
            TestLine* pLine = f.Line({D_DOT{p.x - m * 0.1 * std::cos(a), p.y - m * 0.1 * std::sin(a)}, p,
                                      D_DOT{p.x + m * 0.05, p.y + m * 0.2}});
            f.Acquire(pLine, 1);
            origins.push_back(p);
        }
        // A cursor near a polar line of one point, or near the crossing of
        // lines of two.
        const D_DOT& p = origins[static_cast<std::size_t>(rng.Int(0, nPoints - 1))];
        const double a = std::floor(rng.Uniform(0.0, 360.0) / dStep) * dStep * zem::kPi / 180.0;
        const double t = m * rng.Uniform(0.05, 2.0);
        const double dScale = m * std::pow(10.0, rng.Uniform(-6.0, -2.0));
        const D_DOT cursor{p.x + t * std::cos(a) + dScale * rng.Uniform(-1.0, 1.0),
                           p.y + t * std::sin(a) + dScale * rng.Uniform(-1.0, 1.0)};
        for (int n = 0; n < 4; ++n) {
            const double b = rng.Uniform(0.0, 2.0 * zem::kPi), len = dScale * rng.Uniform(1.0, 20.0);
            f.Candidate({D_DOT{cursor.x - len * std::cos(b), cursor.y - len * std::sin(b)},
                         D_DOT{cursor.x + len * std::cos(b), cursor.y + len * std::sin(b)}});
        }
        if (seed % 5 == 0) f.Candidate({D_DOT{cursor.x, cursor.y - 1e300}, D_DOT{cursor.x + 2e-8, cursor.y + 1e300}});

        // The aperture: random, then the nearest line's distance (no snap)
        // and the next double above it (a snap).
        const FollowOutcome first = WalkEveryPolarLine(&f.traces, cursor, std::numeric_limits<double>::max());
        const double dNearest = first.bSnapped ? zem::CalcDotDistance(&first.position, &cursor) : dScale;
        const double apertures[] = {dScale * rng.Uniform(0.5, 4.0), dNearest,
                                    std::nextafter(dNearest, std::numeric_limits<double>::infinity())};
        for (double dAperture : apertures) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(dStep) + " magnitude " +
                         std::to_string(m) + " aperture " + std::to_string(dAperture));
            const FollowOutcome walk = WalkEveryPolarLine(&f.traces, cursor, dAperture);
            const ToolOutcome follow = SnapWith(f, "CZemPoleTraceSnapTool", cursor, dAperture);
            EXPECT_EQ(follow.nSnapped, walk.bSnapped ? 1 : 0);
            if (walk.bSnapped) {
                ExpectSame(follow, ToolOutcome{1, {{walk.pLine, walk.lSection}}, walk.position}, "follow");
            }
            for (const auto& pair : pairs)
                ExpectSame(SnapWith(f, pair[0], cursor, dAperture), SnapWith(f, pair[1], cursor, dAperture), pair[0]);
        }
        if (HasFailure()) return;
    }
}

// The polar crossing with arcs against every arc with every line.
TEST(PolarWindow, ArcCrossingGivesWhatTheWalkGives) {
    for (std::uint32_t seed = 0; seed < 150; ++seed) {
        Rng rng(5000 + seed);
        const double dStep = kSteps[seed % std::size(kSteps)];
        const double m = kMagnitudes[(seed / std::size(kSteps)) % std::size(kMagnitudes)];
        AngleStep step(dStep);
        DirectTracking f;
        const int nPoints = rng.Int(1, 7);
        D_DOT p{0.0, 0.0};
        for (int k = 0; k < nPoints; ++k) {
            p = D_DOT{rng.Uniform(-m, m), rng.Uniform(-m, m)};
            f.Acquire(f.Line({p, D_DOT{p.x + m * 0.1, p.y}}), 0);
        }
        const double a = std::floor(rng.Uniform(0.0, 360.0) / dStep) * dStep * zem::kPi / 180.0;
        const double t = m * rng.Uniform(0.05, 2.0), dScale = m * std::pow(10.0, rng.Uniform(-6.0, -2.0));
        const D_DOT cursor{p.x + t * std::cos(a) + dScale * rng.Uniform(-1.0, 1.0),
                           p.y + t * std::sin(a) + dScale * rng.Uniform(-1.0, 1.0)};
        CZemSnapArcList arcs;
        for (int n = 0; n < 5; ++n) {
            const double r = dScale * std::pow(10.0, rng.Uniform(0.0, 3.0)), b = rng.Uniform(0.0, 2.0 * zem::kPi);
            const double d = r + dScale * rng.Uniform(-1.0, 1.0);
            arcs.AddTail(AddArc(f.buffer, D_DOT{cursor.x + d * std::cos(b), cursor.y + d * std::sin(b)}, r,
                                rng.Uniform(0.0, 360.0), rng.Uniform(30.0, 360.0)));
        }
        const double dAperture = dScale * rng.Uniform(0.5, 4.0);
        SCOPED_TRACE("seed " + std::to_string(seed));

        zem::CurveCrossing library;
        const bool bLibrary = zem::FindNearestTrackingArcCrossing(cursor, dAperture, &arcs, &f.traces,
                                                                  &CZemSnapTracePoint::ExportPoleLine, &library);
        // Every arc with every line, no arc skipped.
        CZemAnalyzeLineList lines;
        for (POSITION pos = f.traces.GetHeadPosition(); pos != nullptr;) f.traces.GetNext(pos)->ExportPoleLine(&lines);
        std::vector<zem::CurveArc> curveArcs;
        double dIgnored = 0.0;
        zem::CollectCurveArcs(&arcs, cursor, &curveArcs, &dIgnored);
        zem::NearestCandidate<zem::CurveCrossing> nearest;
        for (const zem::CurveArc& arc : curveArcs) {
            for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
                const CZemAnalyzeLine* pRecord = lines.GetNext(pos);
                if (!zem::IsUsableTrackingLine(pRecord)) continue;
                const D_DOT line[2] = {pRecord->m_dotStart, pRecord->m_dotEnd};
                D_DOT points[2];
                const int nPoints2 = zem::IntersectArcLine(arc.arc, line, points);
                for (int i = 0; i < nPoints2; ++i) {
                    zem::CurveCrossing crossing;
                    crossing.pLine = pRecord->m_pSnapLine;
                    crossing.lSection = pRecord->m_lSection;
                    crossing.pFirstArc = arc.pArc;
                    crossing.position = points[i];
                    nearest.Offer(zem::CalcDotDistance(&crossing.position, &cursor), crossing);
                }
            }
        }
        const bool bWalk = nearest.IsInside(dAperture);
        ASSERT_EQ(bLibrary, bWalk);
        if (!bWalk) continue;
        EXPECT_EQ(library.pLine, nearest.Best().pLine);
        EXPECT_EQ(library.lSection, nearest.Best().lSection);
        EXPECT_EQ(library.pFirstArc, nearest.Best().pFirstArc);
        EXPECT_TRUE(SameBits(library.position.x, nearest.Best().position.x) &&
                    SameBits(library.position.y, nearest.Best().position.y));
    }
}

}  // namespace

namespace {

// An arc whose GetArcGeometry first runs host code.
class HookArc : public TestArc {
public:
    HookArc() = default;
    ~HookArc() override = default;
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override {
        if (onGeometry) onGeometry();
        return TestArc::GetArcGeometry(pCenter, pRadius, pStartDeg, pSweepDeg);
    }
    std::function<void()> onGeometry;
};

// The tracking-line crossing with arcs asks the arcs for their geometry
// after it collected the tracking lines. A host that drops the tracking
// points' lines from there (RemoveAllAnalyzeLine, or the trace buffer's
// ResetAllTracePoint) must not leave the search reading deleted records: it
// searches the lines the points have after the arcs were asked, which here
// are generated again, and finds the crossing on the horizontal line.
TEST(PolarWindow, ArcCrossingSurvivesLinesDroppedByTheArcs) {
    const zem::ExportTrackingLines exports[] = {&CZemSnapTracePoint::ExportExtension,
                                                &CZemSnapTracePoint::ExportPoleLine};
    for (zem::ExportTrackingLines pfnExport : exports) {
        DirectTracking f;
        CZemSnapTracePoint* pPoint = f.Acquire(f.Line({D_DOT{-10.0, 0.0}, D_DOT{0.0, 0.0}}), 1);
        HookArc arc;
        arc.center = D_DOT{5.0, 1.0};
        arc.radius = 1.0;
        arc.onGeometry = [pPoint] { pPoint->RemoveAllAnalyzeLine(); };
        CZemSnapArcList arcs;
        arcs.AddTail(&arc);
        zem::CurveCrossing winner;
        ASSERT_TRUE(zem::FindNearestTrackingArcCrossing(D_DOT{5.0, 0.1}, 0.5, &arcs, &f.traces, pfnExport, &winner));
        EXPECT_EQ(winner.position.x, 5.0);
        EXPECT_NEAR(winner.position.y, 0.0, 1e-12);
        EXPECT_EQ(winner.pFirstArc, &arc);
    }
}

}  // namespace
