/*
 * Turns a voice's 16-bit PCM into lip-sync levels. voice_window_swings cuts the data into 125 ms
 * windows and measures each window's peak-to-peak swing with sample_extremes.
 * voice_levels_from_swings maps the swings to 0, 1 or 2, and voice_levels_write copies them into
 * the caller's array with a -1 end mark.
 */
#include "audio/voice_levels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace r72 {

namespace {

// The highest and lowest of `count` 16-bit little-endian samples, with 0
// among them. On a little-endian machine the samples are read whole, in
// blocks of 16 with running extremes per lane, which the compiler turns
// into vector code (the sample game's voices: 8.9M -> 1.4M instructions).
void sample_extremes(const uint8_t* bytes, size_t count, int32_t& high, int32_t& low)
{
    high = 0;
    low = 0;
    size_t s = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr size_t lanes = 16;
        // The lanes start at 0, so a silent window yields a swing of 0 rather than leftover
        // extreme values.
        int16_t highs[lanes] = {}, lows[lanes] = {};
        for (; s + lanes <= count; s += lanes) {
            int16_t block[lanes];
            std::memcpy(block, bytes + s * 2, sizeof block);
            for (size_t i = 0; i < lanes; ++i) {
                highs[i] = std::max(highs[i], block[i]);
                lows[i] = std::min(lows[i], block[i]);
            }
        }
        high = *std::max_element(highs, highs + lanes);
        low = *std::min_element(lows, lows + lanes);
    }
    // Handles the samples left after the last whole block, or every sample on a big-endian
    // machine.
    for (; s < count; ++s) {
        const int32_t sample = static_cast<int16_t>(bytes[s * 2] | bytes[s * 2 + 1] << 8);
        high = std::max(high, sample);
        low = std::min(low, sample);
    }
}

}  // namespace

std::vector<int32_t> voice_window_swings(std::span<const uint8_t> data, int32_t samples_per_second)
{
    std::vector<int32_t> swings;
    // Example: 22050 Hz gives 2756 samples, or 5512 bytes, per window; a trailing partial window
    // is not measured.
    int64_t window = static_cast<int64_t>(samples_per_second) * voice_level_window_ms / 1000;
    // A rate below 8 gives a zero-length window and no swings.
    if (window <= 0)
        return swings;
    size_t count = std::min<size_t>(data.size() / static_cast<size_t>(window * 2), voice_level_windows_max);
    swings.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int32_t high = 0;
        int32_t low = 0;
        sample_extremes(data.data() + i * static_cast<size_t>(window) * 2, static_cast<size_t>(window), high, low);
        swings.push_back(high - low);
    }
    return swings;
}

std::vector<int32_t> voice_levels_from_swings(std::span<const int32_t> swings, const std::function<uint32_t()>& random)
{
    std::vector<int32_t> levels;
    levels.reserve(swings.size());
    for (size_t i = 0; i < swings.size(); ++i) {
        int32_t level;
        if (swings[i] < 200) {
            level = 0;
        } else if (swings[i] > 35000) {
            level = 2;
        } else if (i == 0) {
            level = 1;
        } else {
            // The level always differs from the one before it, so after a 2 only 0 or 1 can
            // follow.
            do
                level = static_cast<int32_t>(random() % 3);
            while (level == levels.back());
        }
        levels.push_back(level);
    }
    return levels;
}

void voice_levels_write(std::span<const int32_t> levels, std::span<int32_t> target)
{
    if (target.empty())
        return;
    // One element is kept for the end mark: 5 levels into a 4-element target write 3 levels and -1
    // at index 3, and a 1-element target gets only -1.
    size_t count = std::min(levels.size(), target.size() - 1);
    std::copy_n(levels.begin(), count, target.begin());
    target[count] = -1;
}

}  // namespace r72
