// The player's settings: a per-user store of string values, one per
// setting, under a key named by two names, an INI file name and a section
// name. The key lives as the section of that INI file in the host's config
// folder (host().paths.config_dir), so the settings of Software\GAME.INI\SEC
// are the values of section [SEC] in <config>/GAME.INI. Every write replaces
// the file atomically, so a crash leaves either the old or the new file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace r72 {

struct SettingsKey {
    std::string ini_name;
    std::string section;
};

// The default key of the player's settings, before the environment file
// names another one.
inline const SettingsKey default_settings_key{"MORVELJP.INI", "R72SYS_SEC"};
// The fixed key of the debug switches.
inline const SettingsKey debug_settings_key{"MORVELJP.INI", "DEBUGMODE"};

// Remembers the key of the player's settings (read once from the
// environment file at start). Empty names keep the default names.
void settings_use_key(std::string_view ini_name, std::string_view section);
const SettingsKey& settings_key();

// The INI file holding `key`: a file of that name in the config folder,
// matched without regard to case; a name that is not a plain file name is
// reduced to one.
std::filesystem::path settings_file(const SettingsKey& key);

// Reads the string value `name` into `out`, cut to size - 1 bytes (at most
// 255). Returns 0 when found; -1 with `out` set to the default (cut the same
// way) when the value is missing, is not a string, or the store cannot be
// read.
int settings_get_string(std::string_view name, std::string_view fallback, std::string& out, size_t size = 256);
int settings_get_string(const SettingsKey& key, std::string_view name, std::string_view fallback, std::string& out,
                        size_t size = 256);

// The value as a decimal number (leading blanks, a sign, the leading
// digits; 0 without digits); `fallback` when it cannot be read.
int settings_get_int(std::string_view name, int fallback);
int settings_get_int(const SettingsKey& key, std::string_view name, int fallback);

// Writes a string value. 0 on success, -1 when the store cannot be written
// (not reported). The flush variant also forces the file to the disk
// before it returns.
int settings_set(std::string_view name, std::string_view text);
int settings_set(const SettingsKey& key, std::string_view name, std::string_view text);
int settings_set_flush(std::string_view name, std::string_view text);
int settings_set_flush(const SettingsKey& key, std::string_view name, std::string_view text);

// Holds the values written while it lives and writes each settings file
// they change once, at its end, forced to the disk when any of the writes
// asked for that: the values of a group reach the disk together, and a
// group of seven values costs one write instead of seven. Reads inside the
// group see its values. The setters return 0 inside a group; a file that
// cannot be written at the end keeps its old values. Groups nest; the
// outermost one writes.
class SettingsWriteGroup {
public:
    SettingsWriteGroup();
    ~SettingsWriteGroup();
    SettingsWriteGroup(const SettingsWriteGroup&) = delete;
    SettingsWriteGroup& operator=(const SettingsWriteGroup&) = delete;
};

}  // namespace r72
