// The script codes of the input layer.
#pragma once

namespace r72 {

// Installs 0x131a (click repeat guard), 0x1332 to 0x1335 (gestures) and the
// value code 0x100b (the last input came from a key).
void input_codes_install();

}  // namespace r72
