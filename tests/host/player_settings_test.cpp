/*
 * Checks the start-up and save sequence of the player settings against a test host's settings
 * store. A start runs settings_start_placement, settings_start_abnormal_end and
 * settings_start_read in that order. The start writes fallback values and an abnormal-end flag to
 * the store, so a crash leaves them for the next start; settings_save writes the values read back
 * and clears the flag. Stored values are also limited by the SettingsEnv, and the limited value is
 * written back.
 */
#include "host/player_settings.h"

#include <gtest/gtest.h>

#include "host/settings_store.h"
#include "tests/support/test_host.h"

using namespace r72;
using namespace r72::test;

namespace {

// (missing) is returned when the key is absent, so an absent key and an empty one differ.
std::string stored(const char* name)
{
    std::string text;
    settings_get_string(name, "(missing)", text);
    return text;
}

}  // namespace

TEST(PlayerSettings, AStartLeavesTheSafeValuesUntilANormalEnd)
{
    TestHost host;
    settings_set("WinShow", "Zoomed");
    settings_set("UseDD", "1");
    settings_set("UseDS", "1");
    settings_set("Music", "5");
    settings_set("WinPosX", "40");

    settings_start_placement();
    settings_start_abnormal_end();
    SettingsEnv env;
    env.use_dd = 1;
    env.use_ds = 1;
    settings_start_read(env);

    // player_settings keeps the stored values while the store holds the fallbacks.
    EXPECT_EQ(player_settings().win_show, "Zoomed");
    EXPECT_EQ(player_settings().win_pos_x, 40);
    EXPECT_TRUE(player_settings().use_dd);    // the headless screen starts
    EXPECT_TRUE(player_settings().use_ds);    // the headless sound device mixes on the virtual clock
    EXPECT_EQ(player_settings().music, 5);
    EXPECT_FALSE(player_settings().abnormal_end_detected);
    EXPECT_TRUE(host.boxes().empty());
    // What a crash now would leave for the next start.
    EXPECT_EQ(stored("AbnormalTermination"), "1");
    EXPECT_EQ(stored("WinShow"), "Normal");
    EXPECT_EQ(stored("UseDD"), "0");
    EXPECT_EQ(stored("UseDS"), "0");
    EXPECT_EQ(stored("Music"), "2");
    // ErrDetect is written only when an abnormal end is found.
    EXPECT_EQ(stored("ErrDetect"), "(missing)");

    settings_save();
    EXPECT_EQ(stored("AbnormalTermination"), "0");
    EXPECT_EQ(stored("UseDD"), "1");
    EXPECT_EQ(stored("UseDS"), "1");
    EXPECT_EQ(stored("Music"), "5");
    // The save does not put WinShow back to Zoomed.
    EXPECT_EQ(stored("WinShow"), "Normal");
    EXPECT_EQ(stored("WinPosX"), "40");
}

TEST(PlayerSettings, AnAbnormalEndIsDetectedAndAsked)
{
    // Each pass gets a new TestHost whose answer replies to the question box.
    for (BoxAnswer answer : {BoxAnswer::ok, BoxAnswer::cancel}) {
        TestHost host(answer);
        settings_set("AbnormalTermination", "1");
        settings_set("UseDD", "0");
        settings_set("UseDS", "0");
        settings_start_placement();
        settings_start_abnormal_end();
        EXPECT_TRUE(player_settings().abnormal_end_detected);
        ASSERT_EQ(host.boxes().size(), 1u);
        EXPECT_EQ(host.boxes()[0],
                  std::string("message box: question \"異常終了の検出\" "
                              "\"前回起動時に正常に終了できませんでした。安全性確保のため\\nDirectXを使用しない設定に変更されています。"
                              "\\n\\nDirectXを使用する設定に戻しますか？\\n\" -> ") +
                      (answer == BoxAnswer::ok ? "yes" : "no"));
        // ErrDetect records the detection, and AbnormalTermination stays 1 until a normal save.
        EXPECT_EQ(stored("ErrDetect"), "1");
        EXPECT_EQ(stored("AbnormalTermination"), "1");
        // Yes turns back on only what this system can use: the full-screen
        // switch is left for systems before Windows 98; the sound device of
        // a headless run is there.
        EXPECT_EQ(stored("UseDD"), "0");
        EXPECT_EQ(stored("UseDS"), answer == BoxAnswer::ok ? "1" : "0");
    }
}

