// The engine allocator. Allocation never hands back nothing: when memory
// runs out the player is told and the engine ends with code 1.
#pragma once

#include <cstddef>

namespace r72 {

// A plain heap block of `size` bytes (uninitialised).
void* mem_alloc(size_t size);
// Resizes `block` (null allocates), keeping its contents.
void* mem_realloc(void* block, size_t size);
// Frees a block of mem_alloc or mem_realloc; null is ignored.
void mem_free(void* block);

// Blocks allocated and not yet freed.
long mem_live_blocks();

}  // namespace r72
