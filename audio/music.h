// Background music: a music name played on the device that the player's
// Music setting picks (MIDI, CD audio, the music stream, synthesised
// MIDI), or on the first device of a priority list that accepts it, with
// the music's WAV file played as a sound effect as the last resort (type
// 99). The music state lives on the main thread; the devices are reached
// through MusicServices so that each can be replaced (tests, a platform
// without one of them).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/music_table.h"

namespace r72 {

inline constexpr int music_type_midi = 0;
inline constexpr int music_type_cd = 1;
inline constexpr int music_type_stream = 2;
inline constexpr int music_type_synth = 3;     // synthesised MIDI
inline constexpr int music_type_effect = 99;   // the WAV file as a sound effect
inline constexpr int music_setting_off = 4;
inline constexpr int music_list_length = 12;

struct MusicServices {
    // Devices. A play returns 0 when the device took the music.
    std::function<int(const std::string& file, bool loop)> midi_play_file;
    std::function<void()> midi_close;
    std::function<bool()> midi_output_present;  // a synthesiser can play MIDI at all
    std::function<int(const std::string& file, bool loop)> synth_play_file;
    std::function<void()> synth_stop;
    std::function<void(int32_t volume)> synth_set_volume;
    std::function<void()> synth_open;
    std::function<void()> synth_close;
    std::function<bool()> synth_available;
    std::function<int(int track, bool loop)> cd_play_track;
    std::function<void()> cd_stop;
    std::function<void(int32_t volume)> cd_set_volume;
    std::function<bool()> cd_disc_present;
    std::function<int64_t(int track)> cd_track_length_ms;  // -1: unknown
    std::function<bool()> cd_device_available;
    std::function<void(const std::vector<int32_t>& seconds)> cd_set_track_lengths;
    std::function<int(const std::string& file, bool loop)> stream_start;  // 1: service off
    std::function<void()> stream_stop;
    std::function<void(int32_t volume)> stream_set_volume;
    std::function<void()> stream_pump;
    std::function<bool()> stream_usable;       // DS_STREAM and the sound device in use
    std::function<bool(const std::string& file, int loop)> effect_play;  // true when it plays
    std::function<void()> effect_stop;
    // Volumes, settings and the host.
    std::function<int32_t()> music_volume;
    std::function<void(int32_t value)> bgm_volume_set;
    std::function<void()> sound_device_wanted;  // UseDS to save = 1
    std::function<void(int setting)> setting_recorded;  // the Music value to save
    std::function<int(const char* key, int fallback)> env_int;
    std::function<int(const char* key, int fallback)> settings_int;
    std::function<bool(const std::string& name)> file_exists;
    std::function<bool(const std::string& name)> folder_exists;
    std::function<void(const std::string& text)> error_box;  // UTF-8
    std::function<uint32_t()> clock_ms;
};

MusicServices& music_services();

struct CdCheck {
    int32_t track = 0;  // 0: no check
    int32_t seconds_a = 0;
    int32_t seconds_b = 0;
    bool use_alternative = false;
    std::vector<int32_t> alternative_lengths;  // seconds of track 1, 2, ...
};

struct MusicState {
    int type = music_type_midi;
    bool disabled = false;
    int setting = -1;  // the Music setting in effect (-1: none applied yet)
    std::string current;
    std::string previous;
    bool playing = false;
    bool list_mode = false;
    std::array<int32_t, music_list_length> list{};
    int chosen = -1;
    int midi_folder = -1;   // -1: not decided yet this run
    int synth_folder = -1;
    MusicTable table;
    int32_t cd_track_offset = 0;
    CdCheck cd_check;
    bool disc_check_due = true;
    bool wrong_cd_check_due = true;
    bool cd_failure_report_due = true;
    uint32_t last_idle = 0;
    bool idle_ran = false;
};

MusicState& music_state();
// A fresh state (engine start, tests).
void music_state_reset();

void music_play(std::string_view name);
// The list: values up to the first negative one (at most 12).
void music_play_list(std::string_view name, const std::vector<int32_t>& list);
void music_stop();
void music_set_type(int type);
void music_off();
void music_setting_apply(int setting);
int music_setting_check(int setting);
// The pump of the waiting loops: at most once per 200 ms.
void music_idle();
// The General MIDI reset before each game (MIDI type only).
void music_gm_reset();

// The device that plays now: the chosen type in list mode, else the type.
int music_type_in_use();
// 1 when the CD identity check finds a wrong CD.
int cd_identity_check();

// The devices' file names for a music name.
std::string music_midi_file(std::string_view name);
std::string music_synth_file(std::string_view name);
std::string music_stream_file(std::string_view name);

}  // namespace r72
