/*
 * Turns a menu command id into its action: ids in the value tables below set one player setting,
 * store it as decimal text under its settings name and rebuild the bar, while the other ids open
 * dialogs or reach the services the start-up fills.
 */
#include "host/menu_commands.h"

#include <string>

#include "host/boxes.h"
#include "host/devices.h"
#include "host/main_window.h"
#include "host/player_settings.h"
#include "host/settings_dialogs.h"
#include "host/settings_store.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// Writes the value as decimal text, so 50 is stored as "50".
void store(const char* name, int value) { settings_set(name, std::to_string(value)); }

// Each entry: a list of command ids and the values they stand for.
struct ValueCommand {
    uint32_t id;
    int value;
};

// Several ids may share a value (40033 and 40073 both give music setting 2); menu_command tries
// one table after another, so the first table holding an id decides.
constexpr ValueCommand font_commands[] = {{40003, 0}, {40004, 1}, {40008, 2}, {40009, 3}, {40010, 4}};
// A value of 0 here (40017) is saved as 1 by menu_command.
constexpr ValueCommand controll_commands[] = {{40016, 1}, {40017, 0}, {40022, 2}, {40023, 3}};
constexpr ValueCommand voice_commands[] = {{40024, 0}, {40025, 1}, {40031, 2}, {40032, 3}, {40054, 4}};
constexpr ValueCommand skip_commands[] = {{40057, 0}, {40026, 1}, {40048, 2}};
constexpr ValueCommand music_commands[] = {{40027, 0}, {40040, 1}, {40033, 2}, {40073, 2}, {40039, 3}, {40028, 4},
                                           {40049, 5}, {40051, 6}, {40052, 7}, {40074, 7}, {40053, 8}, {40071, 9}};
constexpr ValueCommand sound_commands[] = {{40042, 0}, {40044, 1}};
constexpr ValueCommand ff_key_commands[] = {{40056, 0}, {40058, 1}};
constexpr ValueCommand caps_commands[] = {{40060, 0}, {40061, 1}, {40066, 2}, {40062, 3}};
constexpr ValueCommand effect_commands[] = {{40063, 100}, {40064, 50}, {40065, 0}};

// Linear scan returning the first entry with the id; `value` stays untouched when none matches.
template <size_t N>
bool find(const ValueCommand (&table)[N], uint32_t id, int& value)
{
    for (const ValueCommand& entry : table) {
        if (entry.id == id) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// UseDD / UseDS: the value to save flips; a change from the value in use
// takes effect at the next start.
// (The value is written with the other settings when the engine ends.)
void toggle_device(bool& to_save, bool in_use, const char* message)
{
    // Example: with the device in use and the saved value true, the first toggle saves false and
    // shows the message; a second toggle saves true again, matching the value in use, and shows
    // nothing.
    to_save = !to_save;
    if (to_save != in_use)
        info_box(utf8_to_sjis(message));
}

}  // namespace

MenuCommandServices& menu_command_services()
{
    // One instance for the run; until the start-up fills it, each service is a no-op.
    static MenuCommandServices services;
    return services;
}

void menu_command(uint32_t id)
{
    MenuCommandServices& services = menu_command_services();
    PlayerSettings& settings = player_settings();
    int value = 0;

    if (id == menu_command_id::quit) {
        quit_confirm();
    } else if (id == menu_command_id::help) {
        services.help();
    } else if (id == 40007) {
        msgbox_before_hook();
        about_box();
    } else if (id == 40072) {
        volume_dialog();
    } else if (id == 40101) {
        speed_dialog();
    } else if (id == menu_command_id::window || id == menu_command_id::fullscreen) {
        window_mode_set(id == menu_command_id::fullscreen ? 1 : 0);
        services.rebuild();
    } else if (id == menu_command_id::capture) {
        services.capture();
    } else if (find(skip_commands, id, value)) {
        // Skip modes do not rebuild the bar here.
        services.skip_toggle(value);
    } else if (find(font_commands, id, value)) {
        settings.font = value;
        store("Font", value);
        services.rebuild();
    } else if (find(controll_commands, id, value)) {
        // Example: 40022 gives 2, saved as 2, and selects joystick 0; 40017 gives 0, saved as 1,
        // and selects none (-1).
        settings.controll = value == 0 ? 1 : value;
        store("Controll", settings.controll);
        services.joystick_select(settings.controll == 2 ? 0 : settings.controll == 3 ? 1 : -1);
        services.rebuild();
    } else if (find(voice_commands, id, value)) {
        settings.voice = value;
        store("Voice", value);
        services.rebuild();
    } else if (find(music_commands, id, value)) {
        services.music_setting_apply(value);
        services.rebuild();
    } else if (find(sound_commands, id, value)) {
        settings.sound = value;
        store("Sound", value);
        services.rebuild();
    } else if (find(ff_key_commands, id, value)) {
        settings.ff_key = value;
        store("FF_KEY", value);
        services.modes_end();
        services.rebuild();
    } else if (find(caps_commands, id, value)) {
        settings.caps_mode = value;
        store("CAPS_MODE", value);
        services.rebuild();
    } else if (find(effect_commands, id, value)) {
        settings.effect_speed = value;
        store("EffectSpd", value);
        services.rebuild();
    } else if (id == 40030) {
        toggle_device(settings.use_dd, dd_in_use(),
                      "DirectDraw関係の設定が変更されました。\nこの設定は次回起動時から有効になります。");
        services.rebuild();
    } else if (id == 40041) {
        toggle_device(settings.use_ds, ds_in_use(),
                      "DirectSound関係の設定が変更されました。\nこの設定は次回起動時から有効になります。");
        services.rebuild();
    } else if (id >= 40075 && id <= 40100) {
        // The 26 ids 40075 to 40100 give drive indexes 0 to 25, so 40077 is drive 2; music setting
        // 5 is applied only after the new drive is stored.
        settings.cd_drive = static_cast<int>(id - 40075);
        store("CDPLAYDRIVE", settings.cd_drive);
        services.music_setting_apply(5);
        services.rebuild();
    }
}

}  // namespace r72
