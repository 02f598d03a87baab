#include "host/screen_output.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/engine_exit.h"
#include "host/message_pump.h"
#include "host/platform.h"

namespace r72 {

namespace {

constexpr int initial_merge_threshold = 2000;
constexpr int merge_always = 9'999'999;

struct ScreenState {
    bool ready = false;
    int width = 0;
    int height = 0;
    ScreenRect dirty;
    int64_t dirty_area = 0;
    int threshold = initial_merge_threshold;
    // The window's invalid area: the bounding box of everything flushed
    // since the last paint, in window coordinates.
    ScreenRect invalid;
    bool has_invalid = false;
    ScreenSourceProvider source = nullptr;
    bool fullscreen = false;
    // Composition area for paints that cannot show the buffer as it is
    // (fills, wrap mode, 8-bit or odd-sized display buffers).
    std::vector<uint8_t> scratch;
    // A picture laid over the screen (a playing movie) and where.
    FrameView overlay;
    ScreenRect overlay_at;
};

ScreenState state;

ScreenRect empty_dirty() { return {state.width, state.height, -1, -1}; }

bool dirty_empty() { return state.dirty.bottom < 0; }

int64_t area_of(const ScreenRect& r)
{
    return std::max<int64_t>(0, int64_t{r.right} - r.left) * std::max<int64_t>(0, int64_t{r.bottom} - r.top);
}

// Coordinates far beyond any screen are pulled in, so that shifting a
// rectangle by a screen's size stays within range.
constexpr int coordinate_limit = 1 << 24;

ScreenRect pulled_in(const ScreenRect& r)
{
    auto pull = [](int v) { return std::clamp(v, -coordinate_limit, coordinate_limit); };
    return {pull(r.left), pull(r.top), pull(r.right), pull(r.bottom)};
}

bool clip_to_window(ScreenRect& r)
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, state.width);
    r.bottom = std::min(r.bottom, state.height);
    return r.left < r.right && r.top < r.bottom;
}

// Adds a window rectangle to the invalid area.
void invalidate_window_rect(ScreenRect r)
{
    if (!clip_to_window(r))
        return;
    if (!state.has_invalid) {
        state.invalid = r;
        state.has_invalid = true;
        return;
    }
    ScreenRect& u = state.invalid;
    u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
}

int positive_mod(int value, int modulus)
{
    if (modulus <= 0)
        return 0;
    const int m = value % modulus;
    return m < 0 ? m + modulus : m;
}

ScreenSource current_source() { return state.source ? state.source() : ScreenSource{}; }

bool wrap_mode(const ScreenSource& s) { return s.pixels && (s.scroll_x != 0 || s.scroll_y != 0); }

// ---- painting ----------------------------------------------------------

uint8_t* scratch_row(int y) { return state.scratch.data() + static_cast<size_t>(y) * frame_stride(state.width); }

void compose_fill(const ScreenRect& r, uint8_t value)
{
    if (r.left >= r.right)
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(scratch_row(y) + r.left * 3, value, static_cast<size_t>(r.right - r.left) * 3);
}

// Writes the buffer's block of `rows` rows of `count` pixels from (bx, by)
// as 24-bit pixels to the scratch at window point (x, y). The caller
// keeps the block inside the buffer.
void compose_block(const ScreenSource& s, int bx, int by, int count, int rows, int x, int y)
{
    const int stride = frame_stride(state.width);
    const uint8_t* in = s.pixels + static_cast<size_t>(by) * s.pitch + bx * (s.is8bit ? 1 : 3);
    uint8_t* out = scratch_row(y) + x * 3;
    if (!s.is8bit) {
        for (int i = 0; i < rows; ++i)
            std::memcpy(out + static_cast<size_t>(i) * stride, in + static_cast<size_t>(i) * s.pitch,
                        static_cast<size_t>(count) * 3);
        return;
    }
    // Whole blocks through the graphics' row expander: the palette laid
    // out once per block, not looked up byte by byte (an 8-bit screen about
    // five times as fast).
    if (s.expand) {
        s.expand(s.palette, in, s.pitch, out, stride, count, rows);
        return;
    }
    for (int i = 0; i < rows; ++i)
        for (int p = 0; p < count; ++p)
            std::memcpy(out + static_cast<size_t>(i) * stride + p * 3, s.palette + in[i * s.pitch + p] * 4, 3);
}

