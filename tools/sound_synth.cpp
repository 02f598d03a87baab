/*
 * Turns a line-based tone description into interleaved 16-bit samples and encodes them as a file
 * image. synth_parse resets a SynthSound, applies rate, channels and format statements, and
 * renders each note, chord or rest straight onto its samples through render. synth_image then
 * picks an encoder by the format string: WAV with 8- or 16-bit PCM, WAV with block-wise Microsoft
 * ADPCM whose predictor for each channel is chosen by trial encoding, or Ogg Vorbis through
 * libvorbis. The WAV writers share put16, put32 and riff for the little-endian fields and the
 * chunk layout.
 */
#include "tools/sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace r72::tool {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr std::array<std::array<int, 2>, 7> adpcm_coefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};
// Indexed by the 4-bit code just emitted; encode scales delta by this value over 256, so codes 0
// to 3 and -3 to -1 shrink the step and larger magnitudes grow it.
constexpr std::array<int, 16> adaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                            768, 614, 512, 409, 307, 230, 230, 230};

// Appends the low 16 bits little-endian; a negative value goes out as its two's complement bytes,
// e.g. -2 as FE FF.
void put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>(value >> 16));
}

// The RIFF size counts everything after its own field: "WAVE", two 8-byte chunk headers and both
// bodies, e.g. a 16-byte PCM format with 1000 data bytes gives 4+8+16+8+1000 = 1036.
void riff(std::vector<uint8_t>& out, const std::vector<uint8_t>& format, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, static_cast<uint32_t>(4 + 8 + format.size() + 8 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, static_cast<uint32_t>(format.size()));
    out.insert(out.end(), format.begin(), format.end());
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// Appends ms of tone at the sound's current rate, pushing one identical sample per channel for
// each frame. Frequencies are summed and divided by their count so a chord stays within ±1 before
// level is applied; an empty list leaves every frame silent.
void render(SynthSound& sound, const std::vector<double>& frequencies, double ms, double level)
{
    // Truncated, e.g. 100 ms at 22050 Hz gives 2205 frames.
    const size_t frames = static_cast<size_t>(sound.rate * ms / 1000.0);
    // 5 ms of fade, 110 frames at 22050 Hz; at least 1 so the envelope never divides by zero.
    const size_t fade = std::max<size_t>(1, static_cast<size_t>(sound.rate * 0.005));
    for (size_t n = 0; n < frames; ++n) {
        double value = 0;
        for (double frequency : frequencies)
            value += std::sin(2 * pi * frequency * static_cast<double>(n) / sound.rate);
        if (!frequencies.empty())
            value /= static_cast<double>(frequencies.size());
        // Rises linearly from 0 at the first frame and falls to 1/fade at the last; a note shorter
        // than two fades never reaches full level.
        const double envelope = std::min({1.0, static_cast<double>(n) / fade, static_cast<double>(frames - n) / fade});
        // Clamped to ±1 because a level above 1 can push past it, then scaled to 32767 and
        // rounded.
        const auto sample = static_cast<int16_t>(std::lround(std::clamp(value * level * envelope, -1.0, 1.0) * 32767));
        for (int c = 0; c < sound.channels; ++c)
            sound.samples.push_back(sample);
    }
}

// One ADPCM block of one predictor for every channel, with the samples it
// will decode to; returns the squared error.
struct AdpcmChannel {
    // Index into adpcm_coefficients.
    int predictor = 0;
    // Current quantizer step; encode keeps it at 16 or more.
    int delta = 16;
    // sample1 is the last value a decoder rebuilds and sample2 the one before it; both feed the
    // prediction.
    int sample1 = 0;
    int sample2 = 0;

    // Predicts from the last two rebuilt values, quantizes the difference in steps of delta to a
    // code from -8 to 7, and tracks the value a decoder would rebuild rather than the wanted one,
    // so both stay in step. Returns the code as a nibble, e.g. -3 as 13.
    int encode(int wanted)
    {
        const auto& c = adpcm_coefficients[predictor];
        const int predicted = (sample1 * c[0] + sample2 * c[1]) >> 8;
        // Division truncates toward zero, so a difference of 40 with delta 16 gives code 2 and a
        // rebuilt value of predicted+32.
        int code = (wanted - predicted) / delta;
        code = std::clamp(code, -8, 7);
        const int value = std::clamp(predicted + code * delta, -32768, 32767);
        sample2 = sample1;
        sample1 = value;
        const int nibble = code & 0x0F;
        // e.g. delta 16 with code 0 gives 230*16>>8 = 14, raised back to 16.
        delta = std::max((adaptation[nibble] * delta) >> 8, 16);
        return nibble;
    }
};

}  // namespace

