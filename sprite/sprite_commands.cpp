/*
 * Carries out the script statements that create, move and release sprites, and scales command
 * times by the transition speed. Each command looks its sprite up in the sprite table. It reports
 * failures through script_error_report, converting the message from UTF-8 to Shift-JIS. It then
 * recomposes the screen through sprite_compose, sprite_erase_area or sprite_draw_area. A timed
 * move only stores its endpoints and leaves the sprite marked motion_running.
 * sprite_command_duration reads the shared transition_speed, and sprite_control uses it for fades
 * too.
 */
#include "sprite/sprite_commands.h"

#include <algorithm>

#include "engine/script_error.h"
#include "graphics/video_buffer.h"
#include "host/player_settings.h"
#include "host/sjis.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_table.h"

namespace r72 {

namespace {

int32_t effect_speed() { return player_settings().effect_speed; }

// Replaced through sprite_commands_set_transition_speed; a null pointer there restores
// effect_speed, so this pointer is never null.
int32_t (*transition_speed)() = effect_speed;

void report(const char* message_utf8) { script_error_report(utf8_to_sjis(message_utf8)); }

// Widened to 64 bits so that w times h cannot overflow.
int64_t area(const Rect& r) { return int64_t{r.w} * r.h; }

Rect bounding_box(const Rect& a, const Rect& b)
{
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void sprite_create(int32_t number, int32_t page, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    const VideoBuffer* buffer = page_find(page);
    if (!buffer) {
        report("sprite_create : データのページが有りません");
        return;
    }
    // -1 measures to the page's edge: a 640-wide page with sx 100 gives w 540.
    if (w == -1)
        w = buffer->width - sx;
    if (h == -1)
        h = buffer->height - sy;
    if (number == 0) {
        report("sprite_create:ページ０を作成してます！");
        return;
    }
    if (w == 0 || h == 0) {
        report("sprite_create : 大きさが０のスプライトは作成できません");
        return;
    }
    // The old area is cleared before the fields change, so an existing sprite's previous rectangle
    // is restored from the background.
    sprite_erase_area(number);
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        sprite = sprite_add();
        if (!sprite) {
            report("sprite_create : スプライトエリアに空きが有りません");
            return;
        }
        const VideoBuffer* screen = page_find(0);
        sprite->x = screen ? screen->width : 0;
        sprite->y = screen ? screen->height : 0;
        sprite->show_count = 1;
    }
    sprite->number = number;
    sprite->data_page = page;
    sprite->source_x = sprite->base_x = sx;
    sprite->source_y = sprite->base_y = sy;
    sprite->width = w;
    sprite->height = h;
    sprite_draw_area(number);
}

void sprite_release(int32_t number)
{
    if (number == 0) {
        report("sprite_release:ページ０を開放してます！");
        return;
    }
    if (sprite_index(number) < 0)
        return;
    sprite_erase_area(number);
    // The erase may have run callbacks that changed the table.
    const int index = sprite_index(number);
    if (index >= 0)
        sprite_release_at(index);
}

void sprite_sprite_move(int32_t number, int32_t x, int32_t y, int32_t time)
{
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        report("sprite_sprite_move : データのページが有りません");
        return;
    }
    // A new move drops any pending end callback.
    sprite->callback.clear();
    const Rect old_rect = sprite->screen_rect();
    const int32_t duration = sprite_command_duration(time);
    if (duration != 0) {
        // A timed move stores start, end and both positions, with move_start 0, then returns
        // without drawing.
        sprite->move_state = motion_running;
        sprite->move_start = 0;
        sprite->move_end = static_cast<uint32_t>(duration);
        sprite->move_from_x = sprite->x;
        sprite->move_from_y = sprite->y;
        sprite->move_to_x = x;
        sprite->move_to_y = y;
        return;
    }
    sprite->x = x;
    sprite->y = y;
    sprite->move_state = motion_none;
    if (!sprite->shown() || sprite->fade_level >= fade_invisible)
        return;
    const Rect new_rect = sprite->screen_rect();
    const Rect box = bounding_box(old_rect, new_rect);
    // One redraw of the box when the two rectangles together cover at least its area, otherwise
    // two separate redraws; 10x10 at (0,0) moved to (5,0) gives 100+100 >= 150, so the 15x10 box
    // is composed once.
    if (area(old_rect) + area(new_rect) >= area(box)) {
        sprite_compose(0, &box, true);
    } else {
        sprite_compose(0, &old_rect, true);
        sprite_compose(0, &new_rect, true);
    }
}

void sprite_commands_set_transition_speed(int32_t (*speed)()) { transition_speed = speed ? speed : effect_speed; }

int32_t sprite_command_duration(int32_t time)
{
    // time 500 at speed 150 gives 750; the 64-bit product is clamped to the int32 range.
    const int64_t duration = int64_t{time} * transition_speed() / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(duration, INT32_MIN, INT32_MAX));
}

}  // namespace r72
