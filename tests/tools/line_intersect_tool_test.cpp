// The segment crossing tool, driven directly: which pairs cross, the order of
// the two lines in the result, ties, the aperture boundary, segments that
// take no part, and many segments at once.
#include <gtest/gtest.h>

#include "tools/entity_tool_fixture.h"

namespace {

using zemtest::EntityToolFixture;
using zemtest::kNaN;
using LineList = std::vector<std::pair<CZemSnapBaseLine*, long>>;

constexpr const char* kTool = "CZemLineIntersectSnapTool";

TEST(LineIntersectSnapTool, CrossingOfTwoPolylinesListsThemInCandidateOrder) {
    EntityToolFixture f(kTool);
    zemtest::TestLine* pA = f.Line({{0, 0}, {10, 10}});
    zemtest::TestLine* pB = f.Line({{0, 10}, {10, 0}});
    ASSERT_EQ(f.Snap({5.2, 5.1}, 1), 1);
    EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
    EXPECT_EQ(f.result.GetPointCount(), 0);
    EXPECT_EQ(f.Lines(), (LineList{{pA, 0}, {pB, 0}}));
    f.ExpectPosition({5, 5});
    EXPECT_EQ(f.Tool()->OnQueryTrace(), 0);
    f.ExpectPaintsOnce("PaintIntersectPnt");
}

// Segments mirrored about the vertical axis have equal sines but cross; the
// crossing is found whichever way the host stored them.
TEST(LineIntersectSnapTool, MirroredDirectionsStillCross) {
    const std::vector<D_DOT> a = {{0, 0}, {10, 10}};
    const std::vector<std::vector<D_DOT>> others = {{{0, 10}, {10, 0}}, {{10, 0}, {0, 10}}};
    for (const std::vector<D_DOT>& b : others) {
        for (bool bReverseA : {false, true}) {
            EntityToolFixture f(kTool);
            std::vector<D_DOT> first = a;
            if (bReverseA) std::swap(first[0], first[1]);
            zemtest::TestLine* pA = f.Line(first);
            zemtest::TestLine* pB = f.Line(b);
            SCOPED_TRACE(testing::Message() << "B from (" << b[0].x << "," << b[0].y << "), A reversed " << bReverseA);
            ASSERT_EQ(f.Snap({5.2, 5.1}, 1), 1);
            EXPECT_EQ(f.Lines(), (LineList{{pA, 0}, {pB, 0}}));
            f.ExpectPosition({5, 5});
        }
    }
}

// A segment that stops short of a later one yields the point where its own
// extension meets it; enumerated the other way round, the pair yields nothing.
TEST(LineIntersectSnapTool, ExtensionOfTheEarlierSegmentOnly) {
    {
        EntityToolFixture f(kTool);
        zemtest::TestLine* pA = f.Line({{0, 0}, {10, 0}});
        zemtest::TestLine* pB = f.Line({{12, -5}, {12, 5}});
        ASSERT_EQ(f.Snap({11.8, 0.2}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pA, 0}, {pB, 0}}));
        f.ExpectPosition({12, 0});
    }
    {
        EntityToolFixture f(kTool);
        f.Line({{12, -5}, {12, 5}});
        f.Line({{0, 0}, {10, 0}});
        EXPECT_EQ(f.Snap({11.8, 0.2}, 1), 0);
        f.ExpectUntouched();
    }
}

TEST(LineIntersectSnapTool, SegmentsOfOnePolyline) {
    {
        EntityToolFixture f(kTool);
        zemtest::TestLine* pLine = f.Line({{0, 0}, {10, 0}, {10, 10}});
        ASSERT_EQ(f.Snap({10.1, 0.1}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pLine, 0}, {pLine, 1}}));
        f.ExpectPosition({10, 0});
    }
    {
        EntityToolFixture f(kTool);
        f.Line({{0, 0}, {5, 0}, {10, 0}});
        EXPECT_EQ(f.Snap({5, 0}, 1), 0) << "consecutive segments on one line";
        f.ExpectUntouched();
    }
    {
        // A bow tie: segments 0 and 2 cross at (5, 5); the vertex corners are
        // far from the cursor.
        EntityToolFixture f(kTool);
        zemtest::TestLine* pLine = f.Line({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
        ASSERT_EQ(f.Snap({5, 5.3}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pLine, 0}, {pLine, 2}}));
        f.ExpectPosition({5, 5});
    }
}

