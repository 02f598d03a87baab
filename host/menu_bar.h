// The game menu bar: built at run time from the environment file's flags
// and the player's settings, so that each game shows only the items it
// supports; every popup title shows the current choice in brackets and the
// chosen items carry check marks. Built again after each change.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_ui.h"

namespace r72 {

// What the bar needs of other subsystems; the start-up fills these.
struct MenuBarServices {
    // An integer key of the environment file.
    int (*env_int)(const char* key, int fallback) = [](const char*, int fallback) { return fallback; };
    // Whether a save or load command (40045, 40046, 40067 to 40070) can run now.
    bool (*save_command_enabled)(uint32_t id) = [](uint32_t) { return false; };
    // The devices of the music.
    bool (*dm_available)() = [] { return false; };
    bool (*midi_available)() = [] { return false; };
    bool (*cd_available)() = [] { return false; };
    // The CD-ROM drives as letter indexes (A = 0), and the current one (-1 none).
    std::vector<int> (*cd_drives)() = [] { return std::vector<int>{}; };
    int (*cd_drive)() = [] { return -1; };
    // Whether the first (0) or second (1) joystick answers.
    bool (*joystick_present)(int index) = [](int) { return false; };
};
MenuBarServices& menu_bar_services();

// The bar as the settings stand now, with its marks (unless suppressed).
std::vector<MenuBarItem> menubar_model();
// Check marks and greying on a built bar.
void menubar_marks(std::vector<MenuBarItem>& bar);

// Builds the bar and hands it to the window; registers the teardown at the
// engine's end on the first build.
void menubar_build();
void menubar_teardown();
// Set by the start right after the window exists and cleared before the
// start's last build: the bar is built without marks meanwhile.
void menubar_suppress_marks(bool on);

// The item with `command` in a bar, or null.
MenuBarItem* menu_find(std::vector<MenuBarItem>& bar, uint32_t command);

}  // namespace r72
