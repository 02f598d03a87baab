// Pages filled with a repeatable pattern for the picture benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_init.h"
#include "graphics/video_buffer.h"
#include "host/headless/headless_platform.h"
#include "host/platform.h"
#include "host/screen_output.h"

namespace r72::bench {

// A headless platform with a window and a screen of the given size, and
// the graphics on it: what every picture benchmark starts from.
inline void start_headless_screen(int width, int height)
{
    Options options;
    options.headless = true;
    std::string error;
    host_install(headless_platform_create(options, error));
    host().window->open(width, height, "bench");
    screen_output_end();
    screen_output_init(width, height);
    graphics_init(width, height);
}

// Every byte of the page, padding included, from its position and `seed`.
inline void fill_page(int32_t page, int seed)
{
    VideoBuffer& b = *page_find(page);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.pitch; ++x) b.row(y)[x] = static_cast<uint8_t>(x * 7 + y * 3 + seed);
}

}  // namespace r72::bench
