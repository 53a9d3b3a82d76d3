// The point-entity, vertex and midpoint tools, driven directly: the nearest
// candidate, ties, the aperture boundary, what the result holds, painting,
// and candidates that offer nothing.
#include <gtest/gtest.h>

#include "tools/entity_tool_fixture.h"

namespace {

using zemtest::EntityToolFixture;
using zemtest::kNaN;

// The fixture gets its tool by class name, so the compiler cannot catch a misspelt one; the first
// test below checks that each name yields a tool.
constexpr const char* kPointTool = "CZemPointSnapTool";
constexpr const char* kVertexTool = "CZemPortPntSnapTool";
constexpr const char* kMidTool = "CZemMidPntSnapTool";

// ---- shared by the three tools ----------------------------------------------

TEST(PointTools, ClassesAreRegisteredAndTrackOnlyPointAndVertexSnaps) {
    struct Case {
        const char* name;
        int nQueryTrace;
    };
    for (const Case& c : {Case{kPointTool, 1}, Case{kVertexTool, 1}, Case{kMidTool, 0}}) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(c.name);
        // Has to be an ASSERT, because the next lines dereference the tool.
        ASSERT_NE(f.Tool(), nullptr);
        EXPECT_TRUE(f.Tool()->IsKindOf(RUNTIME_CLASS(CZemBaseSnapTool)));
        EXPECT_EQ(f.Tool()->OnQueryTrace(), c.nQueryTrace);
    }
}

// The candidate sits exactly at distance 5 from the cursor (a 3-4-5
// triangle): an aperture of 5 refuses it, a little more takes it.
TEST(PointTools, EqualDistanceToTheApertureDoesNotSnap) {
    // A point entity uses only geometry[0]; a polyline uses the whole vector.
    struct Case {
        const char* tool;
        bool bPoint;  // the candidate is a point entity, else a polyline
        std::vector<D_DOT> geometry;
    };
    // Each row puts its candidate at (3, 4). The second vertex of the vertex row is far outside
    // both apertures. In the midpoint row the vertex (2, 3) is only about 3.6 from the cursor, so
    // the refusal at 5 also shows that the midpoint tool does not snap to vertices.
    const Case cases[] = {
        {kPointTool, true, {{3, 4}}},
        {kVertexTool, false, {{3, 4}, {100, 100}}},
        {kMidTool, false, {{2, 3}, {4, 5}}},  // midpoint (3, 4)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        for (double dAperture : {5.0, 4.0}) {
            EntityToolFixture f(c.tool);
            if (c.bPoint)
                f.Point(c.geometry[0]);
            else
                f.Line(c.geometry);
            EXPECT_EQ(f.Snap({0, 0}, dAperture), 0) << dAperture;
            f.ExpectUntouched();
        }
        // The same geometry with a slightly larger aperture must snap, which proves that the
        // refusals above came from the distance and not from an unusable candidate.
        EntityToolFixture f(c.tool);
        if (c.bPoint)
            f.Point(c.geometry[0]);
        else
            f.Line(c.geometry);
        EXPECT_EQ(f.Snap({0, 0}, 5.000001), 1);
        f.ExpectPosition({3, 4});
    }
}

