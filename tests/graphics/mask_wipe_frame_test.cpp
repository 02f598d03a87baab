#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
// smaller than its mask and with a width that is no multiple of 4, for
// masks of every shape of runs: random values, runs of random lengths
// (some as long as a row), a gradient across and one value everywhere.
TEST(MaskWipeFrame, GroupedPixelsEqualTheRowByRowPass)
{
    std::mt19937 random(25);
    const int width = 37, height = 23;
    Picture mask(width + 5, height + 2, true, random), old(width, height, false, random),
        fresh(width, height, false, random);
    for (int shape = 0; shape < 4; ++shape) {
        uint8_t run_value = 0;
        for (int y = 0, left = 0; y < mask.buffer.height; ++y)
            for (int x = 0; x < mask.buffer.width; ++x) {
                if (left-- <= 0) {
                    run_value = static_cast<uint8_t>(random());
                    left = static_cast<int>(random() % (random() % 4 == 0 ? 60 : 8));
                }
                uint8_t& m = mask.buffer.row(y)[x];
                m = shape == 0 ? m : shape == 1 ? run_value : shape == 2 ? static_cast<uint8_t>(x * 255 / width) : 77;
            }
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
                    ASSERT_EQ(by_order.bytes, by_rows.bytes)
                        << "shape " << shape << " softness " << softness << (reverse ? " reverse" : "") << " t " << t;
                    done = reverse ? lo : hi;
                    if (t >= limit) break;
                }
            }
        }
    }
}

// Frames merged (wipe_frame_merge) and drawn at random moments leave the
// picture of the frames drawn one by one, whenever it is looked at: from
// a hard edge to the softest band, both ways, with first frames late in
// the wipe (a slow first turn).
TEST(MaskWipeFrame, MergedFramesEqualTheFramesOneByOne)
{
    std::mt19937 random(72);
    const int width = 29, height = 17;
    Picture mask(width, height, true, random), old(width, height, false, random), fresh(width, height, false, random);
    for (int round = 0; round < 40; ++round) {
        const int softness = std::array{255, 64, 7, 1}[round % 4];
        const bool reverse = round % 8 >= 4;
        Picture one_by_one(width, height, false, random), merged(width, height, false, random);
        one_by_one.bytes.assign(old.bytes.begin(), old.bytes.end());
        merged.bytes = one_by_one.bytes;
        const int limit = 255 / softness + softness + 256, band = 256 / softness;
        int done = reverse ? 0 : 256;
        WipeFrame pending;
        for (int t = static_cast<int>(random() % limit);; t = std::min(limit, t + 1 + static_cast<int>(random() % 40))) {
            const int lo = 256 - (reverse ? limit - t : t), hi = lo + band;
            const WipeFrame frame = wipe_frame(reverse, lo, hi, done, softness);
            done = reverse ? lo : hi;
            wipe_rows(frame, reverse, mask.buffer, old.buffer, fresh.buffer, one_by_one.buffer, width, height);
            wipe_frame_merge(pending, frame);
            if (random() % 3 == 0 || t >= limit) {
                wipe_rows(pending, reverse, mask.buffer, old.buffer, fresh.buffer, merged.buffer, width, height);
                pending = WipeFrame{};
                ASSERT_EQ(merged.bytes, one_by_one.bytes) << softness << (reverse ? " reverse" : "") << " t " << t;
            }
            if (t >= limit) break;
        }
    }
}

// A wipe's last frame gives every value the new picture when drawn alone
// (nothing was drawn before), and keeps every value after the frames
// before it were drawn.
TEST(MaskWipeFrame, TheLastFrameAloneBringsTheWholeNewPicture)
{
    for (int softness : {255, 64, 7, 1})
        for (bool reverse : {false, true}) {
            const int limit = 255 / softness + softness + 256, band = 256 / softness;
            const int lo = 256 - (reverse ? 0 : limit);
            EXPECT_TRUE(wipe_frame_all_new(wipe_frame(reverse, lo, lo + band, reverse ? -1 : 256, softness)))
                << softness << reverse;
            EXPECT_FALSE(wipe_frame_all_kept(wipe_frame(reverse, lo, lo + band, reverse ? -1 : 256, softness)));
            EXPECT_TRUE(wipe_frame_all_kept(wipe_frame(reverse, lo, lo + band, reverse ? 256 : -1, softness)));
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
