/*
 * Runs a periodic timer tick that counts itself and calls the registered V-callbacks in table
 * order, and keeps the engine clock and the waits that use that tick. timer_tick works on a copy
 * of the table, and it skips the tick when io_busy_held() is set or when another tick is still
 * running. The waits share a counter with wait_callback. Each tick lowers the counter, and the
 * callback posts wait_wake_message when the counter reaches zero or drops below a threshold that
 * the waiting loop moves down by 4 each time. During a video capture the engine clock is derived
 * from a frame count that clock_tick and clock_advance move forward.
 */
#include "host/timer.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/io_busy.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// The V-callback table, filled from the first entry without gaps. The main
// thread changes it only with the hold flag up; the timer reads a copy.
std::array<std::atomic<VCallback>, vcallback_capacity> vcallbacks{};
// Set by the exchange at the start of a tick and cleared at its end, so a tick that overlaps
// another returns at once.
std::atomic<int> tick_reentry{0};
std::atomic<int32_t> tick_count{0};
// True only between a successful start_timer and timer_stop, so the host timer is stopped once
// even when timer_stop runs both directly and as an end handler.
bool timer_running = false;

// Wait state shared by the timed waits and their V-callback.
std::atomic<int> wait_remaining{0};
// The wake-up is posted early once the counter falls below this value. The waiting loop then
// lowers it by 4, so it wakes about every 4 ticks to run the idle hooks.
std::atomic<int> wait_threshold{0};
// One wake message per arming: wait_callback clears this after posting, and the waiting loops set
// it again.
std::atomic<int> wait_armed{0};

// Video capture clock.
bool capture_running = false;
uint32_t capture_start = 0;
// Elapsed time is frames × 1000 / 29.97. For example, 30 frames give 1001 ms after capture_start.
uint32_t capture_frames = 0;
// Counts clock_tick calls; every 4th call makes a frame.
int capture_divider = 0;
double capture_accumulator = 0;
void (*capture_advance)() = nullptr;
constexpr double capture_frame_ms = 1000.0 / 29.97;

uint32_t system_clock() { return host().clock->milliseconds(); }

void capture_next_frame()
{
    ++capture_frames;
    if (capture_advance)
        capture_advance();
}

// The V-callback of the timed waits.
void wait_callback()
{
    // The counter drops on every tick whether or not the wait is armed, so it still reaches 0
    // while the loop is busy with other messages.
    const int remaining = --wait_remaining;
    // With wait_ticks(10): the counter starts at 10 and the threshold at 6, so the first post
    // comes at 5. The loop then sets the threshold to 1, and the next post comes at 0.
    if (wait_armed && (remaining <= 0 || remaining < wait_threshold)) {
        wait_armed = 0;
        host().events->post({wait_wake_message, 0, 0});
    }
}

void wait_setup(int ticks)
{
    wait_remaining = ticks;
    wait_armed = 1;
    wait_threshold = ticks - 4;
    // For ticks of 4 or more the idle hooks run before waiting. For fewer ticks the threshold is
    // negative, so they run neither here nor in the loop.
    if (wait_threshold >= 0)
        run_idle_hooks();
    CreateVCallBack(wait_callback);
    // A window timer after ticks × 5 ms (50 ms for 10 ticks), so msg_wait_one also returns when no
    // wake message gets posted.
    window_timer_set(wait_backup_timer_id, static_cast<uint32_t>(ticks) * timer_period_ms);
}

void wait_teardown()
{
    window_timer_kill(wait_backup_timer_id);
    RemoveVCallBack(wait_callback);
}

}  // namespace

void timer_tick()
{
    // While held, the tick is neither counted nor run, so the wait counters stand still.
    if (io_busy_held())
        return;
    // A returned value of 1 means another tick has not finished yet.
    if (tick_reentry.exchange(1))
        return;
    ++tick_count;
    io_busy_enter();
    // Callbacks run from a snapshot, so one that removes itself or another entry during the tick
    // does not disturb this loop.
    std::array<VCallback, vcallback_capacity> copy{};
    for (int i = 0; i < vcallback_capacity; ++i)
        copy[i] = vcallbacks[i].load();
    for (VCallback callback : copy) {
        // The table has no gaps, so the first empty entry ends the list.
        if (!callback)
            break;
        callback();
    }
    io_busy_leave();
    tick_reentry = 0;
}

int timer_start()
{
    if (!host().clock->start_timer(timer_period_ms, timer_tick)) {
        error_box(utf8_to_sjis("タイマーの所得に失敗しました"));
        engine_exit(1);
    }
    timer_running = true;
    // Registered as an end handler so the timer is stopped when the engine ends. timer_stop
    // removes the handler again.
    AddSystemEnd(timer_stop);
    return 0;
}

