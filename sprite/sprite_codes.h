// The sprite statements of scripts, and the sprite layer joined to the
// script engine: its draw and move callbacks, the unwind and the idle
// step's animation.
#pragma once

namespace r72 {

// Installs 0x1606 (create), 0x1607 (release) and 0x1609 (move), and the
// sprite layer's links to the interpreter.
void sprite_codes_install();

}  // namespace r72
