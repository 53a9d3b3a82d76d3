// The ordered collections: growth, removal, walks and the refusal of bad
// indices and positions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ZemSnapMng/platform/collections.h"

namespace {

// Builds small CArray and CList objects, reads them back into vectors and compares contents and
// order. List walks use a POSITION that GetNext and GetPrev move along, so reading in both
// directions checks the links both ways. Bad indices and positions must raise CInvalidArgException
// and leave the collection as it was. The element tests share Counted's static live count and
// refusal switch, so a test has to leave them at zero and false for the next one.
std::vector<int> Contents(const CArray<int, int>& arr) {
    std::vector<int> out;
    for (int i = 0; i < arr.GetSize(); ++i) out.push_back(arr[i]);
    return out;
}

// GetNext returns the element at pos and then moves pos on, to null after the last one, so the
// loop needs no step of its own. An empty list starts at null and yields an empty vector.
std::vector<int> Forward(CList<int, int>& list) {
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out.push_back(list.GetNext(pos));
    return out;
}

std::vector<int> Backward(CList<int, int>& list) {
    std::vector<int> out;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;) out.push_back(list.GetPrev(pos));
    return out;
}

TEST(CArray, AddInsertAndRemoveKeepOrder) {
    CArray<int, int> arr;
    EXPECT_TRUE(arr.IsEmpty());
    // An array that has never held anything has no storage to point to.
    EXPECT_EQ(arr.GetData(), nullptr);
    // Add returns the index of the new element.
    EXPECT_EQ(arr.Add(1), 0);
    EXPECT_EQ(arr.Add(3), 1);
    arr.InsertAt(1, 2);
    arr.InsertAt(3, 4);  // at the end
    EXPECT_EQ(Contents(arr), (std::vector<int>{1, 2, 3, 4}));
    // Index and count: starting at 1, two elements go, here 2 and 3.
    arr.RemoveAt(1, 2);
    EXPECT_EQ(Contents(arr), (std::vector<int>{1, 4}));
    arr.SetAt(0, 9);
    arr[1] = 8;
    EXPECT_EQ(Contents(arr), (std::vector<int>{9, 8}));
    EXPECT_EQ(arr.GetCount(), 2);
    // Growing keeps the existing elements and fills the new places with zero.
    arr.SetSize(4);
    EXPECT_EQ(Contents(arr), (std::vector<int>{9, 8, 0, 0}));
    arr.RemoveAll();
    EXPECT_EQ(arr.GetSize(), 0);
}