TEST(LineIntersectSnapTool, NearestCrossingWinsAndTiesGoToTheEarlierPair) {
    // Crossings (4, 0) of pair (A, B) and (6, 0) of pair (A, C).
    struct Case {
        D_DOT cursor;
        int nSecond;  // 1: B, 2: C
        D_DOT position;
    };
    for (const Case& c : {Case{{5, 0}, 1, {4, 0}}, Case{{5.8, 0.1}, 2, {6, 0}}, Case{{4.2, -0.1}, 1, {4, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.cursor.x);
        EntityToolFixture f(kTool);
        zemtest::TestLine* pA = f.Line({{0, 0}, {10, 0}});
        zemtest::TestLine* pB = f.Line({{4, -1}, {4, 1}});
        zemtest::TestLine* pC = f.Line({{6, -1}, {6, 1}});
        ASSERT_EQ(f.Snap(c.cursor, 2), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pA, 0}, {c.nSecond == 1 ? pB : pC, 0}}));
        f.ExpectPosition(c.position);
    }
    // In the order B, A, C the pairs are (B, A), (B, C), (A, C): (B, A)
    // crosses at (4, 0), as far from the cursor as (6, 0) of (A, C), and wins
    // with B as the first line.
    EntityToolFixture f(kTool);
    zemtest::TestLine* pB = f.Line({{4, -1}, {4, 1}});
    zemtest::TestLine* pA = f.Line({{0, 0}, {10, 0}});
    f.Line({{6, -1}, {6, 1}});
    ASSERT_EQ(f.Snap({5, 0}, 2), 1);
    EXPECT_EQ(f.Lines(), (LineList{{pB, 0}, {pA, 0}}));
    f.ExpectPosition({4, 0});
}

TEST(LineIntersectSnapTool, EqualDistanceToTheApertureDoesNotSnap) {
    // The crossing (5, 5) lies exactly 5 from (8, 9).
    for (double dAperture : {5.0, 4.9}) {
        EntityToolFixture f(kTool);
        f.Line({{0, 0}, {10, 10}});
        f.Line({{0, 10}, {10, 0}});
        EXPECT_EQ(f.Snap({8, 9}, dAperture), 0);
        f.ExpectUntouched();
    }
    EntityToolFixture f(kTool);
    f.Line({{0, 0}, {10, 10}});
    f.Line({{0, 10}, {10, 0}});
    EXPECT_EQ(f.Snap({8, 9}, 5.000001), 1);
}

// Segments shorter than 1e-8 take no part; the others keep their own
// section numbers.
TEST(LineIntersectSnapTool, ShortSegmentsTakeNoPart) {
    {
        EntityToolFixture f(kTool);
        f.Line({{0, 0}, {5e-9, 5e-9}});
        f.Line({{0, 5e-9}, {5e-9, 0}});
        EXPECT_EQ(f.Snap({0, 0}, 1), 0);
        f.ExpectUntouched();
    }
    {
        EntityToolFixture f(kTool);
        zemtest::TestLine* pA = f.Line({{0, 0}, {0, 0}, {5e-9, 0}, {10, 0}});
        zemtest::TestLine* pB = f.Line({{5, -1}, {5, 1}});
        ASSERT_EQ(f.Snap({5, 0.2}, 1), 1);
        EXPECT_EQ(f.Lines(), (LineList{{pA, 2}, {pB, 0}}));
        f.ExpectPosition({5, 0});
    }
}

