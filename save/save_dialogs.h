// What the persistence layer needs of screens and dialogs that other
// layers draw: the slot screen (page menu, text drawing), the named-save
// file dialogs, the hero name entry dialog and the capture's file dialog,
// plus a few states of the message console and the menus. Each owner
// installs its function; until then the defaults answer as a cancel (or
// "nothing open").
#pragma once

#include <cstdint>
#include <string>

namespace r72 {

enum class SlotMode { load, save };

// The slot screen's look, as codes 0x1409 to 0x140F set it; until they
// do, light text with dark shadows on the standard layout.
struct SlotScreenLook {
    // Text and shadow colours (0x00BBGGRR): used slots, empty slots, the
    // look pages.
    int32_t colors[6] = {0xFFFFFF, 0x000000, 0x909090, 0x000000, 0x40FFFF, 0x000000};
    int32_t geometry[6] = {10, 23, 305, 42, 315, 50};  // x, y, width, height, dx, dy
    int32_t caption_colors[2] = {0xFFFFFF, 0x000000};
    int32_t caption_area[4] = {16, 340, 608, 120};    // x, y, width, height
    int32_t caption_font[4] = {-1, -1, -1, -1};  // size, line height, width, font
    int32_t entry_font[4] = {-1, -1, -1, -1};
};
SlotScreenLook& slot_screen_look();

// The information a slot entry shows: date, time, title of a file whose
// magic is a save file's; `used` false for an empty or foreign file.
struct SlotInfo {
    bool used = false;
    std::string date, time, title;
};
// Reads the first 130 bytes of the slot's file (slot 0..9 or 98).
SlotInfo slot_info(int slot);

struct SaveDialogs {
    // The slot screen: slot 0..9, 98 (quick slot), -1 cancel, -99 a named
    // save or load with `path` chosen.
    int (*slot_screen)(SlotMode mode, std::string& path) = [](SlotMode, std::string&) { return -1; };
    // The named-save and named-load file dialogs: false when cancelled.
    // `path` comes in with the proposed name (saving) and goes out chosen.
    bool (*named_save)(std::string& path) = [](std::string&) { return false; };
    bool (*named_load)(std::string& path) = [](std::string&) { return false; };
    // The hero name entry dialog ("NAME_ENTRY"): 0 decided, -1 cancelled;
    // the fields come in with the defaults and go out edited.
    int (*name_entry)(std::string& family, std::string& given) = [](std::string&, std::string&) { return -1; };
    // The capture's save dialog: false when cancelled.
    bool (*capture_file)(std::string& path) = [](std::string&) { return false; };
    // The message console is shown (saved as "@_@_IsConsoleOn").
    bool (*console_shown)() = [] { return false; };
    // Finishes an open console break (before a load).
    void (*console_break_finish)() = [] {};
    // A selection menu is open (its waits announce no modes).
    bool (*selection_menu_open)() = [] { return false; };
    // A selection or graphic menu waits for a choice.
    bool (*menu_waiting)() = [] { return false; };
};
SaveDialogs& save_dialogs();

}  // namespace r72
