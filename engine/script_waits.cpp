/*
 * Implements the script waits, the idle step and the timer callbacks. Handlers registered by
 * script_waits_install read their operands and call the click, timed and release waits, frame
 * pacing or the timer table. Every waiting loop calls idle_step, which fires due timer callbacks
 * and may call $cb_rclick. The callback mark and the wait counter tell idle_step when to hold back
 * quick load, quick save and the right-click callback, and tell click_wait when a right click ends
 * it. Reentry flags keep idle_step and timer firing from nesting.
 */
#include "engine/script_waits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/interpreter_state.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/value_functions.h"
#include "engine/variables.h"
#include "host/message_pump.h"
#include "host/timer.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

// A one-shot callback; it is due once more than interval ms have passed since start.
struct TimerCallback {
    int32_t start = 0;  // 0: free
    int32_t interval = 0;
    char name[timer_callback_name_size] = {};
};

std::array<TimerCallback, timer_callback_capacity> timer_callbacks{};
// exchange(1) lets the first caller through and makes a nested call return at once, until the flag
// is stored back to 0.
std::atomic<int> timer_callbacks_reentry{0};
std::atomic<int> idle_reentry{0};
int callback_mark_flag = 0;
int32_t wait_count = 0;
// Only the next click wait uses this limit: click_wait reads it and clears it, and 0 means no
// limit.
int32_t click_wait_limit = 0;
// A nesting count of suspends; timers fire only while it is 0.
int timers_suspended = 0;

// Takes the absolute value of the wrapped 32-bit difference, so readings on either side of
// wrap-around still compare near. For example, a = 5 and b = 0xFFFFFFFB give 10.
uint32_t clock_distance(uint32_t a, uint32_t b) { return static_cast<uint32_t>(std::abs(static_cast<int32_t>(a - b))); }

// While this holds, idle_step holds back quick load, quick save and $cb_rclick, and click_wait
// ends on a right click with 2.
bool busy_with_callback() { return callback_mark_flag != 0 || wait_count != 0; }


int32_t rclick_call()
{
    ++wait_count;
    const int32_t result = script_callback("$cb_rclick", 1);
    --wait_count;
    return result;
}

// ---- statement and value codes ---------------------------------------------

void click_wait_statement(uint16_t) { click_wait(); }
int32_t click_wait_value(uint16_t) { return click_wait(); }
void release_wait_statement(uint16_t) { release_wait(); }

void wait_ms_statement(uint16_t)
{
    const int32_t ms = scr_get_value();
    idle_services().voice_start_pending();
    ScriptServices& services = script_services();
    // Under skip or read skip the wait becomes one poll, and the data is not marked read.
    if (services.skip_mode_on() || services.read_skip_hit()) {
        script_wait_poll(1);
        return;
    }
    timed_wait(ms);
    services.mark_read();
}

void click_wait_limit_statement(uint16_t) { click_wait_limit = scr_get_value(); }

// Waits until `interval` ms after the time kept in a variable, then stores
// the clock in it, so that a loop keeps a steady frame rate.
void frame_pacing_statement(uint16_t)
{
    const std::string name = scr_get_string();
    const int32_t interval = scr_get_value();
    const int32_t start = var_get(name, game_state.level);
    uint32_t now = clock_tick();
    // Example: the variable holds 1000 and the interval is 33. Messages are pumped until the clock
    // is 1033 or more, then that clock is stored. A negative interval counts as 0. If the first
    // poll ends the wait, the clock read before it is stored.
    if (!script_wait_poll(0)) {
        for (;;) {
            msg_pump();
            now = clock_tick();
            if (clock_distance(now, static_cast<uint32_t>(start)) >= static_cast<uint32_t>(std::max(interval, 0)))
                break;
            idle_step(1);
            if (script_wait_poll(0))
                break;
        }
    }
    var_set(name, static_cast<int32_t>(now), game_state.level);
}

void timer_callback_statement(uint16_t)
{
    const int32_t start = scr_get_value();
    const int32_t interval = scr_get_value();
    const std::string name = scr_get_string();
    timer_callback(start, interval, name);
}

