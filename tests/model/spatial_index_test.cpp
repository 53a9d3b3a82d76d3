// The buffer's spatial index on its own: which entities a query returns
// (closed rectangles, bounds held in single precision rounded outwards),
// what counts as unknown bounds, and how changes, removals and a host that
// throws while its bounds are read leave it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "model/ZemSpatialIndex.h"

namespace {

// Drives zem::EntityIndex through a fake host that hands out bounds by callback and logs what is
// read. A test appends a host entity and an index slot in step, so a position in the host's vector
// is also the entity's number in the index. Refresh then pulls the bounds that are still pending,
// and Query answers with candidate numbers in ascending order. Changes and removals are made on
// both sides by hand, because the index is handed the host only during Refresh.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The host side: bounds per entity (known or not), and how often each was read.
struct FakeHalf {
    struct Entity {
        D_RECT bounds;
        bool bKnown;
    };
    std::vector<Entity> entities;
    // Indices in call order, so a repeated number means a second read. A read that throws is
    // logged too, because the push comes first.
    std::vector<int> reads;
    // The default of -1 matches no entity, so nothing throws until a test sets it.
    int nThrowAt = -1;  // the read of this entity throws

    // Static, so it can be passed as a plain function pointer with the fake as context. Returns 1
    // with the bounds written, or 0 with the output untouched when they are unknown.
    static int Read(void* pContext, int nIndex, D_RECT* pBounds) {
        auto* self = static_cast<FakeHalf*>(pContext);
        self->reads.push_back(nIndex);
        if (nIndex == self->nThrowAt) throw std::runtime_error("host");
        const Entity& e = self->entities[static_cast<std::size_t>(nIndex)];
        if (!e.bKnown) return 0;
        *pBounds = e.bounds;
        return 1;
    }
};

class IndexTest : public ::testing::Test {
protected:
    // Grows host and index together; skipping either side would shift the numbering that Refresh
    // uses to ask for bounds.
    void Add(D_RECT bounds, bool bKnown = true) {
        host.entities.push_back(FakeHalf::Entity{bounds, bKnown});
        index.ReserveOne();
        index.Append();
    }
    // Refreshes first, so pending entities are read before the answer. A null result becomes {-1},
    // which no entity can have as its number, so a refused query cannot be mistaken for an empty
    // one.
    std::vector<int> Query(D_RECT rect) {
        index.Refresh(&FakeHalf::Read, &host);
        const std::vector<int>* p = index.Query(rect, index.GetCount());
        return p != nullptr ? *p : std::vector<int>{-1};
    }

