/*
 * Registers the engine's own statement handlers by code; each handler reads its operands from the
 * script stream in order. The tag table and the clear-all hook are file-local state that codes
 * 0x1029 and 0x1003 set or call.
 */
#include "engine/engine_statements.h"

#include <cstdio>

#include "engine/bytecode.h"
#include "engine/engine_reset.h"
#include "engine/interpreter.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "host/boxes.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// Entries from index 254 on are read and consumed but not stored.
constexpr int array_list_max = 254;

TextTags tags;
// Starts as a do-nothing lambda, and set_clear_all_hook turns a null hook back into one, so
// clear_all_variables can always call it.
void (*clear_all_hook)() = [] {};

void clear_variables(uint16_t) { vars_clear(); }

void clear_all_variables(uint16_t)
{
    vars_clear();
    persistent_vars_clear();
    clear_all_hook();
}

void array_set_statement(uint16_t)
{
    const int32_t handle = scr_get_value();
    const int32_t index = scr_get_value();
    // Handle and index are read into locals first because the evaluation order of function
    // arguments is unspecified.
    array_set(handle, index, scr_get_value());
}

void array_set_list_statement(uint16_t)
{
    const int32_t handle = scr_get_value();
    // Values go to indices 0, 1, 2 and on until kValueListEnd; without that marker the loop ends
    // through scr_at_end instead.
    for (int index = 0; !scr_at_end(); ++index) {
        const int32_t value = scr_get_value();
        if (value == kValueListEnd)
            return;
        if (index < array_list_max)
            array_set(handle, index, value);
    }
    scr_get_code();  // reports the truncated list
}

void var_dump_statement(uint16_t)
{
    // The name is read even with debug mode off, so the operand is still consumed.
    const std::string name = scr_get_string();
    if (!script_debug_mode())
        return;
    const int32_t value = var_get(name, game_state.level);
    char text[160];
    if (is_string_handle(value))
        std::snprintf(text, sizeof text, "%s=\"%s\"", name.c_str(), string_text(value).c_str());
    else
        std::snprintf(text, sizeof text, "%s=%d", name.c_str(), value);
    info_box(text);
}

void message_box_statement(uint16_t) { info_box(scr_get_string()); }

void callback_message_statement(uint16_t)
{
    // The string is held in a temporary string slot for the callback and freed once it returns.
    const int number = temp_string_new(scr_get_string());
    script_callback("$cb_message", 1, {temp_string_get(number)});
    temp_string_free(number);
}

void text_tags_statement(uint16_t)
{
    // The old table is dropped first, so a list that opens with kTagListEnd leaves it empty.
    tags = TextTags{};
    std::string first = scr_get_string();
    if (first == kTagListEnd)
        return;
    tags.replace_callback = std::move(first);
    tags.after_callback = scr_get_string();
    while (!scr_at_end()) {
        std::string word = scr_get_string();
        if (word == kTagListEnd)
            return;
        if (int(tags.words.size()) < text_tag_capacity)
            tags.words.push_back(word.substr(0, text_tag_max));
    }
    scr_get_code();  // reports the truncated list
}

}  // namespace

const TextTags& text_tags() { return tags; }

void set_clear_all_hook(void (*hook)()) { clear_all_hook = hook ? hook : [] {}; }

void engine_statements_install()
{
    statement_handler_set(0x1001, [](uint16_t) { engine_reset(); });
    statement_handler_set(0x1002, clear_variables);
    statement_handler_set(0x1003, clear_all_variables);
    statement_handler_set(0x1006, message_box_statement);
    statement_handler_set(0x1007, callback_message_statement);
    statement_handler_set(0x1022, array_set_statement);
    statement_handler_set(0x1023, array_set_list_statement);
    statement_handler_set(0x1029, text_tags_statement);
    statement_handler_set(0x1080, var_dump_statement);
    // Codes that games still contain but that do nothing any more.
    for (const uint16_t ignored : {0x130D, 0x1601, 0x1602, 0x200E})
        statement_handler_set(ignored, [](uint16_t) {});
}

}  // namespace r72
