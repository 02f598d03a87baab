// WAV files: a RIFF header (not checked), then chunks of a four-character
// id and a 32-bit length. "fmt " gives the format, "data" the samples;
// others are skipped. PCM (8 and 16 bits, mono and stereo, any rate) is
// taken as it is, Microsoft ADPCM is decoded to 16-bit PCM.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "audio/sound_format.h"

namespace r72 {

// Where the chunks put the format and the samples.
struct WavLayout {
    SoundFormat format;
    size_t data_offset = 0;
    size_t data_length = 0;  // as the chunk says, cut to whole blocks
};

// Walks the chunks of a file image (or its beginning: a "data" chunk that
// runs past the end is still found). False with `error` when no "fmt "
// precedes the "data" chunk, or the format is not one the engine plays.
bool wav_layout(std::span<const uint8_t> file, WavLayout& out, std::string& error);

// Decodes a whole WAV file image to PCM. `abort` and `silent` as for
// adpcm_decode.
bool wav_decode(std::span<const uint8_t> file, DecodedSound& out, std::string& error,
                const std::function<bool()>& abort = {}, bool silent = false);

}  // namespace r72
