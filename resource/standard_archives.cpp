// The standard archives of a game, registered in two rounds around the
// loading of the environment file. The second round prefers copies in the
// save folder (an installed game), and the highest level among the copies
// found there is the install level that scripts read.
#include "resource/standard_archives.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "host/boxes.h"
#include "host/sjis.h"
#include "resource/archive.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

struct StandardArchive {
    const char* base_name;
    const char* archive;
    int level;
};

// clang-format off
constexpr StandardArchive standard_archives[] = {
    {"R72PAT",  "R72PAT.PAK",  0},
    {"R72FAST", "R72FAST.PAK", 0},
    {"R72SYS",  "R72SYS.PAK",  1},
    {"VOICE",   "VOICE.PAK",   2},
    {"VOICE2",  "VOICE2.PAK",  2},
    {"VOICE3",  "VOICE3.PAK",  2},
    {"STREAM",  "STREAM.PAK",  1},
};
// clang-format on
constexpr int startup_archive_count = 3;  // R72PAT, R72FAST, R72SYS

int level = 0;
std::vector<StartupCancelAction> cancel_actions;

bool folder_exists(const std::string& name)
{
    std::error_code error;
    const std::string path = disk_path_find(name);
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool file_opens(const std::string& name)
{
    return disk_file_readable(disk_path_find(name));
}

// The retry prompt while the game's own archives are being found: the game
// is probably not started from its disc.
int startup_open_failure(std::string_view path)
{
    const std::string text = utf8_to_sjis("ファイル[") + std::string(path) +
                             utf8_to_sjis("]が開けません\n製品CD-ROMから起動してください\nリトライしますか？");
    if (confirm_box(text)) return 1;
    for (const StartupCancelAction action : cancel_actions) action();
    return 0;
}

}  // namespace

void standard_archives_register_startup()
{
    file_set_open_failure_hook(startup_open_failure);
    for (int i = 0; i < startup_archive_count; ++i) {
        const StandardArchive& row = standard_archives[i];
        if (folder_exists(row.base_name))
            pak_register_folder(row.base_name);
        else if (file_opens(row.archive))
            pak_register(row.archive);
    }
}

void standard_archives_register()
{
    pak_clear();
    file_set_path_override_hook(save_folder_override);
    level = 0;
    const std::string& save_folder = file_save_folder();
    for (const StandardArchive& row : standard_archives) {
        const std::string saved = save_folder.empty() ? std::string() : save_folder + "/" + row.archive;
        if (!saved.empty() && file_opens(saved)) {
            pak_register(saved);
            level = std::max(level, row.level);
        } else if (folder_exists(row.base_name)) {
            pak_register_folder(row.base_name);
        } else if (file_opens(row.archive)) {
            pak_register(row.archive);
        }
    }
}

int install_level()
{
    return level;
}

void standard_archives_add_cancel_action(StartupCancelAction action)
{
    if (std::find(cancel_actions.begin(), cancel_actions.end(), action) == cancel_actions.end())
        cancel_actions.push_back(action);
}

}  // namespace r72
