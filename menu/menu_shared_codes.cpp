/*
 * Holds the menus' script-side state: the settings the preparation block fills, the open
 * selection-menu count and the running mark. A menu code runs its blocks through menu_run_block
 * and builds its selector table and key bindings from these settings with menu_selector_targets
 * and menu_selector_key_bindings. It then waits in menu_select and hands any result that is not an
 * item to menu_special_result. Permissions and cursor are kept in a MenuKeep before a menu and put
 * back after it.
 */
#include "menu/menu_shared_codes.h"

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/interpreter_state.h"
#include "engine/script_callback.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/sprite_buttons.h"
#include "engine/string_area.h"
#include "host/cursor.h"
#include "menu/gestures.h"
#include "menu/menu_list_codes.h"
#include "save/save_files.h"

namespace r72 {

namespace {

MenuSettings settings;
int selection_depth = 0;
// menu_select saves and restores this mark, so it stays set until the outermost menu returns.
bool running = false;

}  // namespace

MenuSettings& menu_settings() { return settings; }
int& selection_menu_depth() { return selection_depth; }
bool menu_running() { return running; }

int32_t menu_run_block(int32_t pc, bool raise_callback_depth)
{
    frame_push();
    current_frame().pc = pc;
    // The callback depth is raised only for the time the block runs.
    if (raise_callback_depth)
        ++interp.callback_depth;
    const int32_t result = script_run_loop();
    if (raise_callback_depth)
        --interp.callback_depth;
    frame_pop(0);
    // After the pop, the file of the frame now current is loaded again, so the code that continues
    // reads from the caller's file.
    script_load(current_frame().file, current_frame().resident);
    return result;
}

void menu_callback_text_first(std::string_view name, const std::string& text, std::initializer_list<int32_t> rest)
{
    const int number = temp_string_new(text);
    std::vector<int32_t> arguments{temp_string_get(number)};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    script_callback(name, 1, arguments);
    // The temporary string is freed as soon as script_callback returns.
    temp_string_free(number);
}

void menu_callback_index_text(std::string_view name, int32_t index, const std::string& text)
{
    const int number = temp_string_new(text);
    script_callback(name, 1, {index, temp_string_get(number)});
    temp_string_free(number);
}

MenuKeep menu_keep_permissions()
{
    MenuKeep keep;
    keep.quick_save_permission = save_flags().quick_save_permission;
    keep.quick_load_permission = save_flags().quick_load_permission;
    return keep;
}

void menu_restore_permissions(const MenuKeep& keep)
{
    save_flags().quick_save_permission = keep.quick_save_permission;
    save_flags().quick_load_permission = keep.quick_load_permission;
}

void menu_note_cursor(MenuKeep& keep)
{
    // Only a blank cursor is noted, and menu_restore_cursor hides it again only in that case.
    keep.cursor_hidden = cursor_get() == Cursor::blank;
    mc_cursor(1);
}

void menu_restore_cursor(const MenuKeep& keep)
{
    if (keep.cursor_hidden)
        mc_cursor(0);
}

bool menu_right_clicks_allowed() { return !callback_mark() && wait_counter() == 0; }

void menu_selector_targets(SelectorTable& table, const MenuList& list)
{
    const MenuSettings& settings = menu_settings();
    // Example: a cancel_source of 3 whose item is hidden maps to -1, and because cancel_source is
    // not negative, no right-click fallback is set, so the menu has no cancel.
    const int32_t cancel = menu_shown_index(list, settings.cancel_source);
    if (cancel >= 0) {
        table.cancel_enabled = true;
        table.cancel_target = cancel;
    } else if (settings.cancel_source < 0 && menu_right_clicks_allowed()) {
        table.cancel_enabled = true;
        table.cancel_target = selector_right_click;
    }
    const int32_t outside = menu_shown_index(list, settings.decide_outside_source);
    if (outside >= 0) {
        table.decide_outside_enabled = true;
        table.decide_outside_target = outside;
    }
}

void menu_selector_key_bindings(SelectorSettings& selector, const MenuList& list)
{
    for (const auto& [key, source] : menu_settings().key_bindings) {
        // Bindings whose source item is hidden by its condition are dropped.
        const int32_t shown = menu_shown_index(list, source);
        if (shown >= 0)
            selector.key_bindings.emplace_back(key, shown);
    }
}

int32_t menu_select(const SelectorTable& table, int32_t initial)
{
    SelectorSettings& selector = selector_settings();
    // Every menu allows breaks, so a save, load or deferred button click can end its wait.
    selector.break_allowed = true;
    selector.idle = [] {
        IdleServices& idle = idle_services();
        idle.music_idle();
        idle_step(0);
        idle.buttons_poll();
    };
    const bool outer = running;
    running = true;
    // While a menu waits, the player may save and load from it.
    permissions_apply();
    // Timer callbacks stay suspended for the whole wait, while the WaitSpan covers only the
    // selector run.
    timer_callbacks_suspend();
    int32_t result = 0;
    {
        // Like the script's waits, the menu's wait lets unseen sprite changes wait.
        const WaitSpan span;
        result = selector_run(table, initial);
    }
    timer_callbacks_resume();
    running = outer;
    return result;
}

bool menu_is_special(int32_t result)
{
    // The unsigned copy lets the range check treat these high codes as plain numbers.
    const uint32_t code = uint32_t(result);
    return result == selector_timeout || result == selector_deferred_click || result == selector_right_click ||
           (code >= 0x800000FA && code <= 0x800000FF);
}

bool menu_special_result(int32_t result)
{
    if (result == selector_timeout) {
        script_return_to_title();
        // The time-out never shows the menu again.
        return false;
    }
    if (result == selector_deferred_click)
        buttons_deferred_click();
    else if (result == selector_right_click)
        rclick_callback();
    // A menu break leaves its save or load pending; serve whatever is.
    script_services().quick_requests_serve();
    // The menu shows again only when nothing is unwinding after the served requests.
    return interp.unwind == 0;
}

}  // namespace r72
