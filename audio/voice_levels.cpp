#include "audio/voice_levels.h"

#include <algorithm>

namespace r72 {

std::vector<int32_t> voice_window_swings(std::span<const uint8_t> data, int32_t samples_per_second)
{
    std::vector<int32_t> swings;
    int64_t window = static_cast<int64_t>(samples_per_second) * voice_level_window_ms / 1000;
    if (window <= 0)
        return swings;
    size_t count = std::min<size_t>(data.size() / static_cast<size_t>(window * 2), voice_level_windows_max);
    swings.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int32_t high = 0;
        int32_t low = 0;
        const uint8_t* bytes = data.data() + i * static_cast<size_t>(window) * 2;
        for (int64_t s = 0; s < window; ++s) {
            int32_t sample = static_cast<int16_t>(bytes[s * 2] | bytes[s * 2 + 1] << 8);
            high = std::max(high, sample);
            low = std::min(low, sample);
        }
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
    size_t count = std::min(levels.size(), target.size() - 1);
    std::copy_n(levels.begin(), count, target.begin());
    target[count] = -1;
}

}  // namespace r72
