/*
 * Turns window messages and joystick polls into the engine's shared input state. mouse_hook and
 * key_hook, installed by input_start, update the pointer position, held buttons and tracked keys.
 * They feed presses and releases into the input event table, with two ClickGuards dropping
 * repeated presses. Every key is also reposted as a private message through key_map, and joystick
 * changes are posted as key messages from the poll. Most query functions pump messages first and
 * then read this state; mouse_snapshot also consumes the per-button press counts.
 */
#include "menu/input_devices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

#include "host/boxes.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/timer.h"
#include "host/virtual_keys.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

// ---- key table -------------------------------------------------------------

bool tracked_key(uint32_t k)
{
    // Only these keys are recorded in keys_down and switch mouse_used to key input. shift_tab_key
    // is included so Shift+Tab is tracked apart from Tab.
    return k == shift_tab_key || k == 9 || k == 12 || k == 13 || k == 27 || (k >= 32 && k <= 40) ||
           (k >= 45 && k <= 56) || (k >= 64 && k <= 90) || (k >= 96 && k <= 111);
}

// Left-click keys are exactly the decide keys of key_bit_table, and right-click keys exactly its
// cancel keys.
bool left_click_key(uint32_t k) { return k == 13 || k == 32 || k == 88; }
bool right_click_key(uint32_t k) { return k == 27 || k == 35 || k == 45 || k == 46 || k == 90 || k == 96; }

struct KeyBit {
    uint32_t key;
    uint32_t bit;
};
// Several keys share one bit. key_bits ORs every held entry, so two held keys for the same bit
// give that bit once.
constexpr std::array key_bit_table{
    KeyBit{38, key_bit_up},     KeyBit{104, key_bit_up},     KeyBit{40, key_bit_down},   KeyBit{98, key_bit_down},
    KeyBit{37, key_bit_left},   KeyBit{100, key_bit_left},   KeyBit{39, key_bit_right},  KeyBit{102, key_bit_right},
    KeyBit{32, key_bit_decide}, KeyBit{13, key_bit_decide},  KeyBit{88, key_bit_decide}, KeyBit{27, key_bit_cancel},
    KeyBit{96, key_bit_cancel}, KeyBit{45, key_bit_cancel},  KeyBit{46, key_bit_cancel}, KeyBit{35, key_bit_cancel},
    KeyBit{90, key_bit_cancel}, KeyBit{9, key_bit_tab},      KeyBit{shift_tab_key, key_bit_shift_tab},
};

// ---- state -----------------------------------------------------------------

struct ClickGuard {
    // mask holds the buttons whose presses may be dropped, counter the tests made since arming,
    // and last_test the clock value of the previous test.
    int mask = 0;
    int counter = 0;
    uint32_t last_test = 0;

    // True when a press of `bit` is to be dropped as an auto-repeat.
    bool suppresses(int bit)
    {
        const uint32_t now = engine_clock();
        // A press is dropped only while its bit is in mask, fewer than four tests have been made
        // since arming, and at most 280 ms have passed since the previous test. last_test is not
        // reset by arming. Example: after arming mask 1, left tests at 900, 1000 and 1200 are
        // dropped, while one at 1600 (a 400 ms gap) passes and clears mask.
        const bool suppress = (mask & bit) && counter < 4 && now - last_test <= 280;
        ++counter;
        last_test = now;
        if (!suppress)
            mask = 0;
        return suppress;
    }
};

struct MouseState {
    int x = 0, y = 0;
    // presses counts presses since the last snapshot; used stays true until a tracked key is
    // pressed.
    bool held[3] = {};
    int presses[3] = {};
    bool used = true;
    bool armed = false;
    int armed_x = 0, armed_y = 0;
    uint32_t armed_time = 0;
};

// Shared by the hooks, the poll and the query functions. joystick_bits and menu_open are atomic
// because joystick_poll reads and writes them from its timer callback.
MouseState mouse;
ClickGuard mouse_guard;
ClickGuard key_guard;
std::array<bool, 128> keys_down{};
std::atomic<uint32_t> joystick_bits{0};
int selected_joystick = -1;
bool has_focus = true;
std::atomic<bool> menu_open{false};
void (*pointer_hook)(int, int&) = nullptr;
void (*move_hook)() = nullptr;

