// Sprite buttons: clickable rectangles placed relative to sprites, each
// with script callbacks for the pointer entering and leaving it, a press
// and a click. They are polled from every idle step that serves the
// buttons, so a title screen or a custom menu can be built from sprites
// and callbacks alone.
//
// While any button callback runs every button is disabled, so a callback
// that moves a sprite under the pointer starts no nested hover. A button
// can also be pressed by an event id (a key code from the key path, or a
// number the menu bar passes); such a press counts for 400 ms.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace r72 {

constexpr int sprite_button_capacity = 64;
// Callback names are kept in 64-byte fields: at most 63 bytes.
constexpr size_t sprite_button_name_size = 64;
// A press by event id older than this is ignored.
constexpr uint32_t sprite_button_press_ms = 400;

struct SpriteButton {
    int32_t sprite = -1;  // -1: free
    int32_t x = 0, y = 0, width = 0, height = 0;  // relative to the sprite
    int32_t event_id = 0;
    uint32_t press_time = 0;  // of the last press by event id; 0: none
    int32_t disable_count = 0;  // above 0: neither hovers nor clicks
    std::string click, enter, leave, press;

    bool used() const { return sprite != -1; }
};

// Takes the first free entry (when none is free it reports and overwrites
// entry 0) and returns its index.
int sprite_button_set(int32_t sprite, int32_t x, int32_t y, int32_t width, int32_t height, int32_t event_id,
                      std::string_view click, std::string_view enter, std::string_view leave, std::string_view press);
// Frees every entry of `sprite` (-1: every entry).
void sprite_button_remove(int32_t sprite);
// Leave the hovered button, then raise (lower, not below 0) the disable
// count of every used entry.
void sprite_buttons_disable();
void sprite_buttons_enable();

// The host reports event `id`: every entry with that event id is pressed.
void button_event(int32_t id);

// What the poll reads of the mouse: the pointer and whether the left
// button was clicked since the last poll.
struct ButtonMouse {
    int x = 0, y = 0;
    bool clicked = false;
};
void buttons_poll(const ButtonMouse& mouse);
// The poll of the idle step: the mouse state read now.
void buttons_poll();
// The key path of the main window (the private key-down message): the
// selection menus see the key first; a key they leave presses the buttons
// bound to it.
void buttons_key_path(uint32_t key);
// The selection and graphic menus call it when they end: the click that
// came while they waited for a choice is delivered now.
void buttons_deferred_click();
// Whether a click waits for buttons_deferred_click.
bool buttons_deferred_pending();

// The hovered entry, or -1.
int sprite_button_hovered();
std::span<const SpriteButton, sprite_button_capacity> sprite_buttons();

// True while a selection or graphic menu waits for a choice (a click then
// waits for buttons_deferred_click). Default: never.
void sprite_buttons_set_menu_waiting(bool (*waiting)());
// The key path offers each key to the selection menus first; a nonzero
// result takes it. Default: none takes it.
void sprite_buttons_set_menu_key(int (*take_key)(uint32_t key));
// Calls a button callback; default: script_callback (name, 1, sprite, x,
// y, width, height). Tests record the calls instead.
using ButtonCaller = void (*)(std::string_view name, const SpriteButton& button);
void sprite_buttons_set_caller(ButtonCaller caller);

// The statement codes, the idle-step poll and the main window's key path;
// at engine start.
void sprite_buttons_install();
// Frees the whole table and forgets the hover and the deferred click.
void sprite_buttons_reset();

}  // namespace r72
