#include "host/engine_exit.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/boxes.h"

namespace r72 {

namespace {

std::array<EndHandler, end_handler_capacity> end_handlers{};
EndHandler pump = nullptr;
bool exiting = false;

void pump_messages()
{
    if (pump)
        pump();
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
    // A handler that itself ends the engine (a failing device shutdown)
    // must not run the table a second time.
    if (!exiting) {
        exiting = true;
        for (auto it = end_handlers.rbegin(); it != end_handlers.rend(); ++it) {
            EndHandler handler = *it;
            if (handler) {
                pump_messages();
                *it = nullptr;
                handler();
            }
        }
        pump_messages();
        exiting = false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    throw EngineExit{code};
}

}  // namespace r72
