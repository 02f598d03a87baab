/*
 * Carries out the script commands that show, hide, animate, fade, reorder and wait for sprites,
 * registers their callbacks, and answers the values scripts read. Commands change a record found
 * by sprite_find and then recompose its screen area. Timed fades, like moves, only store their
 * endpoints. Any composition or callback can change the table, so code that ran one looks its
 * sprite up again or works on a copy. sprite_move_wait drives wait_turn through sprite_links,
 * bracketed by sprite_wait_enter and sprite_wait_leave.
 */
#include "sprite/sprite_control.h"

#include <algorithm>
#include <string>

#include "graphics/graphics_init.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/vidpage.h"
#include "host/timer.h"
#include "sprite/sprite_commands.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_update.h"

namespace r72 {

namespace {

// Names longer than this are cut by substr in sprite_set_callback.
constexpr size_t callback_name_max = 127;

// Every record in the list, in drawing order.
template <typename Visit>
void for_each_sprite(Visit visit)
{
    auto table = sprite_table();
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number; ++i) visit(table[i]);
}

bool drawable(const Sprite& sprite)
{
    return sprite.shown() && sprite.fade_level < fade_invisible;
}

void compose_sprite_area(const Sprite& sprite)
{
    const Rect rect = sprite.screen_rect();
    sprite_compose(screen_page, &rect, true);
}

bool any_moving()
{
    bool moving = false;
    for_each_sprite([&](const Sprite& s) { moving = moving || s.move_state != motion_none; });
    return moving;
}

bool moving(int32_t number)
{
    if (number == -1) return any_moving();
    const Sprite* sprite = sprite_find(number);
    return sprite && sprite->move_state != motion_none;
}

}  // namespace

void sprite_off(int32_t number)
{
    if (number == -1) {
        // Backgrounds are restored before the counts drop, since sprite_restore_all only visits
        // shown sprites.
        sprite_restore_all(screen_page);
        for_each_sprite([](Sprite& s) { --s.show_count; });
        return;
    }
    if (!sprite_find(number)) {
        graphics_report("sprite_off : 不正な番号");
        return;
    }
    sprite_erase_area(number);
    // The erase may have dropped records; look the sprite up again.
    if (Sprite* sprite = sprite_find(number)) --sprite->show_count;
}

void sprite_on(int32_t number)
{
    if (number == -1) {
        for_each_sprite([](Sprite& s) { ++s.show_count; });
        // With restore false, the sprites are drawn over the current screen without restoring the
        // background first.
        sprite_compose(screen_page, nullptr, false);
        return;
    }
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        graphics_report("sprite_on : 不正な番号");
        return;
    }
    ++sprite->show_count;
    sprite_draw_area(number);
}

void sprite_animate_define(int32_t number, std::span<const SpriteFrame> frames)
{
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        graphics_report("sprite_animate_define : データのページが有りません");
        return;
    }
    // The list up to and including its closing pair, cut so that the
    // closing pair always fits.
    auto end = std::find_if(frames.begin(), frames.end(), [](const SpriteFrame& f) { return f.cell == cell_list_end; });
    // If sprite_frame_capacity were 8, a list with 10 frames before its closing pair would keep 7
    // and put the closing pair in slot 7.
    const size_t real = std::min<size_t>(end - frames.begin(), sprite_frame_capacity - 1);
    if (real == 0) {
        sprite->animated = false;
        sprite->source_x = sprite->base_x;
        sprite->source_y = sprite->base_y;
        compose_sprite_area(*sprite);
        return;
    }
    std::copy_n(frames.begin(), real, sprite->frames.begin());
    // The closing pair keeps the duration given with it; a list that never closed gets 0.
    sprite->frames[real] = {cell_list_end, end != frames.end() ? end->duration : 0};
    // Start at the end of the last real frame: the step wraps to the first.
    const uint32_t now = engine_clock();
    sprite->animated = true;
    sprite->frame_index = static_cast<int32_t>(real) - 1;
    // Now 1000 and a last duration of 200 give frame_time 800, so the step at now finds the last
    // frame's time up.
    sprite->frame_time = now - static_cast<uint32_t>(sprite->frames[real - 1].duration);
    sprite_animation_step(*sprite, now);
    compose_sprite_area(*sprite);
}

