/*
 * Drives a MidiSynth from a worker thread. start makes the synthesiser and queues the font load at
 * priority 1000. play_file and close queue commands at priorities 0 and 1, and run carries each
 * one out on the worker, leaving the outcome in state_ for the other threads to read.
 */
#include "audio/midi_device.h"

#include <cstdio>

namespace r72 {

void MidiDevice::start(int rate, std::string font_path, bool heard, bool font_at_start)
{
    if (running())
        return;
    synth_ = std::make_shared<MidiSynth>(rate, heard);
    font_path_ = std::move(font_path);
    // An empty path disables the device (-2) at once, so play_file refuses files even before the
    // worker has run the load.
    state_ = font_path_.empty() ? -2 : -1;
    // The lambda keeps its own shared copy of synth_, so the synthesiser lives as long as the
    // worker holds the callback.
    worker_.start([this, synth = synth_](int command, const MidiCommand& argument) {
        (void)synth;
        run(command, argument);
    });
    // The font goes in before anything plays; a priority above quit keeps
    // the load from being replaced.
    font_put_off_ = !font_at_start && !font_path_.empty();
    if (!font_put_off_)
        worker_.push(midi_command_load_font, 1000, {});
}

void MidiDevice::load_put_off_font()
{
    if (!font_put_off_ || !running())
        return;
    font_put_off_ = false;
    worker_.push(midi_command_load_font, 1000, {});
    // Waiting lets state_ show whether the font loaded before the caller queues its first file.
    worker_.wait_idle();
}

void MidiDevice::stop()
{
    worker_.stop();
}

int MidiDevice::play_file(std::string path, std::vector<uint8_t> data, bool loop)
{
    if (!running() || state_ == -2)
        return -1;
    return worker_.push(midi_command_play, 0, {std::move(path), std::move(data), loop ? 1 : 0}) ? 0 : -1;
}

void MidiDevice::close()
{
    worker_.push(midi_command_close, 1, {});
}

void MidiDevice::run(int command, const MidiCommand& argument)
{
    switch (command) {
    case midi_command_load_font:
        if (!synth_->load_font(font_path_)) {
            if (!font_path_.empty())
                std::fprintf(stderr, "r72: the sound font %s does not load; MIDI music is off\n", font_path_.c_str());
            // Disabled for the rest of the run: play_file refuses new files, and plays already
            // queued are skipped.
            state_ = -2;
        }
        break;
    case midi_command_play: {
        if (state_ == -2)
            break;
        std::string error;
        bool played = synth_->play(argument.data, argument.loop != 0, &error);
        if (!played)
            std::fprintf(stderr, "r72: MIDI file %s: %s\n", argument.path.c_str(), error.c_str());
        // 0 after a success, 1 after a refusal, so a failure does not disable the device.
        state_ = played ? 0 : 1;
        break;
    }
    case midi_command_close:
    case worker_command_quit:
        synth_->stop();
        break;
    default:
        break;
    }
}

}  // namespace r72
