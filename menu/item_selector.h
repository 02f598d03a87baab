// The item selector: a choice among rectangles, made with the mouse over
// them, with the keyboard or controller moving a highlight, with a key
// bound to an item, or ended by a cancel, a time-out or a menu break. The
// selection menus and the graphic menus draw their items through its
// highlight callbacks; it draws nothing itself.
//
// Pointer mode (the mouse was used last, or the mouse-only setting) polls
// an area group built from the items; keyboard mode moves the highlight
// along the direction links, or else to the next or previous enabled item
// with wrap-around.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace r72 {

// Results that are not an item.
constexpr int32_t selector_none = int32_t(0x80000000);
constexpr int32_t selector_timeout = int32_t(0xFFAF5CA6);
constexpr int32_t selector_deferred_click = int32_t(0xFFAF5CA7);
constexpr int32_t selector_right_click = int32_t(0xFFAF5CA8);

constexpr int selector_item_capacity = 64;
constexpr int selector_key_capacity = 128;
constexpr int selector_link_capacity = 64;

struct SelectorItem {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t id = 0;  // 0: none; items of one id move as one
    bool enabled() const { return width > 0; }
};

struct SelectorTable {
    bool cancel_enabled = false;
    int32_t cancel_target = 0;
    bool decide_outside_enabled = false;
    int32_t decide_outside_target = 0;
    std::vector<SelectorItem> items;
};

// An entry of the direction link table: from items of `id`, the id of
// the item a move in each direction goes to (0: no link).
struct DirectionLink {
    int32_t id = 0, up = 0, down = 0, left = 0, right = 0;
};

enum class Direction { up, down, left, right };

// What a run uses besides the table. Installed by the caller before
// selector_run and cleared at its end.
struct SelectorSettings {
    std::function<void(int)> highlight_on, highlight_off;
    std::function<void()> idle;
    std::vector<std::pair<uint32_t, int>> key_bindings;  // key code, item
    std::vector<DirectionLink> links;
    bool mouse_only = false;
    bool break_allowed = false;
    uint32_t timeout_ms = 0;  // 0: none
};
SelectorSettings& selector_settings();

// Runs the selector (the script's IGMENU) from item `initial`; returns the
// chosen item, the cancel or decide-outside target, selector_timeout or a
// menu break code.
int32_t selector_run(const SelectorTable& table, int32_t initial);
// The item last highlighted by the latest run, or -1.
int32_t selector_last_highlighted();
// True while a run waits.
bool selector_waiting();

// The key path: a key bound in the waiting run is taken (true) and ends it
// with its item.
bool selector_take_key(uint32_t key);

// The direction and action keys held for one keyboard pass of a menu;
// with none held, the decide or cancel of a quick tap that came and went
// between two passes (decide and cancel keys also press the click events).
uint32_t menu_pass_keys();
// Where a waiting run looks for a menu break: a nonzero code ends it (when
// the run allows breaks) with that code. Deferred sprite-button clicks and
// the save and load commands arrive this way.
void selector_set_break_source(int32_t (*source)());
// Reads (and consumes) the break source: 0 when nothing came.
int32_t selector_break_poll();

// The next enabled item from `from` stepping by +1 or -1 with wrap-around,
// skipping items that share the nonzero id of `from`; -1 when none.
int selector_step(std::span<const SelectorItem> items, int from, int delta);
// The item that the direction links lead to from `from`, skipping
// disabled items along the same links; -1 without a link. A chain through
// ids that no item carries, or a cycle, ends after a bounded search.
int selector_link(std::span<const SelectorItem> items, std::span<const DirectionLink> links, int from,
                  Direction direction);
// A keyboard move: the link, else a step (right and down forward, left and
// up back).
int selector_move(std::span<const SelectorItem> items, std::span<const DirectionLink> links, int from,
                  Direction direction);

// Forgets a run's leftovers (a fresh engine).
void selector_reset();

}  // namespace r72
