/*
 * Implements save points, slot and named saves, loads, and the menu-command requests. A save point
 * copies the live state into state_snapshot. Every write stamps that snapshot with the magic, date
 * and time and writes its raw bytes. A load parses the file into a separate buffer, copies it into
 * the snapshot, and then restore_start sets the interpreter's unwind and load flags. Quick save
 * and load both go through choose_target, which turns the request type into a slot, a named path
 * or a cancel. Other layers share the flags, screen look and dialog table through their accessors.
 */
#include "save/save_files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/interpreter_state.h"
#include "engine/script_callback.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "host/calendar.h"
#include "host/boxes.h"
#include "host/sjis.h"
#include "save/save_dialogs.h"
#include "save/save_folder.h"
#include "save/skip_modes.h"
#include "save/system_config.h"

namespace r72 {

namespace {

namespace fs = std::filesystem;

SaveFlags flags;
SlotScreenLook look;
SaveDialogs dialogs;

// At most this many bytes of a title are copied into the state, and at most this many are read
// back when a named save's file name is proposed.
constexpr size_t title_max = 80;

// A LOADSAVE of zero turns off every save, load and quick request.
bool saving_enabled() { return save_settings().load_save != 0; }

// The bytes of a save file are the record itself: written from where it
// lies, without a copy.
std::string_view game_state_bytes(const GameState& state)
{
    // The view covers the struct's in-memory layout, padding included, so that layout is the file
    // format.
    return std::string_view(reinterpret_cast<const char*>(&state), sizeof state);
}

void stamp_snapshot()
{
    // The current magic is stamped on every write, so a snapshot loaded from an old file is
    // written back with the new magic.
    std::memcpy(state_snapshot.magic, game_state_magic, sizeof state_snapshot.magic);
    const CalendarTime now = calendar_local_now();
    // Each field is reduced modulo 100 so "%02u" prints exactly two digits; for example, a value
    // of 123 prints as "23".
    auto two = [](int value) { return static_cast<unsigned>(value) % 100u; };
    std::snprintf(state_snapshot.date, sizeof state_snapshot.date, "%02u/%02u/%02u", two(now.year), two(now.month),
                  two(now.day));
    std::snprintf(state_snapshot.time, sizeof state_snapshot.time, "%02u:%02u:%02u", two(now.hour), two(now.minute),
                  two(now.second));
}

int write_snapshot(const fs::path& path)
{
    // The configuration file is written along with every save, including the auto save.
    config_write();
    stamp_snapshot();
    return save_file_write(path, game_state_bytes(state_snapshot)) ? 0 : 1;
}

void message_callback(std::string_view utf8)
{
    // The text is converted to Shift-JIS and held in a temporary string so the callback receives a
    // script string. That string is freed as soon as the callback returns.
    const int number = temp_string_new(utf8_to_sjis(utf8));
    script_callback("$cb_message", 1, {temp_string_get(number)});
    temp_string_free(number);
}

// Chooses the target of a quick save or load: a slot, 98, -1 or -99 with
// the path.
int choose_target(SlotMode mode, RequestType type, std::string& path)
{
    if (!saving_enabled())
        return -1;
    // The matching screen's counter stays raised while the choice is made, so request_allowed
    // refuses a new F2 or F3 request for that screen meanwhile.
    int& open = mode == SlotMode::save ? flags.save_screen_open : flags.load_screen_open;
    ++open;
    int target = -1;
    switch (type) {
    case RequestType::slot_screen: target = dialogs.slot_screen(mode, path); break;
    case RequestType::quick_slot: target = quick_slot; break;
    case RequestType::named:
        // Only saving proposes a name, built from the current title cut at 80 bytes. A load's
        // dialog gets the path as the caller passed it.
        if (mode == SlotMode::save)
            path = named_save_proposal(std::string_view(game_state.title, strnlen(game_state.title, title_max)));
        // A confirmed file dialog yields -99, which tells the caller to use `path` instead of a
        // slot number.
        target = (mode == SlotMode::save ? dialogs.named_save(path) : dialogs.named_load(path)) ? -99 : -1;
        break;
    }
    --open;
    // A running mode is ended whether the choice was made or cancelled.
    modes_end();
    return target;
}

bool request_allowed(int command)
{
    const SaveSettings& settings = save_settings();
    switch (command) {
    // Slot-screen requests need the permission and are refused while that screen is open.
    // Quick-slot requests also need USEQUICKKEY, and named requests need only the permission. Any
    // other command is refused.
    case 40046: return flags.quick_save_permission && !flags.save_screen_open;
    case 40045: return flags.quick_load_permission && !flags.load_screen_open;
    case 40067: return flags.quick_save_permission && settings.use_quick_key;
    case 40068: return flags.quick_load_permission && settings.use_quick_key;
    case 40069: return flags.quick_save_permission != 0;
    case 40070: return flags.quick_load_permission != 0;
    default: return false;
    }
}

}  // namespace

SaveFlags& save_flags() { return flags; }
SlotScreenLook& slot_screen_look() { return look; }
SaveDialogs& save_dialogs() { return dialogs; }

bool save_file_parse(std::string_view bytes, GameState& out)
{
    if (bytes.size() < sizeof(GameState))
        return false;
    // A file carrying the old magic is accepted and then upgraded below.
    const bool old = std::memcmp(bytes.data(), game_state_old_magic, sizeof game_state_old_magic) == 0;
    if (!old && std::memcmp(bytes.data(), game_state_magic, sizeof game_state_magic) != 0)
        return false;
    // Only the first sizeof(GameState) bytes are copied, even when `bytes` is longer.
    std::memcpy(&out, bytes.data(), sizeof out);
    if (old) {
        std::memcpy(out.magic, game_state_magic, sizeof out.magic);
        std::memset(out.message_text, 0, sizeof out.message_text);
    }
    return true;
}

SlotInfo slot_info(int slot)
{
    SlotInfo info;
    std::string bytes;
    // A file too short to reach `level` cannot hold the date, time and title, so it counts as
    // empty.
    if (!save_file_read(save_path(slot_file_name(slot)), bytes) || bytes.size() < offsetof(GameState, level))
        return info;
    // Only the first 12 bytes of each magic are compared, so new and old save files both show as
    // used.
    if (std::memcmp(bytes.data(), game_state_magic, 12) != 0 && std::memcmp(bytes.data(), game_state_old_magic, 12) != 0)
        return info;
    auto field = [&](size_t offset, size_t size) {
        // Each field is read up to its first NUL or its size, whichever comes first: 9 bytes for
        // the date and time, 100 for the title.
        return std::string(bytes.data() + offset, strnlen(bytes.data() + offset, size));
    };
    info.used = true;
    info.date = field(offsetof(GameState, date), 9);
    info.time = field(offsetof(GameState, time), 9);
    info.title = field(offsetof(GameState, title), 100);
    return info;
}

int save_point()
{
    // No snapshot is taken while saving is locked or an expression is being evaluated; the earlier
    // snapshot stays for the next save.
    if (flags.save_lock || interp.expression)
        return 0;
    // The console state is stored as a variable before the snapshot is taken, so it goes into the
    // save.
    var_set("@_@_IsConsoleOn", dialogs.console_shown() ? 1 : 0, game_state.level);
    state_snapshot_take();
    return 1;
}

int save_write(const fs::path& path)
{
    if (!saving_enabled())
        return 0;
    // A disabled save counts as success. Only a failed write reports to the player and returns 1.
    if (write_snapshot(path) == 0)
        return 0;
    info_box(utf8_to_sjis("データの書き込みに失敗しました"));
    return 1;
}

int save_slot(int slot)
{
    // Any slot from 0 to 99 is accepted; the rest give 1 without writing.
    if (slot < 0 || slot > 99)
        return 1;
    return save_write(save_path(slot_file_name(slot)));
}

int auto_save()
{
    if (flags.save_lock || !saving_enabled() || save_settings().asave_disable)
        return 0;
    // The snapshot goes to quick slot 98 with no message; a failure shows only in the return
    // value.
    return write_snapshot(save_path(slot_file_name(quick_slot)));
}

int load_read(const fs::path& path)
{
    if (!saving_enabled())
        return 1;
    // The configuration file is written even when the load then fails.
    config_write();
    std::string bytes;
    if (!save_file_read(path, bytes))
        return 1;
    // A file of another size is not a save file of this engine.
    if (bytes.size() != sizeof(GameState))
        return 1;
    // The file is parsed into a heap buffer first, so a failed parse leaves state_snapshot
    // untouched.
    auto loaded = std::make_unique<GameState>();
    if (!save_file_parse(bytes, *loaded))
        return 1;
    // These steps run only after a successful parse: the console break is finished, modes are
    // ended and announced, and then the snapshot is overwritten.
    dialogs.console_break_finish();
    modes_end();
    modes_announce();
    std::memcpy(&state_snapshot, loaded.get(), sizeof state_snapshot);
    return 0;
}

int load_slot(int slot)
{
    if (slot < 0 || slot > 99)
        return 1;
    return load_read(save_path(slot_file_name(slot)));
}

int quick_save()
{
    std::string path;
    const int target = choose_target(SlotMode::save, flags.save_type, path);
    // -1 means cancelled or saving disabled, -99 means use the dialog's path, and any other value
    // is a slot.
    if (target == -1)
        return 1;
    const int failed = target == -99 ? save_write(path) : save_slot(target);
    if (failed)
        return 1;
    // Both pending requests are cleared only on success; a failed save leaves them as they were.
    flags.save_request = false;
    flags.load_request = false;
    message_callback("セーブしました");
    return 0;
}

int quick_load()
{
    std::string path;
    const int target = choose_target(SlotMode::load, flags.load_type, path);
    if (target == -1)
        return 1;
    const int failed = target == -99 ? load_read(path) : load_slot(target);
    if (failed)
        return 1;
    flags.save_request = false;
    flags.load_request = false;
    message_callback("ロードしました");
    // The interpreter is asked to unwind and restore only after the message callback has run.
    restore_start();
    return 0;
}

void permissions_apply()
{
    // With MENU_LOADSAVE set, the game's own menu manages the permissions, so they are left as
    // they are.
    if (save_settings().menu_loadsave)
        return;
    // Quick actions are allowed while a menu waits for a choice, or when no callback is marked and
    // the wait counter is zero. The lock blocks only saving; for example, locked and idle gives
    // load 1 and save 0.
    if (dialogs.menu_waiting() || (!callback_mark() && wait_counter() == 0)) {
        flags.quick_load_permission = 1;
        flags.quick_save_permission = flags.save_lock ? 0 : 1;
    } else {
        flags.quick_load_permission = 0;
        flags.quick_save_permission = 0;
    }
}

uint32_t save_command(int command)
{
    if (!saving_enabled() || !request_allowed(command))
        return 0;
    // The Alt+F12 quick load asks for confirmation first; a refusal sets no request.
    if (command == 40068 && !confirm_box(utf8_to_sjis("クイックロードを行います。よろしいですか？")))
        return 0;
    switch (command) {
    // Each allowed command sets its request and type, and returns its own wake-up value:
    // 0x800000FF for 40046, counting down to 0x800000FA for 40070.
    case 40046: flags.save_request = true; flags.save_type = RequestType::slot_screen; return 0x800000FF;
    case 40045: flags.load_request = true; flags.load_type = RequestType::slot_screen; return 0x800000FE;
    case 40067: flags.save_request = true; flags.save_type = RequestType::quick_slot; return 0x800000FD;
    case 40068: flags.load_request = true; flags.load_type = RequestType::quick_slot; return 0x800000FC;
    case 40069: flags.save_request = true; flags.save_type = RequestType::named; return 0x800000FB;
    case 40070: flags.load_request = true; flags.load_type = RequestType::named; return 0x800000FA;
    default: return 0;
    }
}

bool save_command_enabled(int command) { return saving_enabled() && request_allowed(command); }

std::string named_save_proposal(std::string_view title)
{
    // Characters a file name cannot hold, and their full-width stand-ins.
    static const std::array<std::pair<char, const char*>, 11> replaced{{
        {'\\', "＼"}, {'/', "／"}, {':', "："}, {'*', "＊"}, {'?', "？"}, {'"', "”"},
        {'<', "＜"}, {'>', "＞"}, {'|', "｜"}, {'.', "．"}, {' ', "　"},
    }};
    const CalendarTime local = calendar_local_now();
    char stamp[64];
    // Each field is printed with "%02d" after the year is reduced modulo 100.
    std::snprintf(stamp, sizeof stamp, "%02d年%02d月%02d日_%02d時%02d分_", local.year % 100, local.month, local.day,
                  local.hour, local.minute);
    std::string name = utf8_to_sjis(stamp);
    for (size_t i = 0; i < title.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(title[i]);
        // A Shift-JIS lead byte is copied with the byte after it, untouched, so a trail byte that
        // equals a replaced character such as '\\' is kept as it is. A lead byte at the very end
        // is copied alone.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            name += title.substr(i, 2);
            ++i;
            continue;
        }
        const char* wide = nullptr;
        // Each character is checked against all 11 pairs; a character with no match is copied
        // unchanged.
        for (const auto& [plain, full] : replaced)
            if (plain == char(c))
                wide = full;
        name += wide ? utf8_to_sjis(wide) : std::string(1, char(c));
    }
    return name;
}

