/*
 * Resolves the config and data folders: a non-empty override is used as given, and otherwise
 * xdg_folder builds the XDG path.
 */
#include "host/host_paths.h"

#include <cstdlib>

namespace r72 {

namespace {

// Takes the variable only when it holds an absolute path; otherwise joins HOME with the fallback,
// e.g. HOME=/home/u gives /home/u/.config/r72, or the temp directory when HOME is unset or empty.
std::filesystem::path xdg_folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return std::filesystem::path(value) / "r72";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    return base / fallback / "r72";
}

}  // namespace

HostPaths host_paths_resolve(const std::string& config_override, const std::string& data_override)
{
    HostPaths paths;
    paths.config_dir = config_override.empty() ? xdg_folder("XDG_CONFIG_HOME", ".config") : std::filesystem::path(config_override);
    paths.data_dir = data_override.empty() ? xdg_folder("XDG_DATA_HOME", ".local/share") : std::filesystem::path(data_override);
    return paths;
}

}  // namespace r72
