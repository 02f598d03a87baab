// The sound layer against real time: mixing 16 voices (mixed formats and
// rates, converted to 44,100 Hz stereo) for one second of sound, decoding
// ten seconds of MS ADPCM and of Ogg Vorbis. Each benchmark reports
// `x_realtime`: seconds of sound made per second of work (100 means 1% of
// one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_file.h"
#include "audio/wav_file.h"
#include "tools/sound_synth.h"

namespace {

// Builds interleaved 16-bit frames from two sines, the first of which rises in frequency with the
// channel number; their peaks add up to at most 9000, well inside int16_t. For example, 22050 Hz
// over 0.7 seconds gives 15435 frames, and in stereo 30870 samples.
std::vector<int16_t> music(int channels, int rate, double seconds)
{
    std::vector<int16_t> samples;
    const int frames = static_cast<int>(rate * seconds);
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(
                std::lround(6000 * std::sin(n * (0.021 + 0.004 * c)) + 3000 * std::sin(n * 0.0931))));
    return samples;
}

// An 8-bit output keeps the high byte and shifts it to unsigned: -32768 >> 8 is -128, which
// becomes 0, and 0 becomes 128. A 16-bit output is little-endian, low byte first.
std::vector<uint8_t> bytes_of(const std::vector<int16_t>& samples, int bits)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        if (bits == 8) {
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            out.push_back(static_cast<uint8_t>(s));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
        }
    }
    return out;
}

// kIsIterationInvariantRate multiplies the value by the iteration count and divides by elapsed
// time, which gives seconds of sound per second of work.
void report(benchmark::State& state, double seconds_of_sound)
{
    state.counters["x_realtime"] =
        benchmark::Counter(seconds_of_sound, benchmark::Counter::kIsIterationInvariantRate);
}

void MixSixteenVoicesOneSecond(benchmark::State& state)
{
    r72::Mixer mixer;
    // Eight formats, taken twice over the sixteen voices.
    const r72::PcmFormat formats[] = {{2, 44100, 16}, {1, 22050, 16}, {2, 22050, 16}, {1, 11025, 8},
                                      {2, 48000, 16}, {1, 44100, 16}, {2, 32000, 16}, {1, 22050, 8}};
    for (int i = 0; i < 16; ++i) {
        const r72::PcmFormat& format = formats[i % 8];
        // Each voice holds 0.7 seconds of sound in its own format and bit depth.
        const auto voice = mixer.buffer_create(format, bytes_of(music(format.channels, format.rate, 0.7), format.bits),
                                               r72::MixerChannel::effect);
        // Volumes step through 0, -300, -600 and -900 as i runs through i % 4.
        mixer.set_volume(voice, -300 * (i % 4));
        mixer.play(voice, true);
    }
    // Room for 1024 stereo frames of two samples each.
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        // One second is mixer_rate frames, rendered in chunks of 1024; the last chunk takes
        // whatever remains, for example 68 frames when 44100 frames follow 43 full chunks.
        for (int done = 0; done < r72::mixer_rate; done += 1024)
            mixer.render(out.data(), std::min(1024, r72::mixer_rate - done));
        benchmark::DoNotOptimize(out.data());
    }
    report(state, 1);
}
BENCHMARK(MixSixteenVoicesOneSecond)->Unit(benchmark::kMillisecond);

void DecodeAdpcmTenSeconds(benchmark::State& state)
{
    // The image is encoded once, outside the timed loop, so only the decoding is timed.
    const auto image = r72::tool::wav_adpcm_image(music(2, 22050, 10), 2, 22050);
    for (auto _ : state) {
        r72::DecodedSound sound;
        std::string error;
        r72::wav_decode(image, sound, error);
        benchmark::DoNotOptimize(sound.data.data());
    }
    report(state, 10);
}
BENCHMARK(DecodeAdpcmTenSeconds)->Unit(benchmark::kMillisecond);

void DecodeVorbisTenSeconds(benchmark::State& state)
{
    // As with ADPCM, only the decoding inside the loop is timed.
    std::vector<uint8_t> image;
    std::string error;
    r72::tool::ogg_vorbis_image(music(2, 44100, 10), 2, 44100, image, error);
    for (auto _ : state) {
        r72::DecodedSound sound;
        r72::ogg_decode(image, sound, error);
        benchmark::DoNotOptimize(sound.data.data());
    }
    report(state, 10);
}
BENCHMARK(DecodeVorbisTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
