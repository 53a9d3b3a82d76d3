// Ordered collections of the portability layer, built on the standard library.
//
// Arrays are contiguous and indexed from 0; lists are doubly linked and walked
// through POSITION values. An index or position outside the collection raises
// CInvalidArgException and leaves the collection as it was.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/types.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace zem {

class CObject;

// The invalid-argument exception, thrown by value.
class ZEMSNAP_API CInvalidArgException : public std::invalid_argument {
public:
    CInvalidArgException();
    explicit CInvalidArgException(const char* what);
    ~CInvalidArgException() override;
};

// Growable array of TYPE. ARG_TYPE is how elements are passed in.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(CArray&&) noexcept = default;
    virtual ~CArray() = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty() ? 1 : 0; }

    const TYPE& GetAt(int nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& ElementAt(int nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    const TYPE& operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }

    // Index of the new element, the size before the call.
    int Add(ARG_TYPE newElement) {
        m_data.push_back(newElement);
        return GetSize() - 1;
    }
    // Inserts nCount copies before nIndex; nIndex may equal the size.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
        if (nIndex < 0 || nIndex > GetSize() || nCount < 0) throw CInvalidArgException("CArray::InsertAt");
        TYPE copy = newElement;  // newElement may refer into this array
        m_data.insert(m_data.begin() + nIndex, static_cast<std::size_t>(nCount), copy);
    }
    // Removes nCount elements from nIndex; the range must lie inside the array.
    void RemoveAt(int nIndex, int nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex > GetSize() - nCount) throw CInvalidArgException("CArray::RemoveAt");
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }
    // Empties the array and releases its storage.
    void RemoveAll() { std::vector<TYPE>().swap(m_data); }
    // New elements are value-initialised; a negative size raises.
    void SetSize(int nNewSize) {
        if (nNewSize < 0) throw CInvalidArgException("CArray::SetSize");
        m_data.resize(static_cast<std::size_t>(nNewSize));
    }
    // Capacity hint; never changes the size.
    void Reserve(int nCount) {
        if (nCount > 0) m_data.reserve(static_cast<std::size_t>(nCount));
    }
    void Append(const CArray& src) { m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end()); }
    void Copy(const CArray& src) {
        if (&src != this) m_data = src.m_data;
    }

    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

private:
    std::size_t Checked(int nIndex) const {
        if (nIndex < 0 || nIndex >= GetSize()) throw CInvalidArgException("CArray index out of range");
        return static_cast<std::size_t>(nIndex);
    }

    std::vector<TYPE> m_data;
};

// Array of CObject pointers; the array never owns what they point to.
class CObArray : public CArray<CObject*, CObject*> {};

// Typed view over a pointer array base such as CObArray.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public CArray<TYPE, TYPE> {};

namespace detail {
struct ListNodeBase {
    ListNodeBase* pNext = nullptr;
    ListNodeBase* pPrev = nullptr;
    const void* pOwner = nullptr;  // the list the node belongs to; null while free
};

// Raw storage for the node blocks of lists, at least nBytes, aligned for any
// node. Blocks a list gives back are kept per thread, up to a bound, and
// handed to the next list that asks for a block of the same size, so lists
// made and dropped on every call do not reach the heap once warm.
ZEMSNAP_API void* AllocateNodeBlock(std::size_t nBytes);
ZEMSNAP_API void FreeNodeBlock(void* pBlock, std::size_t nBytes) noexcept;

// Marks free node storage unreadable to AddressSanitizer (nothing otherwise).
inline void PoisonNodeStorage(const volatile void* p, std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}
inline void UnpoisonNodeStorage(const volatile void* p, std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}
}  // namespace detail

// Doubly linked list of TYPE. Positions stay valid until their own element is
// removed. Nodes are allocated in blocks of nBlockSize (at least 1, at most
// kMaxBlockSize); a removed element's node is reused by the next insertion,
// and the blocks are given back by RemoveAll and the destructor.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    struct Node : detail::ListNodeBase {
        explicit Node(ARG_TYPE value) : data(value) {}
        TYPE data;
    };
    static_assert(alignof(Node) <= alignof(std::max_align_t), "list nodes need no extended alignment");

