// One frame of the mask wipe: what happens to each of the 256 mask values,
// and the pixels it is applied to.
//
// wipe_rows visits every pixel of the picture, row by row, and is kept as
// the reference. A WipeOrder groups the pixels by their mask value once per
// wipe, so that each frame visits only the pixels of the values it changes:
// the values between the band and the level already final.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/video_buffer.h"

namespace r72 {

enum class WipeAction : uint8_t { keep, take_new, blend };

struct WipeFrame {
    std::array<WipeAction, 256> action{};
    std::array<uint16_t, 256> weight{};
};

// The frame for band edges lo and hi; `done` is the level already final
// (pixels beyond it keep what earlier frames gave them).
WipeFrame wipe_frame(bool reverse, int lo, int hi, int done, int softness);

// Makes `into` the frame that does what `into` and then `later` do: every
// action writes from the old and new pictures, never from the target, so a
// value takes the action of the later frame unless that keeps it.
void wipe_frame_merge(WipeFrame& into, const WipeFrame& later);
// True when `frame` gives every value the new picture.
bool wipe_frame_all_new(const WipeFrame& frame);
// True when `frame` keeps every value.
bool wipe_frame_all_kept(const WipeFrame& frame);

// Applies `frame` to the top-left width x height pixels of `target`, from
// the old and new pictures, in the order of the mask's values.
void wipe_rows(const WipeFrame& frame, bool reverse, const VideoBuffer& mask, const VideoBuffer& old,
               const VideoBuffer& fresh, VideoBuffer& target, int width, int height);

// out[i] = (old[i] * old_weight + fresh[i] * (256 - old_weight)) >> 8 for
// old_weight 0..256: the soft band's blend over bytes in a row. The vector
// form where the processor has it; the scalar form is its reference.
void wipe_blend_bytes(const uint8_t* old, const uint8_t* fresh, uint8_t* out, size_t n, int old_weight);
void wipe_blend_bytes_scalar(const uint8_t* old, const uint8_t* fresh, uint8_t* out, size_t n, int old_weight);

// The pixels of a width x height area grouped by their mask value (in
// reading order within a value), with their old and new bytes gathered in
// the same order, so that a frame blends each value's pixels in one row.
class WipeOrder {
public:
    // `old` is a copy of the target: the same size and layout.
    WipeOrder(const VideoBuffer& mask, const VideoBuffer& old, const VideoBuffer& fresh, int width, int height);
    // The same result as wipe_rows with the mask and pictures this order
    // was made from.
    void apply(const WipeFrame& frame, bool reverse, VideoBuffer& target);

private:
    std::array<uint32_t, 257> first_{};  // where each value's pixels start
    // Written whole by the constructor (blended_ by each blend before it is
    // read), so made without zeroing: 4 MB less to clear per 640 x 480 wipe.
    std::unique_ptr<uint32_t[]> offsets_;  // each pixel's byte offset in the target
    std::unique_ptr<uint8_t[]> old_bytes_, new_bytes_, blended_;  // 3 bytes a pixel
};

}  // namespace r72
