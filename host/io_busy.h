// The busy bracket around file operations and stream decoding: while any
// bracket is open the 5 ms timer skips its callbacks, so a timer callback
// never reads a file in the middle of another read.
#pragma once

namespace r72 {

// Nested brackets hold the timer until the outermost one ends.
void io_busy_enter();
void io_busy_leave();

// True while a bracket is open (the timer's hold flag).
bool io_busy_held();

// Sets the hold flag to `value` directly and returns its previous value
// (used while the timer's callback table changes).
int timer_hold_exchange(int value);

// RAII form for C++ callers.
struct IoBusy {
    IoBusy() { io_busy_enter(); }
    ~IoBusy() { io_busy_leave(); }
    IoBusy(const IoBusy&) = delete;
    IoBusy& operator=(const IoBusy&) = delete;
};

}  // namespace r72
