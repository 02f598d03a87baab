// The MIDI synthesis module, r72-fluidsynth.so: the synthesiser built on
// FluidSynth, which only this module links. MidiSynth loads it with the
// sound font when the music is heard, and for the first file played once
// when it is not, so a run without MIDI music (or, unheard, with looping
// music only) never loads FluidSynth and the libraries behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace r72 {

// What MidiSynth does once its font is in, as the module implements it.
class MidiSynthBackend {
public:
    virtual ~MidiSynthBackend() = default;
    virtual bool load_font(const std::string& path) = 0;
    virtual bool play(std::vector<uint8_t> data, bool loop, std::string* error) = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual bool playing() = 0;
    virtual void render(int16_t* samples, size_t frames, int32_t gain) = 0;
    // Unheard: runs the synthesiser (its player, its notes) for `frames`
    // frames, its output going nowhere.
    virtual void run(size_t frames) = 0;
};

struct SynthModule {
    std::unique_ptr<MidiSynthBackend> (*make_synth)(int rate, bool heard);
};

// The module's entry function, `const SynthModule* r72_synth_module()`;
// null with `error` set when the module cannot be loaded.
inline constexpr const char* synth_module_name = "fluidsynth";
inline constexpr const char* synth_module_entry = "r72_synth_module";
const SynthModule* synth_module(std::string& error);

}  // namespace r72
