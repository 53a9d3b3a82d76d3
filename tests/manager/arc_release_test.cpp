// Removing arcs from the buffer: the tracking points and the current result
// that name a removed arc, or its part line, are released first, in one
// pass, oldest first, while every entity is still alive; nothing uses the
// arc afterwards (AddressSanitizer watches the later snaps and paints).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

namespace {

using zemtest::AddArc;
using zemtest::AddLine;
using zemtest::AddPoint;
using zemtest::TestArc;
using zemtest::TestLine;
using zemtest::TestPoint;

int LiveEntities() { return TestPoint::s_nLive + TestLine::s_nLive + TestArc::s_nLive; }

// Each announcement with the entities alive at that moment.
struct Announcement {
    double x;
    double y;
    int bAdded;
    int nLive;
};

class ArcReleaseTest : public ::testing::Test {
protected:
    // A circle C around (0, 0), an arc A around (100, 0) from 0 to 90
    // degrees, a point P at (50, 50) on a polyline L; tracking points at C's
    // center, A's end 0 (100 + 5, 0) and P, oldest first. The current result
    // follows C's center along its polar line at 90 degrees, so it names C's
    // part line only.
    void Build() {
        manager = std::make_unique<CZemSnapManager>();
        manager->SetAllSnapTool();
        manager->SetExternalPaint(&proxy);
        CZemSnapBuffer& buffer = *manager->GetSnapBuffer();
        pC = AddArc(buffer, {0, 0}, 5);
        pA = AddArc(buffer, {100, 0}, 5, 0, 90);
        pP = AddPoint(buffer, {50, 50});
        pL = AddLine(buffer, {{50, 50}, {60, 60}});
        Dwell({0, 0}, SNAPTYPE_ARCCENTER);
        Dwell({105, 0}, SNAPTYPE_ARCEND);
        Dwell({50, 50}, SNAPTYPE_POINT);
        ASSERT_EQ(TraceXs(), (std::vector<double>{0, 105, 50}));
        D_DOT cursor{0.3, -30};
        ASSERT_EQ(manager->Snap(&cursor, 1, nullptr), SNAPTYPE_POLETRACE);
        ASSERT_EQ(CZemSnapBaseArc::FromPartLine(manager->GetSnapResult()->GetSnapLine(0)), pC);
        events.clear();
        manager->SetDrawTraceProc(nullptr, &Proc, reinterpret_cast<long>(this));
    }

    void Dwell(D_DOT at, enum_ZemSnapType expected) {
        ASSERT_EQ(manager->Snap(&at, 0.5, nullptr), expected);
        manager->SetTracePoint();
        manager->SetTracePoint();
    }

    std::vector<double> TraceXs() {
        std::vector<double> xs;
        CZemTracePointList* pList = manager->GetSnapTraceBuffer()->GetTracePointList();
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
            xs.push_back(pList->GetNext(pos)->GetSnapResult().GetPosition()->x);
        return xs;
    }

    std::vector<double> ReleasedXs() const {
        std::vector<double> xs;
        for (const Announcement& a : events)
            if (a.bAdded == 0) xs.push_back(a.x);
        return xs;
    }

    // Snaps along every tracking line still there, paints the current result
    // and dwells: whatever the manager still holds is used.
    void UseEverything() {
        for (D_DOT cursor : {D_DOT{0.3, -30}, D_DOT{105.3, 30}, D_DOT{80, 50.2}, D_DOT{50.2, 80}}) {
            manager->Snap(&cursor, 1, nullptr);
            manager->GetSnapResult()->Paint(&proxy);
        }
        manager->SetTracePoint();
        manager->SetTracePoint();
    }

    static void Proc(long, double x, double y, int bAdded, long lUser) {
        auto* pSelf = reinterpret_cast<ArcReleaseTest*>(lUser);
        pSelf->events.push_back({x, y, bAdded, LiveEntities()});
    }

