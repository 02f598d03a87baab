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

// The pixels of a width x height area grouped by their mask value, as
// runs of one value along a row (in reading order within a value), so
// that each frame visits only the runs of the values it changes, with one
// copy or blend per run straight from the old and new pictures. Made once
// per wipe, it costs a look at each mask byte and an entry per run: masks
// are gradients, so runs hold a few pixels each (against gathering every
// pixel's bytes: 57.2M -> 38.2M instructions on the sample game's wipes).
class WipeOrder {
public:
    // `old` is a copy of the target: the same size and layout. Both
    // pictures must stay in place while the order is used.
    WipeOrder(const VideoBuffer& mask, const VideoBuffer& old, const VideoBuffer& fresh, int width, int height);
    // The same result as wipe_rows with the mask and pictures this order
    // was made from.
    void apply(const WipeFrame& frame, bool reverse, VideoBuffer& target) const;

private:
    struct Run {
        uint32_t at;     // byte offset of its first pixel in the target (and old)
        uint32_t from;   // and in the new picture
        uint32_t bytes;  // 3 a pixel
    };
    std::array<uint32_t, 257> first_{};  // where each value's runs start
    std::vector<Run> runs_;
    const uint8_t* old_ = nullptr;
    const uint8_t* fresh_ = nullptr;
    size_t old_size_ = 0, fresh_size_ = 0;  // bytes of each picture's rows
};

}  // namespace r72