void save_title_set(std::string_view title)
{
    // The snapshot gets the title too, so the next save carries the new title even without a new
    // save point.
    char* fields[] = {game_state.title, state_snapshot.title};
    for (char* field : fields) {
        // The field is cleared first so a shorter title leaves no tail of the previous one.
        std::memset(field, 0, sizeof game_state.title);
        std::memcpy(field, title.data(), std::min(title.size(), title_max));
    }
}

void save_point_titled(std::string_view title)
{
    // An empty title keeps the current one.
    if (!title.empty())
        save_title_set(title);
    // The auto save runs only when the save point was taken.
    if (save_point())
        auto_save();
}

void save_lock_set(int locked)
{
    flags.save_lock = locked;
    permissions_apply();
}

void restore_start()
{
    // The interpreter unwinds and then restores the snapshot; lifting the lock lets the restored
    // game save again.
    interp.unwind = 1;
    interp.load_request = 1;
    flags.save_lock = 0;
}

void slot_delete(int slot)
{
    if (slot < 0 || slot > 99)
        return;
    std::error_code error;
    // The error_code overload is used, so a missing file or a failed removal throws nothing and is
    // ignored.
    fs::remove(save_path(slot_file_name(slot)), error);
}

void save_files_reset()
{
    // The start of each game grants both permissions.
    permissions_apply();
}

}  // namespace r72
