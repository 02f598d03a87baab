// The script statements that draw on pages, and the sprite layer joined to
// the script engine: its callbacks, the unwind, the idle step's animation
// and the reports of the video pages.
#pragma once

namespace r72 {

// Installs the statement codes 0x2007 to 0x200e, 0x2022 and 0x2033 to
// 0x2035, and the sprite layer's links to the interpreter.
void drawing_statements_install();

}  // namespace r72
