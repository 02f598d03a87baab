// Placing a window (a dialog) over another one.
#pragma once

namespace r72 {

struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowPoint {
    int x = 0, y = 0;
};

// The position that centres `window` over `reference`, moved as needed so
// that the window lies wholly on a display of the given size (its top-left
// corner wins when the window is larger than the display).
WindowPoint center_window(const WindowBox& window, const WindowBox& reference, int display_width,
                          int display_height);

// The start position of a window of `width` x `height` read from the
// settings: at least a fifth of the width and a third of the height stay on
// the desktop, whose displays span `all_displays` with a primary display of
// the given size.
WindowPoint window_placement_clamp(int x, int y, int width, int height, const WindowBox& all_displays,
                                   int primary_width, int primary_height);

}  // namespace r72
