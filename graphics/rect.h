// A rectangle on a video page: position and size, in pixels.
#pragma once

#include <cstdint>

namespace r72 {

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace r72
