/*
 * Binds each drawing statement code to a handler that reads its fixed count of operands with
 * scr_get_values and passes them, in order, to the matching op_ function; the code argument itself
 * goes unused. drawing_codes_install registers the ten handlers and points the graphics report
 * hook at the script error report, so the op_ functions' messages end up there.
 */
#include "graphics/drawing_codes.h"

#include "engine/interpreter.h"
#include "engine/script_error.h"
#include "graphics/draw_commands.h"
#include "graphics/graphics_links.h"

namespace r72 {

namespace {

void point_set(uint16_t)
{
    const auto v = scr_get_values<4>();
    op_grp_grp_point_set(v[0], v[1], v[2], v[3]);
}

void grpcopy(uint16_t)
{
    const auto v = scr_get_values<8>();
    op_grpcopy(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void swap(uint16_t)
{
    const auto v = scr_get_values<8>();
    op_grp_swap(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void extcopy(uint16_t)
{
    const auto v = scr_get_values<8>();
    op_grp_extcopy(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void extcopy_opacity(uint16_t)
{
    const auto v = scr_get_values<9>();
    op_grp_extcopy_opacity(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void extcopy_transparency(uint16_t)
{
    const auto v = scr_get_values<9>();
    op_grp_extcopy_transparency(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void boxfill(uint16_t)
{
    const auto v = scr_get_values<6>();
    op_grp_boxfill(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void boxfill_tint(uint16_t)
{
    const auto v = scr_get_values<7>();
    op_grp_boxfill_tint(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

void palette_copy(uint16_t)
{
    const auto v = scr_get_values<2>();
    op_palette_copy(v[0], v[1]);
}

void gradation(uint16_t)
{
    const auto v = scr_get_values<7>();
    op_grp_gradationV(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

}  // namespace

void drawing_codes_install()
{
    // Codes 0x2033 and 0x2035 take nine operands, the last being the opacity or level, and 0x2022
    // takes only the two page numbers.
    statement_handler_set(0x2007, point_set);
    statement_handler_set(0x2008, grpcopy);
    statement_handler_set(0x2009, swap);
    statement_handler_set(0x200A, extcopy);
    statement_handler_set(0x200B, boxfill);
    statement_handler_set(0x200C, boxfill_tint);
    statement_handler_set(0x2022, palette_copy);
    statement_handler_set(0x2033, extcopy_opacity);
    statement_handler_set(0x2034, gradation);
    statement_handler_set(0x2035, extcopy_transparency);
    graphics_links().report = [](std::string_view text_sjis) { script_error_report(text_sjis); };
}

}  // namespace r72
