// The MIDI synthesis module r72-fluidsynth.so: the synthesiser behind
// MidiSynth (audio/midi_synth.h), rendering with FluidSynth.
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include "audio/midi_file_check.h"
#include "audio/synth_module.h"
#include "host/module_loader.h"

namespace r72 {

namespace {

// FluidSynth reports to stderr by default; only its errors get through.
void quiet_log(int level, const char* message, void*)
{
    if (level <= FLUID_ERR)
        std::fprintf(stderr, "r72: fluidsynth: %s\n", message);
}

void install_quiet_log()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, quiet_log, nullptr);
}

// Scales the synthesiser's floats (full scale 1.0) and rounds them to
// 16-bit samples, saturating: the only rounding on the way to the mixer.
// Without FluidSynth's dithered 16-bit conversion a heard render also runs
// ~1.15x faster (sample music: 492 -> 569 times real time).
void to_pcm16(const float* in, size_t count, float scale, int16_t* out)
{
    for (size_t i = 0; i < count; ++i) {
        const float value = std::clamp(in[i] * scale, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(value));
    }
}

}  // namespace

// The synthesiser itself; MidiSynth (audio/midi_synth.h) describes what it
// does heard and unheard.
class FluidMidiSynth final : public MidiSynthBackend {
public:
    FluidMidiSynth(int rate, bool heard);
    ~FluidMidiSynth() override;

    bool load_font(const std::string& path) override;
    bool play(std::vector<uint8_t> data, bool loop, std::string* error) override;
    void stop() override;
    void reset() override;
    bool playing() override;
    void render(int16_t* samples, size_t frames, int32_t gain) override;
    void run(size_t frames) override;

private:
    // The event handler of an unheard looping file.
    static int handle_unheard_loop(void* self, fluid_midi_event_t* event);
    bool start_player(std::vector<uint8_t> data, bool loop);
    void stop_player();
    void reset_synth();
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
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    std::vector<uint8_t> file_;  // the data the player reads
    std::vector<float> rendered_;  // the synthesiser's output before it is scaled
    bool heard_;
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

FluidMidiSynth::FluidMidiSynth(int rate, bool heard) : rate_(rate), heard_(heard)
{
    install_quiet_log();
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    // FluidSynth's default gain of 0.2 leaves General MIDI music far below
    // sampled sound; 0.5 keeps full arrangements clear of clipping.
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    if (!heard) {
        // A file played once ends only when its last notes have died away,
        // so its notes must still sound, unheard. Without interpolation,
        // reverb and chorus they cost ~2.5x fewer instructions and die
        // away at the same sample; only the samples of the programs chosen
        // are loaded.
        fluid_settings_setint(settings_, "synth.reverb.active", 0);
        fluid_settings_setint(settings_, "synth.chorus.active", 0);
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        // Nothing plays in real time, so the samples loaded need not be
        // locked in memory (420 mlock and munlock calls on the sample game).
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
    }
    synth_ = new_fluid_synth(settings_);
    if (synth_ && !heard)
        fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_NONE);
}

FluidMidiSynth::~FluidMidiSynth()
{
    std::lock_guard lock(mutex_);
    drop_player();
    if (synth_)
        delete_fluid_synth(synth_);
    if (settings_)
        delete_fluid_settings(settings_);
}

bool FluidMidiSynth::load_font(const std::string& path)
{
    if (font_tried_)
        return font_loaded_;
    font_tried_ = true;
    // Unheard, a file FluidSynth takes for a sound font counts as loaded,
    // and is read only when a note must first sound (before the first file
    // played once, if one is): reading the presets costs ~60M instructions
    // with the usual font, which a run of looping music never needs. (A
    // font damaged past its header would disable MIDI heard, and give
    // silent files unheard.)
    bool loaded = false;
    if (!path.empty()) {
        if (heard_) {
            loaded = synth_ && fluid_synth_sfload(synth_, path.c_str(), 1) != FLUID_FAILED;
        } else {
            loaded = synth_ && fluid_is_soundfont(path.c_str()) != 0;
            font_path_ = path;
            // The channels' first programs, which the font was to choose,
            // are noted like those of the looping files.
            if (loaded)
                for (int channel = 0; channel < static_cast<int>(noted_.size()); ++channel)
                    note_program(channel);
        }
    }
    font_loaded_ = loaded;
    return font_loaded_;
}