void set_key(uint32_t k, bool down)
{
    // Codes outside the 128-entry table are ignored.
    if (k < keys_down.size())
        keys_down[k] = down;
}

// ---- mouse hook --------------------------------------------------------------

void mouse_press(int button, int32_t id, int guard_bit)
{
    // A dropped press neither counts nor marks the button held. Its release is still passed on.
    if (mouse_guard.suppresses(guard_bit))
        return;
    ++mouse.presses[button];
    mouse.held[button] = true;
    // Mouse presses store value 1 and key presses value 0; input_clicked returns that value in its
    // low bits.
    input_press(id, 1);
}

void mouse_release(int button, int32_t id)
{
    mouse.held[button] = false;
    input_release(id);
}

int mouse_hook(const WindowMessage& message)
{
    if (message.id < wm::mouse_move || message.id > wm::middle_double)
        return 0;
    switch (message.id) {
    case wm::mouse_move:
        if (move_hook) move_hook();
        break;
    case wm::left_down: case wm::left_double: mouse_press(0, input_left, 1); break;
    case wm::right_down: case wm::right_double: mouse_press(1, input_right, 2); break;
    case wm::middle_down: case wm::middle_double: mouse_press(2, input_middle, 4); break;
    case wm::left_up: mouse_release(0, input_left); break;
    case wm::right_up: mouse_release(1, input_right); break;
    case wm::middle_up: mouse_release(2, input_middle); break;
    default: break;
    }
    // Any handled mouse message, even a move, marks the mouse as used last.
    mouse.used = true;
    // Positions are read as unsigned 16-bit numbers: a captured pointer left
    // of the window comes out large and is clamped.
    mouse.x = std::min<int>(static_cast<uint16_t>(message.lparam & 0xFFFF), mouse_coordinate_limit);
    mouse.y = std::min<int>(static_cast<uint16_t>((message.lparam >> 16) & 0xFFFF), mouse_coordinate_limit);

    // Moving more than one pixel in x or y disarms. For a press at (100,50), a move to (102,50)
    // disarms, while (101,51) does not. The check runs before a new left_down re-arms at its own
    // position.
    if (mouse.armed && (std::abs(mouse.x - mouse.armed_x) > 1 || std::abs(mouse.y - mouse.armed_y) > 1))
        mouse.armed = false;
    if (message.id == wm::left_down) {
        mouse.armed = true;
        mouse.armed_x = mouse.x;
        mouse.armed_y = mouse.y;
        mouse.armed_time = engine_clock();
    }
    // The hook receives the clamped position and may change mouse.y in place.
    if (pointer_hook)
        pointer_hook(mouse.x, mouse.y);
    return 0;
}

// ---- key hook ------------------------------------------------------------------

void clear_keys()
{
    // Only key state is cleared; mouse state and event slots are kept.
    keys_down.fill(false);
    joystick_bits = 0;
}

int key_pressed(uint32_t k)
{
    // With Shift held, Tab becomes shift_tab_key before it is posted and tracked.
    if (k == vk::tab && host().input->key_held(vk::shift))
        k = shift_tab_key;
    // The message is posted for every key, including codes of 128 and above, which then return 1.
    host().events->post({key_down_message, key_map(k), 0});
    if (k >= 128)
        return 1;
    if (left_click_key(k)) {
        // A dropped click key returns 1 before the key is marked down.
        if (key_guard.suppresses(1))
            return 1;
        input_press(input_left, 0);
    } else if (right_click_key(k)) {
        if (key_guard.suppresses(2))
            return 1;
        input_press(input_right, 0);
    }
    // Untracked keys are posted but neither recorded nor counted as key input.
    if (tracked_key(k)) {
        set_key(k, true);
        mouse.used = false;
    }
    return 0;
}

int key_released(uint32_t k)
{
    host().events->post({key_up_message, key_map(k), 0});
    // Releasing Tab clears both Tab and shift_tab_key, since Shift may have gone up first.
    if (k == vk::tab) {
        set_key(vk::tab, false);
        set_key(shift_tab_key, false);
        return 1;
    }
    if (k >= 128)
        return 1;
    set_key(k, false);
    if (left_click_key(k))
        input_release(input_left);
    else if (right_click_key(k))
        input_release(input_right);
    return 0;
}

