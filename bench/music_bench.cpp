// MIDI synthesis of the sample game's music against real time, and the
// mouth-level measurement of a voice. The synthesis is reported as
// times_real_time: seconds of music rendered per second of one core (the
// aim is 50 or more).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/midi_synth.h"
#include "audio/sound_font.h"
#include "audio/voice_levels.h"
#include "tools/midi_writer.h"

namespace {

std::vector<uint8_t> sample_music()
{
    std::ifstream file(R72_SOURCE_DIR "/games/sample/music/bgm01.txt");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    return r72::tool::midi_from_notes(text.str(), error);
}

void BM_MidiRenderOneMinute(benchmark::State& state)
{
    std::string font = r72::sound_font_find("");
    if (font.empty()) {
        state.SkipWithError("no General MIDI sound font installed");
        return;
    }
    r72::MidiSynth synth(44100);
    synth.load_font(font);
    std::vector<int16_t> buffer(1024 * 2);
    constexpr size_t minute = 44100 * 60;
    for (auto _ : state) {
        synth.play(sample_music(), true);
        for (size_t done = 0; done < minute; done += 1024)
            synth.render(buffer.data(), 1024);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["times_real_time"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(font);
}
BENCHMARK(BM_MidiRenderOneMinute)->Unit(benchmark::kMillisecond);

// Sixteen seconds of a voice-like wave at 22,050 Hz mono: the longest voice
// the levels cover.
void BM_VoiceLevels(benchmark::State& state)
{
    constexpr int rate = 22050;
    std::vector<uint8_t> pcm(static_cast<size_t>(rate) * 16 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        double envelope = 0.5 + 0.5 * std::sin(static_cast<double>(i) / rate * 6.0);
        auto sample = static_cast<int16_t>(20000.0 * envelope * std::sin(static_cast<double>(i) * 0.07));
        pcm[i * 2] = static_cast<uint8_t>(sample & 0xFF);
        pcm[i * 2 + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
    }
    uint32_t seed = 1;
    auto random = [&] { return seed = seed * 1103515245 + 12345; };
    for (auto _ : state) {
        auto swings = r72::voice_window_swings(pcm, rate);
        auto levels = r72::voice_levels_from_swings(swings, random);
        benchmark::DoNotOptimize(levels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcm.size()));
}
BENCHMARK(BM_VoiceLevels);

}  // namespace