// Window point (X, Y) shows buffer pixel ((X + sx) mod W, (Y + sy) mod H):
// blocks split where the buffer wraps.
void compose_wrapped(const ScreenSource& s, const ScreenRect& r)
{
    const int sx = positive_mod(s.scroll_x, s.width);
    const int sy = positive_mod(s.scroll_y, s.height);
    for (int y = r.top; y < r.bottom;) {
        const int by = (y + sy) % s.height;
        const int rows = std::min(r.bottom - y, s.height - by);
        for (int x = r.left; x < r.right;) {
            const int bx = (x + sx) % s.width;
            const int count = std::min(r.right - x, s.width - bx);
            compose_block(s, bx, by, count, rows, x, y);
            x += count;
        }
        y += rows;
    }
}

// The buffer at the window's top-left corner, 1:1; what it does not
// cover is black.
void compose_plain(const ScreenSource& s, const ScreenRect& r)
{
    const int x1 = std::clamp(s.width, r.left, r.right);
    const int y1 = std::clamp(s.height, r.top, r.bottom);
    if (x1 > r.left && y1 > r.top)
        compose_block(s, r.left, r.top, x1 - r.left, y1 - r.top, r.left, r.top);
    compose_fill({x1, r.top, r.right, y1}, 0);
    compose_fill({r.left, y1, r.right, r.bottom}, 0);
}

