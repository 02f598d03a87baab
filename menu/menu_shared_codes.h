// What the selection menus and the graphic menus share on the script
// side: running a block of the menu statement in a frame of its own,
// callbacks with a temporary text, the cursor and the permissions kept
// around a menu, the settings the preparation block writes, and what a
// result that is not an item does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "menu/item_selector.h"

namespace r72 {

// The settings codes write these while the preparation block runs.
struct MenuSettings {
    int32_t cancel_source = -1;          // -1: none
    int32_t decide_outside_source = -1;  // -1: none
    std::vector<std::pair<uint32_t, int32_t>> key_bindings;  // key, source index
    std::vector<DirectionLink> links;
    int32_t origin_x = 0, origin_y = 0;
    bool mouse_only = false;
    uint32_t timeout_ms = 0;
    int32_t item_rect[4] = {};  // the answer of $im_set_tagarea
    bool again = false;         // a block ran on into an item header
};
MenuSettings& menu_settings();

// Runs the code at `pc` of the current file in a new frame until it
// returns; the last value of its loop.
int32_t menu_run_block(int32_t pc, bool raise_callback_depth);

// Calls `name` with `text` as a temporary string first, then `rest`.
void menu_callback_text_first(std::string_view name, const std::string& text, std::initializer_list<int32_t> rest);
// Calls `name` with `index`, then `text` as a temporary string.
void menu_callback_index_text(std::string_view name, int32_t index, const std::string& text);

// The cursor and the quick save and load permissions kept around a menu.
struct MenuKeep {
    bool cursor_hidden = false;
    int quick_save_permission = 0, quick_load_permission = 0;
};
MenuKeep menu_keep_permissions();
void menu_restore_permissions(const MenuKeep& keep);
// Notes the cursor and shows it (ending any gesture).
void menu_note_cursor(MenuKeep& keep);
void menu_restore_cursor(const MenuKeep& keep);

// True while right clicks reach $cb_rclick (no callback running).
bool menu_right_clicks_allowed();

struct MenuList;
// The cancel and decide-outside targets of a menu's table from its
// settings: the shown items they name; without a cancel item, a right
// click cancels while it is allowed (a cancel item hidden by its condition
// leaves the menu without a cancel).
void menu_selector_targets(SelectorTable& table, const MenuList& list);
// The selector's key bindings to the shown items their sources name.
void menu_selector_key_bindings(SelectorSettings& selector, const MenuList& list);

// Runs the selector with the menu running mark set and the timers
// suspended; the idle callback serves music, sprites and buttons.
int32_t menu_select(const SelectorTable& table, int32_t initial);

// A result that is not an item: the time-out ends the game, a deferred
// button click, a right click and a menu break are carried out. True when
// the menu is to show again.
bool menu_special_result(int32_t result);
bool menu_is_special(int32_t result);

// The selection menus' open count (also raised by the slot screen) and
// the running mark.
int& selection_menu_depth();
bool menu_running();

}  // namespace r72
