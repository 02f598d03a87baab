// Setting the desktop's wallpaper through the desktop's own setting: GNOME
// and its relatives through gsettings, others through the freedesktop
// wallpaper portal. Headless runs never touch the desktop.
#pragma once

#include <filesystem>

namespace r72 {

// Sets `picture` (a host path) as the wallpaper, tiled or centred. False
// when no desktop setting was reachable or it refused.
bool desktop_wallpaper_set(const std::filesystem::path& picture, bool tile);

}  // namespace r72
