// Palettes of 8-bit pages and colour operands.
//
// A colour operand is 0x00BBGGRR (red in the low byte), or 0x01000000 + n
// for palette index n. A 24-bit pixel is three bytes blue, green, red, so
// the operand's bits 16..23 go to byte 0.
#pragma once

#include <array>
#include <cstdint>

namespace r72 {

struct PaletteEntry {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const PaletteEntry&) const = default;
};
static_assert(sizeof(PaletteEntry) == 4);

using Palette = std::array<PaletteEntry, 256>;

constexpr bool is_palette_index_colour(int32_t colour) { return (static_cast<uint32_t>(colour) >> 24) == 1; }
constexpr int32_t palette_index_colour(int index) { return 0x01000000 + (index & 0xFF); }
constexpr uint8_t colour_red(int32_t colour) { return static_cast<uint8_t>(colour); }
constexpr uint8_t colour_green(int32_t colour) { return static_cast<uint8_t>(colour >> 8); }
constexpr uint8_t colour_blue(int32_t colour) { return static_cast<uint8_t>(colour >> 16); }
constexpr int32_t colour_of(const PaletteEntry& e) { return e.red | (e.green << 8) | (e.blue << 16); }

// The palette of a new 8-bit page: a 6 x 6 x 7 colour cube in entries 0
// to 251, three light greys and white.
const Palette& default_palette();

// The palette index for a colour operand: an index operand names its entry
// directly; otherwise the entry closest in the largest channel difference,
// ties going to the smallest sum of differences, then the lower index.
// Repeated calls with the same palette and colour are answered from a
// one-entry cache.
int nearest_palette_index(const Palette& palette, int32_t colour);

}  // namespace r72
