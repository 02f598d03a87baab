#include "host/message_pump.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/timer.h"
#include "host/virtual_keys.h"

namespace r72 {

namespace {

std::array<WindowHook, window_hook_capacity> window_hooks{};
std::array<IdleHook, idle_hook_capacity> idle_hooks{};
PumpHook pre_pump_hook = nullptr;
PumpHook paint_hook = nullptr;
std::vector<PumpHook> settle_hooks;
int64_t claimed_result = 0;
int empty_pumps = 0;

struct WindowTimer {
    uint32_t id;
    uint32_t period;
    uint32_t due;
};
std::vector<WindowTimer> window_timers;

// A message taken from the queue to answer msg_waiting, handed out first.
std::optional<WindowMessage> lookahead;

bool next_waiting(WindowMessage& out)
{
    if (lookahead) {
        out = *lookahead;
        lookahead.reset();
        return true;
    }
    return host().events->poll(out);
}

uint32_t now() { return host().clock->milliseconds(); }

// Processing of messages no hook claimed, as the window system would do it:
// closing destroys the window (and so ends the run), Alt+F4 asks to close.
int64_t default_processing(const WindowMessage& message)
{
    if (message.id == wm::close)
        post_quit(0);
    else if (message.id == wm::sys_key_down && message.wparam == vk::f1 + 3)
        host().events->post({wm::close, 0, 0});
    return 0;
}

void handle(const WindowMessage& message)
{
    if (message.id == wm::quit)
        engine_exit(static_cast<int>(message.wparam));
    window_dispatch(message);
}

// The timer message of the earliest due window timer, if one is due.
bool take_due_timer(WindowMessage& out)
{
    if (window_timers.empty())
        return false;
    const uint32_t t = now();
    for (WindowTimer& timer : window_timers) {
        if (static_cast<int32_t>(t - timer.due) >= 0) {
            timer.due = t + timer.period;
            out = {wm::timer, timer.id, 0};
            return true;
        }
    }
    return false;
}

// Milliseconds until the next window timer is due (or `limit`).
uint32_t until_next_timer(uint32_t limit)
{
    const uint32_t t = now();
    for (const WindowTimer& timer : window_timers) {
        const int32_t left = static_cast<int32_t>(timer.due - t);
        limit = std::min<uint32_t>(limit, left > 0 ? static_cast<uint32_t>(left) : 0);
    }
    return limit;
}

}  // namespace

int AddWndPorc(WindowHook hook)
{
    if (std::find(window_hooks.begin(), window_hooks.end(), hook) != window_hooks.end())
        return 1;
    auto free = std::find(window_hooks.begin(), window_hooks.end(), nullptr);
    if (free == window_hooks.end()) {
        info_box("AddWndPorc OverFlow!!!");
        return 1;
    }
    *free = hook;
    return 0;
}

void RemoveWndPorc(WindowHook hook)
{
    auto end = std::remove(window_hooks.begin(), window_hooks.end(), hook);
    std::fill(end, window_hooks.end(), nullptr);
}

void wndproc_set_result(int64_t value) { claimed_result = value; }

int AddIdolPorc(IdleHook hook)
{
    if (std::find(idle_hooks.begin(), idle_hooks.end(), hook) != idle_hooks.end())
        return 1;
    auto free = std::find(idle_hooks.begin(), idle_hooks.end(), nullptr);
    if (free == idle_hooks.end()) {
        info_box("AddIdolPorc OverFlow!!!");
        return 1;
    }
    *free = hook;
    return 0;
}

int RemoveIdolPorc(IdleHook hook)
{
    auto found = std::find(idle_hooks.begin(), idle_hooks.end(), hook);
    if (found == idle_hooks.end() || hook == nullptr)
        return 1;
    *found = nullptr;
    return 0;
}

void run_idle_hooks()
{
    run_settle_hook();
    for (IdleHook hook : idle_hooks)
        if (hook)
            hook();
}

void set_pre_pump_hook(PumpHook hook) { pre_pump_hook = hook; }
void set_paint_hook(PumpHook hook) { paint_hook = hook; }
void add_settle_hook(PumpHook hook)
{
    if (std::find(settle_hooks.begin(), settle_hooks.end(), hook) == settle_hooks.end())
        settle_hooks.push_back(hook);
}

void remove_settle_hook(PumpHook hook) { std::erase(settle_hooks, hook); }

void run_settle_hook()
{
    // A copy: a hook may remove itself (or set another) while it runs.
    if (settle_hooks.empty())
        return;
    const std::vector<PumpHook> hooks = settle_hooks;
    for (PumpHook hook : hooks)
        hook();
}

int64_t window_dispatch(const WindowMessage& message)
{
    // The wake-up of a timed wait, about one per waiting turn, asks no hook
    // to look at the pages (none handles it): settling there would draw
    // every put-off step after all.
    if (message.id != wait_wake_message)
        run_settle_hook();
    claimed_result = 0;
    int claimed = 0;
    // A hook may remove itself or others while it runs: walk a copy.
    const auto hooks = window_hooks;
    for (WindowHook hook : hooks) {
        if (!hook)
            break;
        claimed |= hook(message);
    }
    return claimed ? claimed_result : default_processing(message);
}

void msg_pump()
{
    if (pre_pump_hook)
        pre_pump_hook();
    bool handled = false;
    WindowMessage message;
    while (next_waiting(message) || take_due_timer(message)) {
        handle(message);
        handled = true;
    }
    if (paint_hook)
        paint_hook();
    if (handled) {
        empty_pumps = 0;
        return;
    }
    if (++empty_pumps > idle_pump_threshold) {
        run_idle_hooks();
        empty_pumps = 0;
    }
}

void msg_wait_one()
{
    if (pre_pump_hook)
        pre_pump_hook();
    WindowMessage message;
    for (;;) {
        if (next_waiting(message) || take_due_timer(message))
            break;
        if (paint_hook)
            paint_hook();
        // Without window timers the wait is open-ended; it is cut into
        // slices so that a timer set meanwhile is not missed.
        if (host().events->wait(message, until_next_timer(100)))
            break;
    }
    handle(message);
}

bool msg_waiting()
{
    if (lookahead)
        return true;
    WindowMessage message;
    if (!host().events->poll(message))
        return false;
    lookahead = message;
    return true;
}

void post_quit(int code) { host().events->post({wm::quit, static_cast<uint64_t>(code), 0}); }

void window_timer_set(uint32_t id, uint32_t period_ms)
{
    window_timer_kill(id);
    window_timers.push_back({id, std::max<uint32_t>(period_ms, 1), now() + std::max<uint32_t>(period_ms, 1)});
}

void window_timer_kill(uint32_t id)
{
    std::erase_if(window_timers, [id](const WindowTimer& timer) { return timer.id == id; });
}

void message_pump_reset()
{
    window_hooks.fill(nullptr);
    idle_hooks.fill(nullptr);
    pre_pump_hook = nullptr;
    paint_hook = nullptr;
    settle_hooks.clear();
    empty_pumps = 0;
    window_timers.clear();
    lookahead.reset();
}

int empty_pump_count() { return empty_pumps; }

}  // namespace r72