bool synth_parse(std::string_view text, SynthSound& out, std::string& error)
{
    // Resets to the defaults, so samples from any earlier use of out are dropped.
    out = {};
    std::istringstream lines{std::string(text)};
    std::string line;
    // number counts blank and comment lines too, so messages point at the right line of the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        // Rate and channels change only what later statements render; frames already rendered keep
        // the old rate and layout.
        if (word == "rate") {
            if (!(words >> out.rate) || out.rate < 1000 || out.rate > 192000)
                return fail("rate takes a number from 1000 to 192000");
        } else if (word == "channels") {
            if (!(words >> out.channels) || (out.channels != 1 && out.channels != 2))
                return fail("channels takes 1 or 2");
        } else if (word == "format") {
            words >> out.format;
            if (out.format != "pcm8" && out.format != "pcm16" && out.format != "adpcm" && out.format != "ogg")
                return fail("format takes pcm8, pcm16, adpcm or ogg");
        } else if (word == "note" || word == "chord") {
            std::string list;
            double ms = 0, level = 0.5;
            if (!(words >> list >> ms) || ms <= 0)
                return fail(word + " takes frequencies, a length in ms and an optional level");
            words >> level;
            std::vector<double> frequencies;
            std::istringstream items(list);
            // Each comma-separated item is read with atof, so an item it cannot read becomes 0 Hz,
            // a silent sine that still counts when render averages.
            for (std::string item; std::getline(items, item, ',');)
                frequencies.push_back(std::atof(item.c_str()));
            render(out, frequencies, ms, level);
        } else if (word == "rest") {
            double ms = 0;
            if (!(words >> ms) || ms < 0)
                return fail("rest takes a length in ms");
            // Silence also goes through render, so its length uses the current rate and channel
            // count.
            render(out, {}, ms, 0);
        } else {
            return fail("unknown statement " + word);
        }
    }
    return true;
}

// Format tag 1 is PCM; the byte rate is rate*channels*bits/8, e.g. 22050*1*16/8 = 44100, and the
// block align is channels*bits/8.
std::vector<uint8_t> wav_pcm_image(const std::vector<int16_t>& samples, int channels, int rate, int bits)
{
    std::vector<uint8_t> format, data, out;
    put16(format, 1);
    put16(format, channels);
    put32(format, static_cast<uint32_t>(rate));
    put32(format, static_cast<uint32_t>(rate * channels * bits / 8));
    put16(format, channels * bits / 8);
    put16(format, bits);
    for (int16_t sample : samples) {
        // 8-bit WAV is unsigned: the top byte of each sample is shifted by 128, so -32768 becomes
        // 0 and 32767 becomes 255.
        if (bits == 8)
            data.push_back(static_cast<uint8_t>((sample >> 8) + 128));
        else
            put16(data, sample);
    }
    riff(out, format, data);
    return out;
}

