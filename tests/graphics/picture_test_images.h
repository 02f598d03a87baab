// Pictures for the picture tests, made from readable rules.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>

#include "graphics/picture_image.h"

namespace r72::test {

// A 24-bit picture: a smooth gradient with a few flat blocks and some noise,
// so that every EDT code has something to do.
inline PictureImage photo_like(int32_t width, int32_t height, unsigned seed = 1)
{
    PictureImage image;
    image.reset(width, height, 24);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.row(y) + x * 3;
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t((x + y) & 0xFF);
            if ((x / 8 + y / 8) % 5 == 0)
                p[0] = p[1] = p[2] = 40;
            if (random() % 7 == 0)
                p[random() % 3] ^= uint8_t(random() & 0xFF);
        }
    return image;
}

// An 8-bit picture over `colours` palette entries with runs, repeats and noise.
inline PictureImage paletted(int32_t width, int32_t height, int colours = 16, unsigned seed = 2)
{
    PictureImage image;
    image.reset(width, height, 8);
    image.palette_count = colours;
    for (int i = 0; i < colours; ++i) {
        image.palette[i * 4 + 0] = uint8_t(i * 13);
        image.palette[i * 4 + 1] = uint8_t(255 - i * 7);
        image.palette[i * 4 + 2] = uint8_t(i * 29);
    }
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t value = uint8_t(((x / 4) + (y / 3)) % colours);
            if (random() % 5 == 0)
                value = uint8_t(random() % colours);
            image.row(y)[x] = value;
        }
    return image;
}

// Same size, depth and pixels (padding included).
inline bool same_pixels(const PictureImage& a, const PictureImage& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth && a.pixels == b.pixels;
}

}  // namespace r72::test
