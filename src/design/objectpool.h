#pragma once

#include <cstddef>

// Storage for design objects. A layer makes and destroys its objects by the hundred at once
// (every decode, every check of a pass), more than the general allocator's per-thread caches
// hold; freed blocks wait here in one list per size for the next object instead, and are never
// given back to the system. Decoding a full pass takes about half the time with it, and the
// file-wide check and repair stays within its budget only with it. Under the address
// sanitizer every object gets its own allocation, so misuse is still caught.
void* AllocateDesignObject(std::size_t size);
void FreeDesignObject(void* block, std::size_t size);
