#include "engine/sprite_buttons.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/engine_settings.h"
#include "engine/interpreter.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "engine/script_waits.h"
#include "host/main_window.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "host/virtual_keys.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"
#include "menu/item_selector.h"
#include "menu/page_menu.h"
#include "sprite/sprite_table.h"

namespace r72 {

namespace {

constexpr int no_button = -1;

std::array<SpriteButton, sprite_button_capacity> buttons{};
int hovered = no_button;
// A click that came while a menu waited for a choice: a copy of the
// button, since the table may change before the menu ends.
std::optional<SpriteButton> deferred;

bool never_waiting() { return false; }
int no_menu_key(uint32_t) { return 0; }

void script_caller(std::string_view name, const SpriteButton& button)
{
    script_callback(name, 1, {button.sprite, button.x, button.y, button.width, button.height});
}

bool (*menu_waiting)() = never_waiting;
int (*menu_key)(uint32_t) = no_menu_key;
ButtonCaller caller = script_caller;

std::string name_field(std::string_view name)
{
    return std::string(name.substr(0, std::min(name.size(), sprite_button_name_size - 1)));
}

void raise_all()
{
    for (SpriteButton& button : buttons)
        ++button.disable_count;
}

// Not below 0: a button set by the callback itself starts at 0.
void lower_all()
{
    for (SpriteButton& button : buttons)
        button.disable_count = std::max(button.disable_count - 1, 0);
}

// Calls one of a button's callbacks with every button disabled around it.
// The button is a copy: the callback may change the table.
void call_disabled(const std::string& name, const SpriteButton& button)
{
    if (name.empty())
        return;
    raise_all();
    caller(name, button);
    lower_all();
}

const Sprite* button_sprite(const SpriteButton& button)
{
    return button.used() ? sprite_find(button.sprite) : nullptr;
}

// The pointer lies on the button (bounds included) and its sprite exists.
bool pointer_on(const SpriteButton& button, int x, int y)
{
    const Sprite* sprite = button_sprite(button);
    if (!sprite)
        return false;
    const int64_t left = int64_t{sprite->x} + button.x;
    const int64_t top = int64_t{sprite->y} + button.y;
    return x >= left && x <= left + button.width && y >= top && y <= top + button.height;
}

bool hit(const SpriteButton& button, int x, int y) { return button.disable_count == 0 && pointer_on(button, x, y); }

void enter(int index)
{
    const SpriteButton button = buttons[static_cast<size_t>(index)];
    call_disabled(button.enter, button);
    hovered = index;
}

void leave()
{
    if (hovered == no_button)
        return;
    const SpriteButton button = buttons[static_cast<size_t>(hovered)];
    hovered = no_button;
    call_disabled(button.leave, button);
}

// The first entry pressed by its event id within the last 400 ms; every
// press tested on the way is used up.
int take_press()
{
    const uint32_t now = engine_clock();
    for (int i = 0; i < sprite_button_capacity; ++i) {
        SpriteButton& button = buttons[static_cast<size_t>(i)];
        if (button.press_time == 0)
            continue;
        const bool fresh = now - button.press_time <= sprite_button_press_ms;
        button.press_time = 0;
        if (fresh && button_sprite(button) && button.disable_count == 0)
            return i;
    }
    return no_button;
}

void click(int index)
{
    const SpriteButton button = buttons[static_cast<size_t>(index)];
    hovered = no_button;
    call_disabled(button.press, button);
    if (menu_waiting()) {
        deferred = button;
        return;
    }
    call_disabled(button.click, button);
}

// ---- statement codes ---------------------------------------------------------

void set_statement(uint16_t)
{
    const int32_t sprite = scr_get_value();
    const int32_t x = scr_get_value();
    const int32_t y = scr_get_value();
    const int32_t width = scr_get_value();
    const int32_t height = scr_get_value();
    const int32_t event_id = scr_get_value();
    const std::string click_name = scr_get_string();
    const std::string enter_name = scr_get_string();
    const std::string leave_name = scr_get_string();
    const std::string press_name = scr_get_string();
    sprite_button_set(sprite, x, y, width, height, event_id, click_name, enter_name, leave_name, press_name);
}

void remove_statement(uint16_t) { sprite_button_remove(scr_get_value()); }
void disable_statement(uint16_t) { sprite_buttons_disable(); }
void enable_statement(uint16_t) { sprite_buttons_enable(); }

}  // namespace

int sprite_button_set(int32_t sprite, int32_t x, int32_t y, int32_t width, int32_t height, int32_t event_id,
                      std::string_view click_name, std::string_view enter_name, std::string_view leave_name,
                      std::string_view press_name)
{
    auto free = std::find_if(buttons.begin(), buttons.end(), [](const SpriteButton& b) { return !b.used(); });
    if (free == buttons.end()) {
        script_error_report(utf8_to_sjis("空のボタンを発見できません"));
        free = buttons.begin();
    }
    *free = SpriteButton{sprite,
                         x,
                         y,
                         width,
                         height,
                         event_id,
                         0,
                         0,
                         name_field(click_name),
                         name_field(enter_name),
                         name_field(leave_name),
                         name_field(press_name)};
    return static_cast<int>(free - buttons.begin());
}

void sprite_button_remove(int32_t sprite)
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].used() || (sprite != -1 && buttons[i].sprite != sprite))
            continue;
        buttons[i] = SpriteButton{};
        // A freed button is gone: it is not hovered any more, and has no
        // leave callback to call.
        if (hovered == static_cast<int>(i))
            hovered = no_button;
    }
}

