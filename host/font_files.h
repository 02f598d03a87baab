// Finding font files on the system (fontconfig): the file that stands in
// for a face the game asks for, and any installed face that covers
// Japanese when the wanted one is missing.
#pragma once

#include <string>
#include <string_view>

namespace r72 {

struct FontFile {
    std::string path;  // empty: nothing found
    int index = 0;     // face index inside a collection (.ttc)
};

// The installed file of a family (UTF-8, any of the names the face gives
// itself, such as "IPAGothic" or "IPAゴシック"), or an empty path.
FontFile font_file_for_family(std::string_view family_utf8);
// Any installed face that covers Japanese text (the preferred gothic or
// mincho style first), or an empty path.
FontFile font_file_any_japanese(bool mincho);

}  // namespace r72