void timer_stop()
{
    if (timer_running)
        host().clock->stop_timer();
    timer_running = false;
    RemoveSystemEnd(timer_stop);
}

int CreateVCallBack(VCallback callback)
{
    if (!callback)
        return 1;
    // A callback already present is refused, so each one appears at most once and one
    // RemoveVCallBack clears it.
    for (auto& entry : vcallbacks)
        if (entry.load() == callback)
            return 1;
    for (auto& entry : vcallbacks) {
        if (entry.load() == nullptr) {
            // The write happens under timer_hold_exchange(1), and the previous hold value is then
            // restored, so an outer hold stays up.
            const int previous = timer_hold_exchange(1);
            entry = callback;
            timer_hold_exchange(previous);
            return 0;
        }
    }
    info_box("CreateVCallBack OverFlow!!");
    return 2;
}

int RemoveVCallBack(VCallback callback)
{
    // Rebuilds the table without the removed entry. For example, [a, b, c] without b becomes [a,
    // c] followed by empty entries.
    std::array<VCallback, vcallback_capacity> kept{};
    int count = 0;
    bool found = false;
    for (auto& entry : vcallbacks) {
        VCallback current = entry.load();
        if (current == nullptr)
            break;
        // A null callback never matches, so removing null returns 1.
        if (current == callback && callback)
            found = true;
        else
            kept[count++] = current;
    }
    if (!found)
        return 1;
    const int previous = timer_hold_exchange(1);
    for (int i = 0; i < vcallback_capacity; ++i)
        vcallbacks[i] = kept[i];
    timer_hold_exchange(previous);
    return 0;
}

int32_t timer_tick_count() { return tick_count; }

uint32_t engine_clock()
{
    if (capture_running)
        return capture_start + static_cast<uint32_t>(capture_frames * 1000.0 / 29.97);
    return system_clock();
}

uint32_t clock_tick()
{
    // Only a capture advances the divider. The 4th call since the last frame makes a new frame and
    // resets the count.
    if (capture_running && ++capture_divider >= 4) {
        capture_divider = 0;
        capture_next_frame();
    }
    return engine_clock();
}

uint32_t clock_advance(uint32_t ms)
{
    if (!capture_running)
        return system_clock();
    capture_accumulator += ms;
    // At most one frame per call, and the accumulator restarts at 0. For example,
    // clock_advance(50) makes one frame and keeps nothing of the 16.6 ms left over.
    if (capture_accumulator > capture_frame_ms) {
        capture_next_frame();
        capture_accumulator = 0;
    }
    return engine_clock();
}

void spin_wait(uint32_t ms)
{
    // The host's sleep keeps a headless run's virtual clock moving, where a
    // loop reading the clock would never see it change.
    host().clock->sleep(ms);
}

void clock_capture_begin(uint32_t start_ms, void (*advance_frame)())
{
    capture_running = true;
    capture_start = start_ms;
    capture_frames = 0;
    capture_divider = 0;
    capture_accumulator = 0;
    capture_advance = advance_frame;
}

void clock_capture_end()
{
    capture_running = false;
    capture_advance = nullptr;
}

bool clock_capture_running() { return capture_running; }

void wait_ticks(int ticks)
{
    if (ticks <= 0) {
        msg_pump();
        return;
    }
    wait_setup(ticks);
    // Each msg_wait_one handles one message: the wake message, the backup timer or any other. The
    // loop ends only when the counter reaches zero.
    while (wait_remaining > 0) {
        msg_wait_one();
        // After an early wake, the idle hooks run and the threshold moves 4 ticks lower, for the
        // next early post.
        if (wait_remaining < wait_threshold) {
            run_idle_hooks();
            wait_armed = 1;
            wait_threshold = wait_remaining - 4;
        }
    }
    wait_teardown();
}

void pump_wait(int ticks)
{
    if (ticks <= 0) {
        msg_pump();
        return;
    }
    wait_setup(ticks);
    // The first message may take a while; then everything already waiting.
    do {
        msg_wait_one();
        // Re-armed after each message so later ticks can post again. The wait ends once the queue
        // is empty, not when the ticks are used up.
        wait_armed = 1;
    } while (msg_waiting());
    wait_teardown();
}

void timer_reset()
{
    // Clears the table and the counters without the hold and without stopping the host timer.
    for (auto& entry : vcallbacks)
        entry = nullptr;
    tick_reentry = 0;
    tick_count = 0;
    wait_remaining = 0;
    wait_armed = 0;
    clock_capture_end();
}

}  // namespace r72
