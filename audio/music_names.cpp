/*
 * Builds the file names that music is opened by: a MIDI name with an optional folder and variant,
 * a name with its extension swapped, and a numbered CD track file.
 */
#include "audio/music_names.h"

#include <cstdio>

namespace r72 {

std::string music_name_with_ext(std::string_view name, std::string_view extension)
{
    // find gives npos when there is no '.', and substr(0, npos) keeps the whole name, so the
    // extension is appended.
    std::string result(name.substr(0, name.find('.')));
    result += '.';
    result += extension;
    return result;
}

std::string midi_file_name(std::string_view name, bool music_folder, std::string_view variant)
{
    std::string file = music_folder ? "MUSIC\\" : "";
    if (name.find('.') != std::string_view::npos) {
        file += music_name_with_ext(name, "mid");
    } else {
        file += name;
        file += variant;
        file += ".mid";
    }
    return file;
}

std::string cd_track_file_name(std::string_view folder, int track, std::string_view extension)
{
    char number[16];
    // %02d pads track 5 to "05"; larger numbers keep all their digits.
    std::snprintf(number, sizeof number, "%02d", track);
    std::string file(folder);
    file += "\\TRACK";
    file += number;
    file += '.';
    file += extension;
    return file;
}

}  // namespace r72