int key_hook(const WindowMessage& message)
{
    switch (message.id) {
    case wm::set_focus:
    case wm::kill_focus:
    case wm::activate_app:
        // Focus is true on set_focus or on activate_app with a nonzero wparam, false otherwise.
        // Keys are cleared each time so releases missed while away leave nothing down.
        has_focus = message.id == wm::set_focus || (message.id == wm::activate_app && message.wparam != 0);
        clear_keys();
        return 0;
    case wm::key_down: return key_pressed(static_cast<uint32_t>(message.wparam & 0xFF));
    case wm::key_up: return key_released(static_cast<uint32_t>(message.wparam & 0xFF));
    default: return 0;
    }
}

// ---- joystick ----------------------------------------------------------------------

uint32_t joystick_read_bits(const JoystickState& state)
{
    // Positions as the joystick query gives them: 0..65535, centre 32768.
    const int x = state.x + 32768;
    const int y = state.y + 32768;
    uint32_t bits = 0;
    // Each axis splits into thirds. For example, a raw x of -30000 becomes 2768, which is below
    // 10922, so left is set.
    if (x < 10922) bits |= key_bit_left;
    if (x >= 54613) bits |= key_bit_right;
    if (y < 10922) bits |= key_bit_up;
    if (y > 54612) bits |= key_bit_down;
    // Buttons 0 and 2 decide; buttons 1 and 3 cancel.
    if (state.buttons & 0x5) bits |= key_bit_decide;
    if (state.buttons & 0xA) bits |= key_bit_cancel;
    return bits;
}

struct BitKey {
    uint32_t bit;
    uint32_t key;
};
constexpr std::array joystick_keys{
    BitKey{key_bit_decide, 13}, BitKey{key_bit_cancel, 27}, BitKey{key_bit_up, 38},
    BitKey{key_bit_down, 40},   BitKey{key_bit_left, 37},   BitKey{key_bit_right, 39},
};

}  // namespace

void joystick_poll()
{
    if (selected_joystick < 0 || !host_installed())
        return;
    // A controller that went away reads as one with nothing held, so that
    // the keys it held go up; one plugged in later is read again.
    const JoystickState state = host().joystick->read();
    const uint32_t bits = state.connected ? joystick_read_bits(state) : 0;
    // exchange stores the new bits and returns the old ones. For example, old 0x02 with new 0x22
    // gives changed 0x20, so one key_down for up is posted.
    const uint32_t changed = bits ^ joystick_bits.exchange(bits);
    // The bits are updated even without focus or while a menu is open, so only later changes
    // produce messages.
    if (!has_focus || menu_open)
        return;
    for (const BitKey& entry : joystick_keys)
        if (changed & entry.bit)
            host().events->post({(bits & entry.bit) ? wm::key_down : wm::key_up, entry.key, 1});
}

void joystick_select(int index)
{
    RemoveVCallBack(joystick_poll);
    joystick_bits = 0;
    selected_joystick = index < 0 ? -1 : 0;
    // The poll stays on while a joystick is selected, even before one is
    // plugged in: controllers come and go while the game runs.
    if (selected_joystick >= 0)
        CreateVCallBack(joystick_poll);
}

int joystick_selected() { return selected_joystick; }

void input_start()
{
    AddWndPorc(mouse_hook);
    AddWndPorc(key_hook);
    msgbox_set_after_hook(input_release_after_box);
    const int controll = player_settings().controll;
    // Controll 2 selects joystick 0, 3 selects 1, and any other value selects none.
    joystick_select(controll == 2 ? 0 : controll == 3 ? 1 : -1);
}

void input_stop()
{
    RemoveWndPorc(mouse_hook);
    RemoveWndPorc(key_hook);
    RemoveVCallBack(joystick_poll);
    msgbox_set_after_hook(nullptr);
    caps_lock_set(false);
}

void input_release_after_box()
{
    // Nothing is posted when key input came last. The three up messages carry the last position
    // packed into their final field.
    if (!mouse.used || !host_installed())
        return;
    const int64_t point = pack_point(mouse.x, mouse.y);
    for (uint32_t id : {wm::left_up, wm::right_up, wm::middle_up})
        host().events->post({id, 0, point});
}

void input_set_menu_open(bool open) { menu_open = open; }
bool input_menu_open() { return menu_open; }

void input_devices_reset()
{
    mouse = {};
    mouse_guard = {};
    key_guard = {};
    clear_keys();
    selected_joystick = -1;
    has_focus = true;
    menu_open = false;
    pointer_hook = nullptr;
    move_hook = nullptr;
}

