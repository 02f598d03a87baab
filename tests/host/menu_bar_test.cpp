/*
 * Builds the menu bar model from the player settings and an environment the test fills in, then
 * checks which items and popups appear and their hints, check marks and greying. It also checks
 * that menu_command stores the setting behind each item. env is the table that
 * menu_bar_services().env_int answers from, and music_applied records what the command services
 * are asked to apply. The second half runs the settings dialogs through a HostUi whose form method
 * moves controls and then presses a result button. Each bar() call tears the bar down first, so
 * its first-build reads see the current env and settings.
 */
#include "host/menu_bar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/menu_commands.h"
#include "host/player_settings.h"
#include "host/settings_dialogs.h"
#include "host/settings_store.h"
#include "tests/support/test_host.h"

using namespace r72;

namespace {

std::map<std::string, int> env;
std::vector<int> music_applied;

// The settings store of a fresh folder, an environment of our own and a
// bar built anew for each test.
class MenuBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.clear();
        music_applied.clear();
        // The services are emptied before they are filled, so nothing set by an earlier test
        // survives.
        menu_bar_services() = MenuBarServices{};
        // An absent key gives the caller's fallback, so with an empty env every lookup falls back.
        menu_bar_services().env_int = [](const char* key, int fallback) {
            auto found = env.find(key);
            return found == env.end() ? fallback : found->second;
        };
        menu_command_services() = MenuCommandServices{};
        menu_command_services().music_setting_apply = [](int setting) { music_applied.push_back(setting); };
    }
    void TearDown() override
    {
        // The bar is torn down before the services are emptied, so the next test's first build
        // starts from nothing.
        menubar_teardown();
        menu_bar_services() = MenuBarServices{};
        menu_command_services() = MenuCommandServices{};
    }

    // A fresh first build (the first-build flags are read again).
    std::vector<MenuBarItem> bar()
    {
        menubar_teardown();
        return menubar_model();
    }
    // Returns the first popup at this level whose label starts with the given text, or null;
    // nested popups are not searched.
    static const MenuBarItem* popup(const std::vector<MenuBarItem>& items, const std::string& label_start)
    {
        for (const MenuBarItem& entry : items)
            if (entry.kind == MenuBarItem::Kind::popup && entry.label.starts_with(label_start))
                return &entry;
        return nullptr;
    }
    // Writes 0 for each separator, so the expected lists show where separators fall.
    static std::vector<uint32_t> commands(const MenuBarItem& popup_item)
    {
        std::vector<uint32_t> out;
        for (const MenuBarItem& entry : popup_item.items)
            out.push_back(entry.kind == MenuBarItem::Kind::separator ? 0 : entry.command);
        return out;
    }

    test::TestHost test_host;
};

}  // namespace

TEST_F(MenuBar, TheFastForwardKeyHintsFollowTheSetting)
{
    // With ff_key 0 the item 40057 hints F9 and 40026 hints F5; ff_key 1 swaps them, and the key
    // popup's hint then names F9.
    player_settings().ff_key = 0;
    std::vector<MenuBarItem> items = bar();
    // menu_find returns pointers into items, so they are found again after items is rebuilt.
    MenuBarItem* read_skip = menu_find(items, 40057);
    MenuBarItem* to_choice = menu_find(items, 40026);
    ASSERT_TRUE(read_skip && to_choice);
    EXPECT_EQ(read_skip->hint, "F9");
    EXPECT_EQ(to_choice->hint, "F5");

    player_settings().ff_key = 1;
    items = bar();
    EXPECT_EQ(menu_find(items, 40057)->hint, "F5");
    EXPECT_EQ(menu_find(items, 40026)->hint, "F9");
    EXPECT_EQ(popup(popup(items, "速度設定")->items, "早送りキー")->hint, "[F9:強制]");
}

