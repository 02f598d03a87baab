/*
 * Describes the volume balance and detailed speed dialogs as FormDialog forms, runs them through
 * the host UI and saves their results to the settings store; it also builds the about box text.
 * Each form's `changed` procedure applies a slider or check-box change at once through
 * SettingsDialogServices, and its `tick` procedure calls music_idle. Slider values are stored
 * inverted (a volume negated, the master as 1000 minus its value, a speed as the slider's maximum
 * minus the speed), and every reader converts them back. The volume dialog keeps file-scope state
 * about its test sound, shared by the play, stop and tick procedures. On cancel, the volume dialog
 * puts the stored volumes back.
 */
#include "host/settings_dialogs.h"

#include <cstdio>
#include <string>

#include "host/boxes.h"
#include "host/devices.h"
#include "host/platform.h"
#include "host/platform_queries.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"

namespace r72 {

namespace {

constexpr int ok_button = 1;
constexpr int cancel_button = 2;
// Music-volume requests rather than volumes: the end of ducking, and a voice starting, as
// SettingsDialogServices describes for bgm_volume_set.
constexpr int ducking_end = 99999996;
constexpr int ducking_voice = 99999997;

SettingsDialogServices& services() { return settings_dialog_services(); }

void store(const char* name, int value) { settings_set(name, std::to_string(value)); }

FormControl slider(int id, const char* label, int low, int high, int value, bool vertical)
{
    FormControl control;
    control.kind = FormControl::Kind::slider;
    control.id = id;
    control.label = label;
    control.low = low;
    control.high = high;
    control.value = value;
    control.vertical = vertical;
    return control;
}

FormControl check_box(int id, const char* label, bool on)
{
    FormControl control;
    control.kind = FormControl::Kind::check;
    control.id = id;
    control.label = label;
    control.value = on ? 1 : 0;
    return control;
}

FormControl button(int id, const char* label)
{
    FormControl control;
    control.kind = FormControl::Kind::button;
    control.id = id;
    control.label = label;
    return control;
}

FormControl note(const char* text)
{
    FormControl control;
    control.kind = FormControl::Kind::note;
    control.label = text;
    return control;
}

// Yields 0 for an id the form lacks, such as the text-speed slider when MOJI_ENABLE is off, so
// callers that care check find first.
int value_of(FormDialog& dialog, int id)
{
    const FormControl* control = dialog.find(id);
    return control ? control->value : 0;
}

void set_value(FormDialog& dialog, int id, int value)
{
    if (FormControl* control = dialog.find(id))
        control->value = value;
}

// Sleeps only when a host with a clock is installed; otherwise it returns at once.
void pause_2ms()
{
    if (host_installed() && host().clock)
        host().clock->sleep(2);
}

// ---- volume balance ------------------------------------------------------

namespace volume_id {
constexpr int bgm = 1009, voice = 1010, effects = 1011, test_voice = 1012, test_effects = 1013, master = 1014,
              master_control = 1015, reset = 1016, ducking = 1017;
}

// Set only after a test sound actually starts; cleared by test_sound_end, which volume_tick calls
// once the sound has finished.
bool test_sound_exists = false;

void test_sound_end()
{
    services().test_sound_stop();
    test_sound_exists = false;
}

// The master control follows its check box, and the master slider with it.
void master_control_follow(FormDialog& dialog)
{
    const bool on = value_of(dialog, volume_id::master_control) != 0;
    services().master_control_enable(on);
    if (FormControl* master = dialog.find(volume_id::master))
        master->enabled = on;
}

// Sends the ducking-end request before setting voice ducking, so music lowered by an earlier voice
// comes back up before the new setting applies.
void ducking_follow(FormDialog& dialog)
{
    const bool on = value_of(dialog, volume_id::ducking) != 0;
    player_settings().vol_ctrl_on_talk = on ? 1 : 0;
    services().bgm_volume_set(ducking_end);
    services().voice_ducking(on);
}

// Any earlier test sound is stopped first, so only one plays at a time. The music is ducked only
// once a sound has started; a missing environment key or a failed play leaves the flag false.
void test_sound(const char* key, int volume, bool duck)
{
    test_sound_end();
    std::string name;
    if (!services().env_string(key, name))
        return;
    if (!services().test_sound_play(name, volume))
        return;  // nothing to play: missing file or no free slot
    test_sound_exists = true;
    if (duck)
        services().bgm_volume_set(ducking_voice);
}

void volume_changed(FormDialog& dialog, int id)
{
    switch (id) {
    // Sliders hold the volume negated: a BGM slider at 500 sends -500, that is -5 dB in the
    // store's hundredths of a decibel.
    case volume_id::bgm: services().bgm_volume_set(-value_of(dialog, id)); pause_2ms(); break;
    case volume_id::voice: services().voice_volume_set(-value_of(dialog, id)); pause_2ms(); break;
    case volume_id::effects: services().se_volume_set(-value_of(dialog, id)); pause_2ms(); break;
    // The master slider shows 1000 minus the master value, so slider 0 sends 1000 and slider 1000
    // sends 0.
    case volume_id::master: services().master_volume_set(1000 - value_of(dialog, id)); break;
    // The voice test plays at the current voice slider's volume and ducks the music; the effects
    // test uses the effects slider and does not duck.
    case volume_id::test_voice: test_sound("TVOICE", -value_of(dialog, volume_id::voice), true); break;
    case volume_id::test_effects: test_sound("TSE", -value_of(dialog, volume_id::effects), false); break;
    case volume_id::master_control: master_control_follow(dialog); break;
    case volume_id::ducking: ducking_follow(dialog); break;
    // Updates the form's controls and the live volumes together, then runs both follow procedures
    // so the services match the cleared check boxes.
    case volume_id::reset:
        set_value(dialog, volume_id::bgm, 500);
        set_value(dialog, volume_id::voice, 0);
        set_value(dialog, volume_id::effects, 0);
        services().bgm_volume_set(-500);
        pause_2ms();
        services().voice_volume_set(0);
        pause_2ms();
        services().se_volume_set(0);
        pause_2ms();
        set_value(dialog, volume_id::master_control, 0);
        set_value(dialog, volume_id::ducking, 0);
        ducking_follow(dialog);
        master_control_follow(dialog);
        break;
    // Pressing OK or Cancel ends the dialog's live effects: ducking is reapplied from the check
    // box and any test sound is stopped.
    case ok_button:
    case cancel_button:
        ducking_follow(dialog);
        test_sound_end();
        break;
    default: break;
    }
}

void volume_tick(FormDialog&)
{
    services().music_idle();
    // When the test sound has finished by itself, it is freed and the music's ducking is ended.
    if (test_sound_exists && !services().test_sound_playing()) {
        test_sound_end();
        services().bgm_volume_set(ducking_end);
    }
}

// ---- speeds --------------------------------------------------------------

namespace speed_id {
constexpr int effect = 1009, automatic = 1010, text = 1011, reset = 1012, smoothing = 1015;
}

int moji_speed_default() { return services().env_int("MOJI_SPEED", 0); }
int antialias_default() { return services().env_int("ANTI_USE", 0); }

void speed_changed(FormDialog& dialog, int id)
{
    if (id != speed_id::reset)
        return;
    set_value(dialog, speed_id::effect, 50);
    set_value(dialog, speed_id::automatic, 100);
    // Text speed resets to the environment's MOJI_SPEED: the slider holds 200 minus the speed, so
    // a default of 40 gives 160. A missing text slider makes set_value do nothing.
    set_value(dialog, speed_id::text, 200 - moji_speed_default());
    set_value(dialog, speed_id::smoothing, antialias_default() != 0);
}

int run_form(FormDialog& dialog)
{
    // Without a host UI the form counts as cancelled, so its caller takes the cancel path.
    if (!host_installed() || !host().ui)
        return cancel_button;
    msgbox_before_hook();
    const int result = host().ui->form(dialog);
    msgbox_after_hook();
    return result;
}

}  // namespace

SettingsDialogServices& settings_dialog_services()
{
    // One instance for the whole program; its members start as the header's defaults until
    // start-up replaces them.
    static SettingsDialogServices instance;
    return instance;
}

FormDialog volume_form()
{
    FormDialog dialog;
    dialog.title = "ボリュームバランス設定";
    const bool master_control = settings_get_int("VolControl", 0) != 0;
    const bool ducking = settings_get_int("VolCtrlOnTalk", 0) != 0;
    // The stored master value falls back to the service's current value when none is stored.
    const int master = settings_get_int("VolumeMaster", services().master_volume_get());
    dialog.controls = {
        slider(volume_id::master, "マスターVOL", 0, 1000, 1000 - master, true),
        slider(volume_id::bgm, "ＢＧＭ ", 0, 2500, -settings_get_int("VolumeBGM", -500), true),
        slider(volume_id::voice, "音声", 0, 2500, -settings_get_int("VolumeCV", 0), true),
        slider(volume_id::effects, "効果音", 0, 2500, -settings_get_int("VolumeSE", 0), true),
        check_box(volume_id::master_control, "変更", master_control),
        button(volume_id::test_voice, "テスト(&V)"),
        button(volume_id::test_effects, "テスト(&S)"),
        check_box(volume_id::ducking, "音声の出力時にＢＧＭの音量を下げる", ducking),
        note("(*)ＣＤ音楽、ＭＩＤＩ音楽のボリュームは調整できません。\n   これらはWindowsのVolume Controlより調整してください。"),
        button(volume_id::reset, "初期化"),
        button(ok_button, "OK"),
        button(cancel_button, "ｷｬﾝｾﾙ"),
    };
    // The master slider can be used only while the master control check box is on;
    // master_control_follow keeps this in step later.
    dialog.find(volume_id::master)->enabled = master_control;
    dialog.changed = volume_changed;
    dialog.tick = volume_tick;
    return dialog;
}

void volume_dialog()
{
    if (!ds_in_use()) {
        error_box(utf8_to_sjis("DirectSoundを使用しない設定では、使用出来ません。"));
        return;
    }
    const int master_before = services().master_volume_get();
    FormDialog dialog = volume_form();
    // Before the form shows, the services are brought into line with the stored check boxes:
    // master control on or off, and any ducking ended.
    services().master_control_enable(value_of(dialog, volume_id::master_control) != 0);
    services().bgm_volume_set(ducking_end);
    master_control_follow(dialog);

    // On OK, each slider is converted back from its inverted form: a BGM slider at 500 is stored
    // as VolumeBGM -500, a master slider at 200 as VolumeMaster 800.
    if (run_form(dialog) == ok_button) {
        store("VolumeBGM", -value_of(dialog, volume_id::bgm));
        store("VolumeCV", -value_of(dialog, volume_id::voice));
        store("VolumeSE", -value_of(dialog, volume_id::effects));
        store("VolControl", value_of(dialog, volume_id::master_control));
        store("VolCtrlOnTalk", value_of(dialog, volume_id::ducking));
        store("VolumeMaster", 1000 - value_of(dialog, volume_id::master));
        return;
    }
    // Cancelled: the stored volumes come back.
    test_sound_end();
    services().bgm_volume_set(settings_get_int("VolumeBGM", -500));
    pause_2ms();
    services().voice_volume_set(settings_get_int("VolumeCV", 0));
    pause_2ms();
    services().se_volume_set(settings_get_int("VolumeSE", 0));
    pause_2ms();
    const bool ducking = settings_get_int("VolCtrlOnTalk", 0) != 0;
    player_settings().vol_ctrl_on_talk = ducking ? 1 : 0;
    services().voice_ducking(ducking);
    // The saved master value is set while the control is enabled; the control is then disabled
    // again when the stored VolControl is off.
    services().master_control_enable(true);
    services().master_volume_set(master_before);
    if (settings_get_int("VolControl", 0) == 0)
        services().master_control_enable(false);
}

FormDialog speed_form()
{
    const PlayerSettings& settings = player_settings();
    // The text-speed slider is added only when the environment enables it, so the form's control
    // count changes with MOJI_ENABLE.
    const bool text_speed = services().env_int("MOJI_ENABLE", 0) != 0;
    FormDialog dialog;
    dialog.title = "速度の詳細設定";
    // Sliders show the maximum minus the speed: a stored EffectSpd of 100 gives 50, the reset
    // value, and speed_dialog turns 50 back into 100.
    dialog.controls.push_back(slider(speed_id::effect, "画面効果速度", 0, 150, 150 - settings_get_int("EffectSpd", 100), false));
    dialog.controls.push_back(slider(speed_id::automatic, "自動再生速度", 0, 200, 200 - settings_get_int("AutoSpd", 100), false));
    if (text_speed)
        dialog.controls.push_back(
            slider(speed_id::text, "文字表示速度", 0, 200, 200 - settings_get_int("MojiSpd", moji_speed_default()), false));
    dialog.controls.push_back(
        check_box(speed_id::smoothing, "フォントの縁を滑らかにする", settings_get_int("UseAntiAlias", antialias_default()) != 0));
    dialog.controls.push_back(note("(*)フォントの縁を滑らかにした場合、\n   文字出力のレスポンスが低下いたします。"));
    dialog.controls.push_back(button(speed_id::reset, "初期化"));
    dialog.controls.push_back(button(ok_button, "OK"));
    dialog.controls.push_back(button(cancel_button, "ｷｬﾝｾﾙ"));
    (void)settings;
    dialog.changed = speed_changed;
    dialog.tick = [](FormDialog&) { services().music_idle(); };
    return dialog;
}

void speed_dialog()
{
    FormDialog dialog = speed_form();
    if (run_form(dialog) != ok_button)
        return;
    PlayerSettings& settings = player_settings();
    settings.effect_speed = 150 - value_of(dialog, speed_id::effect);
    settings.auto_speed = 200 - value_of(dialog, speed_id::automatic);
    // Only a form that has the text slider writes MojiSpd, so a missing slider leaves the stored
    // text speed alone.
    if (dialog.find(speed_id::text))
        settings.moji_speed = 200 - value_of(dialog, speed_id::text);
    settings.use_antialias = value_of(dialog, speed_id::smoothing);
    store("EffectSpd", settings.effect_speed);
    store("AutoSpd", settings.auto_speed);
    if (dialog.find(speed_id::text))
        store("MojiSpd", settings.moji_speed);
    store("UseAntiAlias", settings.use_antialias);
    // Runs after the player settings and the store are both updated, so the services read the new
    // values.
    services().speeds_apply();
}

std::string about_text(bool ctrl_held, bool shift_held)
{
    // Holding Ctrl or Shift skips the environment strings, so the built-in lines show in place of
    // the game's.
    const bool consult = !ctrl_held && !shift_held;
    auto env_text = [&](const char* key, std::string& out) {
        std::string sjis;
        if (!consult || !services().env_string(key, sjis))
            return false;
        out = sjis_to_utf8(sjis);
        return true;
    };
    std::string first = "r72 " R72_ENGINE_VERSION " — a runtime for Japanese visual novels";
    env_text("APPNAME", first);
    char line[96];
    // Shift shows page and sprite counts; otherwise the line gives MMX detection and the screen
    // merge threshold. The 96-byte buffer cuts anything longer.
    if (shift_held)
        std::snprintf(line, sizeof line, "NumPage = %d / NumSprite = %d", services().pages_in_use(),
                      services().sprites_in_use());
    else
        std::snprintf(line, sizeof line, "%s / TR=%d", cpu_has_mmx() ? "MMX Detected" : "No MMX",
                      screen_merge_threshold());
    std::string second = line;
    // Each environment string found replaces its whole line, converted from Shift-JIS to UTF-8.
    env_text("VERSION", second);
    std::string third = "Free software; made for players, translators and archivists.";
    env_text("COPYRIGHT", third);
    return first + "\n" + second + "\n\n" + third;
}

void about_box()
{
    bool ctrl = false, shift = false;
    // With no host input both keys count as released, so the environment strings are used.
    if (host_installed() && host().input) {
        ctrl = host().input->key_held(vk::control);
        shift = host().input->key_held(vk::shift);
    }
    const std::string text = about_text(ctrl, shift);
    if (host_installed() && host().ui)
        host().ui->text_box("バージョン情報", text);
}

}  // namespace r72
