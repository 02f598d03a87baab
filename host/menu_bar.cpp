/*
 * Builds the menu bar as a tree of MenuBarItem values from environment flags and the player's
 * settings, marks the current choices, greys out unavailable devices and hands the tree to the
 * host UI. menubar_model assembles the File, Screen, Sound, optional Speed and Help popups.
 * menubar_marks then checks and greys entries by searching the tree for command ids, so the popup
 * builders and the mark tables must agree on those ids. Seven flags are read once and kept until
 * teardown; the rest are read again at every build, and each menubar_build rebuilds the whole
 * tree.
 */
#include "host/menu_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/devices.h"
#include "host/engine_exit.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/platform_queries.h"
#include "host/player_settings.h"
#include "host/settings_store.h"

namespace r72 {

namespace {

// Flags read at the first build and kept for the process.
struct FirstBuildFlags {
    // read stops read_first_flags from reading again until menubar_teardown resets the struct.
    bool read = false;
    int disable_f5 = 0, disable_f8 = 0, disable_f9 = 0, disable_caps = 0;
    int capture = 0, menu_loadsave = 0, use_quick_key = 0;
};
FirstBuildFlags first;
// Whether menubar_teardown is registered for the system end; it keeps the registration to one.
bool built = false;
// When set, menubar_model leaves out every check mark and every greying.
bool marks_suppressed = false;

// Flags read at every build.
struct BuildFlags {
    int use_volume, ds_stream, use_dm, use_ds, use_dd, midi, sc88, cdda, voice, soundfx;
    int disable_speed, speed_menu, err_detect;
};

int env(const char* key, int fallback) { return menu_bar_services().env_int(key, fallback); }

void read_first_flags()
{
    if (first.read)
        return;
    first.read = true;
    first.disable_f5 = env("DISABLE_F5", 0);
    first.disable_f8 = env("DISABLE_F8", 0);
    first.disable_f9 = env("DISABLE_F9", 0);
    first.disable_caps = env("DISABLE_CAPS", 0);
    first.capture = env("CAPTURE", 0);
    first.menu_loadsave = env("MENU_LOADSAVE", 0);
    first.use_quick_key = env("USEQUICKKEY", 0);
}

BuildFlags read_build_flags()
{
    // SPEED_MENU alone defaults to 1, so without it the detailed speed item replaces the
    // screen-effect popup. ErrDetect comes from the settings store, not the environment.
    return {env("USEVOLUME", 0), env("DS_STREAM", 0), env("USE_DM", 0), env("USE_DS", 0), env("USE_DD", 0),
            env("MIDI", 0), env("SC88", 0), env("CDDA", 0), env("VOICE", 0), env("SOUNDFX", 0),
            env("DISABLE_SPEED", 0), env("SPEED_MENU", 1), settings_get_int("ErrDetect", 0)};
}

// Each table is indexed by a setting's value, so its order must follow that setting's numbering;
// music_labels_volume gives one label to the three levels of DS and of DM.
const char* const font_labels[] = {"MSゴシック", "MS明朝", "Terminal", "System"};
const char* const joystick_labels[] = {"使用しない", "JOY-1", "JOY-2"};
const char* const music_labels[] = {"MIDI", "DS大", "DS中", "DS小", "無し", "CDDA", "DM大", "DM中", "DM小", "SC88"};
const char* const music_labels_volume[] = {"MIDI", "DS", "DS", "DS", "無し", "CDDA", "DM", "DM", "DM", "SC88"};
const char* const voice_labels[] = {"全て有り", "無し", "主人公以外", "女性のみ", "女性+主人公"};
const char* const sound_labels[] = {"無し", "有り"};
const char* const caps_labels[] = {"既読は早送り", "早送り", "自動再生", "無し"};
const char* const ff_key_labels[] = {"F9:既読", "F9:強制"};
const char* const effect_labels[] = {"超高速", "高速", "標準速"};

// An out-of-range index gives `other`; for example, a font setting of 4 is past the four font
// labels and shows "IPA".
template <size_t N>
std::string label_of(const char* const (&table)[N], int index, const char* other = "?")
{
    return index >= 0 && index < int(N) ? table[index] : other;
}

MenuBarItem item(const char* label, uint32_t command, const char* hint = "")
{
    MenuBarItem entry;
    entry.label = label;
    entry.hint = hint;
    entry.command = command;
    return entry;
}

MenuBarItem separator()
{
    MenuBarItem entry;
    entry.kind = MenuBarItem::Kind::separator;
    return entry;
}

MenuBarItem popup(std::string label, std::string hint = {})
{
    MenuBarItem entry;
    entry.kind = MenuBarItem::Kind::popup;
    entry.label = std::move(label);
    entry.hint = std::move(hint);
    return entry;
}

std::string bracketed(const std::string& text) { return "[" + text + "]"; }

// The joystick label index: the selection plus one (none, first, second).
int joystick_index(int controll) { return controll == 2 ? 1 : controll == 3 ? 2 : 0; }

MenuBarItem file_popup(const PlayerSettings& settings)
{
    MenuBarItem file = popup("ファイル(&F)");
    auto& items = file.items;
    // With MENU_LOADSAVE set, the File menu has no save or load entries.
    if (first.menu_loadsave == 0) {
        items.push_back(item("セーブ(&S)", 40046, "F2"));
        items.push_back(item("名前を指定してセーブ(&A)", 40069, "Alt+F2"));
        if (first.use_quick_key)
            items.push_back(item("クイックセーブ(&E)", 40067, "F12"));
        items.push_back(item("ロード(&O)", 40045, "F3"));
        items.push_back(item("名前を指定してロード(&L)", 40070, "Alt+F3"));
        if (first.use_quick_key)
            items.push_back(item("クイックロード(&D)", 40068, "Alt+F12"));
        for (MenuBarItem& entry : items)
            entry.enabled = false;  // enabled when the menu opens
        items.push_back(separator());
    }
    if (first.capture) {
        items.push_back(item("ゲーム画面の保存(&T)...", 40050, "F7"));
        items.push_back(separator());
    }
    // The hints follow ff_key: with 0, read-skip is on F9 and skip-to-choice is on F5; with 1 it
    // is the reverse.
    const bool f9_reads = settings.ff_key == 0;
    bool modes = false;
    if (first.disable_f5 == 0) {
        items.push_back(item("読んだ所は早送り(&R)", 40057, f9_reads ? "F9" : "F5"));
        modes = true;
    }
    if (first.disable_f8 == 0) {
        items.push_back(item("自動再生(&P)", 40048, "F8"));
        modes = true;
    }
    if (first.disable_f9 == 0) {
        items.push_back(item("次の選択肢まで早送り(&N)", 40026, f9_reads ? "F5" : "F9"));
        modes = true;
    }
    // The separator is added only when at least one mode entry was.
    if (modes)
        items.push_back(separator());

    MenuBarItem font = popup("フォント(&F)", bracketed(label_of(font_labels, settings.font, "IPA")));
    font.items = {item("MSゴシック(&G)", 40003), item("MS明朝(&M)", 40004), item("Terminal(&T)", 40008),
                  item("System(&S)", 40009)};
    items.push_back(std::move(font));
    MenuBarItem joystick = popup("ジョイスティック(&J)", bracketed(label_of(joystick_labels, joystick_index(settings.controll))));
    joystick.items = {item("使用しない(&N)", 40016), item("ジョイスティック１(&1)", 40022), item("ジョイスティック２(&2)", 40023)};
    items.push_back(std::move(joystick));
    items.push_back(separator());
    items.push_back(item("終了(&X)", 40002, "Alt+F4"));
    return file;
}

MenuBarItem screen_popup(const BuildFlags& flags)
{
    MenuBarItem screen = popup("画面設定(&S)");
    screen.items = {item("ウインドウ(&W)", 40012, "F4"), item("フルスクリーン(&F)", 40015, "Alt+Enter")};
    // The DirectDraw entry appears only before Windows 98 and only with USE_DD set.
    if (!is_win98_or_later() && flags.use_dd) {
        screen.items.push_back(separator());
        screen.items.push_back(item("DirectDrawを使用(&D)", 40030));
    }
    return screen;
}

// Example: 3 gives 'D', and values outside 0 to 25 are clamped to 'A' or 'Z'.
char drive_letter(int index) { return static_cast<char>('A' + std::clamp(index, 0, 25)); }

MenuBarItem music_popup(const BuildFlags& flags, const PlayerSettings& settings)
{
    const MenuBarServices& services = menu_bar_services();
    const std::vector<int> drives = services.cd_drives();
    const int drive = services.cd_drive();
    std::vector<MenuBarItem> items;
    if (flags.ds_stream) {
        if (flags.use_volume) {
            items.push_back(item("DirectSoundWave(&W)", 40073));
        } else {
            items.push_back(item("DirectSound ボリューム大(&H)", 40040));
            items.push_back(item("DirectSound ボリューム中(&D)", 40033));
            items.push_back(item("DirectSound ボリューム小(&L)", 40039));
        }
    }
    if (flags.use_dm && flags.use_ds) {
        if (flags.use_volume) {
            items.push_back(item("DirectMusic(&D)", 40074));
        } else {
            items.push_back(item("DirectMusic ボリューム大(&1)", 40051));
            items.push_back(item("DirectMusic ボリューム中(&2)", 40052));
            items.push_back(item("DirectMusic ボリューム小(&3)", 40053));
        }
    }
    if (flags.midi)
        items.push_back(item("MIDI音源(&M)", 40027));
    if (flags.sc88)
        items.push_back(item("MIDI音源(SC-88専用)(&S)", 40071));
    if (flags.cdda) {
        // Several drives give a submenu with one entry per drive, whose command is 40075 plus the
        // drive index (drive 3, 'D', is 40078). A single drive or none gives the one plain entry
        // 40049.
        if (drives.size() > 1) {
            char hint[16];
            std::snprintf(hint, sizeof hint, "[%c:]", drive_letter(drive));
            MenuBarItem cd = popup("ＣＤ音楽(&C)", hint);
            cd.checked = settings.music == 5;
            for (int letter : drives) {
                char label[32];
                std::snprintf(label, sizeof label, "ドライブ %c:(&%c)", drive_letter(letter), drive_letter(letter));
                MenuBarItem entry = item(label, 40075 + letter);
                // Only the current drive is checked, and only while the music setting is 5, the
                // CDDA slot of the label tables.
                entry.checked = settings.music == 5 && letter == drive;
                cd.items.push_back(std::move(entry));
            }
            items.push_back(std::move(cd));
        } else {
            items.push_back(item("ＣＤ音楽(&C)", 40049));
        }
    }
    items.push_back(item("無し(&N)", 40028));

    std::string hint;
    // Example: music 5 with two drives and drive 3 shows "[CDDA:D]"; otherwise the hint is the
    // music value's label in brackets.
    if (settings.music == 5 && drives.size() > 1) {
        char text[16];
        std::snprintf(text, sizeof text, "[CDDA:%c]", drive_letter(drive));
        hint = text;
    } else {
        hint = bracketed(flags.use_volume ? label_of(music_labels_volume, settings.music) : label_of(music_labels, settings.music));
    }
    MenuBarItem music = popup("音楽設定(&M)", hint);
    music.items = std::move(items);
    return music;
}

MenuBarItem sound_popup(const BuildFlags& flags, const PlayerSettings& settings)
{
    MenuBarItem sound = popup("サウンド設定(&O)");
    sound.items.push_back(music_popup(flags, settings));
    if (flags.voice) {
        MenuBarItem voice = popup("音声設定(&V)", bracketed(label_of(voice_labels, settings.voice)));
        // VOICE 1 offers only on and off; any other nonzero value offers the four voice choices.
        if (flags.voice == 1) {
            voice.items.push_back(item("有り(&F)", 40024));
        } else {
            voice.items = {item("全て有り(&F)", 40024), item("主人公以外は有り(&1)", 40031), item("女性のみ有り(&2)", 40032),
                           item("女性と主人公は有り(&3)", 40054)};
        }
        voice.items.push_back(item("無し(&N)", 40025));
        sound.items.push_back(std::move(voice));
    }
    if (flags.soundfx) {
        // The index is inverted: sound 0 shows label 1, and any other value shows label 0.
        MenuBarItem effects = popup("効果音設定(&S)", bracketed(label_of(sound_labels, settings.sound == 0 ? 1 : 0)));
        effects.items = {item("有り(&S)", 40042), item("無し(&N)", 40044)};
        sound.items.push_back(std::move(effects));
    }
    if (flags.use_volume) {
        sound.items.push_back(separator());
        sound.items.push_back(item("ボリュームバランス設定(&B)...", 40072));
    }
    // The DirectSound switch appears only when ErrDetect is set and USE_DS is on.
    if (flags.err_detect && flags.use_ds) {
        sound.items.push_back(separator());
        sound.items.push_back(item("DirectSoundを使用(&D)", 40041));
    }
    return sound;
}

MenuBarItem speed_popup(const BuildFlags& flags, const PlayerSettings& settings)
{
    MenuBarItem speed = popup("速度設定(&P)");
    if (flags.speed_menu == 0) {
        // Example: effect_speed 100 gives index 2, 0 gives index 0, and 150 or more gives an empty
        // label.
        MenuBarItem effect = popup("画面効果(&S)", bracketed(label_of(effect_labels, settings.effect_speed / 50, "")));
        effect.items = {item("標準速(&1)", 40063), item("高速(&2)", 40064), item("最高速(&3)", 40065)};
        speed.items.push_back(std::move(effect));
    }
    if (first.disable_caps == 0) {
        // The CAPS entries follow the F5, F9 and F8 switches, but the label still comes from the
        // full table indexed by caps_mode.
        MenuBarItem caps = popup("CAPSロック(&C)", bracketed(label_of(caps_labels, settings.caps_mode)));
        if (!first.disable_f5)
            caps.items.push_back(item("一度読んだ所は早送り(&R)", 40060));
        if (!first.disable_f9)
            caps.items.push_back(item("次の選択肢まで早送り(&F)", 40061));
        if (!first.disable_f8)
            caps.items.push_back(item("自動実行(&A)", 40066));
        caps.items.push_back(item("無し(&N)", 40062));
        speed.items.push_back(std::move(caps));
    }
    // The key swap is offered only when both the F5 and F9 modes exist.
    if (!first.disable_f5 && !first.disable_f9) {
        MenuBarItem keys = popup("早送りキー(&F)", bracketed(label_of(ff_key_labels, settings.ff_key)));
        keys.items = {item("F9で強制 / F5で既読(&1)", 40058), item("F9で既読 / F5で強制(&2)", 40056)};
        speed.items.push_back(std::move(keys));
    }
    if (flags.speed_menu) {
        speed.items.push_back(separator());
        speed.items.push_back(item("速度の詳細設定(&D)...", 40101));
    }
    return speed;
}

MenuBarItem help_popup()
{
    MenuBarItem help = popup("ヘルプ(&H)");
    help.right = true;
    help.items = {item("ヘルプ(&H)", 40006, "F1"), item("バージョン情報(&A)...", 40007)};
    return help;
}

void check(std::vector<MenuBarItem>& bar, uint32_t command, bool on = true)
{
    // Commands that are not in the tree are skipped.
    if (MenuBarItem* entry = menu_find(bar, command))
        entry->checked = on;
}

void grey(std::vector<MenuBarItem>& bar, std::initializer_list<uint32_t> commands)
{
    for (uint32_t command : commands)
        if (MenuBarItem* entry = menu_find(bar, command))
            entry->enabled = false;
}

// Picks the command for a setting value from a table in setting order; a value outside the table
// marks nothing.
template <size_t N>
void check_indexed(std::vector<MenuBarItem>& bar, const uint32_t (&commands)[N], int index)
{
    if (index >= 0 && index < int(N))
        check(bar, commands[index]);
}

// These are the save and load entries (40045, 40046 and 40067 to 40070), which file_popup builds
// disabled.
bool save_command(uint32_t id) { return id == 40045 || id == 40046 || (id >= 40067 && id <= 40070); }

}  // namespace

MenuBarServices& menu_bar_services()
{
    static MenuBarServices services;
    return services;
}

// Strips the access-key '&': "セーブ(&S)" gives "セーブ(S)", "&&" gives "&", and a trailing '&' stays.
std::string menu_label_text(const std::string& label)
{
    std::string text;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            text += label[++i];
            continue;
        }
        text += label[i];
    }
    return text;
}

