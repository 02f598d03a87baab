/*
 * Keeps one global VoiceState and one VoiceServices table, and every call into the engine goes
 * through that table. voice_state_reset restores both, with services that do nothing. voice_play
 * records a pending voice; voice_start_pending loads it into a slot, measures it for lip-sync and,
 * when it is heard, plays it and asks the music to duck. voice_stop frees the slot and stamps
 * end_time, and voice_is_playing asks for the music to be restored once 800 ms have passed.
 * voice_wait loops on voice_is_playing until the voice ends or a mode change, the wait poll or an
 * unwind interrupts it.
 */
#include "audio/voice.h"

#include "audio/voice_levels.h"

namespace r72 {

namespace {

VoiceState state;

// Every service answers "nothing": sound is not ready, no slot loads, no file exists and no mode
// is on, so the layer runs with no engine behind it.
VoiceServices default_services()
{
    VoiceServices s;
    s.sound_ready = [] { return false; };
    s.slot_load = [](const std::string&, bool) { return -1; };
    s.slot_play = [](int, bool) {};
    s.slot_stop = [](int) {};
    s.slot_free = [](int) {};
    s.slot_is_playing = [](int) { return false; };
    s.slot_set_volume = [](int, int32_t) {};
    s.slot_pcm = [](int) { return VoicePcm{}; };
    s.voice_volume = [] { return int32_t{0}; };
    s.bgm_volume_set = [](int32_t) {};
    s.file_exists = [](const std::string&) { return false; };
    s.skip_mode_on = [] { return 0; };
    s.read_skip_hit = [] { return 0; };
    s.auto_mode_on = [] { return 0; };
    s.mark_read = [] {};
    s.debug_mode = [] { return false; };
    s.script_error = [](const std::string&) {};
    s.text_at_start = [] { return false; };
    s.lipsync_start = [](std::span<int32_t>) {};
    s.random = [] { return uint32_t{0}; };
    s.clock_ms = [] { return uint32_t{0}; };
    s.wait_poll = [] { return true; };
    s.idle_step = [] {};
    s.unwinding = [] { return false; };
    s.music_idle = [] {};
    s.append_pause = [] {};
    s.voice_setting = [] { return 0; };
    return s;
}

VoiceServices services = default_services();

constexpr uint32_t ducking_release_ms = 800;
// Sentinel values passed to bgm_volume_set when a voice starts and when its ducking is released.
constexpr int32_t duck_request = 99999997;
constexpr int32_t restore_request = 99999996;

bool heard()
{
    // Uses the category set by the last voice_speaker_check or voice_new_page.
    return voice_heard(services.voice_setting(), state.category);
}

// Measures the current voice into the target and keeps the levels for
// voice_level_now.
void measure(std::span<int32_t> target)
{
    if (target.empty())
        return;
    // The end mark is written first, so the target reads as holding no levels when no voice is
    // loaded.
    target[0] = -1;
    if (state.slot < 0)
        return;
    VoicePcm pcm = services.slot_pcm(state.slot);
    std::vector<int32_t> swings = voice_window_swings(pcm.data, pcm.samples_per_second);
    // The levels are also kept in the state for voice_level_now, which reads them without a
    // target.
    state.levels = voice_levels_from_swings(swings, services.random);
    voice_levels_write(state.levels, target);
}

}  // namespace

VoiceServices& voice_services()
{
    return services;
}

VoiceState& voice_state()
{
    return state;
}

void voice_state_reset()
{
    state = VoiceState{};
    services = default_services();
}

std::string voice_alternative_name(std::string_view name)
{
    // Splits at the first dot: "a.b.wav" gives the base "a" and the extension "b.wav", so the
    // result is "a_.b.wav"; a name without a dot gives "name_." with an empty extension.
    size_t dot = name.find('.');
    std::string base(name.substr(0, dot));
    std::string extension = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
    if (base.size() > 7)
        base[0] = '_';
    else
        base += '_';
    return base + "." + extension;
}

void voice_play(std::string_view name)
{
    std::string file(name);
    // In debug mode a voice missing under both extensions raises a script error, but the play
    // still goes on.
    if (services.debug_mode()) {
        std::string ogg = file.substr(0, file.find('.')) + ".ogg";
        std::string wav = file.substr(0, file.find('.')) + ".wav";
        if (!services.file_exists(ogg) && !services.file_exists(wav))
            services.script_error("voice : ファイル" + file + "が見つかりません！");
    }
    // In skip mode the voice is dropped, not kept pending.
    if (services.skip_mode_on() || services.read_skip_hit())
        return;
    // The name is cut to 63 bytes, and the target registered at this moment travels with the
    // voice.
    state.pending = file.substr(0, 63);
    state.pending_target = state.target_source;
    services.mark_read();
    // While the cursor still stands at the message's start, the voice stays pending for a later
    // voice_start_pending.
    if (services.text_at_start())
        return;
    voice_start_pending();
}

void voice_start_pending()
{
    if (state.pending.empty())
        return;
    std::span<int32_t> target = state.pending_target;
    // An unheard voice is still loaded when a lip-sync target waits, so its levels can be
    // measured; samples are asked for only in that case.
    if (services.sound_ready() && (!target.empty() || heard())) {
        voice_stop();
        int slot = -1;
        // The alternative file is tried first when the option is on and the file exists; if it is
        // absent or fails to load, the plain name is used.
        if (state.alternative) {
            std::string alternative = voice_alternative_name(state.pending);
            if (services.file_exists(alternative))
                slot = services.slot_load(alternative, !target.empty());
        }
        if (slot < 0)
            slot = services.slot_load(state.pending, !target.empty());
        if (slot >= 0) {
            state.slot = slot;
            state.levels.clear();
            measure(target);
            // An unheard voice is freed right after measuring; a heard one ducks the music, takes
            // the voice volume and records its start time for voice_level_now.
            if (heard()) {
                services.bgm_volume_set(duck_request);
                services.slot_set_volume(slot, services.voice_volume());
                services.slot_play(slot, false);
                state.started = services.clock_ms();
            } else {
                voice_stop();
            }
            // Lip-sync starts only when the measurement wrote at least one level, since an empty
            // measurement leaves -1 in the first place.
            if (!target.empty() && target[0] != -1)
                services.lipsync_start(target);
        }
    }
    // The pending voice is dropped whether or not it could play.
    state.pending.clear();
    state.pending_target = {};
}

void voice_stop()
{
    if (state.slot >= 0) {
        services.slot_stop(state.slot);
        services.slot_free(state.slot);
        state.slot = -1;
    }
    state.levels.clear();
    // The stop time starts the 800 ms ducking release that voice_is_playing checks.
    state.end_time = services.clock_ms();
    // 0 means "restored": a stop at clock 0 still waits for its release.
    if (state.end_time == 0)
        state.end_time = 1;
}

int voice_is_playing()
{
    if (state.slot >= 0) {
        if (services.slot_is_playing(state.slot))
            return 1;
        // A voice that has ended is freed on the first check after its end, which also starts the
        // release timer.
        voice_stop();
        return 0;
    }
    // The unsigned subtraction stays right across clock wraparound. Example: end_time 1000 and a
    // clock of 1801 give 801 > 800, so the music is restored and end_time cleared.
    if (state.end_time != 0 && services.clock_ms() - state.end_time > ducking_release_ms) {
        services.bgm_volume_set(restore_request);
        state.end_time = 0;
    }
    return 0;
}

int voice_wait()
{
    if (services.skip_mode_on() || services.read_skip_hit())
        return 0;
    // Without sound, the wait becomes a pause control in the message text.
    if (!services.sound_ready()) {
        services.append_pause();
        return 0;
    }
    if (voice_is_playing() == 0)
        return 0;
    // These are the modes at the start of the wait; the loop ends as soon as any of them changes.
    int skip = services.skip_mode_on();
    int automatic = services.auto_mode_on();
    int read_skip = services.read_skip_hit();
    while (voice_is_playing()) {
        services.music_idle();
        if (services.skip_mode_on() != skip || services.auto_mode_on() != automatic ||
            services.read_skip_hit() != read_skip)
            break;
        if (services.wait_poll())
            break;
        services.idle_step();
        if (services.unwinding())
            break;
    }
    // However the loop ended, the voice is stopped and the line marked read.
    voice_stop();
    services.mark_read();
    return 1;
}

void voice_speaker_check(std::string_view text)
{
    // Text with no opening quote keeps the current category.
    state.category = state.speakers.category_of(text, state.category);
}

void voice_set_lipsync_target(std::span<int32_t> target)
{
    state.target_source = target;
}

void voice_new_page()
{
    state.category = 0;
    state.alternative = false;
}

void voice_set_alternative(bool on)
{
    state.alternative = on;
}

void voice_reset()
{
    state.pending.clear();
    state.pending_target = {};
    state.target_source = {};
    voice_stop();
}

int32_t voice_level_now()
{
    if (state.slot < 0 || state.levels.empty())
        return -1;
    // Example: 300 ms into the voice gives window 2; past the last window the mouth is closed (0).
    uint32_t elapsed = services.clock_ms() - state.started;
    size_t window = elapsed / voice_level_window_ms;
    if (window >= state.levels.size())
        return 0;
    return state.levels[window];
}

}  // namespace r72
