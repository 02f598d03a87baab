// Scrolling: a page's content moved on itself, the screen page with its
// sprites, the window's view of the screen, or a rectangle of the screen
// page. What a move uncovers keeps its old pixels on ordinary pages; on
// the screen page the sprite layer restores it from the background page
// and draws the sprites there again.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/copy_plain.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/transforms.h"
#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

// The strips of `area` that a move by (dx, dy) uncovers.
std::vector<Rect> uncovered(const Rect& area, int32_t dx, int32_t dy)
{
    std::vector<Rect> strips;
    if (dx > 0) strips.push_back({area.x, area.y, dx, area.h});
    if (dx < 0) strips.push_back({area.x + area.w + dx, area.y, -dx, area.h});
    if (dy > 0) strips.push_back({area.x, area.y, area.w, dy});
    if (dy < 0) strips.push_back({area.x, area.y + area.h + dy, area.w, -dy});
    return strips;
}

void restore_strips(const Rect& area, int32_t dx, int32_t dy)
{
    for (const Rect& strip : uncovered(area, dx, dy)) graphics_links().compose(screen_page, &strip, true);
}

// Moves `area` of the selected page by (dx, dy) inside itself.
void move_inside(int32_t page, const Rect& area, int32_t dx, int32_t dy)
{
    if (std::abs(dx) >= area.w || std::abs(dy) >= area.h) return;
    const Rect from{area.x + std::max(0, -dx), area.y + std::max(0, -dy), area.w - std::abs(dx), area.h - std::abs(dy)};
    page_copy(page, from, page, from.x + dx, from.y + dy);
}

void scroll_page(int32_t page, int32_t dx, int32_t dy)
{
    VideoBuffer* buffer = page_find(page);
    update_lock();
    move_inside(page, Rect{0, 0, buffer->width, buffer->height}, dx, dy);
    update_unlock();
    if (buffer->is_display) repaint_request(buffer, nullptr);
}

void scroll_window(int32_t dx, int32_t dy)
{
    window_scroll_set(window_scroll_x() - dx, window_scroll_y() - dy);
    repaint_request(nullptr, nullptr);
    repaint_flush();
}

void scroll_screen(int32_t dx, int32_t dy)
{
    page_select(screen_page);
    const VideoBuffer* screen = page_current();
    if (!screen) return;
    transition_services().sprites_restore(screen_page);
    scroll_page(screen_page, dx, dy);
    transition_services().sprites_draw(screen_page);
    restore_strips(Rect{0, 0, screen->width, screen->height}, dx, dy);
}

}  // namespace

void op_grp_scroll(int32_t page, int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0) return;
    repaint_flush();
    if (page == -1) {
        scroll_window(dx, dy);
    } else if (page == screen_page) {
        scroll_screen(dx, dy);
    } else if (page_select(page) != 0) {
        graphics_report("grp_scrollで存在しないページが指定されました");
    } else {
        scroll_page(page, dx, dy);
    }
}

void op_grp_scroll_rect(const Rect& rect, int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0) return;
    if (page_select(screen_page) != 0) return;
    VideoBuffer* screen = page_current();
    update_lock();
    move_inside(screen_page, rect, dx, dy);
    update_unlock();
    if (screen->is_display) repaint_request(screen, &rect);
    restore_strips(rect, dx, dy);
}

}  // namespace r72
