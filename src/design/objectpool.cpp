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

// One set of lists per thread, so no locking; a block freed on another thread joins that
// thread's lists, which is as good. The blocks go back to the system when the thread ends.
class CFreeLists {
public:
    ~CFreeLists()
    {
        for (FreeBlock*& head : m_heads) {
            while (head != nullptr) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
    FreeBlock*& Head(std::size_t sizeClass) { return m_heads[sizeClass]; }

private:
    FreeBlock* m_heads[kSizeClasses] = {};
};

thread_local CFreeLists t_freeLists;

std::size_t SizeClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

} // namespace

void* AllocateDesignObject(std::size_t size)
{
#ifndef VELMORA_POOL_OFF
    const std::size_t sizeClass = SizeClassOf(size);
    if (size != 0 && sizeClass < kSizeClasses) {
        FreeBlock*& head = t_freeLists.Head(sizeClass);
        if (head != nullptr) {
            FreeBlock* block = head;
            head = block->next;
            return block;
        }
        return ::operator new((sizeClass + 1) * kGrain);
    }
#endif
    return ::operator new(size);
}

void FreeDesignObject(void* block, std::size_t size)
{
    if (block == nullptr)
        return;
#ifndef VELMORA_POOL_OFF
    const std::size_t sizeClass = SizeClassOf(size);
    if (size != 0 && sizeClass < kSizeClasses) {
        FreeBlock*& head = t_freeLists.Head(sizeClass);
        head = new (block) FreeBlock{head};
        return;
    }
#endif
    ::operator delete(block, size);
}