void sprite_move_wait(int32_t number)
{
    {
        // The guard calls sprite_wait_leave however the loop ends, and before repaint_flush.
        struct Span {
            Span() { sprite_wait_enter(); }
            ~Span() { sprite_wait_leave(); }
        } span;
        while (moving(number))
            if (sprite_links().wait_turn()) break;
    }
    repaint_flush();
}

void sprite_set_callback(int32_t number, std::string_view name)
{
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        graphics_report("sprite_set_callback(" + std::to_string(number) + "):スプライトが有りません");
        return;
    }
    sprite->callback = name.substr(0, callback_name_max);
    // An empty name, or a sprite still moving, calls nothing now.
    if (sprite->callback.empty() || sprite->move_state != motion_none) return;
    // The callback may change the table: call it with copies.
    const Sprite copy = *sprite;
    sprite_links().move_callback(copy.callback, copy.number, copy.x, copy.y);
}

void sprite_priority_set(int32_t number, int32_t other, bool after)
{
    const int index = sprite_index(number);
    if (index < 0 || (other != -1 && sprite_index(other) < 0)) {
        graphics_report("sprite_priority_set: スプライトが有りません");
        return;
    }
    // A sprite placed relative to itself stays where it is.
    if (number == other) return;
    const Sprite moved = sprite_table()[index];
    sprite_release_at(index);
    // other's index is read after the release, since removing number can shift it: number at 2 and
    // other at 5 move other to 4, and after gives place 5.
    int place = other == -1 ? (after ? sprite_count() : 0) : sprite_index(other) + (after ? 1 : 0);
    sprite_insert_at(place, moved);
    if (drawable(moved)) compose_sprite_area(moved);
}

void sprite_tl_set(int32_t number, int32_t level, int32_t time)
{
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        graphics_report("sprite_tl_set : データのページが有りません");
        return;
    }
    const VIDPAGE* data = vidpage_find(sprite->data_page);
    // A page with effects and no anti page draws through page_copy_keyed, which takes no fade
    // level, so it is refused here.
    if (data && data->has_effects && data->anti_page == -1) {
        graphics_report("sprite_tl_set : AntiPage付きか、透明色無しのページしか指定出来ません");
        return;
    }
    const int32_t duration = sprite_command_duration(time);
    if (duration != 0) {
        sprite->fade_state = motion_running;
        sprite->fade_start = 0;
        sprite->fade_end = static_cast<uint32_t>(duration);
        sprite->fade_from = sprite->fade_level;
        sprite->fade_to = level;
        return;
    }
    sprite->fade_level = level;
    sprite->fade_state = motion_none;
    compose_sprite_area(*sprite);
}

void sprite_draw_callback(std::string_view name)
{
    if (!sprite_draw_callback_add(name))
        graphics_report("sprite_draw_callback : コールバックの使用数が多すぎます。");
}

int32_t sprite_get_free_number()
{
    for (;;) {
        // Picks a random block of 16 numbers at or above 0x780000 times 16, one of 10000 blocks,
        // and tries again until no sprite number falls in it.
        const int32_t base = (0x780000 + graphics_random() % 10000) * 16;
        bool taken = false;
        for_each_sprite([&](const Sprite& s) { taken = taken || (s.number >= base && s.number < base + 16); });
        if (!taken) return base;
    }
}

int32_t sprite_get_pos_x(int32_t number)
{
    const Sprite* sprite = sprite_find(number);
    if (!sprite) graphics_report("sprite_get_pos: データのページが有りません");
    return sprite ? sprite->x : 0;
}

int32_t sprite_get_pos_y(int32_t number)
{
    const Sprite* sprite = sprite_find(number);
    if (!sprite) graphics_report("sprite_get_pos: データのページが有りません");
    return sprite ? sprite->y : 0;
}

int32_t sprite_state(int32_t number)
{
    const Sprite* sprite = sprite_find(number);
    if (!sprite) return 0;
    return sprite->shown() ? 1 : 2;
}

}  // namespace r72