void timer_callback_remove_statement(uint16_t) { timer_callback_remove(scr_get_string()); }
void rclick_call_statement(uint16_t) { rclick_call(); }
// Codes 0x1115 to 0x1117; the quick save and load permissions follow.
void callback_mark_set(int32_t mark, bool counter_cleared)
{
    callback_mark_flag = mark;
    // Only code 0x1117 passes counter_cleared, which also zeroes the counter raised around
    // $cb_rclick.
    if (counter_cleared)
        wait_count = 0;
    script_services().permissions_apply();
}

void callback_mark_on_statement(uint16_t) { callback_mark_set(1, false); }
void callback_mark_off_statement(uint16_t) { callback_mark_set(0, false); }
void callback_mark_reset_statement(uint16_t) { callback_mark_set(0, true); }

int32_t clock_value(uint16_t) { return static_cast<int32_t>(engine_clock()); }
int32_t wait_second_press_value(uint16_t) { return wait_second_press(); }

}  // namespace

IdleServices& idle_services()
{
    static IdleServices services;
    return services;
}

bool callback_mark() { return callback_mark_flag != 0; }
int32_t wait_counter() { return wait_count; }
int32_t rclick_callback() { return rclick_call(); }
void timer_callbacks_suspend() { ++timers_suspended; }
void timer_callbacks_resume()
{
    // Extra resumes are ignored, so the count never goes below zero.
    if (timers_suspended > 0)
        --timers_suspended;
}

void script_waits_install()
{
    statement_handler_set(0x1302, click_wait_statement);
    statement_handler_set(0x1303, release_wait_statement);
    statement_handler_set(0x1304, wait_ms_statement);
    statement_handler_set(0x1328, click_wait_limit_statement);
    statement_handler_set(0x2102, frame_pacing_statement);
    statement_handler_set(0x2103, timer_callback_statement);
    statement_handler_set(0x2104, timer_callback_remove_statement);
    statement_handler_set(0x1114, rclick_call_statement);
    statement_handler_set(0x1115, callback_mark_on_statement);
    statement_handler_set(0x1116, callback_mark_off_statement);
    statement_handler_set(0x1117, callback_mark_reset_statement);
    value_function_set(0x131B, click_wait_value);
    value_function_set(0x2101, clock_value);
    value_function_set(0x1027, wait_second_press_value);

    // The interpreter raises the mark around every script callback.
    ScriptServices& services = script_services();
    // Raise returns the previous mark, so a nested callback restores the outer value of 1 rather
    // than 0.
    services.callback_mark_raise = [] {
        const int previous = callback_mark_flag;
        callback_mark_flag = 1;
        return previous;
    };
    services.callback_mark_restore = [](int previous) { callback_mark_flag = previous; };
    // Clicks come from the input event table.
    services.click_present = [](Click click) {
        // Anything that is not left or right is taken as middle.
        const int32_t id = click == Click::left ? input_left : click == Click::right ? input_right : input_middle;
        return input_recent(id) != 0;
    };
    services.clicks_clear = input_clear_clicks;
}

void script_waits_reset()
{
    timer_callbacks.fill({});
    click_wait_limit = 0;
    timers_suspended = 0;
    // Both reentry flags are cleared too, so a reset reached from inside idle_step or timer firing
    // does not leave them held.
    idle_reentry = 0;
    timer_callbacks_reentry = 0;
}

