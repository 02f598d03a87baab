// The picture a window shows: a copy of every presented rectangle, kept
// for the window's own redraws and for screen dumps.
#pragma once

#include <cstdint>
#include <vector>

#include "host/window.h"

namespace r72 {

class FrameStore {
public:
    void resize(int width, int height);
    // Copies `area` (clipped; empty means all) of `frame` and returns the
    // rectangle copied, empty when nothing was (a frame of another size).
    PixelRect update(const FrameView& frame, const PixelRect& area);
    FrameView view() const;
    const uint8_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * frame_stride(width_); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace r72