MenuBarItem* menu_find(std::vector<MenuBarItem>& bar, uint32_t command)
{
    // The search is depth first, and the first command entry with the id wins. Popups never match;
    // only their children are searched.
    for (MenuBarItem& entry : bar) {
        if (entry.kind == MenuBarItem::Kind::command && entry.command == command)
            return &entry;
        if (MenuBarItem* found = menu_find(entry.items, command))
            return found;
    }
    return nullptr;
}

std::vector<MenuBarItem> menubar_model()
{
    read_first_flags();
    const BuildFlags flags = read_build_flags();
    const PlayerSettings& settings = player_settings();
    std::vector<MenuBarItem> bar;
    bar.push_back(file_popup(settings));
    bar.push_back(screen_popup(flags));
    bar.push_back(sound_popup(flags, settings));
    // DISABLE_SPEED leaves out the whole Speed popup.
    if (flags.disable_speed == 0)
        bar.push_back(speed_popup(flags, settings));
    bar.push_back(help_popup());
    if (!marks_suppressed)
        menubar_marks(bar);
    return bar;
}

void menubar_marks(std::vector<MenuBarItem>& bar)
{
    const PlayerSettings& settings = player_settings();
    const MenuBarServices& services = menu_bar_services();
    const bool use_volume = env("USEVOLUME", 0) != 0;

    // The tables list commands in the order of each setting's values rather than menu order; for
    // example, voice 1 checks 40025, the last entry of its menu.
    check(bar, window_mode() == 1 ? 40015 : 40012);
    check_indexed(bar, {40016, 40022, 40023}, joystick_index(settings.controll));
    check_indexed(bar, {40003, 40004, 40008, 40009, 40010}, settings.font);
    check(bar, settings.sound == 1 ? 40044 : 40042);
    check_indexed(bar, {40024, 40025, 40031, 40032, 40054}, settings.voice);
    if (use_volume)
        check_indexed(bar, {40027, 40073, 40073, 40073, 40028, 40049, 40074, 40074, 40074, 40071}, settings.music);
    else
        check_indexed(bar, {40027, 40040, 40033, 40039, 40028, 40049, 40051, 40052, 40053, 40071}, settings.music);
    check_indexed(bar, {40060, 40061, 40066, 40062}, settings.caps_mode);
    check_indexed(bar, {40056, 40058}, settings.ff_key);
    // Example: effect_speed 100 gives 0 and checks 40063, 0 gives 2 and checks 40065, and 150 or
    // more marks nothing.
    const int effect = 2 - settings.effect_speed / 50;
    if (effect >= 0 && effect <= 2)
        check(bar, 40063 + effect);

    // Greying runs after checking, so an entry can be both checked and greyed out.
    if (!ds_available())
        grey(bar, {40041, 40073, 40040, 40033, 40039, 40074, 40051, 40052, 40053});
    if (!services.dm_available())
        grey(bar, {40074, 40051, 40052, 40053});
    if (!dd_available())
        grey(bar, {40030});
    // CD music needs CDDA, a drive, and, when CDDANEEDFULL is set, an InstModel of 3 or more (3
    // when unset).
    const bool cd_usable = env("CDDA", 0) != 0 && services.cd_available() &&
                           !(settings_get_int("InstModel", 3) < 3 && env("CDDANEEDFULL", 0) != 0);
    if (!cd_usable)
        grey(bar, {40049});
    if (!services.midi_available())
        grey(bar, {40027});
    if (!services.joystick_present(0))
        grey(bar, {40022});
    if (!services.joystick_present(1))
        grey(bar, {40023});

    // use_ds and use_dd set the mark either way, so an off setting clears it.
    check(bar, 40041, settings.use_ds);
    check(bar, 40030, settings.use_dd);
}

void menubar_suppress_marks(bool on) { marks_suppressed = on; }

void menubar_build()
{
    std::vector<MenuBarItem> bar = menubar_model();
    // The first build registers teardown with AddSystemEnd, and built keeps this to one
    // registration.
    if (!built) {
        built = true;
        AddSystemEnd(menubar_teardown);
    }
    // Without an installed host or UI, the model is built and then dropped.
    if (host_installed() && host().ui)
        host().ui->set_menu_bar(std::move(bar), [](uint32_t id) {
            // Returns true only for a save or load command that the service allows, and false for
            // every other id.
            return save_command(id) && menu_bar_services().save_command_enabled(id);
        });
}

void menubar_teardown()
{
    // Clearing first makes the next build read the seven flags again, even when no bar was built.
    first = {};
    if (!built)
        return;
    built = false;
    RemoveSystemEnd(menubar_teardown);
    // An empty bar with no callback removes the menu from the UI.
    if (host_installed() && host().ui)
        host().ui->set_menu_bar({}, nullptr);
}

}  // namespace r72
