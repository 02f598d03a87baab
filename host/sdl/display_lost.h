// What happens when the connection to the X display is lost under a
// running game.
#pragma once

namespace r72 {

// Xlib's own handler ends the process with exit() from whichever thread
// met the lost connection, so the destructors run while the other threads
// still use what they destroy (a crash instead of an end). This one says
// so and ends the process at once: saves and settings are always written
// whole, so none is left half-written.
void display_lost_handler_install();

}  // namespace r72
