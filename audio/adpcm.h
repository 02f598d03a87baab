// The engine's own decoder of Microsoft ADPCM (WAV format tag 2): blocks of
// a header per channel (predictor index, delta, two first samples) and then
// two 4-bit codes per byte, high nibble first, channels interleaved.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "audio/sound_format.h"

namespace r72 {

// Decodes the whole blocks of `data` into 16-bit PCM of the same channels
// (little-endian, interleaved). `format` must carry the coefficient table
// in its extra bytes. `abort`, when given, is asked after every 64 blocks;
// true stops the decode. False with `error` on a bad format or block.
// `silent`: the blocks are checked as they would be decoded, but the
// samples are left 0 (a sound nobody hears needs only its length).
bool adpcm_decode(const SoundFormat& format, std::span<const uint8_t> data, std::vector<uint8_t>& out,
                  std::string& error, const std::function<bool()>& abort = {}, bool silent = false);

// Frames (samples per channel) in one block of the format.
int adpcm_frames_per_block(const SoundFormat& format);

}  // namespace r72
