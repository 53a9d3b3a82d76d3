// The candidate buffer: creation by runtime class, refusals, removal ranges,
// finding by exact class, and exactly-once destruction.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

// Drives CZemSnapBuffer on its own, without a manager. Each append hands the buffer a runtime
// class, the buffer creates the entity itself, and the tests then reach that entity through its
// index to give it a position or key. Since the buffer owns what it creates, destruction is
// checked through the static s_nLive counters of the test entities. Those counters are shared by
// all tests in the program, so every buffer has to be gone, or emptied, before a count of zero can
// be expected.
class NoCreatePoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(NoCreatePoint)

protected:
    NoCreatePoint() = default;
    ~NoCreatePoint() override = default;
};
// Written by hand because IMPLEMENT_DYNCREATE would supply a CreateObject that really makes an
// object; this one stands for a class whose creation fails.
CObject* NoCreatePoint::CreateObject() { return nullptr; }
// Names CZemSnapBasePoint as its base class, so AppendPoint cannot refuse it for its ancestry and
// the refusal has to come from the null object.
CRuntimeClass NoCreatePoint::zemRuntimeClass = {"NoCreatePoint", 0xFFFF, &NoCreatePoint::CreateObject,
                                                RUNTIME_CLASS(CZemSnapBasePoint), nullptr};
CRuntimeClass* NoCreatePoint::GetRuntimeClass() const { return RUNTIME_CLASS(NoCreatePoint); }

