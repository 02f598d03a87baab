// The sound layer's start, links and per-game reset, called by the
// engine's start-up.
#pragma once

namespace r72 {

// With the host started: the output (full or fallback, as the player's
// setting says), the master level, the sound slots and their load-abort
// hook.
void sound_start_up();
// The script codes, and what the sound effects need of the script engine
// and the input layer.
void sound_install();
// The per-game part of engine_reset: the sound effect stops.
void sound_reset();

}  // namespace r72