int32_t idle_step(int flag)
{
    // A call made while another idle_step is before the release below, such as from a wait inside
    // a timer callback, returns 1 without pumping.
    if (idle_reentry.exchange(1))
        return 1;
    IdleServices& idle = idle_services();
    if (flag)
        idle.music_idle();
    pump_wait(1);
    idle.sprite_animate();
    clock_tick();
    timer_callbacks_fire();
    idle.se_poll();
    idle.voice_poll();
    // The guard is released before the buttons, quick save, quick load and $cb_rclick, so waits
    // inside those get a working idle step.
    idle_reentry = 0;
    if (!flag)
        return 0;

    idle.buttons_poll();
    if (busy_with_callback())
        return 0;
    // The busy check is repeated after each service, so a mark or counter raised by one stops the
    // steps after it.
    if (idle.quick_load_serve() < 0)
        return 0;
    if (busy_with_callback())
        return 0;
    idle.quick_save_serve();
    if (busy_with_callback())
        return 0;
    if (!input_recent(input_right))
        return 0;
    // With a right target set, the click is left in place and the current level is returned.
    if (current_frame().right_target)
        return game_state.level;
    // The click is taken here, so that one right click calls $cb_rclick
    // once and not at every step of the next 400 ms.
    input_forget(input_right);
    return rclick_call();
}

int32_t click_wait()
{
    const WaitSpan span;
    IdleServices& idle = idle_services();
    ScriptServices& services = script_services();
    idle.music_idle();
    idle.voice_start_pending();
    const int32_t limit = click_wait_limit;
    // The limit set by code 0x1328 is taken and cleared up front, so it covers this wait only.
    click_wait_limit = 0;

    if (idle.auto_mode_on()) {
        auto_wait();
        // Clicks are cleared after the auto delay unless a poll ended it.
        if (!script_wait_poll(0))
            input_clear_clicks();
        return 0;
    }

    const uint32_t start = engine_clock();
    int32_t result = 0;
    for (;;) {
        // Example: limit 5000 and start at 1000. At clock 6001 the distance 5001 exceeds the
        // limit, so the script returns to the title.
        if (limit > 0 && clock_distance(clock_tick(), start) > static_cast<uint32_t>(limit)) {
            script_return_to_title();
            return 0;
        }
        // These exits return 0 without marking the data read or clearing clicks.
        if (services.skip_mode_on() || services.read_skip_hit() || idle.auto_mode_on() || script_wait_poll(0))
            return 0;
        if (input_recent(input_left)) {
            if (current_frame().left_target)
                return 0;
            result = 1;
            break;
        }
        // Without a right target and while not busy, the click stays and idle_step below calls
        // $cb_rclick for it.
        if (input_recent(input_right)) {
            if (current_frame().right_target)
                return 0;
            if (busy_with_callback()) {
                result = 2;
                break;
            }
        }
        idle_step(1);
        if (interp.unwind)
            break;
    }
    // Only a click result or an unwind reaches here.
    services.mark_read();
    input_clear_clicks();
    return result;
}

void auto_wait()
{
    IdleServices& idle = idle_services();
    // start is read before voice_wait, so the 2000 ms count from before the voice.
    const uint32_t start = engine_clock();
    const int waited = idle.voice_wait();
    if (interp.unwind || !idle.auto_mode_on())
        return;
    const int32_t speed = idle.auto_speed();
    if (waited) {
        timed_wait(speed * 800 / 100);
        while (idle.auto_mode_on() && !interp.unwind && clock_distance(engine_clock(), start) < 2000)
            timed_wait(speed * 1000 / 100);
        return;
    }
    if (idle.text_speed() != 0) {
        timed_wait(speed * 1800 / 100);
        return;
    }
    const int32_t characters = idle.characters_since_auto_wait();
    // Example at speed 100: 10 characters give 10 * 100 * 55 / 100 = 550 ms, held within 200 to
    // 10000.
    timed_wait(std::clamp(characters * speed * 55 / 100, 200, 10000));
}

void timed_wait(int32_t ms)
{
    const WaitSpan span;
    IdleServices& idle = idle_services();
    ScriptServices& services = script_services();
    uint32_t start = engine_clock();
    const int skip_before = services.skip_mode_on();
    const int auto_before = idle.auto_mode_on();
    // Waits in slices of at most 100 ms. start advances by each slice instead of being reread, so
    // the slices add up to ms without drift: 250 runs as 100, 100, 50. A change of skip or auto
    // mode since entry, a read skip, a poll or an unwind ends it early.
    for (int32_t left = ms; left > 0;) {
        const int32_t slice = std::min<int32_t>(left, 100);
        if (slice >= 10)
            idle.music_idle();
        while (clock_distance(clock_tick(), start) < static_cast<uint32_t>(slice)) {
            if (services.skip_mode_on() != skip_before || idle.auto_mode_on() != auto_before ||
                services.read_skip_hit())
                return;
            idle_step(0);
            if (script_wait_poll(1) || interp.unwind)
                return;
        }
        start += static_cast<uint32_t>(slice);
        left -= slice;
    }
}