// The player's events without the notes: everything else (controllers,
// tempo) goes to the synthesiser, but program changes are only noted
// (choosing a program loads its samples: ~30M instructions on the sample
// game), with the bank the channel has chosen at that moment.
int FluidMidiSynth::handle_unheard_loop(void* self, fluid_midi_event_t* event)
{
    constexpr int note_on = 0x90, control_change = 0xB0, program_change = 0xC0, system_exclusive = 0xF0;
    constexpr int bank_select = 0, bank_select_low = 32;
    auto& synth = *static_cast<FluidMidiSynth*>(self);
    const int type = fluid_midi_event_get_type(event);
    const int channel = fluid_midi_event_get_channel(event);
    const bool known_channel = channel >= 0 && channel < static_cast<int>(synth.noted_.size());
    if (type == note_on)
        return FLUID_OK;
    if (type == program_change && known_channel) {
        int font = 0, bank = 0, program = 0;
        fluid_synth_get_program(synth.synth_, channel, &font, &bank, &program);
        synth.noted_[static_cast<size_t>(channel)] = NotedProgram{bank, fluid_midi_event_get_program(event)};
        return FLUID_OK;
    }
    // Until the font is read, a channel's program waits to be chosen with
    // it: a bank change must not move it to another bank.
    const int controller = type == control_change ? fluid_midi_event_get_control(event) : -1;
    if (!synth.font_read_ && known_channel && (controller == bank_select || controller == bank_select_low))
        synth.note_program(channel);
    // A system exclusive message may reset the programs: those noted are
    // chosen first.
    if (type == system_exclusive) {
        synth.read_font();
        synth.choose_noted_programs();
    }
    return fluid_synth_handle_midi_event(synth.synth_, event);
}

// Notes the channel's program under its bank, unless one is noted.
void FluidMidiSynth::note_program(int channel)
{
    std::optional<NotedProgram>& noted = noted_[static_cast<size_t>(channel)];
    if (noted)
        return;
    int font = 0, bank = 0, program = 0;
    fluid_synth_get_program(synth_, channel, &font, &bank, &program);
    noted = NotedProgram{bank, program};
}

// Unheard, reads the font load_font only looked at. Programs chosen
// without it have no instrument: every channel's is noted again, to be
// chosen with it.
void FluidMidiSynth::read_font()
{
    if (font_read_)
        return;
    font_read_ = true;
    if (heard_ || font_path_.empty() || fluid_synth_sfload(synth_, font_path_.c_str(), 0) == FLUID_FAILED)
        return;
    for (int channel = 0; channel < static_cast<int>(noted_.size()); ++channel)
        note_program(channel);
}

// Each noted program is chosen under the bank it came with; the bank the
// channel has chosen since stays chosen, as after the program change.
void FluidMidiSynth::choose_noted_programs()
{
    for (int channel = 0; channel < static_cast<int>(noted_.size()); ++channel) {
        std::optional<NotedProgram>& noted = noted_[static_cast<size_t>(channel)];
        if (!noted)
            continue;
        int font = 0, bank = 0, program = 0;
        fluid_synth_get_program(synth_, channel, &font, &bank, &program);
        fluid_synth_bank_select(synth_, channel, noted->bank);
        fluid_synth_program_change(synth_, channel, noted->program);
        fluid_synth_bank_select(synth_, channel, bank);
        noted.reset();
    }
}

void FluidMidiSynth::drop_player()
{
    if (!player_)
        return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
    fluid_synth_all_notes_off(synth_, -1);
}

