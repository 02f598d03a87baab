// Time for the engine: a millisecond clock, sleeping, and the periodic
// timer whose callbacks run on a thread of their own.
#pragma once

#include <cstdint>
#include <functional>

namespace r72 {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; wraps like a 32-bit counter.
    virtual uint32_t milliseconds() = 0;
    virtual void sleep(uint32_t ms) = 0;

    // Starts calling `tick` every `period_ms` until stop_timer. With a real
    // clock the calls come from a timer thread; with a virtual clock they
    // come from the thread that moves the clock, in time order.
    virtual bool start_timer(uint32_t period_ms, std::function<void()> tick) = 0;
    virtual void stop_timer() = 0;
};

}  // namespace r72
