/*
 * Binds the input layer's script codes to their handlers. One statement arms the click repeat
 * guard with a mask operand, and four pass straight through to the gesture tracker (cursor
 * visibility, start, stop, dispatch). The value function reports 0 after mouse input and 1 after
 * key input.
 */
#include "menu/input_codes.h"

#include "engine/interpreter.h"
#include "engine/value_functions.h"
#include "menu/gestures.h"
#include "menu/input_devices.h"

namespace r72 {

namespace {

void click_repeat_guard_statement(uint16_t) { click_guard_arm(scr_get_value()); }
void mc_cursor_statement(uint16_t) { mc_cursor(scr_get_value()); }
void mc_start_statement(uint16_t) { mc_start(); }
void mc_stop_statement(uint16_t) { mc_stop(); }
void mc_dispatch_statement(uint16_t) { mc_dispatch(); }
int32_t key_input_used_value(uint16_t) { return mouse_used() ? 0 : 1; }

}  // namespace

void input_codes_install()
{
    statement_handler_set(0x131A, click_repeat_guard_statement);
    statement_handler_set(0x1332, mc_cursor_statement);
    statement_handler_set(0x1333, mc_start_statement);
    statement_handler_set(0x1334, mc_stop_statement);
    statement_handler_set(0x1335, mc_dispatch_statement);
    value_function_set(0x100B, key_input_used_value);
}

}  // namespace r72
