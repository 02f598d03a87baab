// The screen capture: the display page written as a 24-bit BMP file whose
// name the player confirms in a file dialog, numbered by the player's
// setting "CaptureCount".
#pragma once

#include <string>

namespace r72 {

// The proposed file name: "%s%02d.bmp" with the capture base name (the
// save base name; "無題" before one is set) and the counter.
std::string capture_proposal();
// 0 written, 1 cancelled or failed (an 8-bit display page is refused with
// its message).
int screen_capture();

}  // namespace r72