public:
    static constexpr int kMaxBlockSize = 65536;

    explicit CList(int nBlockSize = 10)
        : m_nBlockSize(nBlockSize < 1 ? 1 : (nBlockSize > kMaxBlockSize ? kMaxBlockSize : nBlockSize)) {}
    CList(const CList& other) : CList(other.m_nBlockSize) { AddTail(&other); }
    CList& operator=(const CList& other) {
        if (this != &other) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    virtual ~CList() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0 ? 1 : 0; }

    TYPE& GetHead() { return NonEmpty(m_pHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pTail)->data; }

    POSITION AddHead(ARG_TYPE newElement) { return Link(NewNode(newElement), nullptr, m_pHead); }
    POSITION AddTail(ARG_TYPE newElement) { return Link(NewNode(newElement), m_pTail, nullptr); }
    void AddTail(const CList* pNewList) {
        if (pNewList == nullptr) throw CInvalidArgException("CList::AddTail");
        if (pNewList == this) {
            CList copy(*this);
            AddTail(&copy);
            return;
        }
        for (Node* p = pNewList->m_pHead; p != nullptr; p = Next(p)) AddTail(p->data);
    }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        Node* p = Checked(position);
        return Link(NewNode(newElement), Prev(p), p);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        Node* p = Checked(position);
        return Link(NewNode(newElement), p, Next(p));
    }

    TYPE RemoveHead() {
        Node* p = NonEmpty(m_pHead);
        TYPE value = std::move(p->data);
        Unlink(p);
        return value;
    }
    TYPE RemoveTail() {
        Node* p = NonEmpty(m_pTail);
        TYPE value = std::move(p->data);
        Unlink(p);
        return value;
    }
    void RemoveAt(POSITION position) { Unlink(Checked(position)); }
    void RemoveAll() {
        Node* p = m_pHead;
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
        while (p != nullptr) {
            Node* pNext = Next(p);
            p->~Node();
            p = pNext;
        }
        m_pFree = nullptr;
        while (m_pBlocks != nullptr) {
            BlockHeader* pBlock = m_pBlocks;
            m_pBlocks = pBlock->pNext;
            detail::UnpoisonNodeStorage(pBlock, BlockBytes());
            detail::FreeNodeBlock(pBlock, BlockBytes());
        }
    }

    POSITION GetHeadPosition() const { return ToPosition(m_pHead); }
    POSITION GetTailPosition() const { return ToPosition(m_pTail); }
    // The element at rPosition; rPosition moves to the next one (null at the end).
    TYPE& GetNext(POSITION& rPosition) {
        Node* p = Checked(rPosition);
        rPosition = ToPosition(Next(p));
        return p->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const {
        Node* p = Checked(rPosition);
        rPosition = ToPosition(Next(p));
        return p->data;
    }
    // The element at rPosition; rPosition moves to the previous one (null at the head).
    TYPE& GetPrev(POSITION& rPosition) {
        Node* p = Checked(rPosition);
        rPosition = ToPosition(Prev(p));
        return p->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const {
        Node* p = Checked(rPosition);
        rPosition = ToPosition(Prev(p));
        return p->data;
    }
    TYPE& GetAt(POSITION position) { return Checked(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Checked(position)->data; }
    void SetAt(POSITION position, ARG_TYPE newElement) { Checked(position)->data = newElement; }

    // The position of the first element equal to searchValue after startAfter
    // (from the head when null); null when there is none.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        Node* p = startAfter == nullptr ? m_pHead : Next(Checked(startAfter));
        for (; p != nullptr; p = Next(p))
            if (p->data == searchValue) return ToPosition(p);
        return nullptr;
    }

private:
    // A block: this header, then m_nBlockSize nodes.
    struct alignas(std::max_align_t) BlockHeader {
        BlockHeader* pNext;
    };
    // The part of a node past its links, unreadable while the node is free.
    static constexpr std::size_t kPayloadOffset = sizeof(detail::ListNodeBase);
    static constexpr std::size_t kPayloadBytes = sizeof(Node) - kPayloadOffset;

    std::size_t BlockBytes() const {
        return sizeof(BlockHeader) + sizeof(Node) * static_cast<std::size_t>(m_nBlockSize);
    }

    static Node* Next(detail::ListNodeBase* p) { return static_cast<Node*>(p->pNext); }
    static Node* Prev(detail::ListNodeBase* p) { return static_cast<Node*>(p->pPrev); }
    static POSITION ToPosition(Node* p) { return reinterpret_cast<POSITION>(static_cast<detail::ListNodeBase*>(p)); }

    static Node* NonEmpty(Node* p) {
        if (p == nullptr) throw CInvalidArgException("CList is empty");
        return p;
    }
    // A null position, or one of another live list, raises. A position whose
    // element was removed is outside the contract.
    Node* Checked(POSITION position) const {
        auto* pBase = reinterpret_cast<detail::ListNodeBase*>(position);
        if (pBase == nullptr) throw CInvalidArgException("CList position is null");
        if (pBase->pOwner != this) throw CInvalidArgException("CList position is not in this list");
        return static_cast<Node*>(pBase);
    }

    // Adds a block's nodes to the free chain.
    void Grow() {
        void* pMemory = detail::AllocateNodeBlock(BlockBytes());
        auto* pBlock = static_cast<BlockHeader*>(pMemory);
        pBlock->pNext = m_pBlocks;
        m_pBlocks = pBlock;
        auto* pNodes = reinterpret_cast<unsigned char*>(pBlock + 1);
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            auto* pFree = reinterpret_cast<detail::ListNodeBase*>(pNodes + sizeof(Node) * static_cast<std::size_t>(i));
            pFree->pOwner = nullptr;
            pFree->pPrev = nullptr;
            pFree->pNext = m_pFree;
            m_pFree = pFree;
            detail::PoisonNodeStorage(reinterpret_cast<unsigned char*>(pFree) + kPayloadOffset, kPayloadBytes);
        }
    }
    // A node holding a copy of value, taken from the free chain; nothing
    // changes when the copy throws.
    Node* NewNode(ARG_TYPE value) {
        if (m_pFree == nullptr) Grow();
        detail::ListNodeBase* pFree = m_pFree;
        detail::UnpoisonNodeStorage(reinterpret_cast<unsigned char*>(pFree) + kPayloadOffset, kPayloadBytes);
        detail::ListNodeBase* pNextFree = pFree->pNext;
        Node* pNode;
        try {
            pNode = ::new (static_cast<void*>(pFree)) Node(value);
        } catch (...) {
            pFree->pOwner = nullptr;
            pFree->pNext = pNextFree;
            detail::PoisonNodeStorage(reinterpret_cast<unsigned char*>(pFree) + kPayloadOffset, kPayloadBytes);
            throw;
        }
        m_pFree = pNextFree;
        return pNode;
    }
    void FreeNode(Node* p) {
        p->~Node();
        auto* pFree = static_cast<detail::ListNodeBase*>(static_cast<void*>(p));
        pFree->pOwner = nullptr;
        pFree->pPrev = nullptr;
        pFree->pNext = m_pFree;
        m_pFree = pFree;
        detail::PoisonNodeStorage(reinterpret_cast<unsigned char*>(pFree) + kPayloadOffset, kPayloadBytes);
    }

    POSITION Link(Node* pNode, Node* pAfter, Node* pBefore) {
        pNode->pPrev = pAfter;
        pNode->pNext = pBefore;
        pNode->pOwner = this;
        if (pAfter != nullptr)
            pAfter->pNext = pNode;
        else
            m_pHead = pNode;
        if (pBefore != nullptr)
            pBefore->pPrev = pNode;
        else
            m_pTail = pNode;
        ++m_nCount;
        return ToPosition(pNode);
    }
    void Unlink(Node* p) {
        if (p->pPrev != nullptr)
            p->pPrev->pNext = p->pNext;
        else
            m_pHead = Next(p);
        if (p->pNext != nullptr)
            p->pNext->pPrev = p->pPrev;
        else
            m_pTail = Prev(p);
        --m_nCount;
        FreeNode(p);
    }
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
    detail::ListNodeBase* m_pFree = nullptr;  // unused nodes of the blocks
    BlockHeader* m_pBlocks = nullptr;         // every block, newest first
};

// List of CObject pointers; the list never owns what they point to.
class CObList : public CList<CObject*, CObject*> {
public:
    explicit CObList(int nBlockSize = 10) : CList<CObject*, CObject*>(nBlockSize) {}
};

// Typed view over a pointer list base such as CObList.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public CList<TYPE, TYPE> {
public:
    explicit CTypedPtrList(int nBlockSize = 10) : CList<TYPE, TYPE>(nBlockSize) {}
};

}  // namespace zem
