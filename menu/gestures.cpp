/*
 * Follows mouse messages through a hook that mc_start installs and mc_stop removes. The hook
 * records presses, releases, double clicks and drags of both buttons in `current`. mc_dispatch
 * compares a copy of `current` with `previous` and calls the optional script callbacks named
 * "$mc_on_...". It clears each one-shot timestamp in `current` once reported, then stores the copy
 * as `previous`. Pressing both buttons together cancels, and the next dispatch reports the cancel
 * and starts over.
 */
#include "menu/gestures.h"

#include <cstdlib>

#include "engine/script_callback.h"
#include "host/cursor.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/timer.h"
#include "menu/input_devices.h"

namespace r72 {

namespace {

// pressed_double marks a press that was a double click. A drag never returns to it: its release
// sets phase back to pressed.
enum Phase : int32_t { pressed = 0, pressed_double = 1, dragging = 2 };

struct ButtonGesture {
    bool held = false;
    int32_t press_x = 0, press_y = 0;
    uint32_t press_time = 0;
    // A non-zero value here marks an event not yet reported. dispatch_button clears it in
    // `current` after calling the script.
    uint32_t single_time = 0;
    uint32_t double_time = 0;
    uint32_t drag_end_time = 0;
    int32_t phase = pressed;
};

struct GestureState {
    int32_t x = 0, y = 0;
    ButtonGesture button[2];  // left, right
    // Set by cancel. The next mc_dispatch reports it and then resets both states.
    bool canceled = false;
};

GestureState current;
GestureState previous;
bool tracking = false;

void release_capture() { host().window->set_mouse_capture(false); }

void cancel()
{
    release_capture();
    current.canceled = true;
    current.button[0].held = false;
    current.button[1].held = false;
}

void press(ButtonGesture& b, int x, int y, bool double_click)
{
    // Captures the mouse so that the release reaches the hook even outside the window.
    host().window->set_mouse_capture(true);
    b.held = true;
    b.press_time = engine_clock();
    b.phase = double_click ? pressed_double : pressed;
    if (double_click)
        b.double_time = b.press_time;
    b.press_x = x;
    b.press_y = y;
    // Pressing the second button while the first is held cancels the gesture.
    if (current.button[0].held && current.button[1].held)
        cancel();
}

void release(ButtonGesture& b)
{
    release_capture();
    // After a cancel, held is already false, so the release only frees the capture.
    if (!b.held)
        return;
    b.held = false;
    // Only a press that did not become a drag counts as a single click. A double-click press
    // releases without a timestamp.
    if (b.phase == pressed) {
        b.single_time = engine_clock();
    } else if (b.phase == dragging) {
        b.drag_end_time = engine_clock();
        b.phase = pressed;
    }
}

int tracker_hook(const WindowMessage& message)
{
    const int x = point_x(message.lparam), y = point_y(message.lparam);
    switch (message.id) {
    case wm::left_down: press(current.button[0], x, y, false); break;
    case wm::left_double: press(current.button[0], x, y, true); break;
    case wm::right_down: press(current.button[1], x, y, false); break;
    case wm::right_double: press(current.button[1], x, y, true); break;
    case wm::left_up: release(current.button[0]); break;
    case wm::right_up: release(current.button[1]); break;
    case wm::mouse_move: break;
    default: return 0;
    }
    current.x = x;
    current.y = y;
    for (ButtonGesture& b : current.button) {
        // Either axis moving more than gesture_drag_distance from the press point turns a held
        // press into a drag.
        if (b.held && b.phase != dragging &&
            (std::abs(x - b.press_x) > gesture_drag_distance || std::abs(y - b.press_y) > gesture_drag_distance))
            b.phase = dragging;
    }
    return 0;
}

// Unsigned subtraction, then a signed cast, gives the right small difference even across a wrap of
// the clock.
int32_t since(uint32_t time) { return static_cast<int32_t>(engine_clock() - time); }

// The callbacks of one button; `l` is "l" or "r".
void dispatch_button(int index, const char* side, const GestureState& now)
{
    ButtonGesture& live = current.button[index];
    const ButtonGesture& b = now.button[index];
    const ButtonGesture& before = previous.button[index];
    const std::string prefix = std::string("$mc_on_") + side;
    // clickstart fires on the dispatch where held first appears.
    if (b.held && !before.held)
        script_callback_optional(prefix + "clickstart", {now.x, now.y});
    if (b.single_time) {
        script_callback_optional(prefix + "singleclicked", {now.x, now.y});
        // Cleared in the live state, not in the copy, so the click is reported once.
        live.press_time = 0;
        live.single_time = 0;
    }
    if (b.double_time) {
        script_callback_optional(prefix + "doubleclicked", {now.x, now.y});
        live.press_time = 0;
        live.double_time = 0;
    }
    if (b.phase == dragging && before.phase != dragging)
        script_callback_optional(prefix + "dragstart", {now.x, now.y});
    if (b.phase == dragging && before.phase == dragging)
        script_callback_optional(prefix + "dragging", {now.x, now.y, b.press_x, b.press_y});
    if (b.drag_end_time) {
        // The last argument is the drag's length. For example, a press at 1000 ms and a release at
        // 1750 ms give 750.
        script_callback_optional(prefix + "dragged", {now.x, now.y, b.press_x, b.press_y,
                                                      static_cast<int32_t>(b.drag_end_time - b.press_time)});
        live.press_time = 0;
        live.drag_end_time = 0;
    }
}

}  // namespace

void mc_start()
{
    current = {};
    previous = {};
    const MouseSnapshot snapshot = mouse_snapshot();
    current.x = snapshot.x;
    current.y = snapshot.y;
    // A position that cannot be the pointer's, so the first dispatch
    // reports a move.
    previous.x = snapshot.x - 999;
    previous.y = snapshot.y - 999;
    AddWndPorc(tracker_hook);
    tracking = true;
}

void mc_stop()
{
    RemoveWndPorc(tracker_hook);
    tracking = false;
}

void mc_cursor(int32_t show)
{
    if (show)
        cursor_show();
    else
        cursor_hide();
    cancel();
}

void mc_dispatch()
{
    // A copy, so messages handled while script callbacks run change `current` and not this
    // dispatch.
    GestureState now = current;
    int x = 0, y = 0;
    // The position comes from mouse_position, not from the last message the hook saw.
    mouse_position(x, y);
    now.x = x;
    now.y = y;
    const int32_t lheld = now.button[0].held, rheld = now.button[1].held;
    script_callback_optional("$mc_on_everytime", {now.x, now.y, lheld, rheld});
    if (now.x != previous.x || now.y != previous.y)
        script_callback_optional("$mc_on_move", {now.x, now.y, lheld, rheld});

    if (now.canceled) {
        script_callback_optional("$mc_on_canceled");
        const char* sides[] = {"l", "r"};
        for (int i = 0; i < 2; ++i) {
            const ButtonGesture& before = previous.button[i];
            // A drag cut short by a cancel is reported as dragged from the press point to itself,
            // with the time since the press.
            if (before.phase == dragging)
                script_callback_optional(std::string("$mc_on_") + sides[i] + "dragged",
                                         {before.press_x, before.press_y, before.press_x, before.press_y,
                                          since(before.press_time)});
        }
        // Both states restart at the pointer's position, so the next dispatch reports no move.
        current = {};
        previous = {};
        current.x = previous.x = now.x;
        current.y = previous.y = now.y;
        return;
    }
    dispatch_button(0, "l", now);
    dispatch_button(1, "r", now);
    previous = now;
}

void gestures_reset()
{
    // Removes the hook only when it is installed.
    if (tracking)
        mc_stop();
    current = {};
    previous = {};
}

}  // namespace r72
