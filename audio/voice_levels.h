// Mouth levels of a voice for lip-sync: one value per 125 ms window of the
// voice's PCM, 0 closed, 1 half open, 2 open, ended by -1.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace r72 {

inline constexpr size_t voice_level_windows_max = 128;
inline constexpr int64_t voice_level_window_ms = 125;

// The raw peak-to-peak swing of each window: the data read as mono 16-bit
// samples from its start, a window being rate × 125 / 1000 samples; at most
// 128 windows. (Stereo data is therefore measured over its first half only,
// in windows half as long, as the engine always did.)
std::vector<int32_t> voice_window_swings(std::span<const uint8_t> data, int32_t samples_per_second);

// The levels of those swings: below 200 gives 0, above 35000 gives 2; in
// between the first window gives 1 and every later one a value drawn from
// `random` mod 3 until it differs from the window before.
std::vector<int32_t> voice_levels_from_swings(std::span<const int32_t> swings, const std::function<uint32_t()>& random);

// Writes levels and the end mark -1 into `target`, cutting the levels so
// that the end mark fits (nothing is written past the array).
void voice_levels_write(std::span<const int32_t> levels, std::span<int32_t> target);

}  // namespace r72