// A NaN coordinate compares neither nearer nor farther: it never wins, never
// blocks a real candidate after it, and a NaN cursor snaps nowhere.
TEST(PointTools, NaNCoordinatesNeverSnap) {
    {
        EntityToolFixture f(kPointTool);
        f.Point({kNaN, 0});
        EXPECT_EQ(f.Snap({0, 0}, 1e300), 0);
        f.ExpectUntouched();
        // Added behind the NaN point, which is still in the list and is visited first.
        zemtest::TestPoint* pReal = f.Point({0.5, 0});
        EXPECT_EQ(f.Snap({0, 0}, 1), 1);
        EXPECT_EQ(f.result.GetSnapPoint(0), pReal);
    }
    for (const char* tool : {kVertexTool, kMidTool}) {
        SCOPED_TRACE(tool);
        EntityToolFixture f(tool);
        // Both vertices have a NaN y, so the midpoint has one too and a single polyline serves
        // both tools.
        f.Line({{0, kNaN}, {0, kNaN}});
        EXPECT_EQ(f.Snap({0, 0}, 1e300), 0);
        f.ExpectUntouched();
        // Two equal vertices put the vertices and the midpoint at the same place, (0.1, 0), again
        // so that one polyline suits both tools.
        f.Line({{0.1, 0}, {0.1, 0}});
        EXPECT_EQ(f.Snap({0, 0}, 1), 1);
        // The polyline just added is the tail of the list; the NaN one before it must not be
        // named.
        EXPECT_EQ(f.Lines().at(0).first, f.lines.GetTail());
    }
    for (const char* tool : {kPointTool, kVertexTool, kMidTool}) {
        SCOPED_TRACE(tool);
        EntityToolFixture f(tool);
        // A point and a polyline together give each of the three tools a candidate at the origin.
        f.Point({0, 0});
        f.Line({{0, 0}, {0, 0}});
        EXPECT_EQ(f.Snap({kNaN, kNaN}, 1e300), 0);
        // Here the candidate is at distance 0 and only the aperture is NaN: 0 < NaN is false, so
        // even a perfect hit is refused.
        EXPECT_EQ(f.Snap({0, 0}, kNaN), 0);
        f.ExpectUntouched();
    }
}

TEST(PointTools, PolylinesThatOfferNoVertexArePassedOver) {
    // The two tools need different lists: a polyline with a single vertex offers that vertex but
    // has no segment, and so no midpoint.
    zemtest::ExpectDegenerateLinesOfferNothing(kVertexTool, zemtest::LinesOfferingNoVertex());
    zemtest::ExpectDegenerateLinesOfferNothing(kMidTool, zemtest::LinesOfferingNoSegment());
}

TEST(PointTools, EmptyListsAndNullEntriesOfferNothing) {
    for (const char* tool : {kPointTool, kVertexTool, kMidTool}) {
        SCOPED_TRACE(tool);
        EntityToolFixture f(tool);
        EXPECT_EQ(f.Snap({0, 0}, 10), 0);
        // Nulls go into both lists, so whichever list a tool walks, it meets one.
        f.points.AddTail(static_cast<CZemSnapBasePoint*>(nullptr));
        f.lines.AddTail(static_cast<CZemSnapBaseLine*>(nullptr));
        EXPECT_EQ(f.Snap({0, 0}, 10), 0);
        f.ExpectUntouched();
    }
}

// ---- point tool ----------------------------------------------------------------

TEST(PointSnapTool, NearestPointWinsAndTiesGoToTheFirstInTheList) {
    EntityToolFixture f(kPointTool);
    // The farthest point comes first, so a later, nearer one has to replace it; the ties at 0.5
    // that follow must then leave pFirstTie in place.
    f.Point({0.9, 0});
    zemtest::TestPoint* pFirstTie = f.Point({0, 0.5});
    f.Point({-0.5, 0});
    f.Point({0.3, 0.4});  // also 0.5 away, but later
    ASSERT_EQ(f.Snap({0, 0}, 1), 1);
    EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
    ASSERT_EQ(f.result.GetPointCount(), 1);
    EXPECT_EQ(f.result.GetSnapPoint(0), pFirstTie);
    f.ExpectPosition({0, 0.5});
    EXPECT_EQ(f.result.GetLineCount(), 0);
    f.ExpectPaintsOnce("PaintPoint");
}

TEST(PointSnapTool, PointsWithoutAPositionArePassedOver) {
    EntityToolFixture f(kPointTool);
    zemtest::TestPoint* pSilent = f.Point({0, 0});
    // This point lies right at the cursor and would win at distance 0 if its missing position were
    // ignored.
    pSilent->bHasPosition = false;
    zemtest::TestPoint* pFar = f.Point({0.8, 0});
    ASSERT_EQ(f.Snap({0, 0}, 1), 1);
    EXPECT_EQ(f.result.GetSnapPoint(0), pFar);
}