TEST(LineIntersectSnapTool, FewerThanTwoSegmentsOrNoCrossingOfferNothing) {
    struct Case {
        const char* name;
        std::vector<std::vector<D_DOT>> polylines;
    };
    const Case cases[] = {
        {"no polyline", {}},
        {"one segment", {{{0, 0}, {10, 10}}}},
        {"parallel segments", {{{0, 0}, {10, 0}}, {{0, 0.5}, {10, 0.5}}}},
        {"opposite parallel segments", {{{0, 0}, {10, 0}}, {{10, 0.5}, {0, 0.5}}}},
        {"later segment strictly on one side", {{{0, 0}, {10, 0}}, {{5, 0.1}, {5, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(kTool);
        for (const std::vector<D_DOT>& v : c.polylines) f.Line(v);
        EXPECT_EQ(f.Snap({5, 0.2}, 1), 0);
        f.ExpectUntouched();
    }
}

TEST(LineIntersectSnapTool, PolylinesThatOfferNoSegmentArePassedOver) {
    zemtest::ExpectDegenerateLinesOfferNothing(kTool, zemtest::LinesOfferingNoSegment());

    // Passed over, not stopping the walk: a crossing of the others remains.
    EntityToolFixture f(kTool);
    zemtest::TestLine* pA = f.Line({{0, 0}, {10, 0}});
    f.lines.AddTail(static_cast<CZemSnapBaseLine*>(nullptr));
    zemtest::TestLine* pSilent = f.Line({{5, -1}, {5, 1}});
    pSilent->bHasPosition = false;
    zemtest::TestLine* pB = f.Line({{6, -1}, {6, 1}});
    ASSERT_EQ(f.Snap({5, 0}, 2), 1);
    EXPECT_EQ(f.Lines(), (LineList{{pA, 0}, {pB, 0}}));
}

// A NaN vertex makes its segments unusable; they never yield a crossing and
// never hide the crossings of the others.
TEST(LineIntersectSnapTool, NaNVerticesNeverSnap) {
    EntityToolFixture f(kTool);
    f.Line({{kNaN, 0}, {5, 5}});
    f.Line({{0, 0}, {kNaN, kNaN}});
    f.Line({{0, 5}, {10, 5}});
    EXPECT_EQ(f.Snap({5, 5}, 1e300), 0);
    f.ExpectUntouched();

    zemtest::TestLine* pCross = f.Line({{3, 0}, {3, 10}});
    ASSERT_EQ(f.Snap({3, 5}, 1), 1);
    f.ExpectPosition({3, 5});
    EXPECT_EQ(f.result.GetSnapLine(1), pCross);

    EntityToolFixture cursor(kTool);
    cursor.Line({{0, 0}, {10, 10}});
    cursor.Line({{0, 10}, {10, 0}});
    EXPECT_EQ(cursor.Snap({kNaN, 5}, 1e300), 0);
    cursor.ExpectUntouched();
}

// All pairs of a grid of 40 polylines of 20 segments each: the crossing next
// to the cursor is found with the right polylines and sections.
TEST(LineIntersectSnapTool, GridOfManySegments) {
    EntityToolFixture f(kTool);
    std::vector<zemtest::TestLine*> rows;
    std::vector<zemtest::TestLine*> columns;
    for (int k = 0; k < 20; ++k) {
        std::vector<D_DOT> row;
        std::vector<D_DOT> column;
        for (int i = 0; i <= 20; ++i) {
            row.push_back({i * 10.0 - 5.0, k * 10.0});
            column.push_back({k * 10.0, i * 10.0 - 5.0});
        }
        rows.push_back(f.Line(row));
        columns.push_back(f.Line(column));
    }
    // Rows and columns alternate in the list, so column 7 comes before row
    // 13. The crossing (70, 130) lies on segment 7 of row 13; the first pair
    // to yield it is the earliest segment of column 7 whose carrier meets
    // that segment, segment 0, so the result names it.
    ASSERT_EQ(f.Snap({70.3, 129.8}, 1), 1);
    f.ExpectPosition({70, 130});
    EXPECT_EQ(f.Lines(), (LineList{{columns[7], 0}, {rows[13], 7}}));
}

}  // namespace