namespace {

using zemtest::AddPoint;
using zemtest::DerivedTestPoint;
using zemtest::TestLine;
using zemtest::TestPoint;

// Whether host code can call SetListener on a buffer (and so detach the
// manager, which must hear of every removal to let go of the entities first).
template <class Buffer, class = void>
struct CanSetListener : std::false_type {};
// Chosen only if the SetListener call compiles from here. Access is checked during substitution,
// so a private or absent member drops this specialization silently and the primary template
// answers false. Nothing is called, as the expression is unevaluated.
template <class Buffer>
struct CanSetListener<Buffer, std::void_t<decltype(std::declval<Buffer&>().SetListener(nullptr))>> : std::true_type {};

// Lists the x coordinates in buffer order. The removal tests place each point at x equal to its
// first index, so the result shows which points survived and whether they kept their order.
std::vector<double> PointXs(const CZemSnapBuffer& buffer) {
    std::vector<double> xs;
    for (int i = 0; i < buffer.GetPointCount(); ++i) {
        D_DOT dot{};
        buffer.GetPointAt(i)->GetPointPosition(&dot);
        xs.push_back(dot.x);
    }
    return xs;
}

// A refusal returns 0, which is also the index of a first successful append. The return value
// alone therefore cannot tell the two apart, and the counts are checked beside it.
TEST(SnapBuffer, AppendReturnsTheIndexAndRefusesWrongClasses) {
    CZemSnapBuffer buffer;
    struct Refusal {
        CRuntimeClass* pClass;
        bool bPoint;
    };
    // bPoint picks the half that is asked: true goes to AppendPoint, false to AppendLine. The
    // classes cover null, the other half's entities, a tool, the bare CObject root and a class
    // that creates nothing.
    const Refusal refusals[] = {
        {nullptr, true},
        {nullptr, false},
        {RUNTIME_CLASS(CZemSnapBaseLine), true},
        {RUNTIME_CLASS(TestLine), true},
        {RUNTIME_CLASS(CZemSnapBasePoint), false},
        {RUNTIME_CLASS(CZemBaseSnapTool), true},
        {RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(NoCreatePoint), true},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(r.bPoint ? buffer.AppendPoint(r.pClass) : buffer.AppendLine(r.pClass), 0);
        EXPECT_EQ(buffer.GetPointCount(), 0);
        EXPECT_EQ(buffer.GetLineCount(), 0);
    }
    EXPECT_EQ(buffer.AppendPoint(RUNTIME_CLASS(TestPoint)), 0);
    EXPECT_EQ(buffer.AppendPoint(RUNTIME_CLASS(DerivedTestPoint)), 1);
    EXPECT_EQ(buffer.AppendPoint(RUNTIME_CLASS(CZemSnapBasePoint)), 2);
    EXPECT_EQ(buffer.AppendLine(RUNTIME_CLASS(TestLine)), 0);
    EXPECT_EQ(buffer.GetPointCount(), 3);
    EXPECT_EQ(buffer.GetLineCount(), 1);
    // The entity has the very class that was passed in, not the base class of its half.
    EXPECT_EQ(buffer.GetPointAt(1)->GetRuntimeClass(), RUNTIME_CLASS(DerivedTestPoint));
    // With three points present a success would return 3; the refusal still returns 0 and leaves
    // the count alone.
    EXPECT_EQ(buffer.AppendPoint(RUNTIME_CLASS(NoCreatePoint)), 0);
    EXPECT_EQ(buffer.GetPointCount(), 3);
}

TEST(SnapBuffer, BadIndicesRaise) {
    CZemSnapBuffer buffer;
    AddPoint(buffer, {0, 0});
    EXPECT_THROW(buffer.GetPointAt(1), CInvalidArgException);
    EXPECT_THROW(buffer.GetPointAt(-1), CInvalidArgException);
    EXPECT_THROW(buffer.GetLineAt(0), CInvalidArgException);
    EXPECT_EQ(buffer.GetPointCount(), 1);
}

// A removal takes effect only if nIndex + nCount is at most the count; otherwise it is ignored as
// a whole, not clipped. With three points, {2, 1} ends at 3 and removes the last one, while {2, 2}
// ends at 4 and removes nothing, not even point 2.
TEST(SnapBuffer, RemovePointAtFollowsItsRangeRules) {
    struct Case {
        int nIndex;
        int nCount;
        std::vector<double> remaining;
    };
    // The last case adds up to 4294967294, more than a 32-bit int holds. A sum that wrapped to -2
    // would look like a range inside the buffer, so the end must be compared without overflow.
    const Case cases[] = {
        {2, 1, {0, 1}},    {3, 1, {0, 1, 2}}, {2, 2, {0, 1, 2}}, {0, 3, {}},
        {1, 0, {0, 1, 2}}, {0, 1, {1, 2}},    {1, 2, {0}},       {0x7fffffff, 0x7fffffff, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        CZemSnapBuffer buffer;
        for (int i = 0; i < 3; ++i) AddPoint(buffer, {static_cast<double>(i), 0});
        buffer.RemovePointAt(c.nIndex, c.nCount);
        EXPECT_EQ(PointXs(buffer), c.remaining) << c.nIndex << "," << c.nCount;
        // The buffer dies at the end of each pass, so every case starts from zero live points and
        // this count belongs to the current case alone.
        EXPECT_EQ(TestPoint::s_nLive, static_cast<int>(c.remaining.size()));
    }
    EXPECT_EQ(TestPoint::s_nLive, 0);
}

// Negative arguments raise only when the range does not end past the count: {-1, 2} ends at 1 and
// {1, -1} at 0, so both throw. The line half is empty, yet {-1, 1} ends at 0 and throws as well.
TEST(SnapBuffer, NegativeRemovalRaisesBeforeDestroyingAnything) {
    CZemSnapBuffer buffer;
    for (int i = 0; i < 3; ++i) AddPoint(buffer, {static_cast<double>(i), 0});
    EXPECT_THROW(buffer.RemovePointAt(-1, 2), CInvalidArgException);
    EXPECT_THROW(buffer.RemovePointAt(1, -1), CInvalidArgException);
    EXPECT_THROW(buffer.RemoveLineAt(-1, 1), CInvalidArgException);
    EXPECT_EQ(PointXs(buffer), (std::vector<double>{0, 1, 2}));
    buffer.RemovePointAt(-1, 5);  // past the end: ignored, as every removal whose end lies past the count
    EXPECT_EQ(buffer.GetPointCount(), 3);
}

TEST(SnapBuffer, FindMatchesTheExactClassOnly) {
    CZemSnapBuffer buffer;
    buffer.AppendPoint(RUNTIME_CLASS(DerivedTestPoint));
    AddPoint(buffer, {1, 0});
    AddPoint(buffer, {2, 0});
    auto* pDerived = static_cast<TestPoint*>(buffer.GetPointAt(0));
    auto* pFirst = static_cast<TestPoint*>(buffer.GetPointAt(1));
    auto* pSecond = static_cast<TestPoint*>(buffer.GetPointAt(2));
    pDerived->nKey = 5;
    pFirst->nKey = 4;
    pSecond->nKey = 5;
    int nKey = 5;
    // Index 0 has the wanted key 5 but is of a derived class and is skipped; index 1 is asked and
    // has key 4; index 2 matches.
    EXPECT_EQ(buffer.FindPoint(&nKey, RUNTIME_CLASS(TestPoint)), 2);
    EXPECT_EQ(pDerived->nCompareCalls, 0);  // never asked: not of the exact class
    EXPECT_EQ(pFirst->nCompareCalls, 1);
    EXPECT_EQ(buffer.FindPoint(&nKey, RUNTIME_CLASS(DerivedTestPoint)), 0);
    EXPECT_EQ(pSecond->nCompareCalls, 1);  // the walk stopped at the first match
    // All three entities derive from CZemSnapBasePoint, but none is exactly of that class.
    EXPECT_EQ(buffer.FindPoint(&nKey, RUNTIME_CLASS(CZemSnapBasePoint)), -1);
    EXPECT_EQ(buffer.FindLine(&nKey, RUNTIME_CLASS(TestLine)), -1);
    CZemSnapBuffer empty;
    EXPECT_EQ(empty.FindPoint(&nKey, RUNTIME_CLASS(TestPoint)), -1);
}

TEST(SnapBuffer, ClearAndDestructionDestroyEveryEntityOnce) {
    {
        CZemSnapBuffer buffer;
        buffer.Clear();  // empty: nothing happens
        AddPoint(buffer, {0, 0});
        zemtest::AddLine(buffer, {{0, 0}, {1, 1}});
        buffer.Clear();
        EXPECT_EQ(TestPoint::s_nLive, 0);
        EXPECT_EQ(TestLine::s_nLive, 0);
        // Filled again and left without a Clear, so the closing brace below tests that the
        // destructor destroys the entities.
        AddPoint(buffer, {0, 0});
        zemtest::AddLine(buffer, {{0, 0}, {1, 1}});
        zemtest::AddLine(buffer, {{0, 0}, {1, 1}});
    }
    EXPECT_EQ(TestPoint::s_nLive, 0);
    EXPECT_EQ(TestLine::s_nLive, 0);
}

// Asked through the trait because a direct call that is refused would stop the test from
// compiling.
TEST(SnapBuffer, TheOwnerLinkIsOutOfTheHostsReach) { EXPECT_FALSE(CanSetListener<CZemSnapBuffer>::value); }

// The arcs' half behaves as the other two: creation by class, refusals,
// index errors, removal ranges, the exact-class find, destruction once.
TEST(SnapBuffer, TheArcHalfIsATwinOfTheOthers) {
    using zemtest::DerivedTestArc;
    using zemtest::TestArc;
    CZemSnapBuffer buffer;
    // The cast gives the null entry the type of the others; a bare nullptr in the list would keep
    // the loop's element type from being deduced.
    for (CRuntimeClass* pClass : {static_cast<CRuntimeClass*>(nullptr), RUNTIME_CLASS(CZemSnapBasePoint),
                                  RUNTIME_CLASS(CZemSnapBaseLine), RUNTIME_CLASS(TestLine), RUNTIME_CLASS(CObject)}) {
        EXPECT_EQ(buffer.AppendArc(pClass), 0);
        EXPECT_EQ(buffer.GetArcCount(), 0);
    }
    // The halves refuse each other's classes in both directions, whether given a test class or the
    // library's base class.
    EXPECT_EQ(buffer.AppendLine(RUNTIME_CLASS(TestArc)), 0);
    EXPECT_EQ(buffer.AppendPoint(RUNTIME_CLASS(CZemSnapBaseArc)), 0);
    EXPECT_EQ(buffer.GetLineCount() + buffer.GetPointCount(), 0);
    EXPECT_EQ(buffer.AppendArc(RUNTIME_CLASS(CZemSnapBaseArc)), 0);
    EXPECT_EQ(buffer.AppendArc(RUNTIME_CLASS(DerivedTestArc)), 1);
    EXPECT_EQ(buffer.AppendArc(RUNTIME_CLASS(TestArc)), 2);
    EXPECT_THROW(buffer.GetArcAt(3), CInvalidArgException);
    EXPECT_THROW(buffer.GetArcAt(-1), CInvalidArgException);

    // The base class keeps every default: no geometry, inside nothing.
    CZemSnapBaseArc* pBase = buffer.GetArcAt(0);
    D_DOT center{};
    double r = 0, s = 0, w = 0;
    // Large enough to hold any ordinary position, so the 0 from IsInsideRect comes from the
    // default and not from where the arc lies.
    D_RECT everything{-1e300, -1e300, 1e300, 1e300};
    EXPECT_EQ(pBase->GetArcGeometry(&center, &r, &s, &w), 0);
    EXPECT_EQ(pBase->IsInsideRect(&everything), 0);
    EXPECT_EQ(pBase->Compare(nullptr), 0);

    auto* pDerived = static_cast<TestArc*>(buffer.GetArcAt(1));
    auto* pArc = static_cast<TestArc*>(buffer.GetArcAt(2));
    pDerived->nKey = 5;
    pArc->nKey = 5;
    int nKey = 5;
    EXPECT_EQ(buffer.FindArc(&nKey, RUNTIME_CLASS(TestArc)), 2);
    EXPECT_EQ(pDerived->nCompareCalls, 0);
    EXPECT_EQ(buffer.FindArc(&nKey, RUNTIME_CLASS(DerivedTestArc)), 1);
    EXPECT_EQ(buffer.FindArc(&nKey, RUNTIME_CLASS(CZemSnapBaseLine)), -1);

    EXPECT_THROW(buffer.RemoveArcAt(-1, 1), CInvalidArgException);
    buffer.RemoveArcAt(2, 2);  // past the end: ignored
    EXPECT_EQ(buffer.GetArcCount(), 3);
    // Removes the plain CZemSnapBaseArc, which TestArc::s_nLive does not count; the two live arcs
    // are the derived one and the exact one, now at 0 and 1.
    buffer.RemoveArcAt(0, 1);
    EXPECT_EQ(buffer.GetArcAt(0), pDerived);  // the later ones moved down
    EXPECT_EQ(TestArc::s_nLive, 2);
    buffer.RemoveAllArc();
    EXPECT_EQ(buffer.GetArcCount(), 0);
    EXPECT_EQ(TestArc::s_nLive, 0);
    zemtest::AddArc(buffer, {0, 0}, 1);
    AddPoint(buffer, {0, 0});
    buffer.RemoveAllPoint();  // the other halves' removals leave the arcs
    buffer.RemoveAllLine();
    EXPECT_EQ(TestArc::s_nLive, 1);
}

}  // namespace
