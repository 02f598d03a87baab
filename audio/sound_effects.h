// The current sound effect and its history: one sound effect plays at a
// time; a ring of 8 entries remembers the name and loop flag of what
// plays, so that a script can push it, play something else and pop back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

constexpr int se_history_size = 8;

struct SeHistoryEntry {
    std::string name;  // at most 63 bytes
    int32_t loop = 0;
};

// What the sound effects need of the script engine and the input layer,
// filled by the composition root; the defaults skip nothing and see no
// clicks.
struct SoundEffectLinks {
    bool (*skipping)() = [] { return false; };  // skip mode on, or a read-skip hit
    void (*mark_read)() = [] {};
    bool (*mouse_button_down)() = [] { return false; };
    void (*discard_mouse_events)() = [] {};
    // The wait for a sound effect: nonzero from the poll ends it; one idle
    // step per turn; the unwind ends it too.
    int (*wait_poll)() = [] { return 0; };
    void (*idle_step)() = [] {};
    bool (*unwinding)() = [] { return false; };
};
SoundEffectLinks& sound_effect_links();

void se_play(std::string_view name, int32_t loop);
// se_play when the player has sound effects on.
void se_play_if_enabled(std::string_view name, int32_t loop);
void se_stop();
// 1 while the current sound effect plays; a finished one is stopped and 0
// returned.
int se_is_playing();
// The sound-effect switch: on unless the player's Sound setting turned it
// off (the env key SOUNDFX 0 keeps it on).
bool se_enabled();

// The wait of the in-text control: until the sound effect ends, a click
// or the unwind. 1 when the output is not ready (the caller may pause
// instead).
int se_wait();

void se_history_push();
void se_history_pop();
int se_history_index();
const SeHistoryEntry& se_history_entry(int index);

// Forgets the current sound effect and the history (per game and tests).
void sound_effects_reset();

}  // namespace r72