    std::unique_ptr<CZemSnapManager> manager;
    zemtest::RecordingProxy proxy;
    std::vector<Announcement> events;
    TestArc* pC = nullptr;
    TestArc* pA = nullptr;
    TestPoint* pP = nullptr;
    TestLine* pL = nullptr;
};

TEST_F(ArcReleaseTest, RemovingArcsReleasesWhatNamesThemBeforeAnythingGoes) {
    struct Case {
        const char* what;
        std::function<void(CZemSnapBuffer&)> remove;
        std::vector<double> released;  // x of the released points, in announcement order
        bool bCurrentNulled;
        int nEntitiesGone;
    };
    const Case cases[] = {
        {"RemoveArcAt C", [](CZemSnapBuffer& b) { b.RemoveArcAt(0, 1); }, {0}, true, 1},
        {"RemoveArcAt A", [](CZemSnapBuffer& b) { b.RemoveArcAt(1, 1); }, {105}, false, 1},
        {"RemoveArcAt past the end", [](CZemSnapBuffer& b) { b.RemoveArcAt(1, 2); }, {}, false, 0},
        {"RemoveAllArc", [](CZemSnapBuffer& b) { b.RemoveAllArc(); }, {0, 105}, true, 2},
        {"RemoveAllPoint", [](CZemSnapBuffer& b) { b.RemoveAllPoint(); }, {50}, false, 1},
        // One pass over everything, oldest first: a pass per half would
        // announce the point's release first.
        {"Clear", [](CZemSnapBuffer& b) { b.Clear(); }, {0, 105, 50}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        const int nLiveBefore = LiveEntities();
        c.remove(*manager->GetSnapBuffer());
        EXPECT_EQ(ReleasedXs(), c.released);
        for (const Announcement& a : events) {
            EXPECT_EQ(a.bAdded, 0);
            EXPECT_EQ(a.nLive, nLiveBefore);  // announced before anything is destroyed
        }
        EXPECT_EQ(LiveEntities(), nLiveBefore - c.nEntitiesGone);
        EXPECT_EQ(manager->GetSnapResult()->IsNull() != 0, c.bCurrentNulled);
        EXPECT_EQ(manager->IsSnapped() != 0, !c.bCurrentNulled);
        UseEverything();
        manager.reset();
    }
}

// A current result that names the arc itself (not its part line) goes too,
// and a removal from host code the manager calls while it walks its lists is
// refused.
TEST_F(ArcReleaseTest, AResultNamingTheArcGoesAndRemovalsFromInsideAreRefused) {
    Build();
    D_DOT cursor{105.2, 0.1};
    ASSERT_EQ(manager->Snap(&cursor, 0.5, nullptr), SNAPTYPE_ARCEND);
    manager->GetSnapBuffer()->RemoveArcAt(1, 1);
    EXPECT_EQ(manager->GetSnapResult()->IsNull(), 1);
    EXPECT_EQ(ReleasedXs(), (std::vector<double>{105}));

    // The draw-trace procedure tries to remove the arcs while a dwell step
    // announces the release of C's center.
    struct Remover {
        static void Proc(long, double, double, int, long lUser) {
            auto* pSelf = reinterpret_cast<Remover*>(lUser);
            try {
                pSelf->pManager->GetSnapBuffer()->RemoveAllArc();
            } catch (const CInvalidArgException&) {
                pSelf->bRefused = true;
            }
        }
        CZemSnapManager* pManager;
        bool bRefused;
    } remover{manager.get(), false};
    manager->SetDrawTraceProc(nullptr, &Remover::Proc, reinterpret_cast<long>(&remover));
    const int nArcs = manager->GetSnapBuffer()->GetArcCount();
    Dwell({0, 0}, SNAPTYPE_ARCCENTER);
    EXPECT_TRUE(remover.bRefused);
    EXPECT_EQ(manager->GetSnapBuffer()->GetArcCount(), nArcs);
    manager->SetDrawTraceProc(nullptr, nullptr, 0);
    UseEverything();
}

}  // namespace
