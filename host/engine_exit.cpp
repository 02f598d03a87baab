#include "host/engine_exit.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/boxes.h"
#include "host/message_pump.h"

namespace r72 {

namespace {

std::array<EndHandler, end_handler_capacity> end_handlers{};
EndHandler pump = nullptr;
bool exiting = false;

// Runs one step of the ending. A step that asks to end the engine again
// (a quit message still queued, a failing device shutdown) changes
// nothing: the ending already under way goes on with its code.
void run_step(EndHandler step)
{
    if (!step)
        return;
    try {
        step();
    } catch (const EngineExit&) {
    }
}

}  // namespace

void RemoveSystemEnd(EndHandler handler)
{
    const auto found = std::find(end_handlers.begin(), end_handlers.end(), handler);
    if (handler == nullptr || found == end_handlers.end())
        return;
    std::move(found + 1, end_handlers.end(), found);
    end_handlers.back() = nullptr;
}

void engine_exit_set_pump(EndHandler handler) { pump = handler; }

void AddSystemEnd(EndHandler handler)
{
    RemoveSystemEnd(handler);
    for (auto& entry : end_handlers) {
        if (entry == nullptr) {
            entry = handler;
            return;
        }
    }
    info_box("AddSystemEnd OverFlow!!");
}

void end_handlers_clear()
{
    end_handlers.fill(nullptr);
    pump = nullptr;
    exiting = false;
}

void engine_exit(int code)
{
    // Asked again from inside the ending: leave to the ending under way.
    if (exiting)
        throw EngineExit{code};
    exiting = true;
    // The end handlers (state dump, saves) see the pages as drawn.
    run_settle_hook();
    for (auto it = end_handlers.rbegin(); it != end_handlers.rend(); ++it) {
        EndHandler handler = *it;
        if (handler) {
            run_step(pump);
            *it = nullptr;
            run_step(handler);
        }
    }
    run_step(pump);
    exiting = false;
    std::fflush(stdout);
    std::fflush(stderr);
    throw EngineExit{code};
}

}  // namespace r72
