// Pages filled with a repeatable pattern for the picture benchmarks.
#pragma once

#include <cstdint>

#include "graphics/video_buffer.h"

namespace r72::bench {

// Every byte of the page, padding included, from its position and `seed`.
inline void fill_page(int32_t page, int seed)
{
    VideoBuffer& b = *page_find(page);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.pitch; ++x) b.row(y)[x] = static_cast<uint8_t>(x * 7 + y * 3 + seed);
}

}  // namespace r72::bench
