// The dialogs of the game menu: the volume balance, the detailed speeds
// and the about box, and the help viewer. Each is described as a form for
// the host's user interface; their procedures live here.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_ui.h"

namespace r72 {

// What the dialogs reach in other subsystems; the start-up fills these.
struct SettingsDialogServices {
    int (*env_int)(const char* key, int fallback) = [](const char*, int fallback) { return fallback; };
    bool (*env_string)(const char* key, std::string& out) = [](const char*, std::string&) { return false; };
    // Volumes in hundredths of a decibel (0 down to -2500); the music's also
    // takes the ducking requests 99999996 (end) and 99999997 (a voice plays).
    void (*bgm_volume_set)(int volume) = [](int) {};
    void (*voice_volume_set)(int volume) = [](int) {};
    void (*se_volume_set)(int volume) = [](int) {};
    void (*voice_ducking)(bool on) = [](bool) {};
    // The master control (0..1000) and whether it is applied.
    int (*master_volume_get)() = [] { return 1000; };
    void (*master_volume_set)(int value) = [](int) {};
    void (*master_control_enable)(bool on) = [](bool) {};
    // Plays a sound file once at a volume as the dialog's test sound;
    // whether it still plays; stops and frees it.
    bool (*test_sound_play)(const std::string& name_sjis, int volume) = [](const std::string&, int) { return false; };
    bool (*test_sound_playing)() = [] { return false; };
    void (*test_sound_stop)() = [] {};
    void (*music_idle)() = [] {};
    // The speeds take effect: effect speed, auto wait, text speed, smoothing.
    void (*speeds_apply)() = [] {};
    // The about box's counts: pages and sprites in use.
    int (*pages_in_use)() = [] { return 0; };
    int (*sprites_in_use)() = [] { return 0; };
};
SettingsDialogServices& settings_dialog_services();

// The volume balance dialog (40072); an error without the sound device.
void volume_dialog();
// The detailed speeds dialog (40101).
void speed_dialog();
// The version information (40007).
void about_box();

// The form of each dialog as it opens, for the host and for tests; the
// procedures are attached to it.
FormDialog volume_form();
FormDialog speed_form();
// The about box's text, as the keys held select it.
std::string about_text(bool ctrl_held, bool shift_held);

}  // namespace r72
