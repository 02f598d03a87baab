#include "audio/midi_synth.h"

#include <algorithm>
#include <cstdio>

#include "audio/midi_file_check.h"
#include "audio/synth_module.h"
#include "host/module_loader.h"

namespace r72 {

const SynthModule* synth_module(std::string& error)
{
    using Entry = const SynthModule*();
    Entry* entry = module_function<Entry>(synth_module_name, synth_module_entry, error);
    return entry ? entry() : nullptr;
}

MidiSynth::MidiSynth(int rate, bool heard) : rate_(rate), heard_(heard) {}

MidiSynth::~MidiSynth() = default;

bool MidiSynth::load_font(const std::string& path)
{
    if (font_tried_)
        return font_loaded_;
    font_tried_ = true;
    if (path.empty())
        return false;
    std::string error;
    const SynthModule* module = synth_module(error);
    if (!module) {
        std::fprintf(stderr, "r72: %s\n", error.c_str());
        return false;
    }
    backend_ = module->make_synth(rate_, heard_);
    // Set last: from here on the other threads use the backend.
    font_loaded_ = backend_->load_font(path);
    return font_loaded_;
}

bool MidiSynth::play(std::vector<uint8_t> data, bool loop, std::string* error)
{
    if (font_loaded_)
        return backend_->play(std::move(data), loop, error);
    if (error) {
        const std::string problem = midi_file_check(data);
        *error = problem.empty() ? "no sound font" : problem;
    }
    return false;
}

void MidiSynth::stop()
{
    if (font_loaded_)
        backend_->stop();
}

void MidiSynth::reset()
{
    if (font_loaded_)
        backend_->reset();
}

bool MidiSynth::playing() { return font_loaded_ && backend_->playing(); }

void MidiSynth::render(int16_t* samples, size_t frames, int32_t gain)
{
    if (font_loaded_)
        backend_->render(samples, frames, gain);
    else
        std::fill(samples, samples + frames * 2, int16_t{0});
}

}  // namespace r72
