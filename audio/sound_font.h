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

}  // namespace r72
