// Wallpaper: a picture of the game copied into the engine's wallpaper
// folder under a fresh numbered name (earlier copies are removed first) and
// set as the desktop's wallpaper where the desktop lets a program do so.
#pragma once

#include <filesystem>
#include <string_view>

namespace r72 {

// The folder that holds the copies: "wallpaper" in the host's data folder.
std::filesystem::path wallpaper_folder();

// Copies the picture named `path` (Shift-JIS; through the file layer) and
// sets it. 1 when the picture cannot be read (after the error box), else 0
// (a copy that fails is silent). Where the desktop cannot be set the copy
// stays and the engine says so once.
int wallpaper_set(std::string_view path_sjis, int tile);

// The copy's file name: the base name, the number (0 to 9999, four digits)
// and the source's extension with its dot.
std::string wallpaper_copy_name(std::string_view base_utf8, int number, std::string_view extension);
// True for a file name of an earlier copy: the base name, four characters,
// ".bmp" or ".jpg" (any case).
bool wallpaper_is_copy(std::string_view file_name_utf8, std::string_view base_utf8);

}  // namespace r72
