#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "graphics/mask_wipe_frame.h"

namespace r72 {
namespace {

// A buffer of its own (no page slot) with random bytes, pitch padded as
// the engine's pages are.
struct Picture {
    Picture(int width, int height, bool is8bit, std::mt19937& random)
    {
        buffer.width = width;
        buffer.height = height;
        buffer.is8bit = is8bit;
        buffer.pitch = buffer_pitch(width, is8bit);
        bytes.resize(static_cast<size_t>(buffer.pitch) * height);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        buffer.pixels = bytes.data();
    }
    std::vector<uint8_t> bytes;
    VideoBuffer buffer;
};

// The grouped pixels give the row-by-row result at every frame of whole
// wipes, both ways, from a hard edge to the softest band, on a picture
// smaller than its mask and with a width that is no multiple of 4.
TEST(MaskWipeFrame, GroupedPixelsEqualTheRowByRowPass)
{
    std::mt19937 random(25);
    const int width = 37, height = 23;
    Picture mask(width + 5, height + 2, true, random), old(width, height, false, random),
        fresh(width, height, false, random);
    for (int softness : {255, 64, 7, 1}) {
        for (bool reverse : {false, true}) {
            Picture by_rows(width, height, false, random), by_order(width, height, false, random);
            by_order.bytes = by_rows.bytes;
            WipeOrder order(mask.buffer, old.buffer, fresh.buffer, width, height);
            const int limit = 255 / softness + softness + 256, band = 256 / softness;
            int done = reverse ? 0 : 256;
            for (int t = 0;; t = std::min(limit, t + 1 + static_cast<int>(random() % 40))) {
                const int lo = 256 - (reverse ? limit - t : t), hi = lo + band;
                const WipeFrame frame = wipe_frame(reverse, lo, hi, done, softness);
                wipe_rows(frame, reverse, mask.buffer, old.buffer, fresh.buffer, by_rows.buffer, width, height);
                order.apply(frame, reverse, by_order.buffer);
                ASSERT_EQ(by_order.bytes, by_rows.bytes) << softness << (reverse ? " reverse" : "") << " t " << t;
                done = reverse ? lo : hi;
                if (t >= limit) break;
            }
        }
    }
}

// The vector blend gives the scalar bytes for every weight, both extremes
// of the bytes and lengths around the vector width.
TEST(MaskWipeFrame, VectorBlendEqualsTheScalarBlend)
{
    std::mt19937 random(8);
    std::vector<uint8_t> old(83), fresh(83);
    for (size_t i = 0; i < old.size(); ++i) {
        old[i] = static_cast<uint8_t>(random());
        fresh[i] = static_cast<uint8_t>(random());
    }
    old[0] = fresh[1] = 255;
    old[1] = fresh[0] = 0;
    old[2] = fresh[2] = 255;
    for (int weight = 0; weight <= 256; ++weight)
        for (size_t n : {0, 1, 15, 16, 17, 33, 83}) {
            std::vector<uint8_t> vector(n + 1, 9), scalar(n + 1, 9);
            wipe_blend_bytes(old.data(), fresh.data(), vector.data(), n, weight);
            wipe_blend_bytes_scalar(old.data(), fresh.data(), scalar.data(), n, weight);
            ASSERT_EQ(vector, scalar) << "weight " << weight << " length " << n;
        }
}

}  // namespace
}  // namespace r72
