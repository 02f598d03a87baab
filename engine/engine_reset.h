// The per-game reset and the script engine's start-up state.
#pragma once

namespace r72 {

// Resets the interpreter's per-run state and every subsystem, then calls
// $cb_init of the file init (also statement code 0x1001).
void engine_reset();

// Empties the script cache and fills the state block with zeros and its
// magic, and copies it into the snapshot.
void script_engine_start();

}  // namespace r72
