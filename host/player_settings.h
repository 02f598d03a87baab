// The player's settings as the engine uses them: read from the settings
// store at start in a fixed order, with crash-safety writes, and written
// back by settings_save at a normal end.
//
// While the engine runs the store holds AbnormalTermination "1", WinShow
// "Normal", UseDD "0", UseDS "0" and Music "2", so that a run that crashes
// starts the next time in a window, without the full-screen and sound
// devices and with the safe music setting; that start then asks whether
// the devices should be used again. A normal end writes the real values.
#pragma once

#include <string>

namespace r72 {

// The environment-file keys the start order needs, read by the caller.
struct SettingsEnv {
    int font = 0;           // FONT
    int moji_speed = 0;     // MOJI_SPEED
    int anti_use = 0;       // ANTI_USE
    int voice = 0;          // VOICE
    int soundfx = 0;        // SOUNDFX
    int disable_caps = 0;   // DISABLE_CAPS
    int disable_f5 = 0;     // DISABLE_F5
    int disable_f8 = 0;     // DISABLE_F8
    int disable_f9 = 0;     // DISABLE_F9
    int use_dd = 0;         // USE_DD
    int use_ds = 0;         // USE_DS
};

struct PlayerSettings {
    // Window placement (kept up to date by the window while it moves).
    std::string win_show = "Fault";  // "Normal", "Zoomed", anything else
    int win_pos_x = 0;
    int win_pos_y = 0;

    bool abnormal_end_detected = false;
    int swap_ctrl_shift = 0;
    int font = 0;
    int voice = 0;           // 0..4
    int sound = 0;           // sound effects: 0 on, 1 off
    int caps_mode = 0;       // 0 read-skip, 1 skip, 2 auto, 3 none
    int ff_key = 1;          // 0 F5, 1 F9 as the read-skip key
    int effect_speed = 100;  // percent
    int auto_speed = 100;    // percent
    int moji_speed = 0;
    int use_antialias = 0;
    int controll = 1;        // 1 none, 2 joystick 1, 3 joystick 2
    bool use_dd = false;     // full screen through the full-screen device
    bool use_ds = false;     // sound through the sound device
    int music = 2;           // 0..9
    int cd_drive = -1;       // -1: none
    int vol_ctrl_on_talk = 0;
};

PlayerSettings& player_settings();

// The first steps, before the window exists: the window placement (WinShow
// then reads "Normal" in the store), the abnormal-end detection with its
// question, and AbnormalTermination "1".
void settings_start_placement();
void settings_start_abnormal_end();

// The settings read after the window and the devices of the host started,
// each stored in player_settings() and, where the engine keeps them up to
// date, written back.
void settings_start_read(const SettingsEnv& env);

// Normal end (and the other ways out that keep the settings): writes
// UseDD, UseDS, Music, WinShow ("Zoomed" in full screen, else "Normal"),
// WinPosX, WinPosY and, last, AbnormalTermination "0"; each only once the
// start has read it, so that an end during the start loses nothing.
void settings_save();

// Forgets what the start read (a fresh engine in tests).
void player_settings_reset();

}  // namespace r72
