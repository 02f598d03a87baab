// The 5 ms timer and its V-callbacks, the engine clock, and the waits that
// pump messages until a number of timer ticks has passed.
//
// The timer runs on a thread of its own (on the virtual clock of a headless
// run it runs as the clock moves). It only runs the short V-callbacks: the
// wake-up of timed waits and the joystick poll. It talks to the main thread
// only by posting the private message 0x1403, and skips its tick while the
// hold flag is up (a file operation or stream decode is running, or the
// callback table is being changed).
#pragma once

#include <cstdint>

namespace r72 {

using VCallback = void (*)();

constexpr int vcallback_capacity = 16;
constexpr uint32_t timer_period_ms = 5;
// The private message that ends a wait.
constexpr uint32_t wait_wake_message = 0x1403;
// The window timer that backs up a wait's wake-up.
constexpr uint32_t wait_backup_timer_id = 0x10001;

// Starts the 5 ms timer (at engine start) and registers timer_stop as an
// end handler. Returns 0; when no periodic timer can be made, shows
// "タイマーの所得に失敗しました" and ends the engine with code 1.
int timer_start();
void timer_stop();

// 0 when added; 1 when null or already present; 2 when the table is full
// (after "CreateVCallBack OverFlow!!").
int CreateVCallBack(VCallback callback);
// 0 when it was in the table, else 1; the table closes the gap.
int RemoveVCallBack(VCallback callback);

// Ticks that ran since the start.
int32_t timer_tick_count();

// One turn of the timer thread (called by the timer; public for tests).
void timer_tick();

// Milliseconds of the engine clock: the host clock, or during a video
// capture the capture's synthetic 29.97 frames-per-second clock.
uint32_t engine_clock();
// engine_clock for waiting loops; during a capture every 4th call advances
// the capture by one frame.
uint32_t clock_tick();
// Adds `ms` to the capture's accumulator (a frame per 1000/29.97 ms);
// without a capture just the host clock.
uint32_t clock_advance(uint32_t ms);
// Waits `ms` milliseconds without pumping messages (short device waits).
void spin_wait(uint32_t ms);

// Video capture hooks: while a capture runs, the clock is synthetic and
// `advance_frame` is called for each new frame.
void clock_capture_begin(uint32_t start_ms, void (*advance_frame)());
void clock_capture_end();
bool clock_capture_running();

// Pumps messages until `ticks` timer ticks have passed (ticks <= 0: one
// msg_pump). The idle hooks run about every 4 ticks meanwhile.
void wait_ticks(int ticks);
// Handles at least one message (waking after at most ticks + 4 ticks) and
// returns once the queue is empty (ticks <= 0: one msg_pump).
void pump_wait(int ticks);

// Forgets the callbacks and counters (a fresh engine in tests).
void timer_reset();

}  // namespace r72
