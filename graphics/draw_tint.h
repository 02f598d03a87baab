// Tinting: a rectangle mixed with a colour, by how much of the old pixels
// shows through.
#pragma once

#include <cstdint>

namespace r72 {

// The 16-bit fixed-point weights for a percentage p of the destination that
// shows through: keep = p * 65536 / 100, colour = (100 - p) * 65536 / 100,
// both truncated; a channel becomes (old * keep + colour * colour) >> 16.
// Percentages outside 0..100 count as the nearest end.
struct TintWeights {
    uint32_t keep = 0;
    uint32_t colour = 0;
    uint8_t apply(uint8_t old_value, uint8_t colour_value) const
    {
        return static_cast<uint8_t>((old_value * keep + colour_value * colour) >> 16);
    }
};
TintWeights tint_weights(int32_t percent);

// Tints (x, y, w, h) of the drawing target with `colour` (0x00BBGGRR),
// keeping `percent` of the old pixels. On an 8-bit target each byte is
// taken as a value (anti pages) and mixed with the colour's low byte.
void page_tint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t percent);

}  // namespace r72
