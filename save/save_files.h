// Save slots and save files. A save file is GameState byte for byte, but
// what a save writes is the state snapshot taken at the last save point,
// so a save made inside a callback writes the moment the scenario agreed
// to resume from. Loading reads a file into the snapshot and asks the
// interpreter to unwind and restore it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/game_state.h"

namespace r72 {

constexpr int quick_slot = 98;

// Requests set by the keys and menu commands, with their type.
enum class RequestType { slot_screen = 0, quick_slot = 1, named = 2 };

struct SaveFlags {
    int save_lock = 0;
    int quick_save_permission = 0;
    int quick_load_permission = 0;
    bool save_request = false;
    bool load_request = false;
    RequestType save_type = RequestType::slot_screen;
    RequestType load_type = RequestType::slot_screen;
    int save_screen_open = 0;
    int load_screen_open = 0;
};
SaveFlags& save_flags();

// Checks a save file's bytes: the right size and a known magic. An old
// file ("R72_LOADCH3") is upgraded in `out` with its message text cleared.
// False leaves `out` alone.
bool save_file_parse(std::string_view bytes, GameState& out);

// 1 taken, 0 refused (save lock, or inside an expression or callback).
int save_point();
// 0 written (or saving disabled), 1 failed (reported).
int save_write(const std::filesystem::path& path);
int save_slot(int slot);
// 0 written or skipped, 1 failed (silently).
int auto_save();
// 0 loaded into the snapshot, 1 failed (silently, nothing changed).
int load_read(const std::filesystem::path& path);
int load_slot(int slot);
// 0 done, 1 cancelled or failed.
int quick_save();
int quick_load();

// The permission rule: after the save lock, the callback mark or the wait
// counter changed.
void permissions_apply();

// The menu commands (also sent by the keys): 40046 F2, 40045 F3, 40067
// F12, 40068 Alt+F12, 40069 Alt+F2, 40070 Alt+F3. Sets the request when
// allowed; returns the wake-up value for waiting menus, or 0 when refused.
uint32_t save_command(int command);
// Whether the game menu's item `command` is enabled.
bool save_command_enabled(int command);

// The save lock (codes 0x1401, 0x1402), then the permission rule.
void save_lock_set(int locked);
// The title of the next saves (0x1408): in the state and its snapshot.
void save_title_set(std::string_view title);
// A save point (0x1403): a non-empty title is set first; a point taken
// makes the auto save.
void save_point_titled(std::string_view title);
// After a successful load: the interpreter unwinds and restores the
// snapshot; the save lock is lifted.
void restore_start();
// Removes the file of slot 0 to 99 (0x140E); other numbers do nothing.
void slot_delete(int slot);

// The per-game reset: the start of each game grants both permissions.
void save_files_reset();

// The proposed name of a named save: "YY年MM月DD日_HH時MM分_TITLE" with
// the characters a file name cannot hold replaced by full-width ones.
std::string named_save_proposal(std::string_view title);

}  // namespace r72
