// The waits of the scripts and the idle step every waiting loop repeats.
//
// There is no game loop: a command that waits loops itself, and each turn
// runs idle_step, which pumps messages, animates the sprites, fires the
// script's timer callbacks, keeps the sounds going and serves the quick
// save and load. Click waits, timed waits, release waits and frame pacing
// are built on it, with the skip and auto modes able to end them early.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// What the idle step and the waits need of subsystems built around the
// script engine. Each owner installs its functions at start; until then
// these defaults stand in (no sound, no sprites, no modes).
struct IdleServices {
    void (*music_idle)() = [] {};
    void (*voice_start_pending)() = [] {};
    void (*sprite_animate)() = [] {};
    void (*se_poll)() = [] {};
    void (*voice_poll)() = [] {};
    void (*buttons_poll)() = [] {};
    int (*auto_mode_on)() = [] { return 0; };
    // Waits for the running voice to end; nonzero when there was one.
    int (*voice_wait)() = [] { return 0; };
    // Characters shown since the last auto wait (read and reset).
    int32_t (*characters_since_auto_wait)() = [] { return int32_t{0}; };
    // The player's auto speed (percent) and text speed settings.
    int32_t (*auto_speed)() = [] { return int32_t{100}; };
    int32_t (*text_speed)() = [] { return int32_t{0}; };
    // A pending quick load: -1 when one was pending and did not start,
    // else 0. A pending quick save.
    int (*quick_load_serve)() = [] { return 0; };
    void (*quick_save_serve)() = [] {};
    // Around each click, timed and release wait: drawing that nobody can
    // see meanwhile may be put off until the wait ends.
    void (*wait_enter)() = [] {};
    void (*wait_leave)() = [] {};
};

IdleServices& idle_services();

// A wait's span: wait_enter of the idle services at its start, wait_leave
// at its end, however it ends.
struct WaitSpan {
    WaitSpan() { idle_services().wait_enter(); }
    ~WaitSpan() { idle_services().wait_leave(); }
    WaitSpan(const WaitSpan&) = delete;
    WaitSpan& operator=(const WaitSpan&) = delete;
};

// Installs the statement and value codes of the waits and timer callbacks.
void script_waits_install();
// The per-game reset: frees the timer callbacks, the click limit and the
// marks.
void script_waits_reset();

// One turn of a waiting loop; with `flag` nonzero also the buttons, quick
// save and load and the right click (see the source).
int32_t idle_step(int flag);
// 0, 1 (left click) or 2 (right click).
int32_t click_wait();
void timed_wait(int32_t ms);
void release_wait();
void auto_wait();

// The callback mark (raised while a script callback runs and by code
// 0x1115) and the wait counter (raised while $cb_rclick runs).
bool callback_mark();
int32_t wait_counter();
// Calls $cb_rclick with the wait counter raised, as a right click does.
int32_t rclick_callback();
// The menus hold the script's timer callbacks while they wait (nested
// holds count).
void timer_callbacks_suspend();
void timer_callbacks_resume();

constexpr int timer_callback_capacity = 16;
constexpr size_t timer_callback_name_size = 28;
// Registers the one-shot callback `name` for start + interval.
void timer_callback(int32_t start, int32_t interval, std::string_view name);
void timer_callback_remove(std::string_view name);
void timer_callbacks_fire();

// Value code 0x1027: waits at most 300 ms for the left button to go down
// again; the time of that press, or 0.
int32_t wait_second_press();

}  // namespace r72
