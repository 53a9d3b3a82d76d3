// The candidate buffer's spatial index: for each half of the buffer (its
// points, its polylines, its arcs) the bounds of the entities that answer them, in an
// R-tree, so that a snap asks IsInsideRect only of the entities whose bounds
// meet the aperture rectangle, plus every entity without bounds.
//
// Why the candidates are exactly the scan's: an entity that answers bounds
// promises that IsInsideRect refuses every rectangle its bounds do not meet,
// so leaving such an entity out cannot change what the scan would collect.
// The index keeps the bounds in single precision rounded outwards, and
// widens the query the same way, so it may return an entity more, never one
// less. Every entity is tagged with an append number that grows in buffer
// order and survives removals; the candidates are sorted by it, so they come
// out in buffer order.
//
// Entities are read lazily: an appended or updated entity is "changed" until
// the next query reads its bounds (the host usually fills an entity after
// appending it), and a changed entity is a candidate of every query until
// then. Boost stays inside this unit's source file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZemSnapMng/core/ZemTypes.h"

namespace zem {

// A rectangle as the index keeps it: single precision, rounded outwards.
struct IndexBox {
    float minX;
    float minY;
    float maxX;
    float maxY;
};

// The index box holding bounds an entity answered; false for bounds that
// cannot go into the index (a NaN, min above max, or a coordinate beyond
// single precision), which then count as unknown.
bool ToIndexBox(const D_RECT& bounds, IndexBox* pBox);

// The index box holding a query rectangle; false for a rectangle that is not
// finite or is inverted, which the caller answers by scanning instead.
bool ToQueryBox(const D_RECT& rect, IndexBox* pBox);

// False in a library built without Boost's headers: no buffer then makes an
// index, and EntityIndex is a stand-in that is never used.
bool SpatialIndexBuilt();

// Counts every change of a polyline's geometry reported to any buffer, and
// every switch of a buffer's index, for the tracking points that keep the
// extension lines of polylines between snaps.
std::uint64_t PolylineChangeVersion();
void NotePolylineChange();

// Reads the bounds of entity nIndex of the half; what GetBoundRect answers.
using ReadBoundsFn = int (*)(void* pContext, int nIndex, D_RECT* pBounds);

// One half of the buffer, slot i for entity i, kept in step by the buffer.
class EntityIndex {
public:
    EntityIndex();
    ~EntityIndex();
    EntityIndex(const EntityIndex&) = delete;
    EntityIndex& operator=(const EntityIndex&) = delete;

    // Makes room for one more entity; may throw, changing nothing.
    void ReserveOne();
    // A new entity at the end, changed (bounds not read yet). Never throws
    // after ReserveOne.
    void Append();
    // Entities nIndex .. nIndex + nCount - 1 are gone; the range lies inside.
    // Never throws: the buffer has already taken them out of its array, and
    // a tree it cannot update for want of memory is rebuilt at the next
    // query.
    void Remove(int nIndex, int nCount);
    void Clear();
    // The entity at nIndex changed its geometry or its bounds. Running out of
    // memory raises before anything changes.
    void MarkChanged(int nIndex);

    // Reads the bounds of the changed entities through pfnRead (host code,
    // which may append entities and report changes, but not remove any).
    // An entity reported changed while it was being read stays changed. An
    // exception from pfnRead, or running out of memory, leaves every entity
    // it did not finish as it was (and changed entities are candidates).
    void Refresh(ReadBoundsFn pfnRead, void* pContext);

    // The indices below nLimit, ascending, of the entities that may meet
    // rect: those whose bounds meet it (closed rectangles), those without
    // bounds and those still changed. Null when rect cannot be queried
    // (ToQueryBox); the caller then asks every entity. The vector is the
    // index's own and stays valid until the next Query or Clear. Rebuilding a
    // tree left stale (see m_bTreeStale) may raise std::bad_alloc.
    const std::vector<int>* Query(const D_RECT& rect, int nLimit);

    // How many changes were reported so far: a walk that sees it move knows
    // that host code changed entities under it.
    std::uint64_t GetChangeCount() const { return m_nChanges; }
    int GetCount() const { return static_cast<int>(m_slots.size()); }

    // Set while the buffer walks this half with the index's candidates;
    // removals and switching the index off are refused meanwhile.
    bool IsBusy() const { return m_nBusy > 0; }
    void EnterBusy() { ++m_nBusy; }
    void LeaveBusy() { --m_nBusy; }

private:
    enum class State : std::uint32_t { Changed, Indexed, Unbounded };
    struct Slot {
        std::uint64_t nSeq;  // append number, ascending in buffer order
        IndexBox box;        // valid when Indexed
        std::uint32_t nVersion;
        State state;
    };
    struct ReadResult {
        std::uint64_t nSeq;
        std::uint32_t nVersion;
        bool bIndexed;
        IndexBox box;
    };
    struct Tree;

    // The slot holding append number nSeq; -1 when it is gone.
    int Find(std::uint64_t nSeq) const;
    // Takes the slot out of the tree or the unbounded list.
    void Unlink(const Slot& slot);
    // Puts every indexed slot into a freshly packed tree.
    void Rebuild();
    void CompactChanged();

    std::vector<Slot> m_slots;
    std::unique_ptr<Tree> m_pTree;
    std::vector<std::uint64_t> m_unbounded;  // append numbers, ascending
    std::vector<std::uint64_t> m_changed;    // append numbers of changed slots, any order; may hold gone ones
    std::vector<ReadResult> m_reads;         // Refresh's scratch
    std::vector<std::uint64_t> m_hits;       // Query's scratch
    std::vector<int> m_candidates;           // Query's answer
    std::vector<unsigned char> m_marks;      // Query's scratch when most entities are hit
    std::uint64_t m_nNextSeq = 0;
    std::uint64_t m_nChanges = 0;
    int m_nBusy = 0;
    // Set when an update of the tree ran out of memory: the tree may then
    // hold gone entities or old bounds (extra candidates, never missing
    // ones, except the indexed slots it lacks), so the next query rebuilds
    // it from the slots, which are right.
    bool m_bTreeStale = false;
};

// The three halves of a buffer's index.
struct SnapBufferIndex {
    EntityIndex points;
    EntityIndex lines;
    EntityIndex arcs;
};

}  // namespace zem
