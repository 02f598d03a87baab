#include "host/settings_store.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "host/atomic_file.h"
#include "host/decimal_value.h"
#include "host/file_stamp.h"
#include "host/ini_file.h"
#include "host/platform.h"

namespace r72 {

namespace {

SettingsKey current_key = default_settings_key;

constexpr size_t value_limit = 256;

bool same_name(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A name from the environment file as a single file name: separators and
// control bytes become "_", and "." or ".." cannot climb out of the folder.
std::string plain_file_name(std::string_view name)
{
    std::string out;
    for (char c : name)
        out += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (out.empty() || out == "." || out == "..")
        out = default_settings_key.ini_name;
    return out;
}

// A section name that the INI text can hold.
std::string plain_section_name(std::string_view name)
{
    std::string out;
    for (char c : name)
        out += (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return out.empty() ? default_settings_key.section : out;
}

std::filesystem::path config_folder()
{
    return host_installed() ? host().paths.config_dir : std::filesystem::path();
}

// The settings files are read from memory while their stamps stay, and a
// value set to what it was writes nothing (atomic_file_read and
// atomic_file_write): the sample game's play-through opened its settings
// file 79 times.
bool read_text(const std::filesystem::path& path, std::string& text) { return atomic_file_read(path, text); }

// The config folder's names, listed again when the folder changes.
StampedCache<std::vector<std::string>> folder_names;

std::vector<std::string> list_names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// The text of the INI file holding `key`: the file of that very name when
// it reads (one look at the disk), else the one its folder lists under
// another case.
bool read_settings(const SettingsKey& key, std::string& text)
{
    const std::filesystem::path exact = config_folder() / plain_file_name(key.ini_name);
    if (read_text(exact, text))
        return true;
    const std::filesystem::path path = settings_file(key);
    return path != exact && read_text(path, text);
}

int write_value(const SettingsKey& key, std::string_view name, std::string_view text, bool durable)
{
    if (config_folder().empty())
        return -1;
    std::error_code error;
    if (!file_stamp(config_folder()))
        std::filesystem::create_directories(config_folder(), error);
    const std::filesystem::path path = settings_file(key);
    std::string old_text;
    read_text(path, old_text);
    IniFile file(old_text);
    file.set(plain_section_name(key.section), name, text);
    return atomic_file_write(path, file.text(), durable) ? 0 : -1;
}

std::string cut(std::string_view text, size_t size)
{
    const size_t keep = std::min({text.size(), size ? size - 1 : 0, value_limit - 1});
    return std::string(text.substr(0, keep));
}

}  // namespace

void settings_use_key(std::string_view ini_name, std::string_view section)
{
    current_key.ini_name = ini_name.empty() ? default_settings_key.ini_name : std::string(ini_name);
    current_key.section = section.empty() ? default_settings_key.section : std::string(section);
}

const SettingsKey& settings_key() { return current_key; }

std::filesystem::path settings_file(const SettingsKey& key)
{
    const std::filesystem::path folder = config_folder();
    const std::string name = plain_file_name(key.ini_name);
    if (file_stamp(folder / name))
        return folder / name;
    const std::optional<FileStamp> stamp = file_stamp(folder);
    if (!stamp)
        return folder / name;
    for (const std::string& entry : *folder_names.get(folder, *stamp, list_names))
        if (same_name(entry, name))
            return folder / entry;
    return folder / name;
}

int settings_get_string(const SettingsKey& key, std::string_view name, std::string_view fallback, std::string& out,
                        size_t size)
{
    std::string text, value;
    if (!config_folder().empty() && read_settings(key, text) &&
        IniFile(text).get(plain_section_name(key.section), name, value) == IniLookup::string) {
        out = cut(value, size);
        return 0;
    }
    out = cut(fallback, size);
    return -1;
}

int settings_get_string(std::string_view name, std::string_view fallback, std::string& out, size_t size)
{
    return settings_get_string(current_key, name, fallback, out, size);
}

int settings_get_int(const SettingsKey& key, std::string_view name, int fallback)
{
    std::string text;
    settings_get_string(key, name, std::to_string(fallback), text);
    return decimal_value(text);
}

int settings_get_int(std::string_view name, int fallback) { return settings_get_int(current_key, name, fallback); }

int settings_set(const SettingsKey& key, std::string_view name, std::string_view text)
{
    return write_value(key, name, text, false);
}

int settings_set(std::string_view name, std::string_view text) { return settings_set(current_key, name, text); }

int settings_set_flush(const SettingsKey& key, std::string_view name, std::string_view text)
{
    return write_value(key, name, text, true);
}

int settings_set_flush(std::string_view name, std::string_view text)
{
    return settings_set_flush(current_key, name, text);
}

}  // namespace r72
