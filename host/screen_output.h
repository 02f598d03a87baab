// Screen output: brings the display buffer into the main window.
//
// Drawing adds changed areas to one dirty rectangle, merged while the
// wasted area stays small. A flush hands the dirty rectangle to the
// window as an invalid area; painting then shows the invalid area of the
// display buffer through Window::present, once per paint however many
// rectangles were flushed. The message pump flushes before each turn and
// paints when its queue runs dry; screen_update does both at once.
#pragma once

#include <cstdint>

#include "host/window.h"
#include "host/window_message.h"

namespace r72 {

// A screen rectangle with exclusive right and bottom edges.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Turns `rows` rows of `count` 8-bit pixels into 24-bit pixels through a
// palette laid out as ScreenSource::palette.
using PaletteRowsExpander = void (*)(const uint8_t* palette, const uint8_t* in, int in_pitch, uint8_t* out,
                                     int out_pitch, int count, int rows);

// What the screen shows, as the video pages describe it on request.
struct ScreenSource {
    const uint8_t* pixels = nullptr;  // the display buffer; null: none
    int width = 0;
    int height = 0;
    int pitch = 0;                    // bytes per row
    bool is8bit = false;              // 8-bit: indices into `palette`
    const uint8_t* palette = nullptr; // 256 entries of blue, green, red, 0
    PaletteRowsExpander expand = nullptr; // for 8-bit buffers; null: pixel by pixel
    int fill_mode = 0;                // 0 show the buffer, 1 white, 2 black
    int scroll_x = 0;                 // wrap mode when either is non-zero
    int scroll_y = 0;
};
using ScreenSourceProvider = ScreenSource (*)();

constexpr int screen_fill_show = 0;
constexpr int screen_fill_white = 1;
constexpr int screen_fill_black = 2;

// Once, with the client size; a second call returns -1. Registers an end
// handler that ends the screen output.
int screen_output_init(int width, int height);
// Forgets everything (end of the engine, or a test starting afresh).
void screen_output_end();
bool screen_output_ready();

// Where the picture comes from (installed by the graphics start-up).
void screen_set_source(ScreenSourceProvider provider);

// Adds a changed rectangle; null stands for the whole screen.
void screen_invalidate(const ScreenRect* rect);
// Hands the dirty rectangle to the window as an invalid area.
void screen_flush();
// Paints the window's invalid area now, if it has one.
void screen_paint();
// screen_flush, then screen_paint.
void screen_update();
// Marks the whole window invalid without touching the dirty rectangle
// (the window was uncovered, focused or switched mode).
void screen_invalidate_window();

// The window-message hook of the screen output: a paint request repaints
// the whole window, gaining the focus invalidates it. Never handles a
// message (always false), so others see it too.
bool screen_window_message(const WindowMessage& message);

// The pending dirty rectangle (left = width, top = height, right = -1,
// bottom = -1 when empty), its area, and the merge threshold.
ScreenRect screen_dirty_rect();
int64_t screen_dirty_area();
int screen_merge_threshold();
void screen_set_merge_threshold(int threshold);

// Measures whether separate small paints beat one merged paint on this
// system, and sets the merge threshold from it. Run once after the game's
// init script.
void screen_calibrate();

// A picture laid over the screen, as a movie plays over the game: its
// pixels stay the caller's and are read at each paint. Null removes it.
// Either way the area it covers is repainted at the next paint.
void screen_set_overlay(const FrameView* picture, const PixelRect& at);
// The overlay's pixels changed: its area is repainted at the next paint.
void screen_overlay_changed();

// Full screen keeps the picture's size and aspect (the window backend
// scales it). 1 when in full screen afterwards.
int fullscreen_enter();
void fullscreen_leave();
bool fullscreen_active();

}  // namespace r72
