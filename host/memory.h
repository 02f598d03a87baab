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

// Lets the C heap keep freed memory for the next allocation instead of
// handing big blocks back to the system at once: pages and frames made and
// dropped by every transition are then not faulted in again.
void mem_keep_freed_pages();

// Blocks allocated and not yet freed.
long mem_live_blocks();

}  // namespace r72
