// Standard MIDI files from a readable note list, for the sample game's
// music and for test fixtures.
//
// The list is lines of words ('#' starts a comment):
//   tempo 96                   quarter notes per minute (default 120)
//   part CHANNEL PROGRAM [VELOCITY [VOLUME]]   opens a new part (one
//                              track) on a channel (0-15, 9 = drums) with a
//                              General MIDI program (0-127), a velocity
//                              (0-127, default 90) and a channel volume
//                              (0-127, controller 7; without it the
//                              synthesiser's default of 100)
//   C4:4 E4 G4:8. R:2 C4+E4+G4:1   notes of the current part: a pitch
//                              (C D E F G A B, then # or b, then the
//                              octave; C4 is middle C), R for a rest, or
//                              pitches joined by '+' for a chord; after
//                              ':' the length as a note value (1 whole,
//                              2 half, 4 quarter, 8, 16, 32), '.' dotted.
//                              A note without a length keeps the last one.
// Every part starts at the beginning; the piece lasts as long as its
// longest part, so a loop comes round in time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72::tool {

// The MIDI file (format 1, 480 ticks per quarter note), or an empty vector
// with `error` set to "line N: what".
std::vector<uint8_t> midi_from_notes(std::string_view text, std::string& error);

}  // namespace r72::tool
