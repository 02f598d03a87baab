/*
 * Writes sound debug messages to stderr, printf-style with an "r72: sound: " prefix and a newline,
 * only in debug mode.
 */
#include "audio/sound_debug.h"

#include <cstdarg>
#include <cstdio>

#include "host/debug_mode.h"

namespace r72 {

void sound_debug(const char* format, ...)
{
    if (!debug_mode())
        return;
    std::va_list args;
    va_start(args, format);
    std::fputs("r72: sound: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

}  // namespace r72
