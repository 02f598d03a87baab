#include "sprite/sprite_codes.h"

#include "engine/interpreter.h"
#include "engine/script_callback.h"
#include "engine/script_waits.h"
#include "sprite/sprite_commands.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_update.h"

namespace r72 {

namespace {

void create_statement(uint16_t)
{
    const int32_t number = scr_get_value();
    const int32_t page = scr_get_value();
    const int32_t sx = scr_get_value();
    const int32_t sy = scr_get_value();
    const int32_t w = scr_get_value();
    const int32_t h = scr_get_value();
    sprite_create(number, page, sx, sy, w, h);
}

void release_statement(uint16_t) { sprite_release(scr_get_value()); }

void move_statement(uint16_t)
{
    const int32_t number = scr_get_value();
    const int32_t x = scr_get_value();
    const int32_t y = scr_get_value();
    const int32_t time = scr_get_value();
    sprite_sprite_move(number, x, y, time);
}

void join_sprite_layer()
{
    SpriteLinks& links = sprite_links();
    links.draw_callback = [](std::string_view name, int32_t now) { script_callback(name, 1, {now}); };
    links.move_callback = [](std::string_view name, int32_t number, int32_t x, int32_t y) {
        script_callback(name, 1, {number, x, y});
    };
    links.unwinding = [] { return interp.unwind != 0; };
    idle_services().sprite_animate = [] { sprite_update(false, nullptr); };
}

}  // namespace

void sprite_codes_install()
{
    statement_handler_set(0x1606, create_statement);
    statement_handler_set(0x1607, release_statement);
    statement_handler_set(0x1609, move_statement);
    join_sprite_layer();
}

}  // namespace r72
