#include "audio/midi_synth.h"

#include <algorithm>
#include <cstdio>

#include "audio/midi_file_check.h"
#include "audio/sound_font.h"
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
    font_path_ = path;
    if (heard_) {
        // Set last: from here on the other threads use the backend.
        font_loaded_ = make_backend();
        return font_loaded_;
    }
    // Unheard, the module is only looked for and the font's header read,
    // saying what loading them would say when they are missing or no font.
    std::string error;
    if (!module_present(synth_module_name, error)) {
        std::fprintf(stderr, "r72: %s\n", error.c_str());
        return false;
    }
    if (!sound_font_header_ok(path, error)) {
        if (!error.empty())
            std::fprintf(stderr, "r72: fluidsynth: %s\n", error.c_str());
        return false;
    }
    font_loaded_ = true;
    return true;
}

bool MidiSynth::make_backend()
{
    std::string error;
    const SynthModule* module = synth_module(error);
    if (!module) {
        std::fprintf(stderr, "r72: %s\n", error.c_str());
        return false;
    }
    backend_ = module->make_synth(rate_, heard_);
    if (backend_->load_font(font_path_))
        return true;
    backend_.reset();
    return false;
}

// Does what was recorded, in order, on a backend made for it; from then on
// every call goes to the backend. A module that cannot be loaded after all
// (a library it needs is missing) leaves MIDI music off.
bool MidiSynth::replay()
{
    std::vector<Step> steps = std::move(record_);
    record_.clear();
    if (!make_backend()) {
        font_loaded_ = false;
        return false;
    }
    for (Step& step : steps) {
        switch (step.kind) {
        case Step::play: backend_->play(std::move(step.data), true, nullptr); break;
        case Step::run: backend_->run(step.frames); break;
        case Step::drop: backend_->play({}, true, nullptr); break;  // refused as the file was
        case Step::stop: backend_->stop(); break;
        case Step::reset: backend_->reset(); break;
        }
    }
    return true;
}

void MidiSynth::record(Step::Kind kind)
{
    record_.push_back({kind, {}, 0});
    if (kind == Step::drop || kind == Step::stop)
        recorded_playing_ = false;
}

bool MidiSynth::play(std::vector<uint8_t> data, bool loop, std::string* error)
{
    if (font_loaded_ && heard_)
        return backend_->play(std::move(data), loop, error);
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!heard_)
        lock.lock();
    if (font_loaded_ && !backend_) {
        std::string problem = midi_file_check(data);
        if (!problem.empty()) {
            record(Step::drop);
            if (error)
                *error = problem;
            return false;
        }
        if (loop) {
            record_.push_back({Step::play, std::move(data), 0});
            recorded_playing_ = true;
            return true;
        }
        // The notes of a file played once sound after what the loops did.
        replay();
    }
    if (font_loaded_)
        return backend_->play(std::move(data), loop, error);
    if (error) {
        const std::string problem = midi_file_check(data);
        *error = problem.empty() ? "no sound font" : problem;
    }
    return false;
}

void MidiSynth::stop() { pass_on(Step::stop); }

void MidiSynth::reset() { pass_on(Step::reset); }

// A stop or reset: to the backend when there is one, else recorded while
// the font is still usable (a failed replay may have turned it off while
// this call waited for the lock).
void MidiSynth::pass_on(Step::Kind kind)
{
    if (!font_loaded_)
        return;
    const auto apply = [&] { kind == Step::stop ? backend_->stop() : backend_->reset(); };
    if (heard_)
        return apply();
    std::lock_guard lock(mutex_);
    if (backend_)
        apply();
    else if (font_loaded_)
        record(kind);
}

bool MidiSynth::playing()
{
    if (!font_loaded_)
        return false;
    if (heard_)
        return backend_->playing();
    std::lock_guard lock(mutex_);
    if (backend_)
        return backend_->playing();
    return font_loaded_ && recorded_playing_;
}

void MidiSynth::render(int16_t* samples, size_t frames, int32_t gain)
{
    if (font_loaded_ && heard_)
        return backend_->render(samples, frames, gain);
    if (font_loaded_) {
        std::lock_guard lock(mutex_);
        if (backend_)
            return backend_->render(samples, frames, gain);
        if (font_loaded_) {
            if (record_.empty() || record_.back().kind != Step::run)
                record(Step::run);
            record_.back().frames += frames;
        }
    }
    std::fill(samples, samples + frames * 2, int16_t{0});
}

}  // namespace r72
