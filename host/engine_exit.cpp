#include "host/engine_exit.h"

#include <array>
#include <cstdio>

#include "host/boxes.h"

namespace r72 {

namespace {

std::array<EndHandler, end_handler_capacity> end_handlers{};
bool exiting = false;

}  // namespace

void RemoveSystemEnd(EndHandler handler)
{
    for (auto& entry : end_handlers)
        if (entry == handler)
            entry = nullptr;
}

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
                *it = nullptr;
                handler();
            }
        }
        exiting = false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    throw EngineExit{code};
}

}  // namespace r72