    FakeHalf host;
    zem::EntityIndex index;
};

// Each case: one entity's bounds and a query; whether it is returned.
struct BorderCase {
    const char* name;
    D_RECT bounds;
    D_RECT query;
    bool bReturned;
};

TEST_F(IndexTest, BoundsThatTouchTheQueryOnlyAtABorderAreReturned) {
    // 0.7, 0.1 and 1e-30 are not floats: rounding to nearest would move the
    // border inwards on one side or the other.
    const BorderCase cases[] = {
        {"right edge on left edge", {0.0, 0.0, 0.7, 1.0}, {0.7, 0.0, 2.0, 1.0}, true},
        {"left edge on right edge", {0.7, 0.0, 1.0, 1.0}, {-1.0, 0.0, 0.7, 1.0}, true},
        {"top on bottom", {0.0, 0.0, 1.0, 0.1}, {0.0, 0.1, 1.0, 0.2}, true},
        {"bottom on top", {0.0, 0.1, 1.0, 0.2}, {0.0, 0.0, 1.0, 0.1}, true},
        {"corner on corner", {-1.0, -1.0, 1e-30, 1e-30}, {1e-30, 1e-30, 5.0, 5.0}, true},
        {"degenerate point on a border", {123456.789, 3.0, 123456.789, 3.0}, {123456.789, 0.0, 123457.0, 3.0}, true},
        {"a point query inside", {0.0, 0.0, 1.0, 1.0}, {0.5, 0.5, 0.5, 0.5}, true},
        {"far to the right", {0.0, 0.0, 1.0, 1.0}, {1.5, 0.0, 2.0, 1.0}, false},
        {"far above", {0.0, 0.0, 1.0, 1.0}, {0.0, 1.5, 1.0, 2.0}, false},
    };
    // A new index and host per case leave entity 0 as the only possible result, so testing for
    // emptiness is enough. In the first case the float nearest to 0.7 is about 0.69999999; a right
    // edge stored that way would miss a query starting at 0.7.
    for (const BorderCase& c : cases) {
        zem::EntityIndex fresh;
        FakeHalf h;
        h.entities.push_back(FakeHalf::Entity{c.bounds, true});
        fresh.ReserveOne();
        fresh.Append();
        fresh.Refresh(&FakeHalf::Read, &h);
        const std::vector<int>* p = fresh.Query(c.query, 1);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(!p->empty(), c.bReturned) << c.name;
    }
}

TEST_F(IndexTest, EntitiesWithoutUsableBoundsAreReturnedByEveryQuery) {
    Add({100.0, 100.0, 101.0, 101.0});  // 0: far away
    Add({0.0, 0.0, 0.0, 0.0}, false);   // 1: unknown
    Add({kNaN, 0.0, 1.0, 1.0});         // 2: NaN
    Add({5.0, 5.0, 4.0, 6.0});          // 3: inverted
    // Finite as a double, but above the largest float, about 3.4e38.
    Add({1e39, 0.0, 2e39, 1.0});        // 4: beyond single precision
    Add({-kInf, -kInf, kInf, kInf});    // 5: infinite
    Add({200.0, 200.0, 201.0, 201.0});  // 6: far away
    // Only the two located entities, 0 and 6, can be ruled out. The next query lies inside entity
    // 0, which then joins the list in numeric order, while 6 stays out.
    EXPECT_EQ(Query({0.0, 0.0, 1.0, 1.0}), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Query({100.5, 100.5, 100.6, 100.6}), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(IndexTest, AQueryThatIsNotFiniteOrInvertedIsRefused) {
    Add({0.0, 0.0, 1.0, 1.0});
    // Unusable bounds make an entity match everywhere, but an unusable query gets no answer at
    // all. The last two rectangles are inverted in x and in y.
    for (const D_RECT& r : {D_RECT{kNaN, 0.0, 1.0, 1.0}, D_RECT{0.0, 0.0, kInf, 1.0}, D_RECT{-kInf, 0.0, 1.0, 1.0},
                            D_RECT{1.0, 0.0, 0.0, 1.0}, D_RECT{0.0, 1.0, 1.0, 0.0}})
        EXPECT_EQ(Query(r), (std::vector<int>{-1}));
}

TEST_F(IndexTest, BoundsAreReadOnceAfterAppendAndAgainOnlyAfterAChange) {
    Add({0.0, 0.0, 1.0, 1.0});
    Add({10.0, 0.0, 11.0, 1.0});
    // Appended entities are candidates until read.
    EXPECT_EQ(index.Query({50.0, 50.0, 51.0, 51.0}, 2)->size(), 2u);
    // The helper's Refresh has now read both entities, so neither remains a mere candidate.
    EXPECT_EQ(Query({50.0, 50.0, 51.0, 51.0}), std::vector<int>{});
    EXPECT_EQ(host.reads, (std::vector<int>{0, 1}));
    EXPECT_EQ(Query({0.0, 0.0, 1.0, 1.0}), std::vector<int>{0});
    EXPECT_EQ(host.reads.size(), 2u);

    host.entities[0].bounds = {50.0, 50.0, 51.0, 51.0};
    // Without this mark the index would go on using the bounds it read earlier; editing the host's
    // entity does not notify it.
    index.MarkChanged(0);
    EXPECT_EQ(Query({50.0, 50.0, 51.0, 51.0}), std::vector<int>{0});
    EXPECT_EQ(Query({0.0, 0.0, 1.0, 1.0}), std::vector<int>{});
    EXPECT_EQ(host.reads, (std::vector<int>{0, 1, 0}));
}

TEST_F(IndexTest, RemovalsKeepTheRestInOrderWhetherSingleOrInBulk) {
    // Entity i spans i to i + 0.5. Multiples of 7 are unknown: 0, 7, ... 294, which makes 43.
    for (int i = 0; i < 300; ++i) Add({i * 1.0, 0.0, i + 0.5, 0.5}, i % 7 != 0);
    // Entity 9 ends at 9.5 and is out; entity 12 starts on the border and is in.
    EXPECT_EQ(Query({10.0, 0.0, 12.0, 0.5}).size(), 3u + 43u);  // entities 10..12 and every seventh, unknown
    index.Remove(5, 1);                                         // one by one
    host.entities.erase(host.entities.begin() + 5);
    // The arguments are first index and count, applied to the numbering left by the previous
    // removal. 299 entities shrink to 99.
    index.Remove(20, 200);  // packed again
    host.entities.erase(host.entities.begin() + 20, host.entities.begin() + 220);
    std::vector<int> expected;
    // Works out the answer by brute force over the shrunken host, so survivors must carry their
    // new numbers: the entity that began as 250 is now 49.
    for (int i = 0; i < static_cast<int>(host.entities.size()); ++i) {
        const FakeHalf::Entity& e = host.entities[static_cast<std::size_t>(i)];
        if (!e.bKnown || (e.bounds.maxX >= 250.0 && e.bounds.minX <= 260.0)) expected.push_back(i);
    }
    EXPECT_EQ(Query({250.0, 0.0, 260.0, 0.5}), expected);
    EXPECT_TRUE(host.reads.size() == 300u);  // removals read nothing
}

TEST_F(IndexTest, AHostThatThrowsWhileReadingLeavesEveryEntityACandidate) {
    Add({0.0, 0.0, 1.0, 1.0});
    Add({10.0, 0.0, 11.0, 1.0});
    host.nThrowAt = 1;
    EXPECT_THROW(index.Refresh(&FakeHalf::Read, &host), std::runtime_error);
    // Neither entity is near this query, so both appear only because the interrupted refresh
    // settled neither.
    EXPECT_EQ(*index.Query({50.0, 50.0, 51.0, 51.0}, 2), (std::vector<int>{0, 1}));
    host.nThrowAt = -1;
    EXPECT_EQ(Query({50.0, 50.0, 51.0, 51.0}), std::vector<int>{});
}

TEST_F(IndexTest, AnEntityChangedWhileItIsReadStaysACandidateUntilReadAgain) {
    Add({0.0, 0.0, 1.0, 1.0});
    // Wraps the fake's Read and moves the entity during the first call only; bDone keeps later
    // calls from marking it again.
    struct Changing {
        zem::EntityIndex* pIndex;
        FakeHalf* pHost;
        bool bDone = false;
        static int Read(void* pContext, int nIndex, D_RECT* pBounds) {
            auto* self = static_cast<Changing*>(pContext);
            // Reads the old bounds before the move below, so the index receives an outdated
            // rectangle together with a change mark.
            const int n = FakeHalf::Read(self->pHost, nIndex, pBounds);
            if (!self->bDone) {  // the host moves it and reports it while answering
                self->bDone = true;
                self->pHost->entities[0].bounds = {50.0, 50.0, 51.0, 51.0};
                self->pIndex->MarkChanged(0);
            }
            return n;
        }
    } changing{&index, &host};
    index.Refresh(&Changing::Read, &changing);
    // If Refresh dropped the mark once the callback returned, the old bounds near the origin would
    // count as current and this query would miss the entity.
    EXPECT_EQ(*index.Query({50.0, 50.0, 51.0, 51.0}, 1), std::vector<int>{0});
    EXPECT_EQ(Query({50.0, 50.0, 51.0, 51.0}), std::vector<int>{0});
    // An entity still pending would be returned here too; the empty answer shows that the new
    // bounds were taken in.
    EXPECT_EQ(Query({0.0, 0.0, 1.0, 1.0}), std::vector<int>{});
}

TEST_F(IndexTest, OnlyIndicesBelowTheLimitAreReturned) {
    Add({0.0, 0.0, 1.0, 1.0});
    Add({0.0, 0.0, 1.0, 1.0}, false);
    Add({0.0, 0.0, 1.0, 1.0});
    index.Refresh(&FakeHalf::Read, &host);
    // Entity 2 overlaps the query but is cut off by the limit of 2; entity 1 is kept although its
    // bounds are unknown.
    EXPECT_EQ(*index.Query({0.0, 0.0, 1.0, 1.0}, 2), (std::vector<int>{0, 1}));
}

}  // namespace
