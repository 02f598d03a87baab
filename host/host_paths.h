// Where the player's settings and saves live: the XDG config and data
// folders, unless the command line names others.
#pragma once

#include <filesystem>
#include <string>

namespace r72 {

struct HostPaths {
    std::filesystem::path config_dir;  // settings INI files
    std::filesystem::path data_dir;    // per-game save folders
};

// $XDG_CONFIG_HOME/r72 (else ~/.config/r72) and $XDG_DATA_HOME/r72 (else
// ~/.local/share/r72); a non-empty override replaces either.
HostPaths host_paths_resolve(const std::string& config_override, const std::string& data_override);

}  // namespace r72
