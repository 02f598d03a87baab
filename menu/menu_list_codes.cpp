/*
 * Reads a menu statement's item list from the script, following each item header's next position
 * until the end code. Items whose condition is zero are skipped but still counted in source.
 * menu_shown_index maps a source index back to a position among the kept items. menu_item_id gives
 * graphic items their id from the start of their text.
 */
#include "menu/menu_list_codes.h"

#include <cctype>
#include <cstdlib>

#include "engine/interpreter.h"

namespace r72 {

MenuList menu_list_read(int32_t pc, uint16_t item_code, uint16_t end_code, bool graphic, int32_t origin_x,
                        int32_t origin_y)
{
    MenuList list;
    current_frame().pc = pc;
    // source counts every header read, shown or not.
    for (int32_t source = 0;; ++source) {
        if (scr_at_end()) {
            list.broken = true;
            return list;
        }
        const uint16_t code = scr_get_code();
        if (code == end_code) {
            list.end = current_frame().pc;
            return list;
        }
        if (code != item_code) {
            list.broken = true;
            return list;
        }
        MenuItem item;
        item.text = scr_get_string();
        item.source = source;
        if (graphic) {
            item.area.x = scr_get_value() + origin_x;
            item.area.y = scr_get_value() + origin_y;
            item.area.width = scr_get_value();
            item.area.height = scr_get_value();
            item.area.id = menu_item_id(item.text);
        }
        const int32_t condition = scr_get_value();
        const int32_t next = scr_get_int();
        // The item's block begins right after its header.
        item.block = current_frame().pc;
        // Items past selector_item_capacity are read through but not kept.
        if (condition != 0 && list.items.size() < selector_item_capacity)
            list.items.push_back(std::move(item));
        // A list that points backwards would be read for ever.
        if (next <= pc) {
            list.broken = true;
            return list;
        }
        pc = next;
        current_frame().pc = next;
    }
}

int32_t menu_shown_index(const MenuList& list, int32_t source)
{
    if (source < 0)
        return -1;
    // Example: kept items with sources 0, 2 and 3 (1 hidden) map source 2 to 1 and source 1 to -1.
    for (size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].source == source)
            return int32_t(i);
    return -1;
}

int32_t menu_item_id(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    bool digits = false;
    // The value is clamped while digits are read, so a long number stops at INT32_MAX (and
    // -2147483647 with a minus). Example: " -12abc" gives -12, and "+" alone gives 0.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
        digits = true;
        ++i;
    }
    if (!digits)
        return 0;
    return int32_t(negative ? -value : value);
}

}  // namespace r72
