/*
 * Reads a RIFF WAV image. wav_layout walks its chunks from offset 12, parses the "fmt " chunk and
 * stops at the "data" chunk once playable accepts the format. wav_decode then copies PCM data as
 * it is or hands ADPCM data to adpcm_decode for 16-bit output.
 */
#include "audio/wav_file.h"

#include <cstring>

#include "audio/adpcm.h"

namespace r72 {

namespace {

// A little-endian 32-bit read; the top byte is widened first so that shifting it by 24 does not
// overflow an int.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Accepts 1 or 2 channels at 1000 to 384000 Hz, with either 8- or 16-bit PCM or ADPCM whose block
// size gives frames; anything else fills error.
bool playable(const SoundFormat& format, std::string& error)
{
    if (format.channels != 1 && format.channels != 2) {
        error = "a WAV file with " + std::to_string(format.channels) + " channels";
        return false;
    }
    if (format.rate < 1000 || format.rate > 384000) {
        error = "a WAV file at " + std::to_string(format.rate) + " Hz";
        return false;
    }
    if (format.tag == wave_format_pcm) {
        if (format.bits != 8 && format.bits != 16) {
            error = "a PCM WAV file of " + std::to_string(format.bits) + " bits";
            return false;
        }
        return true;
    }
    if (format.tag == wave_format_adpcm)
        return adpcm_frames_per_block(format) != 0 || (error = "an ADPCM WAV file with a bad block size", false);
    error = "a WAV file with the unknown format tag " + std::to_string(format.tag);
    return false;
}

}  // namespace

bool wav_layout(std::span<const uint8_t> file, WavLayout& out, std::string& error)
{
    out = {};
    if (file.size() < 12) {
        error = "not a WAV file (shorter than its header)";
        return false;
    }
    bool have_format = false;
    // The first 12 bytes are skipped without being examined, and the chunks start after them.
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint8_t* header = file.data() + at;
        const uint32_t length = u32(header + 4);
        at += 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // The length is compared against the bytes left, so a huge length cannot overflow at +
            // length.
            if (length > file.size() - at) {
                error = "the \"fmt \" chunk runs past the end of the file";
                return false;
            }
            // A later "fmt " chunk replaces an earlier one.
            if (!sound_format_parse(file.subspan(at, length), out.format, error))
                return false;
            have_format = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!have_format) {
                error = "the \"data\" chunk comes before any \"fmt \" chunk";
                return false;
            }
            if (!playable(out.format, error))
                return false;
            // A PCM block is one frame: 16-bit stereo gives 4 bytes, which is written back as
            // block_align.
            const size_t block = out.format.tag == wave_format_pcm ? out.format.channels * out.format.bits / 8
                                                                   : out.format.block_align;
            if (out.format.tag == wave_format_pcm)
                out.format.block_align = static_cast<uint16_t>(block);
            out.data_offset = at;
            // Rounded down to whole blocks: a 1003-byte chunk of 4-byte frames gives 1000. Whether
            // it fits in the file is checked by wav_decode, not here.
            out.data_length = length / block * block;
            return true;
        }
        // An unknown chunk that runs past the end stops the walk with the missing-data error.
        if (length > file.size() - at)
            break;
        at += length;
    }
    error = "the file ends before its \"data\" chunk";
    return false;
}

bool wav_decode(std::span<const uint8_t> file, DecodedSound& out, std::string& error,
                const std::function<bool()>& abort, bool silent)
{
    WavLayout layout;
    if (!wav_layout(file, layout, error))
        return false;
    // Catches a data chunk whose declared length passes the end of the file.
    if (layout.data_length > file.size() - layout.data_offset) {
        error = "the \"data\" chunk runs past the end of the file";
        return false;
    }
    const auto data = file.subspan(layout.data_offset, layout.data_length);
    if (layout.format.tag == wave_format_pcm) {
        // PCM is copied byte for byte; only the format is rebuilt from its channels, rate and
        // bits.
        out.format = SoundFormat::pcm(layout.format.channels, layout.format.rate, layout.format.bits);
        out.data.assign(data.begin(), data.end());
        return true;
    }
    out.format = SoundFormat::pcm(layout.format.channels, layout.format.rate, 16);
    // ADPCM always decodes to 16-bit PCM, and only this path gets the abort callback and the
    // silent flag.
    return adpcm_decode(layout.format, data, out.data, error, abort, silent);
}

}  // namespace r72
