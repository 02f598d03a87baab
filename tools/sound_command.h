// r72tool sound: makes a WAV or Ogg Vorbis file from a description of
// tones and rests (see tools/sound_synth.h).
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

extern const char sound_summary[];
extern const char sound_usage[];
int sound_command(const std::vector<std::string>& args);

}  // namespace r72::tool
