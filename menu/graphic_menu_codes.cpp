// GRAMENU: a menu of rectangles of the screen picture. Each item header
// carries its rectangle; the item text's leading number is its id, which
// the direction links name. The script draws the items' states through
// the $gm_ callbacks.
#include "menu/graphic_menu_codes.h"

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/interpreter_state.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "host/sjis.h"
#include "menu/input_devices.h"
#include "menu/menu_list_codes.h"
#include "menu/menu_shared_codes.h"
#include "save/skip_modes.h"

namespace r72 {

namespace {

// The list reader uses these codes to find where each item begins and where the list ends. The
// same codes are installed as handlers that only set again and return.
constexpr uint16_t item_code = 0x0491;
constexpr uint16_t end_code = 0x0492;

// Code 0x049C; kept from one statement to the next, so that a menu shown
// again starts where the previous one was left.
int32_t first_source = -1;

// Passes the item's text first, then its rectangle and the current pointer position.
// mouse_snapshot pumps messages and zeroes the press counts, so each call consumes any pending
// button presses.
void item_callback(std::string_view name, const MenuItem& item)
{
    const MouseSnapshot mouse = mouse_snapshot();
    const SelectorItem& area = item.area;
    menu_callback_text_first(name, item.text, {area.x, area.y, area.width, area.height, mouse.x, mouse.y});
}

// Rectangles are pushed in list order, so a selector index is also a list index;
// menu_selector_targets then adds the list's targets.
SelectorTable selector_table(const MenuList& list)
{
    SelectorTable table;
    for (const MenuItem& item : list.items)
        table.items.push_back(item.area);
    menu_selector_targets(table, list);
    return table;
}

// Resets the global selector settings and fills them from this round's menu settings. The
// highlight lambdas hold list by reference, so the list must still exist whenever the selector
// calls them.
void install_selector(const MenuList& list)
{
    const MenuSettings& settings = menu_settings();
    SelectorSettings& selector = selector_settings();
    selector = SelectorSettings{};
    selector.highlight_on = [&list](int index) { item_callback("$gm_write_tag_on", list.items[index]); };
    selector.highlight_off = [&list](int index) { item_callback("$gm_write_tag_off", list.items[index]); };
    menu_selector_key_bindings(selector, list);
    selector.links = settings.links;
    selector.mouse_only = settings.mouse_only;
    selector.timeout_ms = settings.timeout_ms;
}

void gramenu_statement(uint16_t)
{
    // The operand is the script position of the item list; the preparation block starts at the pc
    // just after it.
    const int32_t list_pc = scr_get_int();
    const int32_t preparation = current_frame().pc;
    // The enclosing menu's settings are copied here and put back at the end, so a nested GRAMENU
    // leaves its caller's settings as they were.
    const MenuSettings enclosing = menu_settings();
    MenuKeep keep = menu_keep_permissions();
    // remembered holds the source of the last highlighted item. It is copied into first_source
    // only at the start of the next round or at exit.
    int32_t remembered = -1;
    int32_t result = 0;
    for (;;) {
        if (remembered != -1) {
            first_source = remembered;
            remembered = -1;
        }
        // Each round starts from default settings, which the preparation block then fills through
        // the settings codes (cancel, origin, links, keys, mouse only).
        menu_settings() = MenuSettings{};
        menu_note_cursor(keep);
        modes_announce();
        // Every modes_suspend is paired with a modes_resume on each path that leaves the bracketed
        // code.
        modes_suspend();
        menu_run_block(preparation, true);
        // An unwind inside the preparation block leaves without selecting, and script_return is
        // then skipped.
        if (interp.unwind) {
            modes_resume();
            menu_restore_cursor(keep);
            break;
        }
        // A value of again set during preparation is discarded.
        menu_settings().again = false;
        const MenuSettings& settings = menu_settings();
        const MenuList list = menu_list_read(list_pc, item_code, end_code, true, settings.origin_x, settings.origin_y);
        modes_resume();
        // A broken list reports an error and yields 0; an empty list yields 0 with no error.
        if (list.broken) {
            script_error_report(utf8_to_sjis("GRAMENUで実行エラー"));
            menu_restore_cursor(keep);
            result = 0;
            break;
        }
        if (list.items.empty()) {
            menu_restore_cursor(keep);
            result = 0;
            break;
        }
        // A negative index (source not found) falls back to item 0 when selecting.
        const int32_t first = menu_shown_index(list, first_source);
        modes_suspend();
        const int32_t count = int32_t(list.items.size());
        // Drawing order: the start callback with the item count, every item in its off state, then
        // the end callback.
        script_callback("$gm_make_gramenu_start", 1, {count});
        for (const MenuItem& item : list.items)
            item_callback("$gm_write_tag_off", item);
        script_callback("$gm_make_gramenu_end", 1, {count});
        const SelectorTable table = selector_table(list);
        install_selector(list);
        result = menu_select(table, first >= 0 ? first : 0);
        const int32_t last = selector_last_highlighted();
        // Out-of-range indices keep nothing. For example, with count 3 and last 5, remembered is
        // -1 and first_source stays unchanged.
        remembered = last >= 0 && last < count ? list.items[last].source : -1;
        if (result >= 0 && result < count)
            item_callback("$gm_write_tag_selecting", list.items[result]);
        script_callback("$gm_break_gramenu", 1);
        modes_resume();
        menu_restore_cursor(keep);
        // A true menu_special_result shows the menu again; a false one leaves with that result.
        if (menu_is_special(result)) {
            if (menu_special_result(result))
                continue;
            break;
        }
        if (result < 0 || result >= count)
            break;
        // The chosen item's block runs with again cleared, and its result replaces the selection.
        // The menu is shown again only if something in the block set again, such as reaching an
        // item header.
        menu_settings().again = false;
        result = menu_run_block(list.items[result].block, false);
        if (interp.unwind || !menu_settings().again)
            break;
    }
    // Covers the break paths, so the last highlight is kept for the next GRAMENU.
    if (remembered != -1)
        first_source = remembered;
    menu_restore_permissions(keep);
    if (!interp.unwind)
        script_return();
    menu_settings() = enclosing;
}

void item_header_statement(uint16_t)
{
    menu_settings().again = true;
    script_return();
}

void keymove_statement(uint16_t)
{
    DirectionLink link;
    link.id = scr_get_value();
    link.up = scr_get_value();
    link.down = scr_get_value();
    link.left = scr_get_value();
    link.right = scr_get_value();
    auto& links = menu_settings().links;
    // The five operands are read before the capacity check, so a rejected link still consumes
    // them.
    if (links.size() >= selector_link_capacity) {
        script_error_report(utf8_to_sjis("gramenu_set_keymove: 設定数が多すぎ"));
        return;
    }
    links.push_back(link);
}

void origin_statement(uint16_t)
{
    menu_settings().origin_x = scr_get_value();
    menu_settings().origin_y = scr_get_value();
}

void key_statement(uint16_t)
{
    const int32_t key = scr_get_value();
    const int32_t source = scr_get_value();
    auto& bindings = menu_settings().key_bindings;
    // Unlike direction links, bindings beyond capacity are dropped without an error.
    if (bindings.size() < selector_key_capacity)
        bindings.emplace_back(uint32_t(key), source);
}

}  // namespace

void graphic_menu_codes_install()
{
    statement_handler_set(0x0490, gramenu_statement);
    statement_handler_set(0x0491, item_header_statement);
    statement_handler_set(0x0492, item_header_statement);
    statement_handler_set(0x0494, [](uint16_t) { menu_settings().cancel_source = scr_get_value(); });
    statement_handler_set(0x0495, [](uint16_t) { menu_settings().decide_outside_source = scr_get_value(); });
    statement_handler_set(0x0496, origin_statement);
    statement_handler_set(0x0497, keymove_statement);
    statement_handler_set(0x049A, key_statement);
    statement_handler_set(0x049B, [](uint16_t) { menu_settings().mouse_only = true; });
    // first_source set here holds until a shown menu leaves a valid highlight behind.
    statement_handler_set(0x049C, [](uint16_t) { first_source = scr_get_value(); });
}

void graphic_menu_codes_reset() { first_source = -1; }

}  // namespace r72
