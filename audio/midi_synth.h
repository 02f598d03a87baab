// MIDI music synthesised with FluidSynth into PCM for the engine's own
// mixer: no audio driver of FluidSynth is used, so the music is rendered
// exactly when the mixer asks for it and lands in sound dumps and video
// captures like every other sound. The player is timed by the rendered
// samples, so a render is the same on every run.
//
// play(), stop() and reset() may run on a worker thread while render()
// runs on the mixer's thread: a mutex keeps them apart.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;
struct _fluid_midi_event_t;

namespace r72 {

class MidiSynth {
public:
    // Unheard (nobody listens: a headless run without a sound dump), the
    // notes of a file played once are rendered without interpolation,
    // reverb or chorus, a looping file starts no notes at all, and the
    // font's samples are loaded as programs choose them. What can be read
    // (playing(): a file played once ends when its last notes have died
    // away; a looping one plays until stopped) stays the same. As no note
    // sounds before the first file played once, the synthesiser does
    // nothing until then: what it is asked to do (play looping files, run
    // for so many frames, stop, reset) is kept, and done just before that
    // file, when the loops' controllers and programs come to matter. (The
    // sample game's run, looping files only: 20M instructions saved.) The
    // font is read then, and the programs chosen until then are only
    // noted, and chosen (their samples loaded) just before the file.
    explicit MidiSynth(int rate, bool heard = true);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Loads the sound font (once; later calls return the first answer).
    // Not to be called by two threads at once.
    bool load_font(const std::string& path);
    bool font_loaded() const { return font_loaded_.load(); }

    // Starts a standard MIDI file held in `data` (checked with
    // midi_file_check first); loops seamlessly when `loop`. False when the
    // file is refused or no font is loaded; what played before stops.
    bool play(std::vector<uint8_t> data, bool loop, std::string* error = nullptr);
    // Stops the music; notes that sound die away within the next renders.
    void stop();
    // The General MIDI reset: every controller and program back to its
    // default, every note off.
    void reset();
    // True while a file plays (a file played once ends by itself).
    bool playing();

    // Renders `frames` stereo 16-bit frames (left first), adding nothing
    // outside: the buffer is overwritten. The synthesiser's output is
    // scaled by `gain` (1/65536) before it is rounded to 16 bits, so loud
    // music clips only if it is still too loud at that gain.
    void render(int16_t* samples, size_t frames, int32_t gain = 65536);

    int rate() const { return rate_; }

private:
    // The event handler of an unheard looping file.
    static int handle_unheard_loop(void* self, _fluid_midi_event_t* event);
    void make_synth();
    bool start_player(std::vector<uint8_t> data, bool loop);
    void stop_player();
    void reset_synth();
    void do_deferred();
    // Chooses the programs noted for each channel.
    void choose_noted_programs();
    void note_program(int channel);
    void read_font();
    void drop_player();

    // A program change not yet made: the bank the channel had chosen when
    // it came, and the program.
    struct NotedProgram {
        int bank;
        int program;
    };

    int rate_;
    std::mutex mutex_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_player_t* player_ = nullptr;
    std::vector<uint8_t> file_;  // the data the player reads
    std::vector<float> rendered_;  // the synthesiser's output before it is scaled
    bool heard_;
    // Unheard, until the first file played once: what was asked, in order.
    struct Deferred {
        enum Kind { play, run, drop, stop, reset } kind;
        std::vector<uint8_t> data;  // play: the looping file
        size_t frames;              // run
    };
    bool deferring_;
    std::vector<Deferred> deferred_;
    bool deferred_playing_ = false;
    bool font_tried_ = false;
    // Unheard: the font load_font took, and whether it was read since
    // (heard, it is read at once).
    std::string font_path_;
    bool font_read_ = false;
    std::array<std::optional<NotedProgram>, 16> noted_{};
    // Set once the font is in: until then render() gives silence without
    // touching the synthesiser, so the slow load needs no lock.
    std::atomic<bool> font_loaded_ = false;
};

}  // namespace r72
