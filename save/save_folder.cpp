/*
 * Holds the persistence settings read from the environment file and builds the save, configuration
 * and read-data file names from them. The save folder is chosen on first use and cached until
 * save_folder_forget. Every file read or write goes through save_file_read or save_file_write,
 * which hold an IoBusy guard while they call the atomic file helpers.
 */
#include "save/save_folder.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include "host/atomic_file.h"
#include "host/boxes.h"
#include "host/io_busy.h"
#include "host/platform.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "resource/environment.h"

namespace r72 {

namespace {

namespace fs = std::filesystem;

SaveSettings settings;
std::optional<fs::path> folder;

// The default passed to the settings lookup, so an unset "SaveDir" can be told apart from one that
// is set.
constexpr std::string_view missing_setting = "(null)";

fs::path choose_folder()
{
    // The order is: the command-line save_dir, then the stored SaveDir, then a folder named after
    // the current directory under the host's data folder.
    const Options& options = host().options;
    if (!options.save_dir.empty())
        return options.save_dir;
    std::string setting;
    settings_get_string("SaveDir", missing_setting, setting);
    if (!setting.empty() && setting != missing_setting)
        return setting;
    // Because the folder is cached, the notice shows once per chosen folder, and only while
    // LOADSAVE is nonzero.
    if (settings.load_save)
        error_box(utf8_to_sjis("データ保存にシステムドライブを使用します。"));
    std::string game = fs::current_path().filename().string();
    // A current path with no filename part uses "game".
    if (game.empty())
        game = "game";
    return host().paths.data_dir / game;
}

// Everything after the last ":" and the last "\" (or "/").
std::string_view plain_name(std::string_view name)
{
    // For example, "C:\\SAVE\\R72SYS01.SAV" gives "R72SYS01.SAV"; a name with no separator is
    // returned whole.
    const size_t cut = name.find_last_of(":\\/");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace

SaveSettings& save_settings() { return settings; }

void save_settings_read()
{
    settings.load_save = env_get_int("LOADSAVE", 0);
    settings.asave_disable = env_get_int("ASAVE_DISABLE", 0);
    settings.use_quick_key = env_get_int("USEQUICKKEY", 0);
    settings.menu_loadsave = env_get_int("MENU_LOADSAVE", 0);
    settings.disable_f5 = env_get_int("DISABLE_F5", 0);
    settings.disable_f8 = env_get_int("DISABLE_F8", 0);
    settings.disable_f9 = env_get_int("DISABLE_F9", 0);
    settings.disable_caps = env_get_int("DISABLE_CAPS", 0);
    settings.capture = env_get_int("CAPTURE", 0);
    settings.save_name = save_base_name_from(env_get_string_default("SAVENAME", "R72SYS"));
    settings.config_file = config_file_name_from(env_get_string_default("CONFIGNAME", "R72CFG"));
}

std::string save_base_name_from(std::string_view savename) { return std::string(savename.substr(0, 7)); }

std::string config_file_name_from(std::string_view configname)
{
    std::string_view name = configname.substr(0, 8);
    // "MYCONFIG.INI" is cut to "MYCONFIG" and becomes "MYCONFIG.SAW"; "AB.CD" becomes "AB.SAW"; a
    // name with no '.' is kept whole.
    name = name.substr(0, name.find('.'));
    return std::string(name) + ".SAW";
}

std::string slot_file_name(int slot)
{
    char number[16];
    // The file number is the slot plus one: slot 0 writes "01.SAV", slot 98 "99.SAV", and slot 99
    // "100.SAV".
    std::snprintf(number, sizeof number, "%02d.SAV", slot + 1);
    return settings.save_name + number;
}

std::string read_data_file_name() { return settings.save_name + "98.SAW"; }

fs::path save_folder()
{
    if (!folder)
        folder = choose_folder();
    return *folder;
}

void save_folder_forget() { folder.reset(); }

fs::path save_path(std::string_view name)
{
    return save_folder() / std::string(plain_name(name));
}

bool save_file_read(const fs::path& path, std::string& bytes)
{
    IoBusy busy;
    return atomic_file_read(path, bytes);
}

bool save_file_write(const fs::path& path, std::string_view bytes)
{
    IoBusy busy;
    std::error_code error;
    // A missing parent folder is created. Errors there are ignored and show up as a failed write.
    if (path.has_parent_path() && !fs::is_directory(path.parent_path(), error))
        fs::create_directories(path.parent_path(), error);
    return atomic_file_write(path, bytes, true);
}

}  // namespace r72
