/*
 * Composes sprites over a page: the background of a rectangle is restored, then each shown, not
 * fully faded sprite is drawn over it in table order, clipped to the rectangle, so later records
 * cover earlier ones. In collect mode a composition only marks the dirty grid, and while the
 * update lock count is nonzero nothing happens. Drawing drops records whose data page is gone, so
 * callers holding a table position or pointer look it up again afterwards.
 */
#include "sprite/sprite_compose.h"

#include <algorithm>

#include "graphics/background.h"
#include "graphics/copy_alpha.h"
#include "graphics/copy_anti.h"
#include "graphics/copy_keyed.h"
#include "graphics/copy_plain.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/vidpage.h"
#include "sprite/dirty_grid.h"
#include "sprite/sprite_table.h"

namespace r72 {

namespace {

// While true, sprite_compose marks the dirty grid instead of drawing.
bool collect_mode = false;

int32_t saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// 64-bit edges keep x plus w from overflowing; an empty or edge-touching overlap returns false and
// leaves out unchanged. (0,0,10,10) and (5,5,10,10) give (5,5,5,5).
bool intersect(const Rect& a, const Rect& b, Rect& out)
{
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t{a.x} + a.w, int64_t{b.x} + b.w);
    const int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
    if (right <= left || bottom <= top) return false;
    out = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
           static_cast<int32_t>(bottom - top)};
    return true;
}

// Draws `part` (screen coordinates) of a sprite onto `page` by its data
// page's attributes. A 24-bit data page with effects but no anti data is
// drawn as a page without effects, so that it fades like one.
void draw_part(const Sprite& sprite, const VIDPAGE& data, int32_t page, const Rect& part)
{
    // Maps the screen part back into the data page: a sprite at (100,50) with source (20,0) and a
    // part at (110,50) reads from (30,0).
    const Rect from{saturate(int64_t{sprite.source_x} + part.x - sprite.x),
                    saturate(int64_t{sprite.source_y} + part.y - sprite.y), part.w, part.h};
    const int32_t level = sprite.fade_level;
    // The anti page is checked before the 8-bit key; a nonzero fade level copies with alpha 255
    // minus level, so level 64 gives 191.
    if (data.has_effects && data.anti_page != -1)
        page_copy_anti(data.number, from, page, part.x, part.y, data.anti_page, level);
    else if (data.has_effects && data.is8bit)
        page_copy_keyed(data.number, from, page, part.x, part.y, copy_key_of(data));
    else if (level != 0)
        page_copy_alpha(data.number, from, page, part.x, part.y, 255 - level);
    else
        page_copy(data.number, from, page, part.x, part.y);
}

// Where a rectangle of a sprite's data page shows on the screen. Moving it
// by the screen position alone would miss changes to a sprite cut from
// away from the page's top-left corner.
Rect page_rect_on_screen(const Sprite& sprite, const Rect& rect)
{
    // This is the inverse of the mapping in draw_part: data (30,0) of that sprite lands at
    // (110,50).
    return {saturate(int64_t{sprite.x} + rect.x - sprite.source_x),
            saturate(int64_t{sprite.y} + rect.y - sprite.source_y), rect.w, rect.h};
}

}  // namespace

// A function-local static created on first use and shared by every caller.
DirtyGrid& sprite_dirty_grid()
{
    static DirtyGrid grid;
    return grid;
}

void sprite_collect_mode_set(bool on)
{
    collect_mode = on;
}
bool sprite_collect_mode()
{
    return collect_mode;
}

int sprite_compose(int32_t page, const Rect* rect, bool restore)
{
    if (script_update_lock_count() != 0) return 0;
    if (collect_mode) {
        if (rect)
            sprite_dirty_grid().mark(*rect);
        else
            sprite_dirty_grid().mark_all();
        return 0;
    }
    const Rect area = rect ? *rect : full_screen_rect;
    if (restore) restore_background(page, area);
    int drawn = 0;
    auto table = sprite_table();
    // Stops at capacity or at the first record numbered no_sprite_number.
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number;) {
        const Sprite& sprite = table[i];
        Rect part;
        if (!sprite.shown() || sprite.fade_level >= fade_invisible || !intersect(sprite.screen_rect(), area, part)) {
            ++i;
            continue;
        }
        const VIDPAGE* data = vidpage_find(sprite.data_page);
        if (!data) {
            graphics_report("SPRITE : ページ定義が間違っています");
            // i stays put: releasing the record brings the next one into slot i.
            sprite_release_at(i);
            continue;
        }
        draw_part(sprite, *data, page, part);
        drawn = 1;
        ++i;
    }
    return drawn;
}

void sprite_restore_all(int32_t page)
{
    auto table = sprite_table();
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number; ++i)
        if (table[i].shown()) restore_background(page, table[i].screen_rect());
}

void sprite_erase_area(int32_t number)
{
    Sprite* sprite = sprite_find(number);
    if (!sprite || !sprite->shown()) return;
    const Rect rect = sprite->screen_rect();
    // Zeroing the count makes the composition leave this sprite out.
    sprite->show_count = 0;
    sprite_compose(screen_page, &rect, true);
    // The composition may have dropped records; look the sprite up again.
    if (Sprite* again = sprite_find(number)) again->show_count = 1;
}

void sprite_draw_area(int32_t number)
{
    const Sprite* sprite = sprite_find(number);
    if (!sprite || !sprite->shown()) return;
    const Rect rect = sprite->screen_rect();
    sprite_compose(screen_page, &rect, true);
}

void page_notify_changed(int32_t page, const Rect* rect)
{
    if (script_update_lock_count() != 0) return;
    if (page == screen_page) {
        repaint_request(nullptr, rect);
        return;
    }
    auto table = sprite_table();
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number;) {
        const Sprite& sprite = table[i];
        if (sprite.data_page != page || !sprite.shown()) {
            ++i;
            continue;
        }
        const int32_t number = sprite.number;
        Rect changed = sprite.screen_rect();
        // With a rectangle, only the part of the sprite that shows the changed data is composed;
        // with null, changed already holds the sprite's whole screen rectangle.
        if (!rect || intersect(page_rect_on_screen(sprite, *rect), sprite.screen_rect(), changed))
            sprite_compose(screen_page, &changed, true);
        // A record dropped by the composition lets the next one take its place.
        if (table[i].number == number) ++i;
    }
}

void page_notify_changed(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect rect{x, y, w, h};
    page_notify_changed(page, &rect);
}

}  // namespace r72
