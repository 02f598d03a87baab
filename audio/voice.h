// Spoken lines. The script's voice commands only put controls into the
// message text; the message display calls back here when it reaches them,
// so a voice starts with the text it belongs to. A voice is heard when the
// player's Voice setting hears its speaker's category; while it plays the
// music is lowered (the ducking ends 800 ms after the voice stopped), and
// its mouth levels feed the speaking sprite's lip-sync.
//
// Main thread only. Sound slots and the rest of the engine are reached
// through VoiceServices.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/speaker_table.h"

namespace r72 {

// The PCM of a loaded voice, as the level measurement reads it.
struct VoicePcm {
    std::span<const uint8_t> data;
    int32_t samples_per_second = 0;
};

struct VoiceServices {
    std::function<bool()> sound_ready;
    // -1: none. Without `samples_wanted` (no lip-sync), a run nobody hears
    // may keep only the voice's length.
    std::function<int(const std::string& name, bool samples_wanted)> slot_load;
    std::function<void(int slot, bool loop)> slot_play;
    std::function<void(int slot)> slot_stop;
    std::function<void(int slot)> slot_free;
    std::function<bool(int slot)> slot_is_playing;
    std::function<void(int slot, int32_t volume)> slot_set_volume;
    std::function<VoicePcm(int slot)> slot_pcm;
    std::function<int32_t()> voice_volume;
    std::function<void(int32_t value)> bgm_volume_set;
    std::function<bool(const std::string& name)> file_exists;
    std::function<int()> skip_mode_on;
    std::function<int()> read_skip_hit;
    std::function<int()> auto_mode_on;
    std::function<void()> mark_read;
    std::function<bool()> debug_mode;
    std::function<void(const std::string& text)> script_error;  // Shift-JIS
    std::function<bool()> text_at_start;   // the text cursor still stands at the message's start
    std::function<void(std::span<int32_t> target)> lipsync_start;
    std::function<uint32_t()> random;
    std::function<uint32_t()> clock_ms;
    std::function<bool()> wait_poll;       // script_wait_poll: true ends the wait
    std::function<void()> idle_step;
    std::function<bool()> unwinding;
    std::function<void()> music_idle;
    std::function<void()> append_pause;    // the pause control into the message text
    std::function<int()> voice_setting;    // the Voice setting in effect
};

VoiceServices& voice_services();

struct VoiceState {
    int slot = -1;            // the current voice, -1: none
    std::string pending;      // the pending voice's name (empty: none)
    std::span<int32_t> pending_target;   // its lip-sync target
    std::span<int32_t> target_source;    // registered by the sprite layer
    uint32_t end_time = 0;    // clock at the last voice_stop; 0 once the ducking was restored
    bool alternative = false;
    int32_t category = 0;
    SpeakerTable speakers;
    // The current voice's levels and when it started, for the level now.
    std::vector<int32_t> levels;
    uint32_t started = 0;
};

VoiceState& voice_state();
// A fresh state and default services (engine start, tests).
void voice_state_reset();

void voice_play(std::string_view name);
void voice_start_pending();
// 1 when it waited for a voice.
int voice_wait();
void voice_stop();
int voice_is_playing();
void voice_speaker_check(std::string_view text);
void voice_set_lipsync_target(std::span<int32_t> target);
// A new message page: speaker category 0, alternative voice off.
void voice_new_page();
void voice_set_alternative(bool on);
// The per-game reset's part: pending voice and target dropped, voice
// stopped. (Sound effects and music are stopped by their own resets.)
void voice_reset();

// The alternative voice file's name: "kyo01.wav" gives "kyo01_.wav",
// "abcdefgh.wav" gives "_bcdefgh.wav".
std::string voice_alternative_name(std::string_view name);

// The mouth level of the voice that plays now (0, 1 or 2), read from its
// levels at its play time; -1 when no voice plays or none was measured.
int32_t voice_level_now();

}  // namespace r72
