// The window's hook chains and the message pumps.
//
// The window procedure owns almost nothing: every subsystem that needs
// window messages registers a window hook, and each message is offered to
// all of them. There is no central message loop either: every waiting
// command pumps messages itself through msg_pump or the timed waits, and
// the pump runs the idle hooks when it keeps finding nothing to do.
#pragma once

#include <cstdint>

#include "host/window_message.h"

namespace r72 {

// A window hook sees every message; a nonzero return claims it.
using WindowHook = int (*)(const WindowMessage& message);
using IdleHook = void (*)();
using PumpHook = void (*)();

constexpr int window_hook_capacity = 80;
constexpr int idle_hook_capacity = 80;
// The idle hooks run on this many-plus-one consecutive empty pumps.
constexpr int idle_pump_threshold = 256;

// 0 when added; 1 when already present or the table is full (the latter
// after "AddWndPorc OverFlow!!!").
int AddWndPorc(WindowHook hook);
// Removes the hook; later hooks move forward, keeping their order.
void RemoveWndPorc(WindowHook hook);
// The value the window procedure returns for a claimed message.
void wndproc_set_result(int64_t value);

// 0 when added; 1 when already present or the table is full ("AddIdolPorc
// OverFlow!!!").
int AddIdolPorc(IdleHook hook);
// 0 when found (the entry is emptied, others stay), else 1.
int RemoveIdolPorc(IdleHook hook);
void run_idle_hooks();

void set_pre_pump_hook(PumpHook hook);
// Runs whenever a pump finds the queue empty (painting what was invalidated).
void set_paint_hook(PumpHook hook);

// The settle hook runs before anything outside the running command could
// look at the pages: before a message reaches the window hooks, before the
// idle hooks, and when the engine ends. A transition nobody sees keeps its
// steps undrawn until then (see graphics/transition_pacing.h).
// Several may be set (a transition's steps, the sprites' compositions);
// each is set at most once and they run in the order set.
void add_settle_hook(PumpHook hook);
void remove_settle_hook(PumpHook hook);
void run_settle_hook();

// Offers a message to the window hooks, then to the default processing;
// returns what the window procedure returns.
int64_t window_dispatch(const WindowMessage& message);

// Handles every waiting message without blocking; counts empty pumps and
// runs the idle hooks on the 257th empty one in a row.
void msg_pump();
// Waits for one message and handles it.
void msg_wait_one();

// True when a message is waiting (it stays in the queue).
bool msg_waiting();

// Posts the quit message; the next pump ends the engine with `code`.
void post_quit(int code);

// Window timers: a timer message with `id` every `period_ms` until killed.
void window_timer_set(uint32_t id, uint32_t period_ms);
void window_timer_kill(uint32_t id);

// Empties the hook tables and timers (a fresh engine in tests).
void message_pump_reset();

// The number of consecutive empty pumps so far.
int empty_pump_count();

}  // namespace r72