TEST(PlayerSettings, StoredChoicesAreLimitedByTheEnvironmentAndWrittenBack)
{
    struct Case {
        const char* name;
        const char* value;
        SettingsEnv env;
        int PlayerSettings::*field;
        int expected;
    };
    auto env_with = [](auto set) {
        SettingsEnv env;
        set(env);
        return env;
    };
    // Voice 3 becomes 1 under env voice 0 and 0 under voice 1, and stays 3 under voice 2; FF_KEY
    // goes to 0 when F9 is disabled and to 1 when F5 is; CAPS_MODE 0 becomes 3 with F5 disabled;
    // every Controll value ends as 1; the font (none) reads as 0.
    const Case cases[] = {
        {"Voice", "3", env_with([](SettingsEnv& e) { e.voice = 0; }), &PlayerSettings::voice, 1},
        {"Voice", "3", env_with([](SettingsEnv& e) { e.voice = 1; }), &PlayerSettings::voice, 0},
        {"Voice", "1", env_with([](SettingsEnv& e) { e.voice = 1; }), &PlayerSettings::voice, 1},
        {"Voice", "3", env_with([](SettingsEnv& e) { e.voice = 2; }), &PlayerSettings::voice, 3},
        {"Sound", "1", env_with([](SettingsEnv& e) { e.soundfx = 0; }), &PlayerSettings::sound, 0},
        {"Sound", "1", env_with([](SettingsEnv& e) { e.soundfx = 1; }), &PlayerSettings::sound, 1},
        {"FF_KEY", "1", env_with([](SettingsEnv& e) { e.disable_f9 = 1; }), &PlayerSettings::ff_key, 0},
        {"FF_KEY", "0", env_with([](SettingsEnv& e) { e.disable_f5 = 1; }), &PlayerSettings::ff_key, 1},
        {"CAPS_MODE", "0", env_with([](SettingsEnv& e) { e.disable_f5 = 1; }), &PlayerSettings::caps_mode, 3},
        {"CAPS_MODE", "2", env_with([](SettingsEnv&) {}), &PlayerSettings::caps_mode, 2},
        {"Controll", "0", env_with([](SettingsEnv&) {}), &PlayerSettings::controll, 1},
        {"Controll", "7", env_with([](SettingsEnv&) {}), &PlayerSettings::controll, 1},
        {"Controll", "2", env_with([](SettingsEnv&) {}), &PlayerSettings::controll, 1},  // no joystick
        {"Font", "(none)", env_with([](SettingsEnv& e) { e.font = 2; }), &PlayerSettings::font, 0},
    };
    for (const Case& c : cases) {
        TestHost host;
        settings_set(c.name, c.value);
        // Only settings_start_read runs, and the stored value is then the limited one, compared as
        // text.
        settings_start_read(c.env);
        EXPECT_EQ(player_settings().*c.field, c.expected) << c.name << " " << c.value;
        EXPECT_EQ(stored(c.name), std::to_string(c.expected)) << c.name;
    }
    TestHost host;
    SettingsEnv env;
    env.font = 2;
    env.moji_speed = 3;
    // With nothing stored, font and moji speed come from the env, effect speed is 100 and cd_drive
    // is -1.
    settings_start_read(env);
    EXPECT_EQ(player_settings().font, 2);
    EXPECT_EQ(player_settings().moji_speed, 3);
    EXPECT_EQ(player_settings().effect_speed, 100);
    EXPECT_EQ(player_settings().cd_drive, -1);
}

TEST(PlayerSettings, AnEndDuringTheStartWritesBackOnlyWhatWasRead)
{
    TestHost host;
    settings_set("UseDS", "1");
    settings_set("Music", "5");
    settings_set("WinShow", "Zoomed");
    settings_set("AbnormalTermination", "1");
    settings_save();  // before anything was read: a cancelled retry prompt
    // A save before any read leaves every stored value as it was, AbnormalTermination included.
    EXPECT_EQ(stored("UseDS"), "1");
    EXPECT_EQ(stored("Music"), "5");
    EXPECT_EQ(stored("WinShow"), "Zoomed");
    EXPECT_EQ(stored("AbnormalTermination"), "1");
}
