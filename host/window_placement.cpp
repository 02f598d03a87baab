#include "host/window_placement.h"

#include <algorithm>

namespace r72 {

WindowPoint center_window(const WindowBox& window, const WindowBox& reference, int display_width,
                          int display_height)
{
    int x = reference.x + (reference.width - window.width) / 2;
    int y = reference.y + (reference.height - window.height) / 2;
    x = std::max(0, std::min(x, display_width - window.width));
    y = std::max(0, std::min(y, display_height - window.height));
    return {x, y};
}

}  // namespace r72
