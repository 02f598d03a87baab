// IFMENU: the script's choice statement. The script draws every item
// through the $im_ callbacks; the selector picks one; its block runs in a
// frame of its own. A block that runs on into the next item header shows
// the menu again.
#include "menu/selection_menu_codes.h"

#include <algorithm>

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/interpreter_state.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "host/sjis.h"
#include "menu/menu_list_codes.h"
#include "menu/menu_shared_codes.h"
#include "save/skip_modes.h"

namespace r72 {

namespace {

// The item header and end mark that menu_list_read scans for. Both are also installed below as
// statements that end an item block.
constexpr uint16_t item_code = 0x0481;
constexpr uint16_t end_code = 0x0482;

// The source index the next showing starts on, or -1. It is set by the first statement or by the
// last highlight remembered after a block that asks again, and saved around nested menus.
int32_t first_source = -1;  // code 0x0488

// The tables of a menu, kept while an item block holds another menu.
struct Enclosing {
    MenuSettings settings;
    int32_t first_source;
};

bool is_blank_item(const std::string& text) { return text == "\x81\x40"; }  // one full-width space

// Builds the selector table: the rectangles the script gives for each
// item, and the settings translated from source to shown indices.
SelectorTable draw_items(const MenuList& list)
{
    SelectorTable table;
    size_t longest = 0;
    for (const MenuItem& item : list.items)
        longest = std::max(longest, item.text.size());
    const int32_t count = int32_t(list.items.size());
    // The start and end callbacks receive the byte length of the longest text and the item count.
    script_callback("$im_make_ifmenu_start", 1, {int32_t(longest), count});
    for (int32_t i = 0; i < count; ++i) {
        const std::string& text = list.items[i].text;
        menu_callback_index_text("$im_write_tag_off", i, text);
        // item_rect is zeroed before each $im_set_tagarea, so an item whose callback sets no
        // rectangle gets zeros instead of the previous item's rectangle.
        std::fill(std::begin(menu_settings().item_rect), std::end(menu_settings().item_rect), 0);
        menu_callback_index_text("$im_set_tagarea", i, text);
        SelectorItem area;
        if (is_blank_item(text)) {
            // A blank item is drawn like the rest but gets a rectangle of -1s in place of the
            // script's.
            area = {-1, -1, -1, -1, 0};
        } else {
            const int32_t* rect = menu_settings().item_rect;
            area = {rect[0], rect[1], rect[2], rect[3], 0};
        }
        table.items.push_back(area);
    }
    script_callback("$im_make_ifmenu_end", 1, {int32_t(longest), count});

    menu_selector_targets(table, list);
    return table;
}

// The lambdas hold list by reference, so they are valid only while list lives; ifmenu_statement
// keeps it alive across menu_select.
void install_selector(const MenuList& list)
{
    const MenuSettings& settings = menu_settings();
    SelectorSettings& selector = selector_settings();
    // The selector settings start from defaults on every showing.
    selector = SelectorSettings{};
    selector.highlight_on = [&list](int index) {
        menu_callback_index_text("$im_write_tag_on", index, list.items[index].text);
    };
    selector.highlight_off = [&list](int index) {
        menu_callback_index_text("$im_write_tag_off", index, list.items[index].text);
    };
    menu_selector_key_bindings(selector, list);
    selector.timeout_ms = settings.timeout_ms;
}

// Each pass runs the preparation code, reads the list, shows the selector and runs the chosen
// block. A pass repeats for a special result the shared code accepts, or when a block runs on into
// a header. The enclosing menu's settings and first index are saved on entry and restored on every
// exit, so a menu inside an item block leaves the outer one intact.
void ifmenu_statement(uint16_t)
{
    const int32_t list_pc = scr_get_int();
    // The preparation code starts right after the list operand and runs again on every showing.
    const int32_t preparation = current_frame().pc;
    const Enclosing enclosing{menu_settings(), first_source};
    first_source = -1;
    ++selection_menu_depth();
    MenuKeep keep = menu_keep_permissions();
    int32_t remembered = -1;
    int32_t result = 0;
    for (;;) {
        // After a block that asks again, the menu starts on the item last highlighted.
        if (remembered != -1)
            first_source = remembered;
        menu_settings() = MenuSettings{};
        menu_note_cursor(keep);
        modes_announce();
        menu_run_block(preparation, true);
        // An unwind raised in preparation ends the statement, and script_return is then skipped
        // below.
        if (interp.unwind) {
            menu_restore_cursor(keep);
            break;
        }
        // Skip modes are suspended while the list is read and while the selector runs.
        modes_suspend();
        menu_settings().again = false;
        const MenuList list = menu_list_read(list_pc, item_code, end_code, false, 0, 0);
        modes_resume();
        if (list.broken) {
            script_error_report(utf8_to_sjis("IFMENUで実行エラー"));
            menu_restore_cursor(keep);
            result = 0;
            break;
        }
        if (list.items.empty()) {
            // Nothing to choose: the statement is passed over.
            menu_restore_cursor(keep);
            menu_restore_permissions(keep);
            menu_settings() = enclosing.settings;
            first_source = enclosing.first_source;
            --selection_menu_depth();
            // Execution goes on after the end mark, with no script_return, unlike the other exits.
            current_frame().pc = list.end;
            return;
        }
        modes_suspend();
        const SelectorTable table = draw_items(list);
        install_selector(list);
        const int32_t first = menu_shown_index(list, first_source);
        result = menu_select(table, first >= 0 ? first : 0);
        // The last highlighted index is turned into its source index. It becomes the next starting
        // point only if the chosen block asks again.
        const int32_t last = selector_last_highlighted();
        const int32_t noted = last >= 0 && last < int32_t(list.items.size()) ? list.items[last].source : -1;
        script_callback("$im_break_ifmenu", 1);
        modes_resume();
        menu_restore_cursor(keep);
        // A special result is handled by the shared code; when it asks to repeat, the menu shows
        // again without running a block.
        if (menu_is_special(result)) {
            if (menu_special_result(result))
                continue;
            break;
        }
        // Any other index outside the items ends the statement.
        if (result < 0 || result >= int32_t(list.items.size()))
            break;
        menu_settings().again = false;
        // again is cleared first, and the header and end-mark statements set it when the block
        // runs on into them.
        result = menu_run_block(list.items[result].block, false);
        remembered = noted;
        if (interp.unwind || !menu_settings().again)
            break;
    }
    menu_restore_permissions(keep);
    if (!interp.unwind)
        script_return();
    menu_settings() = enclosing.settings;
    first_source = enclosing.first_source;
    --selection_menu_depth();
}

// An item block running on into the next item header or the end mark.
void item_header_statement(uint16_t)
{
    // again makes ifmenu_statement show the menu once more, and script_return leaves the block's
    // frame.
    menu_settings().again = true;
    script_return();
}

void item_rect_statement(uint16_t)
{
    // Fills every entry of item_rect from successive operands.
    for (int32_t& value : menu_settings().item_rect)
        value = scr_get_value();
}

void cancel_statement(uint16_t) { menu_settings().cancel_source = scr_get_value(); }
void decide_outside_statement(uint16_t) { menu_settings().decide_outside_source = scr_get_value(); }

void timeout_statement(uint16_t)
{
    const int32_t ms = scr_get_value();
    // A zero or negative value means 60000 ms: -5 gives 60000, and 1500 stays 1500.
    menu_settings().timeout_ms = ms <= 0 ? 60000u : uint32_t(ms);
}

void key_statement(uint16_t)
{
    const int32_t key = scr_get_value();
    const int32_t source = scr_get_value();
    auto& bindings = menu_settings().key_bindings;
    // Bindings past selector_key_capacity are dropped, though their operands are still read.
    if (bindings.size() < selector_key_capacity)
        bindings.emplace_back(uint32_t(key), source);
}

void first_statement(uint16_t) { first_source = scr_get_value(); }

}  // namespace

void selection_menu_codes_install()
{
    // The header and end-mark codes share one handler, as do the two timeout codes.
    statement_handler_set(0x0480, ifmenu_statement);
    statement_handler_set(0x0481, item_header_statement);
    statement_handler_set(0x0482, item_header_statement);
    statement_handler_set(0x0483, item_rect_statement);
    statement_handler_set(0x0484, cancel_statement);
    statement_handler_set(0x0485, decide_outside_statement);
    statement_handler_set(0x0486, timeout_statement);
    statement_handler_set(0x0498, timeout_statement);
    statement_handler_set(0x0487, key_statement);
    statement_handler_set(0x0488, first_statement);
}

void selection_menu_codes_reset() { first_source = -1; }

}  // namespace r72