TEST(CArray, BadIndicesRaiseAndChangeNothing) {
    CArray<int, int> arr;
    arr.Add(1);
    arr.Add(2);
    EXPECT_THROW(arr.GetAt(2), CInvalidArgException);
    EXPECT_THROW(arr.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(arr.SetAt(2, 0), CInvalidArgException);
    // Index 1 is valid, but two elements from there would run past the size of 2, so the whole
    // range is refused rather than shortened.
    EXPECT_THROW(arr.RemoveAt(1, 2), CInvalidArgException);
    EXPECT_THROW(arr.RemoveAt(-1, 1), CInvalidArgException);
    EXPECT_THROW(arr.RemoveAt(0, -1), CInvalidArgException);
    // Index 2 would append; 3 would leave a gap.
    EXPECT_THROW(arr.InsertAt(3, 0), CInvalidArgException);
    EXPECT_THROW(arr.SetSize(-1), CInvalidArgException);
    EXPECT_EQ(Contents(arr), (std::vector<int>{1, 2}));
    EXPECT_THROW(CArray<int>().GetAt(0), std::invalid_argument);  // catchable as the standard exception
}

TEST(CList, WalksBothWaysAndRemovesAtPositions) {
    CList<int, int> list(10);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(2);
    // Kept across the insertions at both ends below: a position stays with its element, not with
    // its place in the order.
    POSITION pos3 = list.AddTail(3);
    list.AddHead(1);
    list.AddTail(4);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Backward(list), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(list.GetHead(), 1);
    EXPECT_EQ(list.GetTail(), 4);
    EXPECT_EQ(list.GetAt(pos3), 3);
    list.RemoveAt(pos3);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(CList, RefusesNullAndForeignPositionsAndEmptyEnds) {
    CList<int, int> list;
    CList<int, int> other;
    POSITION foreign = other.AddTail(7);
    EXPECT_THROW(list.GetHead(), CInvalidArgException);
    EXPECT_THROW(list.RemoveTail(), CInvalidArgException);
    POSITION none = nullptr;
    // GetNext changes its argument, so the null position has to be a named variable.
    EXPECT_THROW(list.GetNext(none), CInvalidArgException);
    EXPECT_THROW(list.RemoveAt(foreign), CInvalidArgException);
    // The refused removal did not reach into the list that owns the position.
    EXPECT_EQ(other.GetCount(), 1);
}

TEST(CList, CopiesAndAppendsWholeLists) {
    CList<int, int> a;
    a.AddTail(1);
    a.AddTail(2);
    CList<int, int> b(a);
    b.AddTail(&a);
    EXPECT_EQ(Forward(b), (std::vector<int>{1, 2, 1, 2}));
    // The source grows while it is being read; a walk up to the current tail would never finish.
    // Four elements become eight.
    b.AddTail(&b);  // appending a list to itself doubles it once
    EXPECT_EQ(b.GetCount(), 8);
    b = a;
    EXPECT_EQ(Forward(b), (std::vector<int>{1, 2}));
    POSITION pos = b.GetHeadPosition();
    // Called only to move pos to the second element.
    b.GetNext(pos);
    EXPECT_EQ(b.GetAt(pos), 2);  // positions of a copy belong to the copy
    EXPECT_THROW(a.GetAt(pos), CInvalidArgException);
}

// An element that counts its live copies and can be told to refuse a copy.
struct Counted {
    static int s_nLive;
    static bool s_bRefuseCopy;
    int value;
    explicit Counted(int v) : value(v) { ++s_nLive; }
    Counted(const Counted& other) : value(other.value) {
        // Throws before counting: no destructor runs for an object whose constructor failed, so
        // counting first would leave the total one too high.
        if (s_bRefuseCopy) throw std::runtime_error("copy");
        ++s_nLive;
    }
    // Assignment creates no object, so the live count stays as it is.
    Counted& operator=(const Counted&) = default;
    ~Counted() { --s_nLive; }
    bool operator==(const Counted& other) const { return value == other.value; }
};
int Counted::s_nLive = 0;
bool Counted::s_bRefuseCopy = false;

std::vector<int> Values(CList<Counted>& list) {
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out.push_back(list.GetNext(pos).value);
    return out;
}

TEST(CList, ElementsDieWhenRemovedAndTheirNodesServeTheNextInsertions) {
    // The inner block ends the list's life before the last check, which therefore covers the
    // destructor as well.
    for (int nBlockSize : {1, 3, 10, 0, -5, 1 << 30}) {  // out-of-range sizes are clamped
        {
            CList<Counted> list(nBlockSize);
            // The temporary dies at the end of the statement, leaving only the list's copy
            // counted.
            for (int i = 0; i < 25; ++i) list.AddTail(Counted(i));
            EXPECT_EQ(Counted::s_nLive, 25) << nBlockSize;
            POSITION pos = list.GetHeadPosition();
            list.GetNext(pos);
            // Position of the second element, value 1. With it and the head gone, 23 of 25 remain.
            const POSITION removed = pos;
            list.RemoveAt(removed);
            list.RemoveHead();
            EXPECT_EQ(Counted::s_nLive, 23) << nBlockSize;
            // A removed element's position is refused, not followed.
            EXPECT_THROW(list.GetAt(removed), CInvalidArgException) << nBlockSize;
            list.AddHead(Counted(-1));
            // Lands between the new head -1 and the older elements, hence index 1 below; the two
            // insertions bring the count back to 25.
            list.InsertAfter(list.GetHeadPosition(), Counted(-2));
            EXPECT_EQ(Values(list).size(), 25u);
            EXPECT_EQ(Values(list)[1], -2);
            list.RemoveAll();
            EXPECT_EQ(Counted::s_nLive, 0) << nBlockSize;
            list.AddTail(Counted(7));  // usable after RemoveAll
            EXPECT_EQ(Values(list), std::vector<int>{7});
        }
        EXPECT_EQ(Counted::s_nLive, 0) << nBlockSize;
    }
}

TEST(CList, AnElementWhoseCopyThrowsLeavesTheListAsItWas) {
    CList<Counted> list(2);
    list.AddTail(Counted(1));
    list.AddTail(Counted(2));
    // Built while copying is still allowed; only the list's own copy is meant to fail.
    Counted three(3);
    Counted::s_bRefuseCopy = true;
    EXPECT_THROW(list.AddTail(three), std::runtime_error);
    EXPECT_THROW(list.InsertBefore(list.GetHeadPosition(), three), std::runtime_error);
    // The switch is static, so it is turned off before the list is used again.
    Counted::s_bRefuseCopy = false;
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
    list.AddTail(three);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
}

TEST(CList, ListsMadeAndDroppedInTurnKeepTheirOwnContents) {
    // Blocks given back by one list serve the next; each sees only its own.
    for (int round = 0; round < 50; ++round) {
        CList<int, int> a(4);
        CList<int, int> b(4);
        for (int i = 0; i < 37; ++i) {
            // Values differ from round to round: round 3 stores 300 to 336, so anything left over
            // from round 2 (200 to 236) would show up at the ends.
            a.AddTail(round * 100 + i);
            b.AddHead(-i);
        }
        ASSERT_EQ(a.GetCount(), 37);
        ASSERT_EQ(a.GetHead(), round * 100);
        ASSERT_EQ(a.GetTail(), round * 100 + 36);
        ASSERT_EQ(b.GetHead(), -36);
        ASSERT_EQ(b.GetTail(), 0);
        EXPECT_THROW(a.GetAt(b.GetHeadPosition()), CInvalidArgException);
    }
}

}  // namespace
