// The format record of a sound: the fields of a WAV file's "fmt " chunk
// (WAVEFORMATEX) with the chunk's extra bytes, and its PCM decode result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/mixer.h"

namespace r72 {

constexpr uint16_t wave_format_pcm = 1;
constexpr uint16_t wave_format_adpcm = 2;
// The tag the music stream gives the format record of an Ogg file.
constexpr uint16_t wave_format_ogg_marker = 0x4545;

struct SoundFormat {
    uint16_t tag = wave_format_pcm;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint32_t bytes_per_second = 176400;
    uint16_t block_align = 4;
    uint16_t bits = 16;
    std::vector<uint8_t> extra;  // the bytes after the 18-byte record, when present

    // PCM with these channels, rate and bits (block and bytes per second
    // follow from them).
    static SoundFormat pcm(int channels, uint32_t rate, int bits);
    PcmFormat mixer_format() const { return {channels, static_cast<int>(rate), bits}; }
};

// Reads a "fmt " chunk. False with `error` when it is too short.
bool sound_format_parse(std::span<const uint8_t> chunk, SoundFormat& out, std::string& error);

// PCM ready for the mixer.
struct DecodedSound {
    SoundFormat format;  // always PCM
    std::vector<uint8_t> data;
};

// Converts 16-bit PCM to 44,100 Hz stereo 16-bit (the capture format) by
// linear interpolation, as the mixer would play it.
std::vector<uint8_t> pcm_to_capture_format(const SoundFormat& format, std::span<const uint8_t> data);

}  // namespace r72