TEST(PointSnapTool, LinesWithoutPointsOfferNothing) {
    EntityToolFixture f(kPointTool);
    // A vertex lies exactly at the cursor, yet this tool only lists polylines that coincide with a
    // point it has snapped to. Without a point there is nothing to attach them to.
    f.Line({{0, 0}, {1, 0}});
    EXPECT_EQ(f.Snap({0, 0}, 10), 0);
    f.ExpectUntouched();
}

// Every candidate vertex that coincides with the point is listed, one entry
// per vertex; the test is strict, per coordinate, at 1e-15.
TEST(PointSnapTool, ListsEveryCoincidingVertex) {
    EntityToolFixture f(kPointTool);
    // The polylines below are compared with this point. Those listed have a vertex exactly at (10,
    // 0); the others miss it by 1e-14 in x or 2e-15 in y, report no position, or are null.
    f.Point({10, 0});
    zemtest::TestLine* pEndsHere = f.Line({{0, 0}, {10, 0}});
    f.Line({{10 + 1e-14, 0}, {10, 10}});
    zemtest::TestLine* pStartsHere = f.Line({{10, 0}, {10, 10}});
    zemtest::TestLine* pClosed = f.Line({{10, 0}, {20, 0}, {20, 5}, {10, 0}});
    zemtest::TestLine* pSingle = f.Line({{10, 0}});
    zemtest::TestLine* pUnseen = f.Line({{10, 0}, {10, 3}});
    pUnseen->bHasPosition = false;
    f.lines.AddTail(static_cast<CZemSnapBaseLine*>(nullptr));
    f.Line({{5, 5}, {10, 2e-15}});

    // The cursor is about 0.22 from the point, far more than 1e-15, so the listing measures
    // coincidence from the snapped point and not from the cursor.
    ASSERT_EQ(f.Snap({10.2, 0.1}, 1), 1);
    f.ExpectPosition({10, 0});
    // Entries follow the list order, then the vertex index. The closed polyline appears twice
    // because its first and last vertices both lie on the point.
    const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {
        {pEndsHere, 1}, {pStartsHere, 0}, {pClosed, 0}, {pClosed, 3}, {pSingle, 0}};
    EXPECT_EQ(f.Lines(), expected);
}

