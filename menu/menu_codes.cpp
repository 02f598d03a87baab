#include "menu/menu_codes.h"

#include "engine/sprite_buttons.h"
#include "menu/graphic_menu_codes.h"
#include "menu/item_selector.h"
#include "menu/menu_shared_codes.h"
#include "menu/page_menu.h"
#include "menu/selection_menu_codes.h"
#include "menu/slot_screen.h"
#include "save/save_dialogs.h"
#include "save/save_keys.h"
#include "text/text_draw.h"
#include "text/text_font.h"

namespace r72 {

namespace {

// What ends a waiting menu from outside: a sprite-button click kept for
// after the menu, or a save or load command.
int32_t menu_break_source()
{
    if (buttons_deferred_pending())
        return selector_deferred_click;
    return int32_t(save_wake_value_take());
}

// The slot screen's text: its own font applied before each piece; the
// message and direct-text users apply theirs again afterwards.
void slot_text(int32_t page, std::string_view sjis, int32_t x, int32_t y, const SlotFont& font, int32_t colour,
               int32_t shadow)
{
    TextFont text_font;
    text_font.index = font.font;
    text_font.height = font.size;
    text_font.width = font.width;
    text_font.line_height = font.line_height;
    text_font.advance = font.width;
    text_font_apply(text_font);
    text_draw_page(page, sjis, x, y, int32_t(sjis.size()) * font.width, font.line_height, colour, shadow, -1);
    text_fonts_mark_changed();
}

}  // namespace

void menu_codes_install()
{
    selection_menu_codes_install();
    graphic_menu_codes_install();
    selector_set_break_source(menu_break_source);
    sprite_buttons_set_menu_waiting(menu_running);
    sprite_buttons_set_menu_key([](uint32_t key) { return selector_take_key(key) ? 1 : 0; });
    SaveDialogs& dialogs = save_dialogs();
    dialogs.slot_screen = slot_screen;
    slot_screen_set_text_drawer(slot_text);
    dialogs.selection_menu_open = [] { return selection_menu_depth() > 0; };
    dialogs.menu_waiting = menu_running;
}

void menu_codes_reset()
{
    selection_menu_codes_reset();
    graphic_menu_codes_reset();
    selector_reset();
    page_menu_reset();
    menu_settings() = MenuSettings{};
    selection_menu_depth() = 0;
}

}  // namespace r72