TEST_F(MenuBar, WithoutTheModeKeysTheFilePopupHasNoModeItemsAndTheSpeedPopupNoKeyChoice)
{
    env = {{"DISABLE_F5", 1}, {"DISABLE_F8", 1}, {"DISABLE_F9", 1}};
    // bar() reads the env during the build, so env must be set before the call.
    const std::vector<MenuBarItem> items = bar();
    // Saves and loads, a separator, font, joystick, separator, quit.
    EXPECT_EQ(commands(items[0]), (std::vector<uint32_t>{40046, 40069, 40045, 40070, 0, 0, 0, 0, 40002}));
    EXPECT_EQ(popup(popup(items, "速度設定")->items, "早送りキー"), nullptr);
    // The Caps Lock popup keeps only "none".
    EXPECT_EQ(commands(*popup(popup(items, "速度設定")->items, "CAPSロック")), (std::vector<uint32_t>{40062}));
}

TEST_F(MenuBar, TheSaveItemsComeGreyedAndMenuLoadsaveRemovesThem)
{
    // Under USEQUICKKEY the six ids are present but disabled; under MENU_LOADSAVE 40046 and 40069
    // are gone rather than greyed.
    env = {{"USEQUICKKEY", 1}};
    std::vector<MenuBarItem> items = bar();
    for (uint32_t id : {40046u, 40069u, 40067u, 40045u, 40070u, 40068u})
        EXPECT_FALSE(menu_find(items, id)->enabled) << id;
    env = {{"MENU_LOADSAVE", 1}};
    items = bar();
    EXPECT_EQ(menu_find(items, 40046), nullptr);
    EXPECT_EQ(menu_find(items, 40069), nullptr);
}

TEST_F(MenuBar, WithVolumesTheMusicPopupHasOneItemPerDevice)
{
    // With USEVOLUME the music popup has the same four items for music 1, 2 and 3, each time with
    // the first checked and the hint [DS]; without it the popup lists eight items, and music 2
    // checks 40033 and hints [DS中].
    env = {{"USEVOLUME", 1}, {"DS_STREAM", 1}, {"USE_DM", 1}, {"USE_DS", 1}, {"MIDI", 1}};
    for (int music : {1, 2, 3}) {
        player_settings().music = music;
        const std::vector<MenuBarItem> items = bar();
        const MenuBarItem* music_popup = popup(popup(items, "サウンド設定")->items, "音楽設定");
        ASSERT_NE(music_popup, nullptr);
        EXPECT_EQ(commands(*music_popup), (std::vector<uint32_t>{40073, 40074, 40027, 40028}));
        EXPECT_EQ(music_popup->hint, "[DS]");
        EXPECT_TRUE(music_popup->items[0].checked) << music;
    }
    env.erase("USEVOLUME");
    player_settings().music = 2;
    const std::vector<MenuBarItem> items = bar();
    const MenuBarItem* music_popup = popup(popup(items, "サウンド設定")->items, "音楽設定");
    EXPECT_EQ(commands(*music_popup), (std::vector<uint32_t>{40040, 40033, 40039, 40051, 40052, 40053, 40027, 40028}));
    EXPECT_EQ(music_popup->hint, "[DS中]");
    // menu_find takes a non-const vector, hence the const_cast; nothing is changed through it.
    EXPECT_TRUE(menu_find(const_cast<std::vector<MenuBarItem>&>(items), 40033)->checked);
}

TEST_F(MenuBar, TheEffectSpeedMarksItsItemAndLabel)
{
    // SPEED_MENU 0 keeps the effect popup; a speed of 75 checks 40064, the item that stores 50 in
    // the table below, not 40063, which stores 100.
    env = {{"SPEED_MENU", 0}};
    player_settings().effect_speed = 75;
    std::vector<MenuBarItem> items = bar();
    const MenuBarItem* effect = popup(popup(items, "速度設定")->items, "画面効果");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->hint, "[高速]");
    EXPECT_FALSE(menu_find(items, 40063)->checked);
    EXPECT_TRUE(menu_find(items, 40064)->checked);
    // With the detailed dialog offered the popup gives way to its item.
    env.clear();
    items = bar();
    EXPECT_EQ(popup(popup(items, "速度設定")->items, "画面効果"), nullptr);
    EXPECT_NE(menu_find(items, 40101), nullptr);
}