TEST(PointSnapTool, CoincidenceToleranceIsStrictPerCoordinate) {
    struct Case {
        const char* name;
        D_DOT point;
        D_DOT vertex;
        bool bListed;
    };
    // The rows at exactly the tolerance use the origin because a double near 1 cannot hold an
    // offset of 1e-15: 1 + 1e-15 rounds to about 1 + 1.11e-15. Next to 0 the difference is 1e-15
    // itself, which the strict comparison refuses.
    const Case cases[] = {
        {"exactly on", {1, 2}, {1, 2}, true},
        {"x off by half the tolerance", {1, 2}, {1 + 5e-16, 2}, true},
        {"both off by half the tolerance", {1, 2}, {1 - 5e-16, 2 + 5e-16}, true},
        {"x off by the tolerance itself", {0, 0}, {1e-15, 0}, false},
        {"y off by the tolerance itself", {0, 0}, {0, -1e-15}, false},
        {"x off by 1e-14", {1, 2}, {1 + 1e-14, 2}, false},
        {"y off by 1e-14", {1, 2}, {1, 2 - 1e-14}, false},
        {"NaN vertex", {1, 2}, {kNaN, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityToolFixture f(kPointTool);
        f.Point(c.point);
        zemtest::TestLine* pLine = f.Line({c.vertex});
        // The snap to the point succeeds in every row, the NaN one included; the vertex only
        // decides whether its polyline is listed.
        ASSERT_EQ(f.Snap(c.point, 1), 1);
        EXPECT_EQ(f.result.GetLineCount(), c.bListed ? 1 : 0);
        if (c.bListed) {
            EXPECT_EQ(f.result.GetSnapLine(0), pLine);
        }
    }
}

// The vertex walk reads only the reported count of vertices.
TEST(PointSnapTool, CoincidenceWalkStopsAtTheReportedCount) {
    EntityToolFixture f(kPointTool);
    f.Point({7, 7});
    zemtest::TestLine* pLine = f.Line({{0, 0}, {7, 7}, {7, 7}});
    // Vertex 2 also lies on the point, but a count of 2 ends the walk after index 1, so just one
    // entry is expected.
    pLine->nReportedCount = 2;
    ASSERT_EQ(f.Snap({7, 7}, 1), 1);
    const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {{pLine, 1}};
    EXPECT_EQ(f.Lines(), expected);
}

// ---- vertex tool -------------------------------------------------------------

TEST(PortPntSnapTool, NearestVertexOfThePolyline) {
    EntityToolFixture f(kVertexTool);
    zemtest::TestLine* pLine = f.Line({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(f.Snap({9.6, 0.3}, 1), 1);
    EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
    EXPECT_EQ(f.result.GetPointCount(), 0);
    const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {{pLine, 1}};
    EXPECT_EQ(f.Lines(), expected);
    f.ExpectPosition({10, 0});
    f.ExpectPaintsOnce("PaintPortPnt");

    // The vertex (10, 0) is 0.4 across and 0.3 down from the cursor, 0.5 in all, so this aperture
    // no longer takes it. As 9.6 has no exact binary form, the exact tie is left to the 3-4-5 test
    // above.
    EntityToolFixture narrow(kVertexTool);
    narrow.Line({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(narrow.Snap({9.6, 0.3}, 0.5), 0);
    narrow.ExpectUntouched();
}

TEST(PortPntSnapTool, SharedVertexGoesToTheFirstPolylineInTheList) {
    EntityToolFixture f(kVertexTool);
    // Its nearest vertex is about 7 away, so it offers nothing here: the tie goes to the first
    // polyline that has the shared vertex, not simply to the head of the list.
    f.Line({{-5, 5}, {-4, 4}});
    zemtest::TestLine* pFirst = f.Line({{0, 0}, {3, 3}});
    f.Line({{3, 3}, {3, 0}});
    ASSERT_EQ(f.Snap({3.1, 3.2}, 1), 1);
    // Section 1 is the index of (3, 3) within pFirst; the later polyline would have given 0.
    const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {{pFirst, 1}};
    EXPECT_EQ(f.Lines(), expected);
}

TEST(PortPntSnapTool, SingleVertexPolylineOffersItsVertex) {
    EntityToolFixture f(kVertexTool);
    zemtest::TestLine* pLine = f.Line({{2, 2}});
    ASSERT_EQ(f.Snap({2.1, 2}, 1), 1);
    EXPECT_EQ(f.result.GetSnapLine(0), pLine);
    EXPECT_EQ(f.result.GetSnapLineSection(0), 0);
}

TEST(PortPntSnapTool, ReadsOnlyTheReportedCount) {
    EntityToolFixture f(kVertexTool);
    zemtest::TestLine* pLine = f.Line({{0, 0}, {5, 5}});
    // Only (0, 0) may be read now, about 7.07 from the cursor. The vertex (5, 5) is still stored
    // right under the cursor, so reading past the count would produce a snap.
    pLine->nReportedCount = 1;
    EXPECT_EQ(f.Snap({5, 5}, 1), 0);
    f.ExpectUntouched();
}

// ---- midpoint tool --------------------------------------------------------------

TEST(MidPntSnapTool, NearestSegmentMidpoint) {
    struct Case {
        D_DOT cursor;
        int expected;
        D_DOT position;
        long lSection;
    };
    // The midpoints are (5, 0) for segment 0 and (10, 5) for segment 1; lSection is the segment's
    // index, not a vertex's.
    const Case cases[] = {
        {{5, 0.2}, 1, {5, 0}, 0},
        {{10, 5}, 1, {10, 5}, 1},
        {{10, 0}, 0, {}, -1},  // the vertex is 5 away from either midpoint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        EntityToolFixture f(kMidTool);
        zemtest::TestLine* pLine = f.Line({{0, 0}, {10, 0}, {10, 10}});
        ASSERT_EQ(f.Snap(c.cursor, 1), c.expected);
        if (c.expected == 0) {
            f.ExpectUntouched();
            continue;
        }
        EXPECT_EQ(f.result.GetBaseSnapTool(), f.Tool());
        EXPECT_EQ(f.result.GetPointCount(), 0);
        const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {{pLine, c.lSection}};
        EXPECT_EQ(f.Lines(), expected);
        f.ExpectPosition(c.position);
    }
}

TEST(MidPntSnapTool, NoClosingSegmentAndZeroLengthSegmentsCount) {
    EntityToolFixture open(kMidTool);
    open.Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The three real midpoints are each about 7.07 or more away, while a closing segment would
    // have its midpoint exactly at the cursor.
    EXPECT_EQ(open.Snap({0, 5}, 1), 0) << "no segment from the last vertex back to the first";

    EntityToolFixture repeated(kMidTool);
    // Segment 1 joins the two equal vertices, so its midpoint is (4, 0), about 0.22 from the
    // cursor. The midpoints (2, 0) and (4, 3) are outside the aperture. Unlike the foot tool, this
    // one accepts a segment of zero length.
    zemtest::TestLine* pLine = repeated.Line({{0, 0}, {4, 0}, {4, 0}, {4, 6}});
    ASSERT_EQ(repeated.Snap({4.2, 0.1}, 1), 1);
    const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {{pLine, 1}};
    EXPECT_EQ(repeated.Lines(), expected);
    repeated.ExpectPosition({4, 0});
}

TEST(MidPntSnapTool, TiesGoToTheEarlierPolylineThenTheLowerSegment) {
    EntityToolFixture f(kMidTool);
    zemtest::TestLine* pFirst = f.Line({{-1, 0}, {1, 0}, {3, 0}, {3, 2}});  // midpoints (0,0), (2,0), (3,1)
    f.Line({{-1, 2}, {1, 2}});                                              // midpoint (0,2)
    // The midpoint (3, 1) is exactly 2 away, so the strict aperture test leaves it out of the tie.
    ASSERT_EQ(f.Snap({1, 1}, 2), 1);                                        // (0,0), (2,0) and (0,2) all sqrt 2 away
    const std::vector<std::pair<CZemSnapBaseLine*, long>> expected = {{pFirst, 0}};
    EXPECT_EQ(f.Lines(), expected);
    f.ExpectPosition({0, 0});
    f.ExpectPaintsOnce("PaintMidPnt");
}

TEST(MidPntSnapTool, ResultOffersNoExtensionLines) {
    EntityToolFixture f(kMidTool);
    f.Line({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(f.Snap({10, 5}, 1), 1);

    CZemAnalyzeLine record;
    CZemAnalyzeLineArray records;
    // The array holds a pointer to the local record, so anything an export wrote through it would
    // show in the checks below.
    records.Add(&record);
    EXPECT_EQ(f.Tool()->ExportAnalyzeLine(&f.result, nullptr), 0);
    EXPECT_EQ(f.Tool()->ExportAnalyzeLine(&f.result, &records), 0);
    EXPECT_EQ(record.m_nKind, ANALYZELINE_NONE);
    EXPECT_EQ(record.m_pSnapLine, nullptr);

    // The line overload stays the base one.
    EXPECT_EQ(f.Tool()->ExportAnalyzeLine(f.result.GetSnapLine(0), 1, nullptr), 2);
}

}  // namespace
