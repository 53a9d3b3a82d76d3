// The two builders that fill an analysis-line record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/ZemAnalyzeLineBuilders.h"

namespace {

// A record whose every field holds a recognisable value.
CZemAnalyzeLine Marked() {
    // The source and section keep their defaults here, so a test that watches them must set them
    // itself.
    CZemAnalyzeLine r;
    r.m_dotStart = {-7.0, -7.0};
    r.m_dotEnd = {-8.0, -8.0};
    // No case below yields a sine of 0.25 by calculation, so finding it afterwards shows that the
    // builder left the field alone.
    r.m_dSine = 0.25;
    r.m_nKind = 5;
    return r;
}

struct SegmentCase {
    D_DOT start;
    D_DOT end;
    int nKind;
    BOOL bExpected;
    double dSine;  // expected sine; 0.25 (the marked value) when it must stay
};

// A refusal still writes the kind and both points; only the sine is withheld. A rise of 4 over a
// length of 5 gives 0.8, and the reversed direction gives -0.8.
TEST(AnalyzeLineBuildersTest, SetAnalyzeLineWritesKindAndPointsAndSineWhenLongEnough) {
    // A NaN coordinate makes the length NaN, which cannot compare as long enough, so that row
    // expects FALSE although the rise is 1.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const SegmentCase cases[] = {
        {{0.0, 0.0}, {3.0, 4.0}, ANALYZELINE_LINE, TRUE, 0.8},
        {{0.0, 0.0}, {-3.0, -4.0}, ANALYZELINE_SEGMENT, TRUE, -0.8},
        {{0.0, 0.0}, {0.0, 1e-8}, ANALYZELINE_LINE, TRUE, 1.0},  // exactly the minimum length
        {{5.0, 5.0}, {5.0 + 1e-9, 5.0}, ANALYZELINE_LINE, FALSE, 0.25},
        {{1.0, 1.0}, {1.0, 1.0}, ANALYZELINE_SEGMENT, FALSE, 0.25},
        {{0.0, 0.0}, {kNaN, 1.0}, ANALYZELINE_LINE, FALSE, 0.25},
    };
    for (const SegmentCase& c : cases) {
        CZemAnalyzeLine r = Marked();
        CZemSnapBaseLine* const pSource = reinterpret_cast<CZemSnapBaseLine*>(&r);  // any marker address
        r.m_pSnapLine = pSource;
        // Differs from the -1 of a new record, so a builder that reset the section would be
        // noticed.
        r.m_lSection = 9;
        EXPECT_EQ(zem::SetAnalyzeLine(&c.start, &c.end, c.nKind, &r), c.bExpected) << c.end.x << ", " << c.end.y;
        EXPECT_EQ(r.m_nKind, c.nKind);
        EXPECT_EQ(r.m_dotStart.x, c.start.x);
        EXPECT_EQ(r.m_dotStart.y, c.start.y);
        // NaN is unequal to itself, so a plain comparison would fail in the NaN row even when the
        // value was copied.
        EXPECT_TRUE(r.m_dotEnd.x == c.end.x || (std::isnan(c.end.x) && std::isnan(r.m_dotEnd.x)));
        EXPECT_EQ(r.m_dotEnd.y, c.end.y);
        EXPECT_DOUBLE_EQ(r.m_dSine, c.dSine);
        EXPECT_EQ(r.m_pSnapLine, pSource);  // source and section are the caller's
        EXPECT_EQ(r.m_lSection, 9);
    }
}

TEST(AnalyzeLineBuildersTest, NewRecordIsUnfilled) {
    const CZemAnalyzeLine r;
    EXPECT_EQ(r.m_nKind, ANALYZELINE_NONE);
    EXPECT_EQ(r.m_pSnapLine, nullptr);
    EXPECT_EQ(r.m_lSection, -1);
    EXPECT_EQ(r.m_dSine, 0.0);
}

struct PoleCase {
    double dAngle;
    D_DOT end;
    double dSine;
};

// The end is the origin plus 1000 times the cosine and sine of an angle in degrees: 30 degrees
// gives y = 20 + 1000 * 0.5 = 520.
TEST(AnalyzeLineBuildersTest, SetPoleLineEndsAThousandUnitsAlongTheAngle) {
    const D_DOT origin{10.0, 20.0};
    const PoleCase cases[] = {
        {0.0, {1010.0, 20.0}, 0.0},
        {90.0, {10.0, 1020.0}, 1.0},
        {180.0, {-990.0, 20.0}, 0.0},
        {270.0, {10.0, -980.0}, -1.0},
        {30.0, {10.0 + 1000.0 * std::sqrt(3.0) / 2.0, 520.0}, 0.5},
        {150.0, {10.0 - 1000.0 * std::sqrt(3.0) / 2.0, 520.0}, 0.5},
        {-90.0, {10.0, -980.0}, -1.0},
    };
    for (const PoleCase& c : cases) {
        CZemAnalyzeLine r = Marked();
        EXPECT_EQ(zem::SetPoleLine(&origin, ANALYZELINE_LINE, c.dAngle, &r), TRUE) << c.dAngle;
        EXPECT_EQ(r.m_nKind, ANALYZELINE_LINE);
        EXPECT_EQ(r.m_dotStart.x, 10.0);
        EXPECT_EQ(r.m_dotStart.y, 20.0);
        // Pi has no exact double, so at 90 degrees the cosine may come out near 6e-17 instead of
        // 0, which a length of 1000 turns into about 6e-14.
        EXPECT_NEAR(r.m_dotEnd.x, c.end.x, 1e-9) << c.dAngle;
        EXPECT_NEAR(r.m_dotEnd.y, c.end.y, 1e-9) << c.dAngle;
        EXPECT_NEAR(r.m_dSine, c.dSine, 1e-15) << c.dAngle;
        EXPECT_EQ(r.m_lSection, -1);
    }
    // At 0 degrees nothing is rounded.
    CZemAnalyzeLine r;
    zem::SetPoleLine(&origin, ANALYZELINE_LINE, 0.0, &r);
    EXPECT_EQ(r.m_dotEnd.x, 1010.0);
    EXPECT_EQ(r.m_dotEnd.y, 20.0);
    EXPECT_EQ(r.m_dSine, 0.0);
}

// Unlike SetAnalyzeLine, which writes the kind and points even when it answers FALSE, this builder
// must leave a refused record entirely as it was.
TEST(AnalyzeLineBuildersTest, SetPoleLineRefusesKindZeroWithoutWriting) {
    const D_DOT origin{10.0, 20.0};
    CZemAnalyzeLine r = Marked();
    EXPECT_EQ(zem::SetPoleLine(&origin, ANALYZELINE_NONE, 45.0, &r), FALSE);
    EXPECT_EQ(r.m_nKind, 5);
    EXPECT_EQ(r.m_dotStart.x, -7.0);
    EXPECT_EQ(r.m_dotEnd.y, -8.0);
    EXPECT_EQ(r.m_dSine, 0.25);

    // Any other kind is built, the segment kind included.
    EXPECT_EQ(zem::SetPoleLine(&origin, ANALYZELINE_SEGMENT, 90.0, &r), TRUE);
    EXPECT_EQ(r.m_nKind, ANALYZELINE_SEGMENT);
}

}  // namespace