void release_wait()
{
    ScriptServices& services = script_services();
    if (services.skip_mode_on())
        return;
    idle_services().voice_start_pending();
    const WaitSpan span;
    // Skip mode, checked before and during the loop, ends the wait without clearing clicks.
    while (input_held() != 0) {
        idle_step(0);
        if (interp.unwind) {
            input_clear_clicks();
            return;
        }
        if (services.skip_mode_on())
            return;
    }
    input_clear_clicks();
}

void timer_callback(int32_t start, int32_t interval, std::string_view name)
{
    if (name.size() >= timer_callback_name_size) {
        // An entry holds 27 bytes of name; a longer one could never be
        // called back under its own name.
        script_error_reportf("timer_callback : コールバック名が長すぎます。[%s]", std::string(name).c_str());
        return;
    }
    const uint32_t now = engine_clock();
    // A start more than 50 ms from the clock is replaced by the clock; for example, start 0 at
    // clock 9000 becomes 9000.
    if (clock_distance(now, static_cast<uint32_t>(start)) > 50)
        start = static_cast<int32_t>(now);
    // Removing any entry of the same name first keeps each name registered at most once.
    timer_callback_remove(name);
    auto free = std::find_if(timer_callbacks.begin(), timer_callbacks.end(),
                             [](const TimerCallback& entry) { return entry.start == 0; });
    if (free == timer_callbacks.end()) {
        script_error_reportf("timer_callback : コールバックの使用数が多すぎます。");
        return;
    }
    // A start of 0 is stored as 1, since 0 marks a free entry.
    free->start = start == 0 ? 1 : start;
    free->interval = interval;
    std::fill(std::begin(free->name), std::end(free->name), '\0');
    std::copy(name.begin(), name.end(), free->name);
}

void timer_callback_remove(std::string_view name)
{
    for (TimerCallback& entry : timer_callbacks) {
        if (entry.start != 0 && name == entry.name) {
            entry = {};
            return;
        }
    }
}

void timer_callbacks_fire()
{
    if (interp.unwind || timers_suspended > 0)
        return;
    if (timer_callbacks_reentry.exchange(1))
        return;
    const uint32_t now = engine_clock();
    // The pass checks a copy taken before any callback runs. Each due entry is freed before its
    // call, so the callback may register itself again.
    const auto copy = timer_callbacks;
    for (size_t i = 0; i < copy.size(); ++i) {
        const TimerCallback& entry = copy[i];
        if (entry.start == 0 ||
            static_cast<uint32_t>(std::max(entry.interval, 0)) >= clock_distance(now, static_cast<uint32_t>(entry.start)))
            continue;
        timer_callbacks[i] = {};
        // The argument is the scheduled time start + interval, not the time of firing.
        script_callback(entry.name, 1, {entry.start + entry.interval});
    }
    timer_callbacks_reentry = 0;
}

int32_t wait_second_press()
{
    const uint32_t armed_at = double_click_armed_time();
    const uint32_t start = engine_clock();
    // Ends after 300 ms from its own start or when disarmed. The double click is disarmed only
    // when no second press was found.
    while (double_click_armed()) {
        pump_wait(1);
        if (!double_click_armed())
            break;
        if (double_click_armed_time() != armed_at && input_down(input_left))
            return static_cast<int32_t>(double_click_armed_time());
        if (clock_distance(engine_clock(), start) >= 300)
            break;
    }
    double_click_disarm();
    return 0;
}

}  // namespace r72
