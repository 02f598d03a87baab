/*
 * Reads the little-endian fields of a WAV format chunk, builds PCM formats, and resamples PCM to
 * the mixer's stereo 16-bit rate for the capture copy. The resampler walks the source with a 32.32
 * fixed-point position and interpolates linearly between neighbouring frames.
 */
#include "audio/sound_format.h"

namespace r72 {

namespace {

// The caller keeps at+1, or at+3 for u32, inside the span.
uint16_t u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> b, size_t at) { return u16(b, at) | (static_cast<uint32_t>(u16(b, at + 2)) << 16); }

int16_t s16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

SoundFormat SoundFormat::pcm(int channels, uint32_t rate, int bits)
{
    SoundFormat format;
    format.tag = wave_format_pcm;
    format.channels = static_cast<uint16_t>(channels);
    format.rate = rate;
    format.bits = static_cast<uint16_t>(bits);
    // For example, 2 channels at 16 bits give a block of 4, and at 44100 Hz that is 176400 bytes
    // per second.
    format.block_align = static_cast<uint16_t>(channels * bits / 8);
    format.bytes_per_second = rate * format.block_align;
    return format;
}

bool sound_format_parse(std::span<const uint8_t> chunk, SoundFormat& out, std::string& error)
{
    if (chunk.size() < 16) {
        error = "the \"fmt \" chunk is shorter than 16 bytes";
        return false;
    }
    // Clearing first drops extra bytes left from an earlier parse; chunks of 16 or 17 bytes get
    // none.
    out = {};
    out.tag = u16(chunk, 0);
    out.channels = u16(chunk, 2);
    out.rate = u32(chunk, 4);
    out.bytes_per_second = u32(chunk, 8);
    out.block_align = u16(chunk, 12);
    out.bits = u16(chunk, 14);
    if (chunk.size() >= 18)
        out.extra.assign(chunk.begin() + 18, chunk.end());
    return true;
}

std::vector<uint8_t> pcm_to_capture_format(const SoundFormat& format, std::span<const uint8_t> data)
{
    const PcmFormat source = format.mixer_format();
    std::vector<uint8_t> out;
    if (!source.valid())
        return out;
    // A trailing partial frame is ignored.
    const size_t frames = data.size() / source.frame_bytes();
    auto sample = [&](size_t frame, int channel) -> int32_t {
        const size_t at = frame * source.frame_bytes();
        const int c = source.channels == 2 ? channel : 0;
        // 8-bit samples are unsigned around 128, and times 256 they reach the 16-bit range. Mono
        // feeds channel 0 to both outputs.
        if (source.bits == 8)
            return (static_cast<int32_t>(data[at + c]) - 128) * 256;
        return s16(&data[at + 2 * c]);
    };
    // Source frames per output frame in 32.32 fixed point. With a 44100 Hz mixer, 22050 Hz gives
    // 2^31, which is 0.5.
    const uint64_t step = (static_cast<uint64_t>(source.rate) << 32) / mixer_rate;
    // Rounds frames/step up, so every output position stays within the source. For example, 3
    // frames at step 0.5 give 6 outputs, at positions 0 to 2.5.
    const size_t out_frames = frames == 0 ? 0 : static_cast<size_t>(((static_cast<uint64_t>(frames) << 32) - 1) / step + 1);
    out.resize(out_frames * 4);
    uint64_t position = 0;
    for (size_t n = 0; n < out_frames; ++n, position += step) {
        const size_t index = static_cast<size_t>(position >> 32);
        // The final frame interpolates with itself rather than reading past the end.
        const size_t next = index + 1 < frames ? index + 1 : index;
        // The top 15 bits of the fraction weight the next frame, from 0 to 32767.
        const int32_t fraction = static_cast<int32_t>((position >> 17) & 0x7FFF);
        for (int c = 0; c < 2; ++c) {
            const int32_t a = sample(index, c), b = sample(next, c);
            const int32_t value = a + (((b - a) * fraction) >> 15);
            out[4 * n + 2 * c] = static_cast<uint8_t>(value);
            out[4 * n + 2 * c + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return out;
}

}  // namespace r72
