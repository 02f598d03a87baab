// The end of the process. Every way out of the engine goes through
// engine_exit, which runs the end handlers that the subsystems registered
// and then ends the run with an exit code.
#pragma once

namespace r72 {

using EndHandler = void (*)();

constexpr int end_handler_capacity = 80;

// Registers `handler` in the first empty entry (moving it there if it was
// registered already). A full table shows "AddSystemEnd OverFlow!!" and the
// handler is not registered.
void AddSystemEnd(EndHandler handler);
// Empties the handler's entry and moves the later entries forward.
void RemoveSystemEnd(EndHandler handler);

// The message pump that engine_exit turns before each handler and once
// after the last, so that windows and devices see their last messages.
// Null (the default) pumps nothing.
void engine_exit_set_pump(EndHandler pump);

// Thrown by engine_exit after the end handlers ran; the engine binary's
// main catches it and returns `code` from the process. Code between the
// engine and main must let it pass.
struct EngineExit {
    int code;
};

// Runs the end handlers from the last entry to the first, pumping messages
// before each and once more after the last, then ends the run with `code`.
[[noreturn]] void engine_exit(int code);

// Forgets every end handler and the pump (used when a test installs a
// fresh engine).
void end_handlers_clear();

}  // namespace r72
