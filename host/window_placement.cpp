/*
 * Computes window positions. It centres a dialog over another window and keeps it on one display,
 * and it limits a saved start position so part of the window stays on the desktop.
 */
#include "host/window_placement.h"

#include <algorithm>

namespace r72 {

WindowPoint center_window(const WindowBox& window, const WindowBox& reference, int display_width,
                          int display_height)
{
    int x = reference.x + (reference.width - window.width) / 2;
    int y = reference.y + (reference.height - window.height) / 2;
    // The upper bound is applied before the lower one, so a window wider than the display ends at
    // 0. For example, a 1000-wide window on an 800-wide display gives −200 and then 0.
    x = std::max(0, std::min(x, display_width - window.width));
    y = std::max(0, std::min(y, display_height - window.height));
    return {x, y};
}

WindowPoint window_placement_clamp(int x, int y, int width, int height, const WindowBox& all_displays,
                                   int primary_width, int primary_height)
{
    const int left = all_displays.x, top = all_displays.y;
    const int right = left + std::max(primary_width, all_displays.width);
    const int bottom = top + std::max(primary_height, all_displays.height);
    // A window 500 wide may start at most 400 to the left of the desktop, leaving 100 pixels on
    // it.
    x = std::max(x, left - width * 4 / 5);
    x = std::min(x, right - width / 5);
    y = std::max(y, top - 4);
    y = std::min(y, bottom - height / 3);
    return {x, y};
}

}  // namespace r72