void present(const uint8_t* pixels, const ScreenRect& r)
{
    host().window->present({pixels, state.width, state.height, frame_stride(state.width)},
                           {r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// The part of the overlay inside `r`, clipped to the window; false when
// there is none or it misses `r`.
bool overlay_part(const ScreenRect& r, ScreenRect& part)
{
    if (!state.overlay.pixels)
        return false;
    const ScreenRect& o = state.overlay_at;
    part = {std::max(r.left, o.left), std::max(r.top, o.top), std::min(r.right, o.right), std::min(r.bottom, o.bottom)};
    return clip_to_window(part);
}

void compose_overlay(const ScreenRect& part)
{
    const FrameView& o = state.overlay;
    const ScreenRect& at = state.overlay_at;
    for (int y = part.top; y < part.bottom; ++y) {
        const uint8_t* row = o.pixels + static_cast<size_t>(y - at.top) * o.stride + (part.left - at.left) * 3;
        std::memcpy(scratch_row(y) + part.left * 3, row, static_cast<size_t>(part.right - part.left) * 3);
    }
}

void paint(const ScreenRect& r)
{
    const ScreenSource s = current_source();
    const bool direct = s.pixels && !s.is8bit && s.width == state.width && s.height == state.height &&
                        s.pitch == frame_stride(state.width);
    ScreenRect over;
    const bool covered = overlay_part(r, over);
    if (s.fill_mode == screen_fill_show && s.pixels && !wrap_mode(s) && direct && !covered) {
        present(s.pixels, r);
        return;
    }
    state.scratch.resize(static_cast<size_t>(frame_stride(state.width)) * state.height);
    if (s.fill_mode == screen_fill_white || !s.pixels)
        compose_fill(r, 0xFF);
    else if (s.fill_mode == screen_fill_black)
        compose_fill(r, 0);
    else if (wrap_mode(s))
        compose_wrapped(s, r);
    else
        compose_plain(s, r);
    if (covered)
        compose_overlay(over);
    present(state.scratch.data(), r);
}

void end_handler() { screen_output_end(); }

}  // namespace

namespace {
int screen_message_hook(const WindowMessage& message) { return screen_window_message(message) ? 1 : 0; }
}  // namespace

int screen_output_init(int width, int height)
{
    if (state.ready)
        return -1;
    state = ScreenState{};
    state.ready = true;
    state.width = width;
    state.height = height;
    state.dirty = empty_dirty();
    AddSystemEnd(end_handler);
    // Changed areas reach the window before every pump takes messages, and
    // are painted once the queue is empty, as a window system paints.
    set_pre_pump_hook(screen_flush);
    set_paint_hook(screen_paint);
    AddWndPorc(screen_message_hook);
    return 0;
}

void screen_output_end()
{
    if (state.fullscreen)
        fullscreen_leave();
    RemoveSystemEnd(end_handler);
    RemoveWndPorc(screen_message_hook);
    set_pre_pump_hook(nullptr);
    set_paint_hook(nullptr);
    state = ScreenState{};
}

bool screen_output_ready() { return state.ready; }

void screen_set_overlay(const FrameView* picture, const PixelRect& at)
{
    if (!state.ready)
        return;
    screen_overlay_changed();
    state.overlay = picture ? *picture : FrameView{};
    state.overlay_at = {at.x, at.y, at.x + (picture ? picture->width : 0), at.y + (picture ? picture->height : 0)};
    screen_overlay_changed();
}

void screen_overlay_changed()
{
    if (state.ready && state.overlay.pixels)
        invalidate_window_rect(state.overlay_at);
}

void screen_set_source(ScreenSourceProvider provider) { state.source = provider; }

void screen_invalidate(const ScreenRect* rect)
{
    if (!state.ready)
        return;
    if (!rect) {
        state.dirty = {0, 0, state.width, state.height};
        state.dirty_area = static_cast<int64_t>(state.width) * state.height;
        return;
    }
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    const ScreenRect r = pulled_in(*rect);
    const int64_t added = area_of(r);
    if (dirty_empty()) {
        state.dirty = r;
        state.dirty_area = added;
        return;
    }
    const ScreenRect& d = state.dirty;
    const ScreenRect u{std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right),
                       std::max(d.bottom, r.bottom)};
    const int64_t united = area_of(u);
    if (united < state.threshold + state.dirty_area + added) {
        state.dirty = u;
        state.dirty_area = united;
        return;
    }
    screen_flush();
    state.dirty = r;
    state.dirty_area = added;
}

void screen_flush()
{
    if (!state.ready || dirty_empty())
        return;
    const ScreenRect d = state.dirty;
    const ScreenSource s = current_source();
    if (wrap_mode(s)) {
        const int w = s.width, h = s.height;
        const int sx = positive_mod(s.scroll_x, w), sy = positive_mod(s.scroll_y, h);
        auto shifted = [&](int dx, int dy) {
            invalidate_window_rect({d.left + dx, d.top + dy, d.right + dx, d.bottom + dy});
        };
        shifted(-sx, -sy);
        shifted(-sx, h - sy);
        shifted(w - sx, h - sy);
        shifted(w - sx, -sy);
    } else {
        invalidate_window_rect(d);
    }
    state.dirty = empty_dirty();
    state.dirty_area = 0;
}

void screen_paint()
{
    if (!state.ready || !state.has_invalid || !host_installed() || !host().window)
        return;
    const ScreenRect r = state.invalid;
    state.has_invalid = false;
    paint(r);
}

void screen_update()
{
    screen_flush();
    screen_paint();
}

void screen_invalidate_window()
{
    if (state.ready)
        invalidate_window_rect({0, 0, state.width, state.height});
}

bool screen_window_message(const WindowMessage& message)
{
    if (message.id == wm::paint) {
        screen_invalidate_window();
        screen_paint();
    } else if (message.id == wm::activate_app && message.wparam != 0) {
        screen_invalidate_window();
    }
    return false;
}

ScreenRect screen_dirty_rect() { return state.dirty; }
int64_t screen_dirty_area() { return state.dirty_area; }
int screen_merge_threshold() { return state.threshold; }
void screen_set_merge_threshold(int threshold) { state.threshold = threshold; }

void screen_calibrate()
{
    if (!state.ready || !host_installed())
        return;
    Clock& clock = *host().clock;
    // The probe: columns one pixel wide and e rows high, 160 pixels apart,
    // each its own change, painted together.
    auto probe = [&](int threshold, int e) {
        state.threshold = threshold;
        const uint32_t start = clock.milliseconds();
        screen_update();
        for (int x = 1; x < state.width; x += 160) {
            const ScreenRect column{x, 0, x + 1, e};
            screen_invalidate(&column);
        }
        screen_update();
        return clock.milliseconds() - start;
    };
    int e = state.height;
    int halvings = 0;
    for (int round = 0; round < 8; ++round) {
        const uint32_t separate = probe(0, e);
        const uint32_t merged = probe(merge_always, e);
        if (separate >= merged)
            break;
        e /= 2;
        ++halvings;
    }
    state.threshold = halvings > 0 ? e * 160 : merge_always;
}

int fullscreen_enter()
{
    if (!state.ready || !host_installed())
        return 0;
    if (state.fullscreen)
        return 1;
    Window& window = *host().window;
    window.set_fullscreen(true);
    if (!window.fullscreen()) {
        screen_invalidate_window();
        screen_update();
        return 0;
    }
    state.fullscreen = true;
    AddSystemEnd(fullscreen_leave);
    screen_invalidate_window();
    screen_update();
    return 1;
}

void fullscreen_leave()
{
    if (!state.fullscreen)
        return;
    state.fullscreen = false;
    RemoveSystemEnd(fullscreen_leave);
    if (host_installed() && host().window)
        host().window->set_fullscreen(false);
    screen_invalidate_window();
    screen_update();
}

bool fullscreen_active() { return state.fullscreen; }

}  // namespace r72
