// One engine per game folder: an advisory lock held for the whole run.
#pragma once

#include <filesystem>

namespace r72 {

// Takes the lock of `game_dir` (a lock file in $XDG_RUNTIME_DIR, else the
// temporary folder, named after the folder's canonical path). False when
// another process holds it. The lock ends with the process.
bool single_instance_acquire(const std::filesystem::path& game_dir);

// The lock file used for `game_dir`.
std::filesystem::path single_instance_lock_path(const std::filesystem::path& game_dir);

}  // namespace r72
