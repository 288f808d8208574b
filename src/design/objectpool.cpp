#include "design/objectpool.h"

#include <new>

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
// allocation per slab rather than one per object. Slabs are never given back: what a session
// holds is what its busiest moment needed. The program edits its documents on one thread, so
// the lists need no locking.
class CFreeLists {
public:
    static constexpr std::size_t kBlocksPerSlab = 64;

    void* Take(std::size_t sizeClass, std::size_t blockSize)
    {
        FreeBlock*& head = m_heads[sizeClass];
        if (head == nullptr) {
            auto* slab = static_cast<unsigned char*>(::operator new(blockSize * kBlocksPerSlab));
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

// Constant-initialised and trivially destroyed, so usable by objects of any lifetime.
constinit CFreeLists g_freeLists;

[[maybe_unused]] std::size_t SizeClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

} // namespace

void* AllocateDesignObject(std::size_t size)
{
#ifndef VELMORA_POOL_OFF
    const std::size_t sizeClass = SizeClassOf(size);
    if (size != 0 && sizeClass < kSizeClasses)
        return g_freeLists.Take(sizeClass, (sizeClass + 1) * kGrain);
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
        g_freeLists.Give(sizeClass, block);
        return;
    }
#endif
    ::operator delete(block);
}
