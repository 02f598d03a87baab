// The skip mode (F9: every wait ends at once), the read-skip mode (F5:
// waits end only at positions already read) and the auto mode (F8: the
// game advances on its own), with their switches, precedence, Caps Lock
// and the announcements of mode changes to the scenario.
#pragma once

#include <cstdint>

namespace r72 {

// 1 while the skip mode is on (Caps Lock in skip use latches it on).
int skip_mode_on();
// 1 while the auto mode is on (Caps Lock in auto use latches it on).
int auto_mode_on();
// 1 while the read-skip mode is on or held by Caps Lock.
int read_skip_requested();

// Switching a mode on; each is refused while a menu suspends the modes,
// while the environment disables it or while the script forbids it.
void skip_on();
void auto_on();
void read_skip_on();
// Clears the three flags.
void modes_end();
// Calls $cb_f8mode_leave ... $cb_f5mode_enter for the modes that changed.
void modes_announce();
// The player's switch: 0 read-skip, 1 skip, 2 auto.
void skip_toggle(int type);

// Raised by the selection and graphic menus while they wait.
void modes_suspend();
void modes_resume();
// Cleared by pictures and transitions while they run: no announcements.
void modes_announce_allow(bool allowed);
// Codes 0x112C / 0x112D: the text speed reads as 100 while set.
bool instant_text_on();
// The result of the latest read test.
void modes_last_hit(int hit);

// Code 0x1128: the mode Caps Lock is used for (skip while it is down),
// then the announcements.
void caps_mode_on();
// Code 0x112A: every mode off, Caps Lock released when it drives one, the
// clicks cleared, the announcements and the screen refreshed.
void modes_off_caps();
// Code 0x1108: every mode off, the announcements and the screen refreshed.
void modes_stop();
// The script's forbids of each mode (0x1109/0x110A, 0x1123 to 0x1126).
void skip_forbid(bool forbidden);
void auto_forbid(bool forbidden);
void read_skip_forbid(bool forbidden);
// Codes 0x112C / 0x112D.
void instant_text_set(bool on);
// The per-game reset (flags, forbids, announcements).
void skip_modes_reset();

}  // namespace r72