void sprite_buttons_disable()
{
    leave();
    for (SpriteButton& button : buttons)
        if (button.used())
            ++button.disable_count;
}

void sprite_buttons_enable()
{
    leave();
    for (SpriteButton& button : buttons)
        if (button.used())
            button.disable_count = std::max(button.disable_count - 1, 0);
}

void button_event(int32_t id)
{
    // 0 marks "no press": a press at clock 0 is kept as 1 ms.
    const uint32_t now = std::max<uint32_t>(engine_clock(), 1);
    for (SpriteButton& button : buttons)
        if (button.used() && button.event_id == id)
            button.press_time = now;
}

void buttons_poll(const ButtonMouse& mouse)
{
    if (hovered != no_button && !pointer_on(buttons[static_cast<size_t>(hovered)], mouse.x, mouse.y))
        leave();
    if (hovered == no_button) {
        for (int i = 0; i < sprite_button_capacity; ++i) {
            if (hit(buttons[static_cast<size_t>(i)], mouse.x, mouse.y)) {
                enter(i);
                break;
            }
        }
    }
    const int pressed = take_press();
    if (pressed != no_button) {
        if (hovered != pressed) {
            leave();
            enter(pressed);
        }
    } else if (!mouse.clicked) {
        return;
    }
    if (hovered != no_button)
        click(hovered);
}

void buttons_poll()
{
    const MouseSnapshot snapshot = mouse_snapshot();
    // A press counts as a click while it is recent: a press that a wait
    // without the button poll left behind does not click a button later.
    const bool clicked = snapshot.presses[0] > 0 && input_recent(input_left) != 0;
    buttons_poll({snapshot.x, snapshot.y, clicked});
}

void buttons_key_path(uint32_t key)
{
    if (menu_key(key))
        return;
    button_event(static_cast<int32_t>(key));
    // A game whose environment file asks for it (WHEELCLICK 1) reads the
    // wheel as clicks as well, as players of these games expect: a turn
    // up (Page Up) is the right click, which opens the backlog at a pause
    // and pages back in it; a turn down (Page Down) is the left click,
    // which goes on. Not while a menu of any kind waits (a selection menu,
    // a slot screen): a turn would pick the item under the pointer, a slot
    // to save over, or cancel the menu.
    const bool menu_open = menu_waiting() || selector_waiting() || page_menu_running();
    if (engine_settings().wheel_click != 0 && !menu_open && (key == vk::prior || key == vk::next)) {
        const int32_t id = key == vk::prior ? input_right : input_left;
        input_press(id, 0);
        input_release(id);
    }
}

void buttons_deferred_click()
{
    if (!deferred)
        return;
    const SpriteButton button = *deferred;
    deferred.reset();
    call_disabled(button.click, button);
}

bool buttons_deferred_pending() { return deferred.has_value(); }

int sprite_button_hovered() { return hovered; }

std::span<const SpriteButton, sprite_button_capacity> sprite_buttons() { return buttons; }

void sprite_buttons_set_menu_waiting(bool (*waiting)()) { menu_waiting = waiting ? waiting : never_waiting; }
void sprite_buttons_set_menu_key(int (*take_key)(uint32_t)) { menu_key = take_key ? take_key : no_menu_key; }
void sprite_buttons_set_caller(ButtonCaller new_caller) { caller = new_caller ? new_caller : script_caller; }

void sprite_buttons_install()
{
    statement_handler_set(0x160D, set_statement);
    statement_handler_set(0x160E, remove_statement);
    statement_handler_set(0x160F, disable_statement);
    statement_handler_set(0x1610, enable_statement);
    idle_services().buttons_poll = [] { buttons_poll(); };
    main_hook_services().key_path = buttons_key_path;
}

void sprite_buttons_reset()
{
    buttons.fill(SpriteButton{});
    hovered = no_button;
    deferred.reset();
}

}  // namespace r72
