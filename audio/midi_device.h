// The MIDI music device: a worker thread that takes play and close
// commands from its queue and runs them on the synthesiser, so that the
// slow parts (loading the sound font, starting a file) never hold up the
// game. The synthesiser itself renders on the mixer's thread.
//
// The MIDI state says how the device fared: -1 untested, 0 a file played,
// 1 a file failed before, -2 disabled for the run (no sound font).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/command_queue.h"
#include "audio/midi_synth.h"

namespace r72 {

inline constexpr int midi_command_play = 1;
inline constexpr int midi_command_close = 3;
inline constexpr int midi_command_load_font = 5;  // queued once at start

struct MidiCommand {
    std::string path;            // the file's name, for traces
    std::vector<uint8_t> data;   // the file's bytes, read by the main thread
    int loop = 0;
};

class MidiDevice {
public:
    // Starts the worker with a synthesiser at `rate` and queues the load of
    // `font_path` (empty: no font; the device is then disabled). Unless
    // `font_at_start`, the load (and with it the synthesis module and
    // FluidSynth) waits for the first file played: see load_put_off_font.
    void start(int rate, std::string font_path, bool heard = true, bool font_at_start = true);
    void stop();
    bool running() const { return worker_.running(); }

    // Loads the font now if its load was put off, and waits for it, so that
    // the state says whether the font loaded before the first file plays.
    void load_put_off_font();
    // Queues a play of the file's bytes; -1 when the worker is not running
    // or the device is disabled, else 0.
    int play_file(std::string path, std::vector<uint8_t> data, bool loop);
    // Queues a close (priority 1: it replaces queued plays).
    void close();
    // Waits until the worker has run every queued command.
    void wait_idle() { worker_.wait_idle(); }

    int state() const { return state_; }
    // The synthesiser (none before start).
    std::shared_ptr<MidiSynth> synth() const { return synth_; }

private:
    void run(int command, const MidiCommand& argument);

    Worker<MidiCommand> worker_;
    std::shared_ptr<MidiSynth> synth_;
    std::string font_path_;
    bool font_put_off_ = false;
    std::atomic<int> state_ = -1;
};

}  // namespace r72
