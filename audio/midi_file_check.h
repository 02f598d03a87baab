// A check of a standard MIDI file before the synthesiser takes it: the
// header, every chunk length, every event of every track. A file that
// fails it is not played (the synthesiser's own reader is not meant for
// hostile input).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace r72 {

struct MidiFileInfo {
    int format = 0;
    int tracks = 0;     // track chunks found
    int division = 0;   // ticks per quarter note (negative: SMPTE)
    int64_t events = 0; // events in all tracks
};

// Empty when `data` is a well-formed standard MIDI file, else what is
// wrong ("track 2: running status before any status byte"). `info`, when
// given, receives what was read.
std::string midi_file_check(std::span<const uint8_t> data, MidiFileInfo* info = nullptr);

}  // namespace r72
