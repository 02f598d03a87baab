/*
 * Binds the sprite statement and value-function codes of the script interpreter to the sprite
 * commands, and joins the sprite layer to the interpreter. Each statement handler reads its
 * operands with scr_get_value or scr_get_string in the order the called command lists its
 * parameters, then passes them on. Each value function returns the command's result to the
 * expression that called it. sprite_codes_install registers every handler and then fills the
 * sprite links and idle services, so callbacks, the unwind check, wait turns and the animation
 * step go through the interpreter from then on.
 */
#include "sprite/sprite_codes.h"

#include <array>
#include <string>
#include <vector>

#include "engine/interpreter.h"
#include "engine/script_callback.h"
#include "engine/script_waits.h"
#include "engine/value_functions.h"
#include "sprite/lipsync.h"
#include "sprite/sprite_commands.h"
#include "sprite/sprite_control.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_update.h"

namespace r72 {

namespace {

// Reads N operands in script order into a fixed array, so v[0] is always the first operand read;
// values<4>() for a move gives number, x, y, time.
template <size_t N>
std::array<int32_t, N> values()
{
    std::array<int32_t, N> v{};
    for (int32_t& value : v) value = scr_get_value();
    return v;
}

void create_statement(uint16_t)
{
    // Operands in order: number, page, sx, sy, w, h, with -1 for w or h reaching the page's edge.
    const auto v = values<6>();
    sprite_create(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void release_statement(uint16_t) { sprite_release(scr_get_value()); }

void move_statement(uint16_t)
{
    const auto v = values<4>();
    sprite_sprite_move(v[0], v[1], v[2], v[3]);
}

void off_statement(uint16_t) { sprite_off(scr_get_value()); }

void on_statement(uint16_t) { sprite_on(scr_get_value()); }

// The number, then (cell, duration) pairs up to and including the pair
// whose cell is -9999. A script that ends before it reads no further.
void animate_statement(uint16_t)
{
    const int32_t number = scr_get_value();
    std::vector<SpriteFrame> frames;
    while (!scr_at_end()) {
        const int32_t cell = scr_get_value();
        const int32_t duration = scr_get_value();
        // The cell is narrowed to int16_t, but the closing check below tests the full value, so
        // the -9999 pair is pushed before the loop stops.
        frames.push_back({static_cast<int16_t>(cell), duration});
        if (cell == cell_list_end) break;
    }
    // A list that never reached its closing pair is still passed on; sprite_animate_define closes
    // it itself with a duration of 0.
    sprite_animate_define(number, frames);
}

void move_wait_statement(uint16_t) { sprite_move_wait(scr_get_value()); }

void set_callback_statement(uint16_t)
{
    // The number goes into a local first so it is read before the name; the evaluation order of
    // function arguments is unspecified.
    const int32_t number = scr_get_value();
    sprite_set_callback(number, scr_get_string());
}

void priority_after_statement(uint16_t)
{
    const auto v = values<2>();
    sprite_priority_set(v[0], v[1], true);
}

void priority_before_statement(uint16_t)
{
    const auto v = values<2>();
    sprite_priority_set(v[0], v[1], false);
}

void tl_set_statement(uint16_t)
{
    const auto v = values<3>();
    sprite_tl_set(v[0], v[1], v[2]);
}

void draw_callback_statement(uint16_t) { sprite_draw_callback(scr_get_string()); }

void draw_callback_remove_statement(uint16_t) { sprite_draw_callback_remove(scr_get_string()); }

void kuchipaku_statement(uint16_t)
{
    // The name comes first in the script, so it is read into a local before values<4>() takes the
    // numbers.
    const std::string name = scr_get_string();
    const auto v = values<4>();
    voice_kuchipaku(name, v[0], {v[1], v[2], v[3]});
}

void lipsync_register_statement(uint16_t)
{
    const std::string name = scr_get_string();
    const auto v = values<5>();
    voice_lipsync_register(name, v[0], {v[1], v[2], v[3], v[4]});
}

int32_t free_number_value(uint16_t) { return sprite_get_free_number(); }
int32_t pos_x_value(uint16_t) { return sprite_get_pos_x(scr_get_value()); }
int32_t pos_y_value(uint16_t) { return sprite_get_pos_y(scr_get_value()); }
int32_t state_value(uint16_t) { return sprite_state(scr_get_value()); }

// One turn of sprite_move_wait: the idle step, then the click targets or
// the unwind may end the wait, then the music.
bool wait_turn()
{
    // idle_step runs first so moves and animation advance before the poll; a nonzero poll or an
    // unwind returns true at once and skips the music step.
    idle_step(0);
    if (script_wait_poll(0) != 0 || interp.unwind != 0) return true;
    idle_services().music_idle();
    return false;
}

void join_sprite_layer()
{
    SpriteLinks& links = sprite_links();
    // Draw callbacks get the time as their only argument, and move callbacks get the number and
    // the end position.
    links.draw_callback = [](std::string_view name, int32_t now) { script_callback(name, 1, {now}); };
    links.move_callback = [](std::string_view name, int32_t number, int32_t x, int32_t y) {
        script_callback(name, 1, {number, x, y});
    };
    links.unwinding = [] { return interp.unwind != 0; };
    links.wait_turn = wait_turn;
    // Each idle step advances sprites unforced and with no rectangle.
    idle_services().sprite_animate = [] { sprite_update(false, nullptr); };
    idle_services().wait_enter = sprite_wait_enter;
    idle_services().wait_leave = sprite_wait_leave;
    // The predicate holds only when callback_mark() is false and no wait is counted.
    sprite_deferral_condition_set([] { return !callback_mark() && wait_counter() == 0; });
}

}  // namespace

void sprite_codes_install()
{
    statement_handler_set(0x1603, off_statement);
    statement_handler_set(0x1604, on_statement);
    statement_handler_set(0x1606, create_statement);
    statement_handler_set(0x1607, release_statement);
    statement_handler_set(0x1608, animate_statement);
    statement_handler_set(0x1609, move_statement);
    statement_handler_set(0x160A, move_wait_statement);
    statement_handler_set(0x160C, set_callback_statement);
    statement_handler_set(0x1611, priority_after_statement);
    statement_handler_set(0x1612, priority_before_statement);
    statement_handler_set(0x1614, tl_set_statement);
    statement_handler_set(0x1615, draw_callback_statement);
    statement_handler_set(0x1616, draw_callback_remove_statement);
    statement_handler_set(0x1617, kuchipaku_statement);
    statement_handler_set(0x1618, lipsync_register_statement);
    value_function_set(0x1605, free_number_value);
    value_function_set(0x160F, pos_x_value);
    value_function_set(0x1610, pos_y_value);
    value_function_set(0x1613, state_value);
    // Runs after the handlers are set; until it does, sprite_links keeps its no-op defaults, whose
    // wait_turn ends every wait at once.
    join_sprite_layer();
}

}  // namespace r72
