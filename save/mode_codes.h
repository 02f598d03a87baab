// The script codes of the skip, read-skip and auto modes and of the
// already-read data.
#pragma once

namespace r72 {

// Installs 0x1107 to 0x110A and 0x1121 to 0x112D.
void mode_codes_install();

}  // namespace r72
