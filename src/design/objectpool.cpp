#include "design/objectpool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_POOL_OFF 1
#endif
#endif

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizeClasses = 12;   // blocks up to 192 bytes; larger ones are not pooled

struct FreeBlock {
    FreeBlock* next;
};

// Blocks are cut from slabs of many, so that even the first decode of a session costs one
// allocation per slab rather than one per object. Slabs are never given back: a block may be
// freed on another thread than the one that cut it, or outlive its thread, and stays valid. The
// registry only keeps them reachable; what a session holds is what its busiest moment needed.
void* NewSlab(std::size_t bytes)
{
    static std::mutex mutex;
    static auto* slabs = new std::vector<void*>;
    void* slab = ::operator new(bytes);
    const std::lock_guard<std::mutex> lock(mutex);
    slabs->push_back(slab);
    return slab;
}

// One set of lists per thread, so no locking; a block freed on another thread joins that
// thread's lists, which is as good.
class CFreeLists {
public:
    static constexpr std::size_t kBlocksPerSlab = 64;

    void* Take(std::size_t sizeClass, std::size_t blockSize)
    {
        FreeBlock*& head = m_heads[sizeClass];
        if (head == nullptr) {
            auto* slab = static_cast<unsigned char*>(NewSlab(blockSize * kBlocksPerSlab));
            for (std::size_t i = kBlocksPerSlab; i-- > 0;)
                head = new (slab + i * blockSize) FreeBlock{head};
        }
        FreeBlock* block = head;
        head = block->next;
        return block;
    }

    void Give(std::size_t sizeClass, void* block)
    {
        FreeBlock*& head = m_heads[sizeClass];
        head = new (block) FreeBlock{head};
    }

private:
    FreeBlock* m_heads[kSizeClasses] = {};
};

thread_local CFreeLists t_freeLists;

[[maybe_unused]] std::size_t SizeClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

} // namespace

void* AllocateDesignObject(std::size_t size)
{
#ifndef VELMORA_POOL_OFF
    const std::size_t sizeClass = SizeClassOf(size);
    if (size != 0 && sizeClass < kSizeClasses)
        return t_freeLists.Take(sizeClass, (sizeClass + 1) * kGrain);
#endif
    return ::operator new(size);
}

void FreeDesignObject(void* block, [[maybe_unused]] std::size_t size)
{
    if (block == nullptr)
        return;
#ifndef VELMORA_POOL_OFF
    const std::size_t sizeClass = SizeClassOf(size);
    if (size != 0 && sizeClass < kSizeClasses) {
        t_freeLists.Give(sizeClass, block);
        return;
    }
#endif
    ::operator delete(block);
}
