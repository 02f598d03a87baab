/*
 * Registers the interpreter's statement handlers and value functions for the save slots, the
 * hero's names and the CG gallery. Each handler is a small adapter: it reads its arguments from
 * the script stream with scr_get_value or scr_get_string and passes them to the save, name or
 * gallery layer. save_codes_install has to run before scripts execute, or these codes do nothing.
 * Other code can react to code 0x1408 through the save title hook, which does nothing by default.
 */
#include "save/save_codes.h"

#include <string>
#include <vector>

#include "engine/interpreter.h"
#include "engine/string_area.h"
#include "engine/value_functions.h"
#include "engine/variables.h"
#include "save/gallery.h"
#include "save/save_dialogs.h"
#include "save/hero_names.h"
#include "save/save_files.h"
#include "save/system_config.h"

namespace r72 {

namespace {

// Save slots: codes 0x1401 to 0x140F.
void save_point_title(uint16_t) { save_point_titled(scr_get_string()); }
// The quick save's result (0 done, 1 cancelled or failed) is stored in the script variable
// "@@@result_save" at the current level, so the scenario can test it.
void quick_save_statement(uint16_t) { var_set("@@@result_save", quick_save(), game_state.level); }
void quick_load_statement(uint16_t) { quick_load(); }
void save_slot_statement(uint16_t) { save_slot(scr_get_value()); }

// A load that fails changes nothing: the game goes on where it is.
void load_slot_statement(uint16_t)
{
    // load_slot returns 0 only when the file was read into the snapshot. Only then is the
    // interpreter asked to unwind and restore it.
    if (load_slot(scr_get_value()) == 0)
        restore_start();
}

// Fills each element from the next script value, so the array length decides how many values the
// code consumes: six for colors, four for caption_area, two for caption_colors.
template <size_t N>
void read_values(int32_t (&into)[N])
{
    for (int32_t& value : into)
        value = scr_get_value();
}

// The default is a no-op, so save_title_statement can call the hook without checking it;
// save_title_set_hook replaces it.
void (*save_title_hook)(std::string_view title) = [](std::string_view) {};

void save_title_statement(uint16_t)
{
    // The title is held in a local so the setter and the hook both get views of the same full
    // string.
    const std::string title = scr_get_string();
    // The title is set before the hook runs. The state and snapshot keep at most 80 bytes, but the
    // hook receives the whole title.
    save_title_set(title);
    save_title_hook(title);
}

void install_save_slots()
{
    // 0x1401 locks saving and 0x1402 unlocks it; save_lock_set then reruns the permission rule.
    statement_handler_set(0x1401, [](uint16_t) { save_lock_set(1); });
    statement_handler_set(0x1402, [](uint16_t) { save_lock_set(0); });
    statement_handler_set(0x1403, save_point_title);
    statement_handler_set(0x1404, quick_save_statement);
    statement_handler_set(0x1405, quick_load_statement);
    statement_handler_set(0x1406, save_slot_statement);
    statement_handler_set(0x1407, load_slot_statement);
    statement_handler_set(0x1408, save_title_statement);
    statement_handler_set(0x1409, [](uint16_t) { read_values(slot_screen_look().colors); });
    statement_handler_set(0x140A, [](uint16_t) { read_values(slot_screen_look().geometry); });
    statement_handler_set(0x140B, [](uint16_t) { read_values(slot_screen_look().caption_colors); });
    statement_handler_set(0x140C, [](uint16_t) { read_values(slot_screen_look().caption_area); });
    statement_handler_set(0x140D, [](uint16_t) { read_values(slot_screen_look().caption_font); });
    statement_handler_set(0x140E, [](uint16_t) { slot_delete(scr_get_value()); });
    statement_handler_set(0x140F, [](uint16_t) { read_values(slot_screen_look().entry_font); });
    // Yields 1 while saving is unlocked and 0 while it is locked.
    value_function_set(0x1120, [](uint16_t) -> int32_t { return save_flags().save_lock == 0; });
}

// The hero's names.
void names_set_statement(uint16_t)
{
    // The family name is read into a local first so the two strings are taken in script order; two
    // calls written as arguments would be evaluated in an unspecified order.
    const std::string family = scr_get_string();
    names_set(family, scr_get_string());
}

void install_names()
{
    statement_handler_set(0x1005, names_set_statement);
    value_function_set(0x1004, [](uint16_t) { return name_entry(); });
    value_function_set(0x100C, [](uint16_t) { return family_name_changed() | given_name_changed(); });
    value_function_set(0x100D, [](uint16_t) { return family_name_changed(); });
    value_function_set(0x100E, [](uint16_t) { return given_name_changed(); });
}

// The gallery's name lists: strings up to the end marker (or the end of
// the code).
std::vector<std::string> read_name_list()
{
    // A string equal to this marker ends the list and is not kept. Reaching the end of the code
    // first also ends it, so an empty remainder gives an empty list.
    constexpr std::string_view list_end = "SYSTEMOFDOWN";
    std::vector<std::string> names;
    while (!scr_at_end()) {
        std::string name = scr_get_string();
        if (name == list_end)
            break;
        names.push_back(std::move(name));
    }
    return names;
}

void install_gallery()
{
    // Codes 0x1120 and 0x2026 share one handler, which runs the gallery mode with the names that
    // follow.
    auto run = [](uint16_t) { cg_mode_run(read_name_list()); };
    statement_handler_set(0x1120, run);
    statement_handler_set(0x2026, run);
    statement_handler_set(0x202A, [](uint16_t) { cg_page_size_set(scr_get_value()); });
    statement_handler_set(0x202D, [](uint16_t) { cg_group_define(read_name_list()); });
    value_function_set(0x202E, [](uint16_t) { return cg_count(scr_get_string()); });
    value_function_set(0x202F, [](uint16_t) {
        // The name is read before the index, as the script lays them out. The resulting name is
        // stored in the string area and its handle is returned as the value.
        const std::string name = scr_get_string();
        const int32_t index = scr_get_value();
        return string_new(cg_name(name, index));
    });
}

}  // namespace

void save_codes_install()
{
    install_save_slots();
    install_names();
    install_gallery();
}

// The pointer is stored as given; the next 0x1408 calls it.
void save_title_set_hook(void (*hook)(std::string_view title)) { save_title_hook = hook; }

}  // namespace r72
