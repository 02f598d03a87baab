// Laying decoded pictures onto page memory: the pixel work of drawing an
// ED8, EDT or JPEG picture at (x, y), clipped to the target. The target is
// any pixel store in the page layout, so the drawing is testable without
// pages.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/picture_image.h"

namespace r72 {

class JpegDecoder;

struct PixelTarget {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    bool is8bit = false;
};

// The part of a picture rectangle inside the target; empty when w or h <= 0.
struct PictureRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// (x, y, width, height) clipped to a target of `width` x `height`.
PictureRect picture_clip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t target_width,
                         int32_t target_height);

// An 8-bit picture: palette colours onto a 24-bit target, indices onto an
// 8-bit one; pixels of the transparency index are left out. Returns what
// was drawn.
PictureRect ed8_blit(const PictureImage& image, const PixelTarget& target, int32_t x, int32_t y);

// The anti page under an 8-bit picture at (x, y): bytes under drawn pixels
// become 0, bytes under transparent pixels keep their value. Nothing for a
// 24-bit anti page.
void ed8_blit_anti(const PictureImage& image, const PixelTarget& anti, int32_t x, int32_t y);

// A 24-bit picture onto a 24-bit target (nothing on an 8-bit one); with a
// key, pixels equal to it are left out.
PictureRect edt_blit(const PictureImage& image, const PixelTarget& target, int32_t x, int32_t y,
                     const std::array<uint8_t, 3>* key = nullptr);

// A started JPEG decoder's lines onto a 24-bit target (nothing on an 8-bit
// one): lines above the target are decoded and dropped, decoding stops
// after the last visible line. A decoding error keeps the lines already
// copied. Returns the visible rectangle.
PictureRect jpeg_blit(JpegDecoder& decoder, const PixelTarget& target, int32_t x, int32_t y);

}  // namespace r72
