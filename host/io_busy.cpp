#include "host/io_busy.h"

#include <atomic>

namespace r72 {

namespace {
// The counter starts at -1: the enter that brings it to 0 raises the hold
// flag, the leave that brings it below 0 lowers it.
std::atomic<int> busy_counter{-1};
std::atomic<int> hold_flag{0};
}  // namespace

void io_busy_enter()
{
    if (++busy_counter == 0)
        hold_flag.exchange(1);
}

void io_busy_leave()
{
    if (--busy_counter < 0)
        hold_flag.exchange(0);
}

bool io_busy_held() { return hold_flag.load() != 0; }

int timer_hold_exchange(int value) { return hold_flag.exchange(value); }

}  // namespace r72
