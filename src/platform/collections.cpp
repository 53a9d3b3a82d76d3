#include "ZemSnapMng/platform/collections.h"

#include <new>

namespace zem {

CInvalidArgException::CInvalidArgException() : std::invalid_argument("invalid argument") {}
CInvalidArgException::CInvalidArgException(const char* what) : std::invalid_argument(what) {}
CInvalidArgException::~CInvalidArgException() = default;

namespace detail {

namespace {

// The node blocks given back on this thread, by size: lists made and dropped
// on every call (a snap's candidate lists, a tool's borrowed records) reuse
// them instead of reaching the heap. Bounded, so a list that once grew huge
// does not pin its memory; what does not fit is freed at once.
class NodeBlockCache {
public:
    static constexpr std::size_t kMaxCachedBytes = std::size_t{4} << 20;
    static constexpr int kSizeClasses = 8;

    NodeBlockCache() = default;
    NodeBlockCache(const NodeBlockCache&) = delete;
    NodeBlockCache& operator=(const NodeBlockCache&) = delete;
    ~NodeBlockCache() {
        for (SizeClass& c : m_classes) {
            while (c.pHead != nullptr) ::operator delete(Pop(c));
        }
    }

    void* Take(std::size_t nBytes) {
        for (SizeClass& c : m_classes) {
            if (c.nBytes == nBytes && c.pHead != nullptr) {
                m_nCachedBytes -= nBytes;
                return Pop(c);
            }
        }
        return nullptr;
    }

    // False when the block does not fit; the caller frees it.
    bool Keep(void* pBlock, std::size_t nBytes) {
        if (nBytes > kMaxCachedBytes - m_nCachedBytes) return false;
        SizeClass* pClass = nullptr;
        for (SizeClass& c : m_classes) {
            if (c.nBytes == nBytes) {
                pClass = &c;
                break;
            }
            if (pClass == nullptr && c.pHead == nullptr) pClass = &c;
        }
        if (pClass == nullptr) return false;
        pClass->nBytes = nBytes;
        auto* pFree = static_cast<FreeBlock*>(pBlock);
        pFree->pNext = pClass->pHead;
        pClass->pHead = pFree;
        m_nCachedBytes += nBytes;
        PoisonNodeStorage(pFree + 1, nBytes - sizeof(FreeBlock));
        return true;
    }

private:
    struct FreeBlock {
        FreeBlock* pNext;
    };
    struct SizeClass {
        std::size_t nBytes = 0;
        FreeBlock* pHead = nullptr;
    };

    static void* Pop(SizeClass& c) {
        FreeBlock* pBlock = c.pHead;
        c.pHead = pBlock->pNext;
        UnpoisonNodeStorage(pBlock, c.nBytes);
        return pBlock;
    }

    SizeClass m_classes[kSizeClasses];
    std::size_t m_nCachedBytes = 0;
};

// Set once this thread's cache is destroyed: lists destroyed later (static
// or thread-local ones) free their blocks directly.
thread_local bool t_bCacheGone = false;

struct CacheHolder {
    NodeBlockCache cache;
    ~CacheHolder() { t_bCacheGone = true; }
};

NodeBlockCache* ThreadCache() {
    if (t_bCacheGone) return nullptr;
    thread_local CacheHolder t_holder;
    return &t_holder.cache;
}

}  // namespace

void* AllocateNodeBlock(std::size_t nBytes) {
    if (NodeBlockCache* pCache = ThreadCache()) {
        if (void* pBlock = pCache->Take(nBytes)) return pBlock;
    }
    return ::operator new(nBytes);
}

void FreeNodeBlock(void* pBlock, std::size_t nBytes) noexcept {
    NodeBlockCache* pCache = ThreadCache();
    if (pCache == nullptr || !pCache->Keep(pBlock, nBytes)) ::operator delete(pBlock);
}

}  // namespace detail

}  // namespace zem
