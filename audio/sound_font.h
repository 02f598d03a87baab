// The General MIDI sound font that MIDI music is synthesised with.
#pragma once

#include <string>
#include <vector>

namespace r72 {

// The fonts tried, in order: the one the player named (a host path; empty:
// none), then the large and the small General MIDI fonts that Debian
// installs.
std::vector<std::string> sound_font_candidates(const std::string& player_named);

// The first candidate that is a readable file, or empty when there is none.
std::string sound_font_find(const std::string& player_named);

// Whether the file at `path` begins like a sound font the synthesiser
// takes: "RIFF", the chunk's size, then "sfbk" (SoundFont 2 and 3) or
// "DLS " (downloadable sounds). This is all FluidSynth checks before it
// takes a file for a font; what it would complain of when the file cannot
// be read that far goes to `complaint`, in its words (empty when the file
// reads but is of another kind).
bool sound_font_header_ok(const std::string& path, std::string& complaint);

}  // namespace r72
