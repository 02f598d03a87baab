/*
 * Keeps one shared gate state (update and script lock counts, batch depth, fill mode and scroll
 * offsets) that decides whether drawing reaches the screen. repaint_request turns a drawn
 * rectangle into a screen invalidation unless an update lock is held or a buffer other than the
 * display was drawn. Drawing batches hold one update lock across their outermost open and close.
 * screen_gate_reset clears the state and installs video_pages_source as the screen's picture.
 */
#include "graphics/screen_gate.h"

#include <algorithm>

#include "graphics/palette_row.h"
#include "graphics/video_buffer.h"
#include "host/screen_output.h"

namespace r72 {

namespace {

struct GateState {
    int update_locks = 0;
    int script_locks = 0;
    int batch_depth = 0;
    int fill_mode = screen_fill_show;
    int32_t scroll_x = 0;
    int32_t scroll_y = 0;
};

GateState gate;

// Built anew at each call, so it reflects the current display buffer and gate values; with no
// display buffer, only fill mode and scroll are set.
ScreenSource video_pages_source()
{
    ScreenSource s;
    s.fill_mode = gate.fill_mode;
    s.scroll_x = gate.scroll_x;
    s.scroll_y = gate.scroll_y;
    if (const VideoBuffer* b = display_current()) {
        s.pixels = b->pixels;
        s.width = b->width;
        s.height = b->height;
        s.pitch = b->pitch;
        s.is8bit = b->is8bit;
        s.palette = b->palette ? reinterpret_cast<const uint8_t*>(b->palette->data()) : nullptr;
        s.expand = expand_palette_rows;
    }
    return s;
}

// The far edge of a span, kept within 32 bits.
int edge(int32_t start, int32_t length)
{
    // Summed in 64 bits, then clamped: start 2147483600 with length 100 gives INT32_MAX instead of
    // wrapping negative.
    return static_cast<int>(std::clamp<int64_t>(int64_t{start} + length, INT32_MIN, INT32_MAX));
}

}  // namespace

void repaint_request(const VideoBuffer* buffer, const Rect* rect)
{
    if (gate.update_locks != 0)
        return;
    if (buffer && buffer != display_current())
        return;
    if (!rect) {
        screen_invalidate(nullptr);
        return;
    }
    // The screen rectangle takes far edges, not sizes: x 10 with w 5 gives left 10, right 15.
    const ScreenRect r{rect->x, rect->y, edge(rect->x, rect->w), edge(rect->y, rect->h)};
    screen_invalidate(&r);
}

void repaint_flush() { screen_update(); }

void update_lock() { ++gate.update_locks; }

void update_unlock()
{
    if (gate.update_locks > 0)
        --gate.update_locks;
}

int update_lock_count() { return gate.update_locks; }

int script_update_lock_count() { return gate.script_locks; }

void script_update_lock_add(int delta)
{
    // Compositions put off are done as the lock stood when they were due.
    page_access();
    gate.script_locks += delta;
}

void drawing_batch_open()
{
    // Only the outermost open takes the lock and blackens the window; nested opens just count.
    if (gate.batch_depth++ == 0) {
        update_lock();
        gate.fill_mode = screen_fill_black;
    }
}

void drawing_batch_close()
{
    if (gate.batch_depth == 0)
        return;
    if (--gate.batch_depth == 0) {
        gate.fill_mode = screen_fill_show;
        update_unlock();
    }
}

int display_fill_mode() { return gate.fill_mode; }

void display_fill_mode_set(int mode) { gate.fill_mode = mode; }

void window_scroll_set(int32_t x, int32_t y)
{
    gate.scroll_x = x;
    gate.scroll_y = y;
}

int32_t window_scroll_x() { return gate.scroll_x; }
int32_t window_scroll_y() { return gate.scroll_y; }

void screen_gate_reset()
{
    gate = GateState{};
    screen_set_source(video_pages_source);
}

}  // namespace r72