bool FluidMidiSynth::play(std::vector<uint8_t> data, bool loop, std::string* error)
{
    std::string problem = midi_file_check(data);
    std::lock_guard lock(mutex_);
    if (!problem.empty() || !font_loaded_) {
        // What played before stops, its notes dying away.
        drop_player();
        if (error)
            *error = problem.empty() ? "no sound font" : problem;
        return false;
    }
    if (!start_player(std::move(data), loop)) {
        if (error)
            *error = "the synthesiser refused the file";
        return false;
    }
    return true;
}

// What play() does with a file it takes.
bool FluidMidiSynth::start_player(std::vector<uint8_t> data, bool loop)
{
    drop_player();
    file_ = std::move(data);
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add_mem(player_, file_.data(), file_.size()) != FLUID_OK) {
        drop_player();
        return false;
    }
    // A looping file plays until it is stopped, whatever its notes do:
    // unheard, it starts none (on the sample game ~50x fewer instructions
    // than rendering its notes).
    if (!heard_ && loop) {
        fluid_player_set_playback_callback(player_, handle_unheard_loop, this);
    } else {
        read_font();
        choose_noted_programs();
    }
    fluid_player_set_loop(player_, loop ? -1 : 1);
    fluid_player_play(player_);
    return true;
}

void FluidMidiSynth::stop_player()
{
    drop_player();
    if (synth_)
        fluid_synth_all_sounds_off(synth_, -1);
}

void FluidMidiSynth::stop()
{
    std::lock_guard lock(mutex_);
    stop_player();
}

void FluidMidiSynth::reset()
{
    std::lock_guard lock(mutex_);
    reset_synth();
}

void FluidMidiSynth::reset_synth()
{
    if (synth_)
        fluid_synth_system_reset(synth_);
    // Every program is back to its default and chosen.
    for (std::optional<NotedProgram>& noted : noted_)
        noted.reset();
}

bool FluidMidiSynth::playing()
{
    std::lock_guard lock(mutex_);
    return player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
}

void FluidMidiSynth::render(int16_t* samples, size_t frames, int32_t gain)
{
    if (!font_loaded_) {
        std::fill(samples, samples + frames * 2, int16_t{0});
        return;
    }
    std::lock_guard lock(mutex_);
    if (!heard_) {
        std::fill(samples, samples + frames * 2, int16_t{0});
        if (synth_)
            fluid_synth_process(synth_, static_cast<int>(frames), 0, nullptr, 0, nullptr);
        return;
    }
    if (!synth_) {
        std::fill(samples, samples + frames * 2, int16_t{0});
        return;
    }
    // FluidSynth renders at most its own block length per call without
    // trouble; larger requests are split.
    constexpr size_t piece = 4096;
    const float scale = 32768.0f * static_cast<float>(gain) / 65536.0f;
    for (size_t done = 0; done < frames;) {
        const size_t count = std::min(piece, frames - done);
        rendered_.resize(count * 2);
        fluid_synth_write_float(synth_, static_cast<int>(count), rendered_.data(), 0, 2, rendered_.data(), 1, 2);
        to_pcm16(rendered_.data(), count * 2, scale, samples + done * 2);
        done += count;
    }
}

// Unheard, the synthesiser runs without writing its output anywhere: ~2x
// fewer instructions than rendering into a buffer that is thrown away.
void FluidMidiSynth::run(size_t frames)
{
    std::lock_guard lock(mutex_);
    if (font_loaded_ && synth_)
        fluid_synth_process(synth_, static_cast<int>(frames), 0, nullptr, 0, nullptr);
}

}  // namespace r72

R72_MODULE_ENTRY const r72::SynthModule* r72_synth_module()
{
    static const r72::SynthModule module{[](int rate, bool heard) -> std::unique_ptr<r72::MidiSynthBackend> {
        return std::make_unique<r72::FluidMidiSynth>(rate, heard);
    }};
    return &module;
}
