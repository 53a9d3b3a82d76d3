#include "model/ZemSpatialIndex.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#if ZEMSNAP_SPATIAL_INDEX
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#endif

namespace zem {

namespace {

#if ZEMSNAP_SPATIAL_INDEX
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using TreePoint = bg::model::point<float, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeValue = std::pair<TreeBox, std::uint64_t>;  // bounds, append number
// Quadratic splits: cheaper updates than R*; bulk loads are packed anyway.
using Rtree = bgi::rtree<TreeValue, bgi::quadratic<16>>;

// Below this many changed entities a refresh inserts them one by one; from
// it on, and from a quarter of the tree's size, it packs a new tree. Removals
// alike.
constexpr std::size_t kMinBulk = 64;

#endif

// The largest float at most v (v finite); -inf below the float range.
float RoundDown(double v) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (v > kMax) return std::numeric_limits<float>::max();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float RoundUp(double v) { return -RoundDown(-v); }

IndexBox Outward(const D_RECT& r) {
    return IndexBox{RoundDown(r.minX), RoundDown(r.minY), RoundUp(r.maxX), RoundUp(r.maxY)};
}

bool Ordered(const D_RECT& r) { return r.minX <= r.maxX && r.minY <= r.maxY; }  // false with a NaN too

bool AllFinite(const IndexBox& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

#if ZEMSNAP_SPATIAL_INDEX
TreeBox ToTree(const IndexBox& b) { return TreeBox(TreePoint(b.minX, b.minY), TreePoint(b.maxX, b.maxY)); }

// Grows v geometrically so that one more element fits.
template <class T>
void ReserveOneMore(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(16, v.size() * 2));
}

#endif

std::atomic<std::uint64_t> g_nPolylineChanges{0};

}  // namespace

bool ToIndexBox(const D_RECT& bounds, IndexBox* pBox) {
    if (!Ordered(bounds)) return false;
    *pBox = Outward(bounds);
    return AllFinite(*pBox);
}

bool ToQueryBox(const D_RECT& rect, IndexBox* pBox) {
    if (!Ordered(rect) || !std::isfinite(rect.minX) || !std::isfinite(rect.minY) || !std::isfinite(rect.maxX) ||
        !std::isfinite(rect.maxY))
        return false;
    *pBox = Outward(rect);
    return true;
}

std::uint64_t PolylineChangeVersion() { return g_nPolylineChanges.load(std::memory_order_relaxed); }
void NotePolylineChange() { g_nPolylineChanges.fetch_add(1, std::memory_order_relaxed); }

bool SpatialIndexBuilt() { return ZEMSNAP_SPATIAL_INDEX != 0; }

#if ZEMSNAP_SPATIAL_INDEX

struct EntityIndex::Tree {
    Rtree rtree;
};

EntityIndex::EntityIndex() : m_pTree(std::make_unique<Tree>()) {}
EntityIndex::~EntityIndex() = default;

void EntityIndex::ReserveOne() {
    ReserveOneMore(m_slots);
    ReserveOneMore(m_changed);
}

void EntityIndex::Append() {
    const std::uint64_t nSeq = m_nNextSeq++;
    m_slots.push_back(Slot{nSeq, IndexBox{0.0f, 0.0f, 0.0f, 0.0f}, 0, State::Changed});
    m_changed.push_back(nSeq);
}

int EntityIndex::Find(std::uint64_t nSeq) const {
    const auto it = std::lower_bound(m_slots.begin(), m_slots.end(), nSeq,
                                     [](const Slot& slot, std::uint64_t n) { return slot.nSeq < n; });
    return it != m_slots.end() && it->nSeq == nSeq ? static_cast<int>(it - m_slots.begin()) : -1;
}

void EntityIndex::Unlink(const Slot& slot) {
    if (slot.state == State::Indexed) {
        m_pTree->rtree.remove(TreeValue(ToTree(slot.box), slot.nSeq));
    } else if (slot.state == State::Unbounded) {
        const auto it = std::lower_bound(m_unbounded.begin(), m_unbounded.end(), slot.nSeq);
        if (it != m_unbounded.end() && *it == slot.nSeq) m_unbounded.erase(it);
    }
}

void EntityIndex::Remove(int nIndex, int nCount) {
    if (nCount <= 0) return;
    if (nCount == GetCount()) {
        Clear();
        return;
    }
    const auto first = m_slots.begin() + nIndex;
    const auto last = first + nCount;
    bool bRebuild = static_cast<std::size_t>(nCount) >= kMinBulk && nCount >= GetCount() / 4;
    if (!bRebuild) {
        // Taking an entry out of the tree may allocate (reinserting what an
        // emptied node held); failing that, the tree is packed anew.
        try {
            for (auto it = first; it != last; ++it) Unlink(*it);
        } catch (...) {
            bRebuild = true;
        }
    }
    if (bRebuild) {
        // The removed append numbers are one interval, in the unbounded list too.
        const auto lo = std::lower_bound(m_unbounded.begin(), m_unbounded.end(), first->nSeq);
        const auto hi = std::upper_bound(lo, m_unbounded.end(), (last - 1)->nSeq);
        m_unbounded.erase(lo, hi);
    }
    m_slots.erase(first, last);
    if (bRebuild) {
        try {
            Rebuild();
        } catch (...) {
            m_bTreeStale = true;
        }
    }
    // Housekeeping only: the list may keep gone entries.
    try {
        if (m_changed.size() > 2 * m_slots.size() + kMinBulk) CompactChanged();
    } catch (...) {
    }
}

void EntityIndex::Clear() {
    std::vector<Slot>().swap(m_slots);
    m_pTree->rtree.clear();
    std::vector<std::uint64_t>().swap(m_unbounded);
    std::vector<std::uint64_t>().swap(m_changed);
    std::vector<ReadResult>().swap(m_reads);
    std::vector<std::uint64_t>().swap(m_hits);
    std::vector<int>().swap(m_candidates);
    std::vector<unsigned char>().swap(m_marks);
    m_bTreeStale = false;
}

void EntityIndex::MarkChanged(int nIndex) {
    Slot& slot = m_slots[static_cast<std::size_t>(nIndex)];
    if (slot.state != State::Changed) ReserveOneMore(m_changed);
    ++m_nChanges;
    ++slot.nVersion;
    if (slot.state == State::Changed) return;  // already listed
    // Left in a tree it could not be taken out of, the old bounds only add a
    // candidate until the rebuild.
    try {
        Unlink(slot);
    } catch (...) {
        m_bTreeStale = true;
    }
    slot.state = State::Changed;
    m_changed.push_back(slot.nSeq);
}

void EntityIndex::CompactChanged() {
    std::vector<std::uint64_t> kept;
    for (std::uint64_t nSeq : m_changed) {
        const int i = Find(nSeq);
        if (i >= 0 && m_slots[static_cast<std::size_t>(i)].state == State::Changed) kept.push_back(nSeq);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    m_changed.swap(kept);
}

void EntityIndex::Rebuild() {
    std::vector<TreeValue> values;
    values.reserve(m_slots.size());
    for (const Slot& slot : m_slots)
        if (slot.state == State::Indexed) values.emplace_back(ToTree(slot.box), slot.nSeq);
    Rtree packed(values.begin(), values.end());
    m_pTree->rtree = std::move(packed);
}

void EntityIndex::Refresh(ReadBoundsFn pfnRead, void* pContext) {
    const std::size_t nListed = m_changed.size();
    if (nListed == 0) return;

    // Ask the host first; nothing is applied until every answer is in, so an
    // exception leaves the list and the slots as they were.
    m_reads.clear();
    for (std::size_t k = 0; k < nListed; ++k) {
        const std::uint64_t nSeq = m_changed[k];
        const int i = Find(nSeq);
        if (i < 0 || m_slots[static_cast<std::size_t>(i)].state != State::Changed) continue;
        const std::uint32_t nVersion = m_slots[static_cast<std::size_t>(i)].nVersion;
        D_RECT bounds{0.0, 0.0, 0.0, 0.0};
        ReadResult read{nSeq, nVersion, false, IndexBox{0.0f, 0.0f, 0.0f, 0.0f}};
        read.bIndexed = pfnRead(pContext, i, &bounds) != 0 && ToIndexBox(bounds, &read.box);
        m_reads.push_back(read);
    }

    // Apply. A slot reported changed while it was read (its version moved) is
    // listed again, so that it stays a candidate and is read next time: it
    // goes to the front of the list, over entries already dealt with (the
    // reads follow the list's order, so the k-th relisted slot lands at or
    // before the entry it was read from).
    std::size_t nNewIndexed = 0;
    for (const ReadResult& read : m_reads) nNewIndexed += read.bIndexed ? 1 : 0;
    const bool bBulk = nNewIndexed >= kMinBulk && nNewIndexed >= m_pTree->rtree.size() / 4;
    // Room first, so that only the tree can run out of memory below: then a
    // slot is applied with its entry, or stays changed and listed.
    const std::size_t nNewUnbounded = m_reads.size() - nNewIndexed;
    if (m_unbounded.size() + nNewUnbounded > m_unbounded.capacity())
        m_unbounded.reserve(std::max(m_unbounded.size() + nNewUnbounded, 2 * m_unbounded.capacity()));
    std::size_t nRelisted = 0;
    for (const ReadResult& read : m_reads) {
        const int i = Find(read.nSeq);
        if (i < 0) continue;
        Slot& slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.state != State::Changed) continue;
        if (slot.nVersion != read.nVersion) {
            m_changed[nRelisted++] = read.nSeq;
            continue;
        }
        if (read.bIndexed) {
            if (!bBulk) m_pTree->rtree.insert(TreeValue(ToTree(read.box), read.nSeq));
            slot.box = read.box;
            slot.state = State::Indexed;
        } else {
            m_unbounded.insert(std::upper_bound(m_unbounded.begin(), m_unbounded.end(), read.nSeq), read.nSeq);
            slot.state = State::Unbounded;
        }
    }
    if (bBulk) {
        // The slots are applied; should packing the tree that lacks them fail
        // now, the next query packs it.
        try {
            Rebuild();
        } catch (...) {
            m_bTreeStale = true;
            throw;
        }
    }
    m_changed.erase(m_changed.begin() + static_cast<std::ptrdiff_t>(nRelisted),
                    m_changed.begin() + static_cast<std::ptrdiff_t>(nListed));
    // What a bulk load needed is not kept for the updates that follow.
    if (m_reads.capacity() > kMinBulk) std::vector<ReadResult>().swap(m_reads);
    if (m_changed.capacity() > kMinBulk && m_changed.size() < m_changed.capacity() / 4) m_changed.shrink_to_fit();
    if (bBulk && m_slots.capacity() > m_slots.size() + m_slots.size() / 4) m_slots.shrink_to_fit();
}

const std::vector<int>* EntityIndex::Query(const D_RECT& rect, int nLimitIn) {
    IndexBox query{};
    if (!ToQueryBox(rect, &query)) return nullptr;
    if (m_bTreeStale) {
        Rebuild();
        m_bTreeStale = false;
    }
    m_hits.clear();
    m_pTree->rtree.query(
        bgi::intersects(ToTree(query)),
        boost::make_function_output_iterator([this](const TreeValue& v) { m_hits.push_back(v.second); }));
    m_hits.insert(m_hits.end(), m_unbounded.begin(), m_unbounded.end());
    for (std::uint64_t nSeq : m_changed) {
        const int i = Find(nSeq);
        if (i >= 0 && m_slots[static_cast<std::size_t>(i)].state == State::Changed) m_hits.push_back(nSeq);
    }
    m_candidates.clear();
    if (m_hits.empty()) return &m_candidates;

    // Append numbers map to indices by their offset from the first while no
    // entity was removed (they are then consecutive), else by a search.
    const std::uint64_t nFirstSeq = m_slots.front().nSeq;
    const bool bConsecutive = m_slots.back().nSeq - nFirstSeq == m_slots.size() - 1;
    auto indexOf = [&](std::uint64_t nSeq) { return bConsecutive ? static_cast<int>(nSeq - nFirstSeq) : Find(nSeq); };
    const std::size_t nLimit = static_cast<std::size_t>(std::max(0, std::min(nLimitIn, GetCount())));
    if (m_hits.size() * 8 >= nLimit) {
        // Many hits: mark them and walk the marks, in buffer order.
        m_marks.assign(nLimit, 0);
        for (std::uint64_t nSeq : m_hits) {
            const int i = indexOf(nSeq);
            if (i >= 0 && static_cast<std::size_t>(i) < nLimit) m_marks[static_cast<std::size_t>(i)] = 1;
        }
        for (std::size_t i = 0; i < nLimit; ++i)
            if (m_marks[i] != 0) m_candidates.push_back(static_cast<int>(i));
        return &m_candidates;
    }
    std::sort(m_hits.begin(), m_hits.end());
    m_hits.erase(std::unique(m_hits.begin(), m_hits.end()), m_hits.end());
    for (std::uint64_t nSeq : m_hits) {
        const int i = indexOf(nSeq);
        if (i < 0) continue;
        if (static_cast<std::size_t>(i) >= nLimit) break;
        m_candidates.push_back(i);
    }
    return &m_candidates;
}

#else  // built without Boost's headers

// No buffer makes an index (SpatialIndexBuilt), so none of these is called;
// they only let the buffer's code link.
struct EntityIndex::Tree {};
EntityIndex::EntityIndex() = default;
EntityIndex::~EntityIndex() = default;
void EntityIndex::ReserveOne() {}
void EntityIndex::Append() {}
void EntityIndex::Remove(int, int) {}
void EntityIndex::Clear() {}
void EntityIndex::MarkChanged(int) {}
void EntityIndex::Refresh(ReadBoundsFn, void*) {}
const std::vector<int>* EntityIndex::Query(const D_RECT&, int) { return nullptr; }

#endif

}  // namespace zem
