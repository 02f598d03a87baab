/*
 * Copies a rectangle of the current target into a packed SavedRect sized to the requested,
 * unclipped width and height, and later copies it back. Both directions clip against the target.
 * The offset of the clipped corner from the requested one gives the matching place in the block.
 */
#include "graphics/draw_saved_rect.h"

#include <algorithm>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"

namespace r72 {

void page_save_rect(int32_t x, int32_t y, int32_t w, int32_t h, SavedRect& block)
{
    const VideoBuffer* target = page_current();
    block.width = std::max(w, 0);
    block.height = std::max(h, 0);
    block.is8bit = target && target->is8bit;
    const int bytes = block.is8bit ? 1 : 3;
    // The block is sized and zeroed before clipping, so a rectangle wholly outside the target
    // still gives a zero-filled block; a negative w or h gives an empty one.
    block.pixels.assign(static_cast<size_t>(block.width) * block.height * bytes, 0);
    Rect rect{x, y, w, h};
    if (clip_to_target(rect) != 0) return;
    const size_t block_pitch = static_cast<size_t>(block.width) * bytes;
    for (int r = 0; r < rect.h; ++r) {
        // If clipping moves x from -2 to 0, the copied pixels land from block column 2, keeping
        // the cut part as zeros.
        uint8_t* out = block.pixels.data() + block_pitch * static_cast<size_t>(int64_t{rect.y} - y + r) +
                       static_cast<size_t>(int64_t{rect.x} - x) * bytes;
        std::memcpy(out, target->row(rect.y + r) + rect.x * bytes, static_cast<size_t>(rect.w) * bytes);
    }
}

void page_restore_rect(int32_t x, int32_t y, const SavedRect& block)
{
    VideoBuffer* target = page_current();
    // A block saved from an 8-bit target is never written to a 24-bit one, nor the other way
    // round.
    if (!target || target->is8bit != block.is8bit) return;
    Rect rect{x, y, block.width, block.height};
    if (clip_to_target(rect) != 0) return;
    const int bytes = block.is8bit ? 1 : 3;
    const size_t block_pitch = static_cast<size_t>(block.width) * bytes;
    for (int r = 0; r < rect.h; ++r) {
        const uint8_t* in = block.pixels.data() + block_pitch * static_cast<size_t>(int64_t{rect.y} - y + r) +
                            static_cast<size_t>(int64_t{rect.x} - x) * bytes;
        std::memcpy(target->row(rect.y + r) + rect.x * bytes, in, static_cast<size_t>(rect.w) * bytes);
    }
    repaint_request(target, &rect);
}

}  // namespace r72
