/*
 * Builds the default 8-bit palette once and maps colour operands to palette indices. An index
 * operand is taken as it stands. Any other colour is matched by a two-pass nearest search, whose
 * last answer is kept in a file-level cache together with a copy of the palette it was found in.
 */
#include "graphics/palette.h"

#include <algorithm>
#include <cstdlib>

namespace r72 {

namespace {

Palette make_default_palette()
{
    constexpr uint8_t blues_reds[6] = {0, 51, 102, 153, 204, 255};
    constexpr uint8_t greens[7] = {0, 42, 84, 126, 168, 210, 255};
    Palette p{};
    for (int i = 0; i < 252; ++i)
        p[i] = {blues_reds[i % 6], greens[(i / 36) % 7], blues_reds[(i / 6) % 6], 0};
    for (int i = 252; i < 255; ++i)
        p[i] = {254, 254, 254, 0};
    p[255] = {255, 255, 255, 0};
    return p;
}

struct NearestCache {
    bool valid = false;
    Palette palette{};
    int32_t colour = 0;
    int index = 0;
};

NearestCache cache;

int search_nearest(const Palette& palette, int32_t colour)
{
    const int r = colour_red(colour), g = colour_green(colour), b = colour_blue(colour);
    int distance[256];
    // 256 is larger than any channel difference, so the first entry always becomes the candidate.
    int best = 256;
    int candidate = 0;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = palette[i];
        const int d = std::max({std::abs(e.blue - b), std::abs(e.green - g), std::abs(e.red - r)});
        distance[i] = d;
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    if (best == 0)
        return candidate;
    int best_sum = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        if (distance[i] != best)
            continue;
        const PaletteEntry& e = palette[i];
        const int sum = std::abs(e.blue - b) + std::abs(e.green - g) + std::abs(e.red - r);
        if (sum < best_sum) {
            best_sum = sum;
            candidate = i;
        }
    }
    return candidate;
}

}  // namespace

const Palette& default_palette()
{
    static const Palette palette = make_default_palette();
    return palette;
}

int nearest_palette_index(const Palette& palette, int32_t colour)
{
    if (is_palette_index_colour(colour))
        return colour & 0xFF;
    // The whole 256-entry palette is compared, so a changed palette misses the cache even for the
    // same colour.
    if (cache.valid && cache.colour == colour && cache.palette == palette)
        return cache.index;
    cache.valid = true;
    cache.palette = palette;
    cache.colour = colour;
    cache.index = search_nearest(palette, colour);
    return cache.index;
}

}  // namespace r72
