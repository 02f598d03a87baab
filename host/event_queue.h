// The engine's message queue. Backends translate platform events into
// window messages here; any thread may post private messages.
#pragma once

#include <cstdint>

#include "host/window_message.h"

namespace r72 {

class EventQueue {
public:
    virtual ~EventQueue() = default;

    // Takes the next message without waiting; false when there is none.
    virtual bool poll(WindowMessage& out) = 0;
    // Waits at most `timeout_ms` for the next message; false on time-out.
    virtual bool wait(WindowMessage& out, uint32_t timeout_ms) = 0;
    // Adds a message at the end of the queue. Safe from any thread.
    virtual void post(const WindowMessage& message) = 0;
};

}  // namespace r72
