// The music state machine. Only the main thread calls these functions; the
// devices behind MusicServices may hand their work to worker threads.
#include "audio/music.h"

#include "audio/music_names.h"

namespace r72 {

namespace {

// The single music state, shared by every function here and replaced whole by music_state_reset.
MusicState state;

// Services that do nothing and report absence or failure. Every player returns non-zero, which
// callers treat as failure, so the state machine runs even with nothing connected.
MusicServices default_services()
{
    MusicServices s;
    auto fail_play = [](const std::string&, bool) { return -1; };
    s.midi_play_file = fail_play;
    s.midi_close = [] {};
    s.midi_output_present = [] { return false; };
    s.synth_play_file = fail_play;
    s.synth_stop = [] {};
    s.synth_set_volume = [](int32_t) {};
    s.synth_open = [] {};
    s.synth_close = [] {};
    s.synth_available = [] { return false; };
    s.cd_play_track = [](int, bool) { return -1; };
    s.cd_stop = [] {};
    s.cd_set_volume = [](int32_t) {};
    s.cd_disc_present = [] { return false; };
    s.cd_track_length_ms = [](int) { return int64_t{-1}; };
    s.cd_device_available = [] { return false; };
    s.cd_set_track_lengths = [](const std::vector<int32_t>&) {};
    s.stream_start = [](const std::string&, bool) { return 1; };
    s.stream_stop = [] {};
    s.stream_set_volume = [](int32_t) {};
    s.stream_pump = [] {};
    s.stream_usable = [] { return false; };
    s.effect_play = [](const std::string&, int) { return false; };
    s.effect_stop = [] {};
    s.music_volume = [] { return int32_t{0}; };
    s.bgm_volume_set = [](int32_t) {};
    s.sound_device_wanted = [] {};
    s.setting_recorded = [](int) {};
    s.env_int = [](const char*, int fallback) { return fallback; };
    s.settings_int = [](const char*, int fallback) { return fallback; };
    s.file_exists = [](const std::string&) { return false; };
    s.folder_exists = [](const std::string&) { return false; };
    s.error_box = [](const std::string&) {};
    s.clock_ms = [] { return uint32_t{0}; };
    return s;
}

// Callers replace entries through music_services(); music_state_reset puts these defaults back.
MusicServices services = default_services();

// A negative flag means the folder has not been checked yet. The answer is cached as 0 or 1, so
// each flag probes the folder once until a reset.
bool folder_flag(int& flag)
{
    if (flag < 0)
        flag = services.folder_exists("MUSIC") ? 1 : 0;
    return flag == 1;
}

int32_t loop_of(std::string_view name)
{
    return state.table.lookup(name).loop;
}

// MIDI and CD audio play through the engine's mixer here, so they take
// the music volume too (the synthesised type takes it 750 lower).
int midi_play_name(std::string_view name)
{
    // The volume is set before the file plays, so the music starts at the current level.
    services.synth_set_volume(services.music_volume());
    return services.midi_play_file(music_midi_file(name), loop_of(name) != 0);
}

int synth_play_name(std::string_view name)
{
    services.synth_set_volume(services.music_volume() - 750);
    return services.synth_play_file(music_synth_file(name), loop_of(name) != 0);
}

int stream_play_name(std::string_view name)
{
    services.stream_set_volume(services.music_volume());
    return services.stream_start(music_stream_file(name), loop_of(name) != 0);
}

int cd_play_name(std::string_view name)
{
    // The disc check runs once per due flag. A missing disc returns 1, a failure, without asking
    // the device to play.
    if (state.disc_check_due) {
        state.disc_check_due = false;
        if (!services.cd_disc_present())
            return 1;
    }
    // The track number is the name's table index shifted by cd_track_offset.
    int32_t track = state.table.lookup(name).index + state.cd_track_offset;
    services.cd_set_volume(services.music_volume());
    return services.cd_play_track(track, loop_of(name) != 0);
}

void cd_start(std::string_view name)
{
    // The wrong-disc message appears at most once per due flag, and play is still tried
    // afterwards.
    if (state.wrong_cd_check_due) {
        state.wrong_cd_check_due = false;
        if (cd_identity_check() != 0)
            services.error_box("間違った音楽CDが挿入されています。\n正しい音楽CDを挿入してください。");
    }
    // The failure message likewise appears at most once.
    if (cd_play_name(name) != 0 && state.cd_failure_report_due) {
        state.cd_failure_report_due = false;
        services.error_box("CD音声が再生できませんでした\nCDを挿入するか、他のｵｰﾃﾞｨｵを選択してください");
    }
}

void music_start(std::string_view name)
{
    // Clears list mode, so a later music_stop stops state.type.
    state.list_mode = false;
    if (state.disabled)
        return;
    switch (state.type) {
    case music_type_midi: midi_play_name(name); break;
    case music_type_cd: cd_start(name); break;
    case music_type_stream: stream_play_name(name); break;
    case music_type_synth: synth_play_name(name); break;
    default: break;
    }
}

// Plays the list's devices in order until one takes the music.
void list_start(std::string_view name)
{
    // `chosen` stays -1 when no device accepts the music; the list ends at its first negative
    // entry.
    state.chosen = -1;
    if (state.disabled || state.list[0] < 0)
        return;
    for (int32_t type : state.list) {
        if (type < 0)
            break;
        bool accepted = false;
        switch (type) {
        case music_type_midi: accepted = midi_play_name(name) == 0; break;
        case music_type_cd:
            // Unlike cd_start, the list needs the identity check and the disc to pass before
            // playing, and shows no messages.
            accepted = cd_identity_check() == 0 && services.cd_disc_present() && cd_play_name(name) == 0;
            break;
        case music_type_stream:
            accepted = stream_play_name(name) == 0;
            // The last resort: the music's WAV file as a sound effect. It
            // counts only when the sound effect really plays, so that a
            // later device of the list still gets its turn otherwise.
            if (!accepted && services.effect_play(music_name_with_ext(name, "WAV"), loop_of(name))) {
                state.chosen = music_type_effect;
                return;
            }
            break;
        case music_type_synth: accepted = synth_play_name(name) == 0; break;
        default: break;
        }
        if (accepted) {
            state.chosen = type;
            return;
        }
    }
}

void device_stop(int type)
{
    // An unknown type, including -1, stops nothing.
    switch (type) {
    case music_type_midi: services.midi_close(); break;
    case music_type_cd: services.cd_stop(); break;
    case music_type_stream: services.stream_stop(); break;
    case music_type_synth: services.synth_stop(); break;
    case music_type_effect: services.effect_stop(); break;
    default: break;
    }
}

// Steps 1 to 4 shared by music_play and music_play_list: the name to
// play, or nothing when nothing is to be done.
bool prepare_play(std::string_view& name, std::string& storage)
{
    if (name == "-") {
        music_stop();
        return false;
    }
    // Drops the extension: "A.MID" becomes "A". A name with no dot stays whole, since find returns
    // npos.
    name = name.substr(0, name.find('.'));
    if (name == "*") {
        if (state.previous.empty())
            return false;
        // A copy is needed because music_stop below sets state.previous again while `name` still
        // refers to it.
        storage = state.previous;
        name = storage;
    }
    // The same name, compared without case, leaves the current music playing.
    if (equal_without_case(name, state.current))
        return false;
    // In list mode the chosen device is stopped before the next start; a single-device start
    // simply replaces what plays.
    if (state.list_mode)
        music_stop();
    return true;
}

}  // namespace

MusicServices& music_services()
{
    return services;
}

MusicState& music_state()
{
    return state;
}

void music_state_reset()
{
    state = MusicState{};
    services = default_services();
}

std::string music_midi_file(std::string_view name)
{
    // Setting 9 adds the "s" suffix to the file name.
    return midi_file_name(name, folder_flag(state.midi_folder), state.setting == 9 ? "s" : "");
}

std::string music_synth_file(std::string_view name)
{
    return midi_file_name(name, folder_flag(state.synth_folder), services.env_int("DMCHG", 0) != 0 ? "d" : "");
}

std::string music_stream_file(std::string_view name)
{
    std::string ogg = music_name_with_ext(name, "ogg");
    // Prefers the ogg file when it exists. The wav name is returned without checking that it
    // exists.
    return services.file_exists(ogg) ? ogg : music_name_with_ext(name, "wav");
}

void music_play(std::string_view name)
{
    std::string storage;
    if (!prepare_play(name, storage))
        return;
    // The stored name is cut to 99 characters.
    state.current = std::string(name.substr(0, 99));
    state.playing = true;
    music_start(state.current);
}

void music_play_list(std::string_view name, const std::vector<int32_t>& list)
{
    std::string storage;
    if (!prepare_play(name, storage))
        return;
    state.current = std::string(name.substr(0, 99));
    state.playing = true;
    state.list_mode = true;
    // Unused slots are -1, which ends the list; entries beyond the list's size are dropped.
    state.list.fill(-1);
    for (size_t i = 0; i < list.size() && i < state.list.size(); ++i)
        state.list[i] = list[i];
    list_start(state.current);
}

void music_stop()
{
    // Remembered for "*" even while disabled. Clearing `current` lets the same name start again.
    state.previous = state.current;
    state.current.clear();
    if (!state.disabled) {
        if (state.list_mode) {
            device_stop(state.chosen);
            state.chosen = -1;
        } else {
            device_stop(state.type);
        }
    }
    state.playing = false;
}

int music_type_in_use()
{
    return state.list_mode ? state.chosen : state.type;
}

void music_set_type(int type)
{
    // Re-enables music and restarts the current name on the new type if it was playing.
    state.type = type;
    if (type != music_type_synth)
        services.synth_close();
    else
        services.synth_open();
    state.disabled = false;
    if (!state.playing || state.current.empty())
        return;
    if (state.list_mode)
        list_start(state.current);
    else
        music_start(state.current);
}

void music_off()
{
    // Stops whatever device is in use and resets the type to MIDI. Starts then do nothing until
    // music_set_type runs again.
    if (state.disabled)
        return;
    if (state.playing)
        device_stop(music_type_in_use());
    services.synth_close();
    state.type = music_type_midi;
    state.disabled = true;
}

void music_setting_apply(int setting)
{
    // Repeating the current setting does nothing, except setting 5, which is applied again every
    // time.
    if (setting == state.setting && setting != 5)
        return;
    state.setting = setting;
    services.setting_recorded(setting);
    music_off();
    // When USEVOLUME is non-zero, the background music levels below are left alone.
    bool use_volume = services.env_int("USEVOLUME", 0) != 0;
    auto volume = [&](int32_t value) {
        if (!use_volume)
            services.bgm_volume_set(value);
    };
    switch (setting) {
    case 0:
    case 9: music_set_type(music_type_midi); break;
    case 1: volume(0); music_set_type(music_type_stream); break;
    case 2: volume(-500); music_set_type(music_type_stream); break;
    case 3: volume(-1000); music_set_type(music_type_stream); break;
    case 5: music_set_type(music_type_cd); break;
    case 6: volume(0); music_set_type(music_type_synth); break;
    case 7: volume(-500); music_set_type(music_type_synth); break;
    case 8: volume(-1000); music_set_type(music_type_synth); break;
    default: break;  // 4 and anything else: off
    }
    // Only the stream and synth settings ask for the sound device.
    if (setting == 1 || setting == 2 || setting == 3 || setting == 6 || setting == 7 || setting == 8)
        services.sound_device_wanted();
}

int music_setting_check(int setting)
{
    // Falls back step by step. With nothing usable and every variable 0, setting 5 becomes 2, then
    // 7, then 0, then 9, then 2, and finally off.
    bool cd_usable = services.env_int("CDDA", 0) != 0 &&
                     !(services.settings_int("InstModel", 0) < 3 && services.env_int("CDDANEEDFULL", 0) != 0);
    if (setting == 5 && (!cd_usable || !services.cd_device_available()))
        setting = 2;
    bool stream_usable = services.stream_usable();
    if (!stream_usable && (setting == 1 || setting == 2 || setting == 3))
        setting = 7;
    bool synth_usable = services.env_int("USE_DM", 0) != 0 && services.synth_available();
    if (!synth_usable && (setting == 6 || setting == 7 || setting == 8))
        setting = 0;
    if (services.env_int("MIDI", 0) == 0 && setting == 0)
        setting = 9;
    if (services.env_int("SC88", 0) == 0 && setting == 9)
        setting = 2;
    if (!services.midi_output_present() && (setting == 0 || setting == 9))
        setting = 2;
    // The stream check is repeated because the MIDI fallbacks above can lead back to 2.
    if (!stream_usable && (setting == 1 || setting == 2 || setting == 3))
        setting = music_setting_off;
    return setting;
}

void music_idle()
{
    uint32_t now = services.clock_ms();
    // Pumps at most once every 200 ms, and always on the first call; the unsigned difference stays
    // correct across a clock wrap.
    if (state.idle_ran && now - state.last_idle < 200)
        return;
    state.idle_ran = true;
    state.last_idle = now;
    services.stream_pump();
}

void music_gm_reset()
{
    // Only while MIDI is the type and music is enabled. The first of the two files that exists
    // plays once, without looping.
    if (state.type != music_type_midi || state.disabled)
        return;
    for (const char* file : {"GM_RES.MID", "MUSIC\\GM_RES.MID"}) {
        if (services.file_exists(file)) {
            services.midi_play_file(file, false);
            return;
        }
    }
}

// Returns 1 only for a wrong disc. Track 0 turns the check off, and an unknown length (-1) passes.
// A length matching seconds_a passes, one matching neither value fails, and one matching seconds_b
// passes and switches to the alternative lengths if any exist.
int cd_identity_check()
{
    const CdCheck& check = state.cd_check;
    if (check.track == 0)
        return 0;
    int64_t length = services.cd_track_length_ms(check.track);
    if (length == -1 || length / 1000 == check.seconds_a)
        return 0;
    if (length / 1000 != check.seconds_b)
        return 1;
    if (!check.alternative_lengths.empty()) {
        state.cd_check.use_alternative = true;
        services.cd_set_track_lengths(check.alternative_lengths);
    }
    return 0;
}

}  // namespace r72
