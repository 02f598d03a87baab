// The file names each music device plays for a music name.
#pragma once

#include <string>
#include <string_view>

namespace r72 {

// MIDI (type 0) and synthesised MIDI (type 3): optionally in "MUSIC\"; a
// name with a '.' gets the extension "mid" in place of its own, a name
// without one gets `variant` (the SC-88 "s", the DMCHG "d", or nothing)
// and ".mid".
std::string midi_file_name(std::string_view name, bool music_folder, std::string_view variant);

// The name with its extension (from the first '.') replaced by
// `extension`, or with ".extension" appended when it has none.
std::string music_name_with_ext(std::string_view name, std::string_view extension);

// A CD track's file in `folder` (no folder separator at its end):
// "CD\TRACK05.ogg".
std::string cd_track_file_name(std::string_view folder, int track, std::string_view extension);

}  // namespace r72
