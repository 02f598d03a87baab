// The settings of the persistence layer that come from the environment
// file, the names of its files, and the save folder that holds them all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

struct SaveSettings {
    int load_save = 0;       // LOADSAVE: 0 nothing is saved or loaded
    int asave_disable = 0;   // ASAVE_DISABLE
    int use_quick_key = 0;   // USEQUICKKEY: F12 / Alt+F12
    int menu_loadsave = 0;   // MENU_LOADSAVE: the game's own menu drives the permissions
    int disable_f5 = 0;      // DISABLE_F5: no read data, no read-skip mode
    int disable_f8 = 0;      // DISABLE_F8: no auto mode
    int disable_f9 = 0;      // DISABLE_F9: no skip mode
    int disable_caps = 0;    // DISABLE_CAPS: Caps Lock selects no mode
    int capture = 0;         // CAPTURE: the screen capture command
    std::string save_name = "R72SYS";       // save base name, at most 7 characters
    std::string config_file = "R72CFG.SAW"; // configuration file name
};

SaveSettings& save_settings();

// Reads the keys above from the environment file.
void save_settings_read();

// SAVENAME keeps its first 7 characters; CONFIGNAME is cut to 8
// characters, then at its first ".", and gets ".SAW".
std::string save_base_name_from(std::string_view savename);
std::string config_file_name_from(std::string_view configname);

// "%s%02d.SAV" of slot n (0..9 give 01..10; 98 is the quick slot, 99).
std::string slot_file_name(int slot);
// "%s98.SAW", the already-read data.
std::string read_data_file_name();

// The host path of `name` in the save folder: the name loses any drive and
// folder part. The folder is --save-dir, else the player's "SaveDir"
// setting, else a folder per game under the host's data folder (and then,
// while LOADSAVE is nonzero, the player is told once that the default
// folder is used).
std::filesystem::path save_path(std::string_view name);
std::filesystem::path save_folder();
// Forgets the folder chosen (tests).
void save_folder_forget();

// Reads a whole file of the save folder; false when it does not open.
bool save_file_read(const std::filesystem::path& path, std::string& bytes);
// Writes a whole file: a temporary file beside it, flushed and renamed
// over the old one, so a failed write leaves the previous file as it was.
// Creates the save folder when it is missing.
bool save_file_write(const std::filesystem::path& path, std::string_view bytes);

}  // namespace r72
