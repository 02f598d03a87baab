#include "host/player_settings.h"

#include <optional>

#include "host/boxes.h"
#include "host/debug_mode.h"
#include "host/devices.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/platform_queries.h"
#include "host/settings_store.h"
#include "host/sjis.h"

namespace r72 {

namespace {

PlayerSettings settings;

// How far the start got: settings_save writes back only what was read, so
// that an end during the start never replaces the stored values with
// defaults, and the abnormal-end mark is cleared only once it was checked.
bool placement_read = false;
bool abnormal_end_checked = false;
bool devices_read = false;

std::string number(int value) { return std::to_string(value); }

// Reads a number and writes it back, so that the store always shows what
// the engine uses.
int read_back(const char* name, int fallback, int (*adjust)(int, const SettingsEnv&), const SettingsEnv& env)
{
    const int value = adjust(settings_get_int(name, fallback), env);
    settings_set(name, number(value));
    return value;
}

int as_is(int value, const SettingsEnv&) { return value; }

// VOICE 0 offers no voice at all, VOICE 1 only the first two settings.
int voice_limit(int value, const SettingsEnv& env)
{
    if (env.voice <= 0)
        return 1;
    if (env.voice == 1)
        return value == 1 ? 1 : 0;
    return value;
}

int sound_limit(int value, const SettingsEnv& env) { return env.soundfx == 0 ? 0 : value; }

// A Caps Lock choice whose mode the game switched off holds nothing.
int caps_limit(int value, const SettingsEnv& env)
{
    if ((value == 0 && env.disable_f5) || (value == 1 && env.disable_f9) || (value == 2 && env.disable_f8))
        return 3;
    return value < 0 || value > 3 ? 0 : value;
}

int ff_key_limit(int value, const SettingsEnv& env)
{
    if (env.disable_f9)
        return 0;
    if (env.disable_f5)
        return 1;
    return value;
}

bool joystick_present(int index)
{
    // The host offers one controller, the first joystick.
    return index == 0 && host_installed() && host().joystick && host().joystick->read().connected;
}

int controll_limit(int value, const SettingsEnv&)
{
    if (value < 0 || value > 3 || value == 0)
        return 1;
    if (value >= 2 && !joystick_present(value - 2))
        return 1;
    return value;
}

// CDPLAYDRIVE as stored. There are no drive letters here, so no CD-ROM
// drive is counted, the CDROM setting names none, and without a stored
// choice there is no drive (-1).
int cd_drive_choice() { return settings_get_int("CDPLAYDRIVE", -1); }

// Reads the device switch and leaves "0" in the store until a normal end.
bool read_device_switch(const char* name, int fallback)
{
    const bool on = settings_get_int(name, fallback) != 0;
    settings_set_flush(name, "0");
    return on;
}

constexpr const char* abnormal_end_caption = "異常終了の検出";
constexpr const char* abnormal_end_text =
    "前回起動時に正常に終了できませんでした。安全性確保のため\nDirectXを使用しない設定に変更されています。\n\n"
    "DirectXを使用する設定に戻しますか？\n";

}  // namespace

PlayerSettings& player_settings() { return settings; }

void settings_start_placement()
{
    settings_get_string("WinShow", "Fault", settings.win_show);
    settings_set_flush("WinShow", "Normal");
    settings.win_pos_x = settings_get_int("WinPosX", 0);
    settings.win_pos_y = settings_get_int("WinPosY", 0);
    placement_read = true;
}

void settings_start_abnormal_end()
{
    settings.abnormal_end_detected = settings_get_int("AbnormalTermination", 0) != 0;
    if (settings.abnormal_end_detected) {
        settings_set_flush("ErrDetect", "1");
        if (question_box(utf8_to_sjis(abnormal_end_caption), utf8_to_sjis(abnormal_end_text))) {
            if (!is_win98_or_later() && dd_available())
                settings_set_flush("UseDD", "1");
            if (ds_available())
                settings_set_flush("UseDS", "1");
        }
    }
    settings_set_flush("AbnormalTermination", "1");
    abnormal_end_checked = true;
}

void settings_start_read(const SettingsEnv& env)
{
    // Two groups of writes: the "0" of the device switch must be on the
    // disk before the device is made, which may end the process.
    std::optional<SettingsWriteGroup> group(std::in_place);
    settings.swap_ctrl_shift = swap_ctrl_shift();
    settings.font = read_back("Font", env.font, as_is, env);
    settings.voice = read_back("Voice", 0, voice_limit, env);
    settings.sound = read_back("Sound", 0, sound_limit, env);
    settings.caps_mode = read_back("CAPS_MODE", 0, caps_limit, env);
    settings.ff_key = read_back("FF_KEY", 1, ff_key_limit, env);
    settings.effect_speed = read_back("EffectSpd", 100, as_is, env);
    settings.auto_speed = settings_get_int("AutoSpd", 100);
    settings.moji_speed = settings_get_int("MojiSpd", env.moji_speed);
    settings.use_antialias = settings_get_int("UseAntiAlias", env.anti_use);
    settings.controll = read_back("Controll", 1, controll_limit, env);

    const bool want_dd = read_device_switch("UseDD", is_win98_or_later() ? 0 : 1);
    group.reset();
    settings.use_dd = want_dd && env.use_dd != 0 && dd_available() && dd_create() == 0;
    group.emplace();
    const bool want_ds = read_device_switch("UseDS", 1);
    // Without a sound device the game runs silent, and the player's choice
    // stays as it was for the next run.
    settings.use_ds = want_ds && env.use_ds != 0;

    settings.music = settings_get_int("Music", 2);
    settings_set_flush("Music", "2");

    settings.cd_drive = cd_drive_choice();
    settings_set("CDPLAYDRIVE", number(settings.cd_drive));
    settings.vol_ctrl_on_talk = settings_get_int("VolCtrlOnTalk", 0);
    devices_read = true;
}

void settings_save()
{
    // One write of the file: the values and the cleared abnormal-end mark
    // reach the disk together.
    const SettingsWriteGroup group;
    if (devices_read) {
        settings_set_flush("UseDD", settings.use_dd ? "1" : "0");
        settings_set_flush("UseDS", settings.use_ds ? "1" : "0");
        settings_set_flush("Music", number(settings.music));
    }
    if (placement_read) {
        settings_set_flush("WinShow", window_mode() == 1 ? "Zoomed" : "Normal");
        settings_set_flush("WinPosX", number(settings.win_pos_x));
        settings_set_flush("WinPosY", number(settings.win_pos_y));
    }
    // Last, so that an end cut short keeps the safe values and still asks
    // (inside the group, all of them are written at once anyway).
    if (abnormal_end_checked)
        settings_set_flush("AbnormalTermination", "0");
}

void player_settings_reset()
{
    settings = {};
    placement_read = abnormal_end_checked = devices_read = false;
}

}  // namespace r72