TEST_F(MenuBar, TwoCdDrivesGiveADrivePopup)
{
    env = {{"CDDA", 1}};
    // Drives are numbered from 0, so 3 and 4 show as D and E: the hints name D and the second item
    // reads E.
    menu_bar_services().cd_drives = [] { return std::vector<int>{3, 4}; };
    menu_bar_services().cd_drive = [] { return 3; };
    // music 5 is the value that choosing a drive applies again at the end.
    player_settings().music = 5;
    std::vector<MenuBarItem> items = bar();
    const MenuBarItem* music_popup = popup(popup(items, "サウンド設定")->items, "音楽設定");
    EXPECT_EQ(music_popup->hint, "[CDDA:D]");
    const MenuBarItem* cd = popup(music_popup->items, "ＣＤ音楽");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->hint, "[D:]");
    EXPECT_EQ(commands(*cd), (std::vector<uint32_t>{40078, 40079}));
    EXPECT_EQ(cd->items[1].label, "ドライブ E:(&E)");
    EXPECT_TRUE(cd->items[0].checked);

    // Choosing E stores drive 4 and applies the CD setting again.
    menu_command(40079);
    EXPECT_EQ(settings_get_int("CDPLAYDRIVE", -1), 4);
    EXPECT_EQ(music_applied, std::vector<int>{5});
}

TEST_F(MenuBar, TheCheckMarksFollowTheSettings)
{
    // VOICE 2 and SOUNDFX 1 in the env allow the stored voice 2 and sound 1 to be kept.
    env = {{"VOICE", 2}, {"SOUNDFX", 1}};
    PlayerSettings& settings = player_settings();
    settings.font = 1;
    settings.voice = 2;
    settings.sound = 1;
    settings.caps_mode = 3;
    settings.controll = 1;
    std::vector<MenuBarItem> items = bar();
    // Going by the command table below, 40004 is Font 1, 40044 Sound 1, 40062 CAPS_MODE 3 and
    // 40016 Controll 1, which match the settings; 40003, 40024, 40042 and 40060 are the 0 choices
    // of Font, Voice, Sound and CAPS_MODE.
    for (uint32_t id : {40004u, 40031u, 40044u, 40062u, 40016u, 40012u})
        EXPECT_TRUE(menu_find(items, id)->checked) << id;
    for (uint32_t id : {40003u, 40024u, 40042u, 40060u, 40015u})
        EXPECT_FALSE(menu_find(items, id)->checked) << id;
    EXPECT_EQ(popup(items[0].items, "フォント")->hint, "[MS明朝]");
    EXPECT_EQ(popup(popup(items, "サウンド設定")->items, "効果音設定")->hint, "[無し]");
    // No joystick answers: both are greyed.
    EXPECT_FALSE(menu_find(items, 40022)->enabled);
    EXPECT_FALSE(menu_find(items, 40023)->enabled);
}

TEST_F(MenuBar, BuiltWhileMarksAreSuppressedCarriesNoMarks)
{
    // Marks are suppressed only for the build, yet the built items keep no check after the flag is
    // cleared.
    menubar_suppress_marks(true);
    std::vector<MenuBarItem> items = bar();
    menubar_suppress_marks(false);
    EXPECT_FALSE(menu_find(items, 40012)->checked);
}