MouseSnapshot mouse_snapshot()
{
    msg_pump();
    MouseSnapshot snapshot;
    const Window& window = *host().window;
    snapshot.x = mouse.x;
    snapshot.y = mouse.y;
    // Outside the client area no button state is reported, but the counts are still zeroed, so
    // presses made there are lost.
    snapshot.inside = mouse.x < window.client_width() && mouse.y < window.client_height();
    if (snapshot.inside) {
        for (int b = 0; b < 3; ++b) {
            snapshot.held[b] = mouse.held[b];
            // This catches a press and release that both happened between snapshots: held is false
            // but presses is 1.
            snapshot.pressed[b] = mouse.held[b] || mouse.presses[b] > 0;
            snapshot.presses[b] = mouse.presses[b];
        }
    }
    std::fill(std::begin(mouse.presses), std::end(mouse.presses), 0);
    return snapshot;
}

void mouse_position(int& x, int& y)
{
    x = mouse.x;
    y = mouse.y;
}

bool mouse_used() { return mouse.used; }
bool double_click_armed() { return mouse.armed; }
uint32_t double_click_armed_time() { return mouse.armed_time; }
void double_click_disarm() { mouse.armed = false; }

bool key_any_down()
{
    msg_pump();
    return joystick_bits != 0 || std::any_of(keys_down.begin(), keys_down.end(), [](bool down) { return down; });
}

uint32_t key_bits()
{
    msg_pump();
    uint32_t bits = joystick_bits;
    for (const KeyBit& entry : key_bit_table)
        if (keys_down[entry.key])
            bits |= entry.bit;
    return bits;
}

uint32_t key_map(uint32_t k)
{
    switch (k) {
    // Alternate keys fold onto one code per action, matching key_bit_table: 32 and 88 onto 13, 45,
    // 90 and 96 onto 27, and 104, 98, 100 and 102 onto 38, 40, 37 and 39.
    case 32: case 88: return 13;
    case 45: case 90: case 96: return 27;
    case 98: return 40;
    case 100: return 37;
    case 102: return 39;
    case 104: return 38;
    default: return k;  // codes of 128 and above keep their own code
    }
}

bool key_down(uint32_t k) { return k < keys_down.size() && keys_down[k]; }

int input_held()
{
    // A held mouse button wins even when keys are also down.
    if (mouse.held[0] || mouse.held[1] || mouse.held[2])
        return 1;
    if (joystick_bits != 0 || std::any_of(keys_down.begin(), keys_down.end(), [](bool down) { return down; }))
        return -1;
    return 0;
}

void input_wait_release()
{
    // Each wait is 100 ms in timer ticks; for example, a 10 ms period gives 10 ticks.
    while (input_held() != 0)
        wait_ticks(100 / static_cast<int>(timer_period_ms));
    input_clear_clicks();
}

int input_decide_cancel()
{
    int result = 0;
    const uint32_t bits = joystick_bits;
    bool cancel = bits & key_bit_cancel, decide = bits & key_bit_decide;
    for (const KeyBit& entry : key_bit_table) {
        if (!keys_down[entry.key]) continue;
        if (entry.bit == key_bit_cancel) cancel = true;
        if (entry.bit == key_bit_decide) decide = true;
    }
    // For example, a held cancel key together with the left button gives 1, and the middle button
    // returns 1 at once.
    if (cancel) result = 2;
    if (decide) result = 1;
    if (mouse.held[1]) result = 2;
    if (mouse.held[0]) result = 1;
    if (mouse.held[2]) return 1;
    return result;
}

void click_guard_arm(int mask)
{
    // Both guards get the same mask and restart their counts; last_test is kept.
    mouse_guard.mask = mask;
    mouse_guard.counter = 0;
    key_guard.mask = mask;
    key_guard.counter = 0;
}

bool caps_lock_on() { return host().input->toggle_on(vk::capital); }

void caps_lock_set(bool on)
{
    // The host toggle is set only when it differs.
    if (caps_lock_on() != on)
        host().input->set_toggle(vk::capital, on);
}

void input_set_pointer_hook(void (*hook)(int x, int& y)) { pointer_hook = hook; }
void input_set_move_hook(void (*hook)()) { move_hook = hook; }

}  // namespace r72
