/*
 * Installs an Xlib I/O error handler that prints one line to stderr and ends at once through
 * _Exit(1).
 */
#include "host/sdl/display_lost.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace r72 {

namespace {

int display_lost(Display*)
{
    std::fputs("r72: the connection to the display was lost; the game ends\n", stderr);
    std::_Exit(1);
}

}  // namespace

void display_lost_handler_install() { XSetIOErrorHandler(display_lost); }

}  // namespace r72
