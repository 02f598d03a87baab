/*
 * Binds script opcodes for pages and screen updates to their handlers. Each handler reads its
 * arguments from the interpreter with v() or scr_get_string and passes them to the matching op_
 * function. Statement handlers return nothing. Value functions return an int32_t to the script.
 * The uint16_t parameter is unused by every handler here.
 */
#include "graphics/page_codes.h"

#include <string>

#include "engine/interpreter.h"
#include "engine/value_functions.h"
#include "graphics/page_commands.h"

namespace r72 {

namespace {

int32_t v() { return scr_get_value(); }

void page_create(uint16_t)
{
    // Each declarator is a separate full-expression, so the arguments are read left to right in
    // script order. Passing v() calls straight into op_page_create would leave their order
    // unspecified.
    const int32_t page = v(), width = v(), height = v(), is24bit = v();
    op_page_create(page, width, height, is24bit);
}

void page_release(uint16_t) { op_page_release(v()); }

void page_set_transparencyi(uint16_t)
{
    const int32_t page = v(), colour = v();
    op_page_set_transparencyi(page, colour);
}

void page_set_halftransparencyi(uint16_t)
{
    const int32_t page = v(), index = v(), colour = v(), percent = v();
    op_page_set_halftransparencyi(page, index, colour, percent);
}

void page_set_antidata(uint16_t)
{
    const int32_t page = v(), anti = v();
    op_page_set_antidata(page, anti);
}

void page_create_file(uint16_t)
{
    const int32_t page = v();
    // The string argument comes after the page number.
    const std::string name = scr_get_string();
    op_page_create_file(page, name);
}

void grp_update_lock(uint16_t) { op_grp_update_lock(); }
void grp_update_unlock(uint16_t) { op_grp_update_unlock(); }

void grp_redraw(uint16_t)
{
    // Arguments come as the page first, then x, y, w and h.
    const int32_t page = v(), x = v(), y = v(), w = v(), h = v();
    op_grp_redraw(page, x, y, w, h);
}

void grp_update_rect(uint16_t)
{
    const int32_t x = v(), y = v(), w = v(), h = v();
    op_grp_update_rect(x, y, w, h);
}

void grp_set_back_offset(uint16_t)
{
    const int32_t x = v(), y = v();
    op_grp_set_back_offset(x, y);
}

int32_t page_len_x(uint16_t) { return op_page_len_x(v()); }
int32_t page_len_y(uint16_t) { return op_page_len_y(v()); }
// Takes no arguments from the script.
int32_t page_get_free_number(uint16_t) { return op_page_get_free_number(); }
int32_t page_type(uint16_t) { return op_page_type(v()); }

int32_t grp_point_get(uint16_t)
{
    const int32_t page = v(), x = v(), y = v();
    return op_grp_point_get(page, x, y);
}

}  // namespace

void page_codes_install()
{
    // Install once, before the interpreter runs any of these codes. A later call for the same code
    // is left to statement_handler_set.
    statement_handler_set(0x1501, page_create);
    statement_handler_set(0x1502, page_release);
    statement_handler_set(0x1503, page_set_transparencyi);
    statement_handler_set(0x1504, page_set_halftransparencyi);
    statement_handler_set(0x1505, page_set_antidata);
    statement_handler_set(0x1509, page_create_file);
    statement_handler_set(0x2002, grp_update_lock);
    statement_handler_set(0x2003, grp_update_unlock);
    statement_handler_set(0x2004, grp_redraw);
    statement_handler_set(0x2005, grp_update_rect);
    statement_handler_set(0x200D, grp_set_back_offset);
    // These codes are registered as value functions, so their results go back to the script.
    value_function_set(0x1506, page_len_x);
    value_function_set(0x1507, page_len_y);
    value_function_set(0x1508, page_get_free_number);
    value_function_set(0x150A, page_type);
    value_function_set(0x2006, grp_point_get);
}

}  // namespace r72