std::vector<uint8_t> wav_adpcm_image(const std::vector<int16_t>& samples, int channels, int rate)
{
    // Each block holds a 7-byte header per channel, which carries the first two frames, then 4-bit
    // codes for the rest: 2+(512-7)*2 = 1012 frames for mono and 2+(1024-14)*2/2 = 1012 for
    // stereo.
    const int block = 512 * channels;
    const int frames_per_block = 2 + (block - 7 * channels) * 2 / channels;
    std::vector<uint8_t> format, data, out;
    put16(format, 2);
    put16(format, channels);
    put32(format, static_cast<uint32_t>(rate));
    // Average bytes per second, e.g. 22050*512/1012 truncates to 11155.
    put32(format, static_cast<uint32_t>(static_cast<int64_t>(rate) * block / frames_per_block));
    put16(format, block);
    // Bits per sample 4, then an extra size of 32: frames per block (2 bytes), the coefficient
    // count (2) and seven pairs of 2-byte values (28).
    put16(format, 4);
    put16(format, 32);
    put16(format, frames_per_block);
    put16(format, 7);
    for (const auto& pair : adpcm_coefficients) {
        put16(format, pair[0]);
        put16(format, pair[1]);
    }
    const size_t frames = samples.size() / channels;
    // Frames past the end read as 0, so the last block is padded with silence to a full block.
    auto at = [&](size_t frame, int c) -> int { return frame < frames ? samples[frame * channels + c] : 0; };
    for (size_t start = 0; start < frames; start += frames_per_block) {
        std::array<AdpcmChannel, 2> state{};
        for (int c = 0; c < channels; ++c) {
            // The block's first frame seeds sample2 and the second seeds sample1, so coding starts
            // at frame 2; the starting delta is their difference, at least 16.
            state[c].sample2 = at(start, c);
            state[c].sample1 = at(start + 1, c);
            state[c].delta = std::max(16, std::abs(state[c].sample1 - state[c].sample2));
            // The predictor that follows this block's first samples best.
            long best = -1;
            // Each of the seven predictors encodes the rest of the block from a copy of the seeded
            // state, summing squared rebuild errors divided by 16; the smallest sum wins and ties
            // keep the lower index. Only the predictor changes in state[c], so the real encode
            // below starts from the same seed.
            for (int p = 0; p < 7; ++p) {
                AdpcmChannel trial = state[c];
                trial.predictor = p;
                long error = 0;
                for (int n = 2; n < frames_per_block; ++n) {
                    trial.encode(at(start + n, c));
                    const long difference = trial.sample1 - at(start + n, c);
                    error += difference * difference / 16;
                }
                if (best < 0 || error < best) {
                    best = error;
                    state[c].predictor = p;
                }
            }
        }
        // Header fields go out per channel in turn: predictor bytes, then deltas, sample1 and
        // sample2 as 16-bit values.
        for (int c = 0; c < channels; ++c)
            data.push_back(static_cast<uint8_t>(state[c].predictor));
        for (int c = 0; c < channels; ++c)
            put16(data, state[c].delta);
        for (int c = 0; c < channels; ++c)
            put16(data, state[c].sample1);
        for (int c = 0; c < channels; ++c)
            put16(data, state[c].sample2);
        // Codes are interleaved by channel within each frame and packed two per byte, the first in
        // the high nibble; a mono block is 7 header bytes plus 1010 codes in 505 bytes, exactly
        // 512.
        int pending = -1;
        for (int n = 2; n < frames_per_block; ++n)
            for (int c = 0; c < channels; ++c) {
                const int nibble = state[c].encode(at(start + n, c));
                if (pending < 0) {
                    pending = nibble;
                } else {
                    data.push_back(static_cast<uint8_t>(pending << 4 | nibble));
                    pending = -1;
                }
            }
        if (pending >= 0)
            data.push_back(static_cast<uint8_t>(pending << 4));
    }
    riff(out, format, data);
    return out;
}

bool ogg_vorbis_image(const std::vector<int16_t>& samples, int channels, int rate, std::vector<uint8_t>& out,
                      std::string& error)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bitrate at quality 0.3; on refusal only info has been set up, so only it is
    // cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refuses " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7272);  // a fixed serial number: the same input gives the same file
    ogg_page page;
    ogg_packet packet;
    auto flush_pages = [&](bool force) {
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Forces the three header packets out onto their own pages before any audio packet enters the
    // stream.
    flush_pages(true);
    const size_t frames = samples.size() / channels;
    constexpr size_t piece = 1024;
    // Pulls every block the analyzer can complete, encodes it and writes each full page; a partly
    // filled page waits for a later flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush_pages(false);
            }
        }
    };
    // Feeds at most 1024 frames at a time, moving interleaved samples into the per-channel float
    // buffers scaled to -1..1.
    for (size_t start = 0; start < frames; start += piece) {
        const size_t count = std::min(piece, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t n = 0; n < count; ++n)
            for (int c = 0; c < channels; ++c)
                buffer[c][n] = samples[(start + n) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    // The last drain emits the remaining blocks, and the forced flush writes the final partial
    // page.
    drain();
    flush_pages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool synth_image(const SynthSound& sound, std::vector<uint8_t>& out, std::string& error)
{
    // Any format other than the three WAV names goes to Ogg Vorbis; synth_parse admits only those
    // four.
    if (sound.format == "pcm8")
        out = wav_pcm_image(sound.samples, sound.channels, sound.rate, 8);
    else if (sound.format == "pcm16")
        out = wav_pcm_image(sound.samples, sound.channels, sound.rate, 16);
    else if (sound.format == "adpcm")
        out = wav_adpcm_image(sound.samples, sound.channels, sound.rate);
    else
        return ogg_vorbis_image(sound.samples, sound.channels, sound.rate, out, error);
    return true;
}

}  // namespace r72::tool
