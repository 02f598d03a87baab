// What the interpreter needs of the subsystems built around it: the read
// data and skip modes, the message layout, the engine reset, the click
// inputs, quick save and load, the timer's callback mark, the host's
// settings. Each subsystem installs its functions at start-up; until it
// does, the defaults below stand in (nothing skipped, no clicks, no-ops).
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

enum class Click { left, right, middle };

inline constexpr bool kNothingPending = false;

struct ScriptServices {
    // Already-read data and the skip and auto modes.
    int (*skip_mode_on)() = [] { return 0; };
    int (*read_skip_hit)() = [] { return 0; };
    void (*mark_read)() = [] {};
    // Text shown without delay (text speed 0 and no $cb_moji_out running).
    int (*text_without_delay)() = [] { return 0; };
    void (*script_loaded)(std::string_view name, int32_t length) = [](std::string_view, int32_t) {};
    // The state block was filled at start: the hero's names go into it.
    void (*state_prepared)() = [] {};
    void (*modes_end)() = [] {};       // end every skip and auto mode
    void (*modes_announce)() = [] {};  // call the enter/leave callbacks of changed modes
    // Message layout: reveal pending output before a statement.
    void (*moji_out_flush)() = [] {};
    // True while output waits to be revealed: the flush is called only then
    // (a call and two returns saved per statement, callgrind).
    const bool* moji_out_pending = &kNothingPending;
    // The other subsystems' part of the per-game reset: sprites, timers,
    // sound channels, pages from 1000 on, voice and music, sprite buttons,
    // skip modes, selection menus.
    void (*subsystems_reset)() = [] {};
    // After $cb_init: the font check and the message window reset.
    void (*after_init_callback)() = [] {};
    // Click inputs within the last 400 ms.
    bool (*click_present)(Click) = [](Click) { return false; };
    void (*clicks_clear)() = [] {};
    // Quick save and load: served while a wait polls.
    void (*quick_requests_serve)() = [] {};
    // The timer's callback mark around a callback; returns the previous mark.
    int (*callback_mark_raise)() = [] { return 0; };
    void (*callback_mark_restore)(int previous) = [](int) {};
    // Quick save and load permissions around a callback.
    int (*permissions_granted)() = [] { return 0; };
    void (*permissions_recompute)(int granted_before) = [](int) {};
    // The permission rule, after a script changed the callback mark or the
    // wait counter.
    void (*permissions_apply)() = [] {};
    // The host's settings store.
    void (*settings_save)() = [] {};
    // Exit (code 0x1104): write the configuration file and the read data.
    void (*exit_writes)() = [] {};
    // Return to the title (code 0x1106): finish an open console break.
    void (*console_break_finish)() = [] {};
    // The restore after a load: transition number 0..11, music and console.
    void (*restore_transition)(int number) = [](int) {};
    void (*music_reset)() = [] {};
    void (*music_start)(std::string_view name) = [](std::string_view) {};
    void (*console_on)() = [] {};
};

// The services in use, initialised at compile time: read inline, with no
// call (two calls per script call, and one per statement run; script_bench
// 154.3M -> 153.0M instructions, callgrind).
extern ScriptServices installed_script_services;
inline ScriptServices& script_services() { return installed_script_services; }

}  // namespace r72