TEST_F(MenuBar, EachCommandStoresItsSetting)
{
    struct Case {
        uint32_t id;
        const char* key;
        int value;
    };
    // Each command overwrites a stored 77; 40016 and 40017 both store Controll 1, and the three
    // effect items store 100, 50 and 0.
    const Case cases[] = {
        {40003, "Font", 0},      {40004, "Font", 1},      {40010, "Font", 4},       {40024, "Voice", 0},
        {40025, "Voice", 1},     {40054, "Voice", 4},     {40042, "Sound", 0},      {40044, "Sound", 1},
        {40056, "FF_KEY", 0},    {40058, "FF_KEY", 1},    {40060, "CAPS_MODE", 0},  {40066, "CAPS_MODE", 2},
        {40062, "CAPS_MODE", 3}, {40063, "EffectSpd", 100}, {40064, "EffectSpd", 50}, {40065, "EffectSpd", 0},
        {40016, "Controll", 1},  {40017, "Controll", 1},  {40022, "Controll", 2},   {40023, "Controll", 3},
    };
    for (const Case& c : cases) {
        settings_set(c.key, "77");
        menu_command(c.id);
        EXPECT_EQ(settings_get_int(c.key, -1), c.value) << c.id;
    }
    // The last effect and control commands also update player_settings, not only the store.
    EXPECT_EQ(player_settings().effect_speed, 0);
    EXPECT_EQ(player_settings().controll, 3);
}

TEST_F(MenuBar, AMusicCommandAppliesItsSetting)
{
    // In order the commands apply 0, 1, 2, 4, 5, 7 and 9, so 40028 gives 4 and 40071 gives 9.
    for (uint32_t id : {40027u, 40040u, 40073u, 40028u, 40049u, 40074u, 40071u})
        menu_command(id);
    EXPECT_EQ(music_applied, (std::vector<int>{0, 1, 2, 4, 5, 7, 9}));
}

TEST_F(MenuBar, TheAccessKeyMarkerIsShownAsTheLetter)
{
    EXPECT_EQ(menu_label_text("ファイル(&F)"), "ファイル(F)");
    EXPECT_EQ(menu_label_text("A && B"), "A & B");
}

// ---- the dialogs ---------------------------------------------------------

namespace {

// Answers forms by a scripted hand: `move` runs on the form, then the
// result button is pressed.
struct ScriptedUi : HostUi {
    // Runs on the form before the result button is pressed; the default does nothing.
    std::function<void(FormDialog&)> move = [](FormDialog&) {};
    // The result is also passed to the form's changed handler as the pressed control's id, so 1
    // and 2 act as the two buttons.
    int result = 1;
    std::string shown_text;
    void set_menu_bar(std::vector<MenuBarItem>, std::function<bool(uint32_t)>) override {}
    // Name entry and the file picker always refuse here.
    bool name_entry(NameEntryForm&) override { return false; }
    bool file_picker(FilePickerForm&) override { return false; }
    int form(FormDialog& dialog) override
    {
        move(dialog);
        dialog.changed(dialog, result);
        return result;
    }
    void text_box(const std::string&, const std::string& text) override { shown_text = text; }
};

// The volume service calls in order, as text.
std::vector<std::string> calls;

// Sets a control's value and reports it changed, as a user moving it would.
void slide(FormDialog& dialog, int id, int position)
{
    dialog.find(id)->value = position;
    dialog.changed(dialog, id);
}

}  // namespace

TEST_F(MenuBar, OkInTheSpeedDialogStoresTheSpeedsAndAppliesThem)
{
    // MOJI_ENABLE brings in the text speed control; the dialog reads the env through its own
    // service, so the menu bar's lookup is copied in.
    env = {{"MOJI_ENABLE", 1}};
    settings_dialog_services().env_int = menu_bar_services().env_int;
    // It is static so the capture-less lambda can reach it, and it is reset because it outlives
    // the test.
    static int applied = 0;
    applied = 0;
    settings_dialog_services().speeds_apply = [] { ++applied; };
    auto ui = std::make_unique<ScriptedUi>();
    ui->move = [](FormDialog& dialog) {
        slide(dialog, 1009, 100);  // effect speed 50
        slide(dialog, 1011, 150);  // text speed 50
        slide(dialog, 1015, 1);
    };
    host().ui = std::move(ui);
    menu_command(40101);
    EXPECT_EQ(settings_get_int("EffectSpd", -1), 50);
    EXPECT_EQ(settings_get_int("MojiSpd", -1), 50);
    // AutoSpd and UseAntiAlias are stored as well, and speeds_apply runs once after OK.
    EXPECT_EQ(settings_get_int("AutoSpd", -1), 100);
    EXPECT_EQ(settings_get_int("UseAntiAlias", -1), 1);
    EXPECT_EQ(player_settings().moji_speed, 50);
    EXPECT_EQ(applied, 1);
    settings_dialog_services() = SettingsDialogServices{};
}

