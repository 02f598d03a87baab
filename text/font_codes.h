// The script codes that read the player's font choice.
#pragma once

namespace r72 {

// Installs the value code 0x1219 (the font setting).
void font_codes_install();

}  // namespace r72
