// Reading the item list of a menu statement: the items whose condition
// holds, with their texts, block positions and source indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu/item_selector.h"

namespace r72 {

struct MenuItem {
    std::string text;
    int32_t block = 0;   // position of the item's code block
    int32_t source = 0;  // index in the list, hidden items counted
    SelectorItem area;   // graphic menus: the rectangle from the header
};

struct MenuList {
    std::vector<MenuItem> items;  // at most selector_item_capacity
    int32_t end = 0;              // position after the end mark
    bool broken = false;          // a code other than an item or the end
};

// Reads the list at `pc` of the current file: items of `item_code` up to
// `end_code`. Graphic menus read x, y, width, height before the condition
// and add the origin.
MenuList menu_list_read(int32_t pc, uint16_t item_code, uint16_t end_code, bool graphic, int32_t origin_x,
                        int32_t origin_y);

// The shown index of a source index, or -1.
int32_t menu_shown_index(const MenuList& list, int32_t source);

// The id of a graphic item: the leading decimal number of its text
// (blanks and a sign allowed before the digits), 0 when there is none.
int32_t menu_item_id(const std::string& text);

}  // namespace r72