TEST_F(MenuBar, TheSpeedDialogWithoutTextSpeedKeepsMojiSpdAndCancelStoresNothing)
{
    // MojiSpd is preset so that an untouched value can be seen.
    settings_set("MojiSpd", "30");
    auto ui = std::make_unique<ScriptedUi>();
    ui->move = [](FormDialog& dialog) {
        // Without MOJI_ENABLE the text speed slider is not built.
        EXPECT_EQ(dialog.find(1011), nullptr);
        slide(dialog, 1009, 0);
    };
    ScriptedUi* scripted = ui.get();
    host().ui = std::move(ui);
    speed_dialog();
    EXPECT_EQ(settings_get_int("MojiSpd", -1), 30);
    // Slider 1009 at 0 stores EffectSpd 150.
    EXPECT_EQ(settings_get_int("EffectSpd", -1), 150);

    // Result 2 cancels: the slider moves to 150, but EffectSpd keeps the 150 stored before.
    scripted->result = 2;
    scripted->move = [](FormDialog& dialog) { slide(dialog, 1009, 150); };
    speed_dialog();
    EXPECT_EQ(settings_get_int("EffectSpd", -1), 150);
}

TEST_F(MenuBar, TheVolumeDialogNeedsTheSoundDevice)
{
    calls.clear();
    SettingsDialogServices& services = settings_dialog_services();
    services.bgm_volume_set = [](int v) { calls.push_back("bgm " + std::to_string(v)); };
    services.voice_volume_set = [](int v) { calls.push_back("voice " + std::to_string(v)); };
    services.master_volume_get = [] { return 600; };
    services.master_volume_set = [](int v) { calls.push_back("master " + std::to_string(v)); };
    // A stored -700 shows as 700 on slider 1009.
    settings_set("VolumeBGM", "-700");
    player_settings().use_ds = true;
    auto ui = std::make_unique<ScriptedUi>();
    ui->result = 2;
    ui->move = [](FormDialog& dialog) {
        EXPECT_EQ(dialog.find(1009)->value, 700);
        EXPECT_FALSE(dialog.find(1014)->enabled);  // the master control is off
        slide(dialog, 1009, 2000);
        slide(dialog, 1010, 100);
    };
    host().ui = std::move(ui);
    // Without the sound device in use the dialog refuses.
    volume_dialog();
    EXPECT_TRUE(calls.empty());
    ASSERT_FALSE(test_host.boxes().empty());
    EXPECT_NE(test_host.boxes().back().find("DirectSoundを使用しない設定では"), std::string::npos);
    settings_dialog_services() = SettingsDialogServices{};
}

TEST_F(MenuBar, TheAboutBoxWithShiftShowsTheCounts)
{
    // With shift the about text lists the page and sprite counts and no env strings; without shift
    // it is three env strings laid out as two lines, a blank line and a third.
    settings_dialog_services().pages_in_use = [] { return 3; };
    settings_dialog_services().sprites_in_use = [] { return 7; };
    settings_dialog_services().env_string = [](const char*, std::string& out) {
        out = "ENV";
        return true;
    };
    const std::string shifted = about_text(false, true);
    EXPECT_NE(shifted.find("NumPage = 3 / NumSprite = 7"), std::string::npos) << shifted;
    EXPECT_EQ(shifted.find("ENV"), std::string::npos) << shifted;
    EXPECT_EQ(about_text(false, false), "ENV\nENV\n\nENV");
    settings_dialog_services() = SettingsDialogServices{};
}
