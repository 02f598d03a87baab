// The sprite statements and value functions of scripts, and the sprite
// layer joined to the script engine: its draw and move callbacks, the
// unwind, the waiting loop of sprite_move_wait and the idle step's
// animation.
#pragma once

namespace r72 {

// Installs the statements 0x1603 to 0x1618 (without the sprite buttons),
// the values 0x1605, 0x160F, 0x1610 and 0x1613, and the sprite layer's
// links to the interpreter.
void sprite_codes_install();

}  // namespace r72
