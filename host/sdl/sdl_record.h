// Recording a play in the window. The recorded run keeps the window but
// runs the engine on the virtual clock of a headless run, held back to the
// wall clock: the clock moves only when the engine waits or sleeps, the 5 ms
// timer ticks on the main thread at its own times, and each window event
// reaches the engine at the first look for input after the clock moved,
// stamped with that time and written to the record file at once. A
// headless run with the record as its input file then sees the same
// messages at the same clock readings.
#pragma once

#include <string>

#include "host/platform.h"

namespace r72 {

// Replaces the clock, the event queue, the input state, the controller and
// the sound output of a window platform by recording ones writing to
// `options.record_file`, and records the answers of its message boxes. False with `error` when the file cannot be made.
bool sdl_record_install(Platform& platform, std::string& error);

}  // namespace r72
