// Finding font files on the system (fontconfig): the file that stands in
// for a face the game asks for, and any installed face that covers
// Japanese when the wanted one is missing. Answers are kept in a cache file
// (see font_file_cache.h) while the fonts and fontconfig's configuration
// stay as they were.
#pragma once

#include <cstdint>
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

// Forgets the answers read from the cache file: the next question reads
// it again.
void font_files_forget();
// How many questions went to fontconfig since start (the cache misses).
int64_t font_files_fontconfig_questions();

}  // namespace r72
