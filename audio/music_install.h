// The music and voice layer's start, links and resets, called by the
// engine's start-up.
#pragma once

#include <cstdint>

namespace r72 {

// After the sound output started: the MIDI and CD workers, the devices
// that the sound output provides, and the player's Music setting (checked
// against what the machine can play, then applied).
void music_start_up();
// The script codes, and what the music and the voices need of the script
// engine and the sound output. (The message window's voice hooks are
// joined by the composition root.)
void music_install();
// The per-game reset: the pending voice, the lip-sync target and the
// voice; the music stops.
void music_reset();
// Before each game of the main loop: the music stops and, for MIDI, the
// General MIDI reset plays.
void music_new_game();

}  // namespace r72
