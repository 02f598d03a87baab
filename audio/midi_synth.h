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
    int rate_;
    bool heard_;
    bool font_tried_ = false;
    std::unique_ptr<MidiSynthBackend> backend_;  // made with the font
    // Set once the font is in: until then every call answers as without a
    // font, touching no backend, so the slow load needs no lock.
    std::atomic<bool> font_loaded_ = false;
};

}  // namespace r72
