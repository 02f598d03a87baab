// The music devices of this platform and what the music state needs of the
// engine, installed into music_services():
// - MIDI (types 0 and 3): FluidSynth on the MIDI worker thread, rendered by
//   the mixer on the music channel;
// - CD audio (type 1): track files decoded on the CD worker thread;
// - the files, the environment, the player's settings, the clock, boxes.
// The music stream (type 2), the sound effect of type 99 and the music
// volume belong to the sound output and are filled in by its owner.
#pragma once

#include <cstdint>

namespace r72 {

// Starts both workers and fills music_services(). The sound font is the
// one the player named (setting "SoundFont"), else an installed General
// MIDI font.
void music_devices_start();
// Stops both workers (at most 5 s each) and frees the mixer's voices.
void music_devices_stop();

// Applies a music volume (hundredths of a decibel) to the device in use:
// the synthesiser gets it as it is for MIDI and 750 lower for the
// synthesised type, CD audio as it is. (The music stream takes its volume
// from the sound output itself.) Returns false when the device in use is
// none of these.
bool music_devices_set_volume(int32_t volume);

// The sound font found at start (empty: none).
const char* music_sound_font();

}  // namespace r72
