// The save and load slot screen: ten numbered slots and the quick slot
// with their dates, times and titles, a named save or load and a cancel,
// chosen through the page menu. Its look comes from the slot-screen codes
// (colours, geometry, caption, fonts) and from the pictures "sl_loadf",
// "sl_loadn", "sl_loadc" (and "sl_save…"), drawn when the game has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu/page_menu.h"
#include "save/save_dialogs.h"

namespace r72 {

// The page-menu table of the screen: the entry boxes placed from the
// geometry, the neighbour ids, and as each item's value the index of its
// help text (slot_help_text).
PageMenuTable slot_screen_table(const SlotScreenLook& look);
// The help text (UTF-8) of the item whose value is `index`.
std::string slot_help_text(SlotMode mode, int32_t index, bool use_quick_key);

// The two lines of an entry (Shift-JIS): the entry's number with the
// file's date and time, then the file's title; an empty slot shows dashes
// and "not saved". `entry` is 0..9 for the slots, 10 for the quick slot.
struct SlotLabel {
    std::string line1, line2;
    bool used = false;
};
SlotLabel slot_entry_label(SlotMode mode, int entry, const SlotInfo& info, bool use_quick_key);

// The answer of the screen for the id the page menu returned (an entry,
// -99, -1 or a break code): a slot, 98, -99 or -1.
int slot_screen_answer(SlotMode mode, int32_t id);

// How the screen writes text; set by the text layer. The default writes
// nothing.
struct SlotFont {
    int32_t size = 16, line_height = 20, width = 8, font = -1;
};
using SlotTextDrawer = void (*)(int32_t page, std::string_view sjis, int32_t x, int32_t y, const SlotFont& font,
                                int32_t colour, int32_t shadow);
void slot_screen_set_text_drawer(SlotTextDrawer drawer);
// A font of the codes 0x140D and 0x140F with its defaults filled in.
SlotFont slot_font(const int32_t (&values)[4]);

// Runs the screen; the answer as SaveDialogs::slot_screen gives it.
int slot_screen(SlotMode mode, std::string& path);

}  // namespace r72
