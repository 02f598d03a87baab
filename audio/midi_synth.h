// MIDI music synthesised with FluidSynth into PCM for the engine's own
// mixer: no audio driver of FluidSynth is used, so the music is rendered
// exactly when the mixer asks for it and lands in sound dumps and video
// captures like every other sound. The player is timed by the rendered
// samples, so a render is the same on every run. The synthesis itself is
// done by the MIDI synthesis module (synth_module.h), loaded with the font.
//
// play(), stop() and reset() may run on a worker thread while render()
// runs on the mixer's thread: the module keeps them apart with a mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace r72 {

class MidiSynthBackend;

class MidiSynth {
public:
    // Unheard (nobody listens: a headless run without a sound dump), the
    // notes of a file played once are rendered without interpolation,
    // reverb or chorus, a looping file starts no notes at all, and the
    // font's samples are loaded as programs choose them. What can be read
    // (playing(): a file played once ends when its last notes have died
    // away; a looping one plays until stopped) stays the same. As no note
    // sounds before the first file played once, nothing is synthesised
    // until then: load_font only checks the font's header, and what the
    // synthesiser is asked to do (play looping files, run for so many
    // frames, stop, reset) is recorded, to be done just before that file,
    // when the loops' controllers and programs come to matter. A run of
    // looping music thus never loads the synthesis module and the
    // libraries behind it (the sample game's run: 33 shared objects, 18M
    // instructions and 300 page faults less), and the synthesiser, once
    // made, reads the font and chooses the loops' programs only as the
    // file needs them.
    explicit MidiSynth(int rate, bool heard = true);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Loads the synthesis module and the sound font (once; later calls
    // return the first answer). Not to be called by two threads at once.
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
    // Unheard, until the first file played once: what was asked, in order
    // (the frames of consecutive renders in one run).
    struct Step {
        enum Kind { play, run, drop, stop, reset } kind;
        std::vector<uint8_t> data;  // play: the looping file
        size_t frames = 0;          // run
    };
    // Loads the module, makes the backend with the font and does what was
    // recorded; false (with nothing recorded any more) when either fails.
    bool make_backend();
    bool replay();
    void record(Step::Kind kind);
    void pass_on(Step::Kind kind);

    int rate_;
    bool heard_;
    bool font_tried_ = false;
    std::unique_ptr<MidiSynthBackend> backend_;  // made with the font (unheard: when first needed)
    // Set once the font is in: until then every call answers as without a
    // font, touching no backend, so the slow load needs no lock.
    std::atomic<bool> font_loaded_ = false;
    // Unheard: the font, the record while there is no backend, and whether
    // a file plays by the record. The lock keeps the record (and the
    // backend's making) apart from renders on the mixer's thread.
    std::string font_path_;
    std::mutex mutex_;
    std::vector<Step> record_;
    bool recorded_playing_ = false;
};

}  // namespace r72
