// The value functions that answer from the host and the game files: the
// external programs, the font setting and the install level.
#pragma once

namespace r72 {

void host_value_functions_install();

}  // namespace r72
