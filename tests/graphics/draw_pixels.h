// Reading and writing single pixels of video buffers in tests.
#pragma once

#include <cstdint>

#include "graphics/video_buffer.h"

namespace r72::test {

struct Bgr {
    uint8_t b = 0, g = 0, r = 0;
    bool operator==(const Bgr&) const = default;
};

inline Bgr pixel(int32_t page, int x, int y)
{
    const uint8_t* p = page_find(page)->row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

inline void set_pixel(int32_t page, int x, int y, Bgr c)
{
    uint8_t* p = page_find(page)->row(y) + x * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

inline uint8_t& index_at(int32_t page, int x, int y)
{
    return page_find(page)->row(y)[x];
}

// Fills a 24-bit page with a pattern that differs from pixel to pixel.
inline void fill_pattern(int32_t page, int seed)
{
    VideoBuffer& b = *page_find(page);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width * (b.is8bit ? 1 : 3); ++x)
            b.row(y)[x] = static_cast<uint8_t>((x * 7 + y * 13 + seed * 31 + (x * y) % 11) & 0xFF);
}

}  // namespace r72::test
