// r72tool midi: makes a standard MIDI file from a readable note list.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

extern const char midi_summary[];
extern const char midi_usage[];
int midi_command(const std::vector<std::string>& args);

}  // namespace r72::tool
