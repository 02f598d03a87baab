/*
 * Keeps the three mode flags, their forbids, a suspension count and the state last announced in
 * one Modes value. The switches set the flags. The queries add Caps Lock, the forbids and the wait
 * counter without changing the flags. modes_announce compares the flags with what the scenario was
 * last told and calls the matching callbacks.
 */
#include "save/skip_modes.h"

#include "engine/interpreter_state.h"
#include "engine/script_cache.h"
#include "engine/script_callback.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "menu/input_devices.h"
#include "save/read_data.h"
#include "save/save_dialogs.h"
#include "save/save_folder.h"

namespace r72 {

namespace {

// suspend counts nested menu suspensions. The announced_ fields hold what the scenario was last
// told. announcing stops callbacks that change modes from re-entering modes_announce.
struct Modes {
    int skip = 0, auto_ = 0, read_skip = 0;
    int skip_forbidden = 0, auto_forbidden = 0, read_skip_forbidden = 0;
    int suspend = 0;
    int instant_text = 0;
    int last_hit = 0;
    int announced_skip = 0, announced_auto = 0, announced_read_skip = 0;
    bool announcing = false;
    bool announce_allowed = true;
};

Modes modes;

// These are the values of player_settings().caps_mode; caps_none means Caps Lock drives no mode.
enum CapsUse { caps_read_skip = 0, caps_skip = 1, caps_auto = 2, caps_none = 3 };

// True only when the environment allows Caps Lock, the player chose this use and Caps Lock is on.
bool caps_held(int use)
{
    return !save_settings().disable_caps && player_settings().caps_mode == use && caps_lock_on();
}

// Any nonzero suspension count refuses the switch, as does an environment disable or a script
// forbid.
bool refused(int disabled_by_env, int forbidden) { return modes.suspend > 0 || disabled_by_env || forbidden; }

void announce(const char* name) { script_callback(name, 1); }

// The read-skip callbacks fall back on the skip mode's.
void announce_read_skip(const char* own, const char* fallback)
{
    announce(script_function_exists(own, 1) ? own : fallback);
}

void refresh_screen() { screen_update(); }

// With Caps Lock on, skip is switched on whatever use was chosen.
void caps_mode_on_held_or_chosen()
{
    if (caps_lock_on()) {
        skip_on();
        return;
    }
    switch (player_settings().caps_mode) {
    case caps_read_skip: read_skip_on(); break;
    case caps_skip: skip_on(); break;
    case caps_auto: auto_on(); break;
    default: break;
    }
}

}  // namespace

int skip_mode_on()
{
    // Caps Lock latches skip: the flag stays after the key is released, until something clears it.
    if (caps_held(caps_skip) && !modes.skip)
        skip_on();
    // A forbid or a nonzero wait counter reports 0 without clearing the flag, so skip resumes once
    // they end.
    if (modes.skip_forbidden || wait_counter() != 0)
        return 0;
    return modes.skip;
}

int auto_mode_on()
{
    if (caps_held(caps_auto) && !modes.auto_)
        auto_on();
    if (modes.auto_forbidden)
        return 0;
    return modes.auto_;
}

int read_skip_requested()
{
    if (save_settings().disable_f5 || modes.read_skip_forbidden || wait_counter() != 0)
        return 0;
    // A held Caps Lock counts without setting the flag, so this read-skip ends with the key.
    return modes.read_skip || caps_held(caps_read_skip) ? 1 : 0;
}

void skip_on()
{
    // Skip and auto exclude each other: auto is cleared even when skip is refused. auto_on does
    // the same to skip.
    modes.auto_ = 0;
    if (!refused(save_settings().disable_f9, modes.skip_forbidden))
        modes.skip = 1;
}

void auto_on()
{
    modes.skip = 0;
    if (!refused(save_settings().disable_f8, modes.auto_forbidden))
        modes.auto_ = 1;
}

void read_skip_on()
{
    if (!refused(save_settings().disable_f5, modes.read_skip_forbidden))
        modes.read_skip = 1;
}

void modes_end()
{
    modes.skip = 0;
    modes.auto_ = 0;
    modes.read_skip = 0;
}

void modes_announce()
{
    // A change left unannounced here stays pending, because the announced_ fields are untouched; a
    // later call reports it.
    if (modes.announcing || interp.callback_depth > 0 || !modes.announce_allowed)
        return;
    // Precedence is applied to the flags themselves: skip over read-skip over auto.
    if (modes.skip) {
        modes.auto_ = 0;
        modes.read_skip = 0;
    } else if (modes.read_skip) {
        modes.auto_ = 0;
    }
    // An open selection menu reports every mode off without clearing the flags, so they are
    // announced again when it closes.
    const bool menu = save_dialogs().selection_menu_open();
    const int skip = menu ? 0 : modes.skip;
    const int automatic = menu ? 0 : modes.auto_;
    const int read_skip = menu ? 0 : modes.read_skip;
    if (skip == modes.announced_skip && automatic == modes.announced_auto && read_skip == modes.announced_read_skip)
        return;
    modes.announcing = true;
    // The new state is recorded before the callbacks run. For example, announced skip 1, then
    // auto_on: $cb_f9mode_leave runs before $cb_f8mode_enter, since every leave comes before every
    // enter.
    const int was_skip = modes.announced_skip, was_auto = modes.announced_auto, was_read = modes.announced_read_skip;
    modes.announced_skip = skip;
    modes.announced_auto = automatic;
    modes.announced_read_skip = read_skip;
    if (was_auto && !automatic)
        announce("$cb_f8mode_leave");
    if (was_skip && !skip)
        announce("$cb_f9mode_leave");
    if (was_read && !read_skip)
        announce_read_skip("$cb_f5mode_leave", "$cb_f9mode_leave");
    if (!was_auto && automatic)
        announce("$cb_f8mode_enter");
    if (!was_skip && skip)
        announce("$cb_f9mode_enter");
    if (!was_read && read_skip)
        announce_read_skip("$cb_f5mode_enter", "$cb_f9mode_enter");
    modes.announcing = false;
}

// A press while any mode runs only ends the modes, and the next press switches the requested one
// on. Read-skip counts as running only when requested and the last read test hit. Caps Lock is
// released first so that it cannot latch a mode again.
void skip_toggle(int type)
{
    if (!save_settings().disable_caps)
        caps_lock_set(false);
    const bool running = modes.skip || modes.auto_ || (read_skip_requested() && modes.last_hit);
    modes_end();
    if (running)
        return;
    switch (type) {
    case 0: read_skip_on(); break;
    case 1: skip_on(); break;
    case 2: auto_on(); break;
    default: break;
    }
}

void modes_suspend() { ++modes.suspend; }
void modes_resume()
{
    if (modes.suspend > 0)
        --modes.suspend;
}
void modes_announce_allow(bool allowed) { modes.announce_allowed = allowed; }
bool instant_text_on() { return modes.instant_text != 0; }
void modes_last_hit(int hit) { modes.last_hit = hit; }

void caps_mode_on()
{
    caps_mode_on_held_or_chosen();
    modes_announce();
}

void modes_off_caps()
{
    modes_end();
    // Caps Lock is released only when the player gave it a mode.
    if (player_settings().caps_mode != caps_none)
        caps_lock_set(false);
    script_services().clicks_clear();
    modes_announce();
    refresh_screen();
}


void modes_stop()
{
    modes_end();
    modes_announce();
    refresh_screen();
}

void skip_forbid(bool forbidden) { modes.skip_forbidden = forbidden; }
void auto_forbid(bool forbidden) { modes.auto_forbidden = forbidden; }
void read_skip_forbid(bool forbidden) { modes.read_skip_forbidden = forbidden; }
void instant_text_set(bool on) { modes.instant_text = on; }

// The suspension count and the announcement permission survive, so a running menu's matching
// resume still balances.
void skip_modes_reset()
{
    const bool allowed = modes.announce_allowed;
    const int suspend = modes.suspend;
    modes = Modes{};
    modes.announce_allowed = allowed;
    modes.suspend = suspend;
}

}  // namespace r72
