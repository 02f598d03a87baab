// One line on standard error, in debug mode only: what the sound layer
// passed over (a missing or damaged file, a full table).
#pragma once

namespace r72 {

void sound_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace r72
