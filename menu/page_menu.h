// The page menu: an engine-side selector over a fixed table of up to 20
// rectangles. It needs no script: a highlighted item shows the pixels of a
// look page, exchanged with the display page's own while the highlight
// lasts. The slot screen is built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace r72 {

constexpr int page_menu_item_capacity = 20;
constexpr int page_menu_disabled_capacity = 21;
constexpr int32_t page_menu_none = int32_t(0x80000000);

struct PageMenuItem {
    int32_t id = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // width 0 ends the list
    int32_t left = 0, right = 0, up = 0, down = 0;  // neighbour ids
    int32_t value = 0;  // the caller's datum, handed back in the state
};

struct PageMenuTable {
    int32_t x = 0, y = 0;           // default origin
    int32_t width = 0, height = 0;  // state rectangle before the first highlight
    int32_t initial_id = 0;
    bool cancel_enabled = false;
    int32_t cancel_result = 0;
    bool decide_outside_enabled = false;
    int32_t decide_outside_result = 0;
    std::vector<PageMenuItem> items;
    int32_t origin_x = 0, origin_y = 0;  // written by the run: the origin in force
};

enum class PageMenuEvent { highlight = 1, unhighlight = 2, start = 3, end = 4 };

struct PageMenuState {
    int32_t x = 0, y = 0, width = 0, height = 0;  // the highlighted rectangle
    int32_t pointer_x = 0, pointer_y = 0;
    bool left = false, right = false;
    int32_t current = page_menu_none;
    int32_t value = 0;
    PageMenuEvent event = PageMenuEvent::start;
};

// Runs the menu; origin_x -1 takes the table's origin, initial_id -1 keeps
// the table's. Returns the chosen id, a cancel or decide-outside result,
// or the code of a break.
int32_t page_menu(PageMenuTable& table, int32_t display_page, int32_t look_page, int32_t origin_x, int32_t origin_y,
                  int32_t initial_id);
// For the next run: an id without pointer area, skipped by the links.
void page_menu_disable(int32_t id);
void page_menu_on_highlight(std::function<void()> callback);
void page_menu_on_unhighlight(std::function<void()> callback);
const PageMenuState& page_menu_state();
// True while a page menu (a slot screen, for one) waits for its choice.
bool page_menu_running();
// Lets the next run end through page_menu_break (and through the breaks
// the item selector's break source reports).
void page_menu_allow_break();
void page_menu_break(int32_t code);

// The id a keyboard move goes to from `current` (the item at index 1 when
// no item has it), passing over disabled ids; `current` when the chain
// finds nothing.
int32_t page_menu_link(const PageMenuTable& table, const std::vector<int32_t>& disabled, int32_t current,
                       int32_t PageMenuItem::*direction);

void page_menu_reset();

}  // namespace r72
