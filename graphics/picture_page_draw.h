// Drawing decoded pictures onto the current drawing target of the video
// pages: each clips to the target and requests a repaint of what it drew
// (dropped while the update lock is held). The callers take the lock and
// tell the sprite layer afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/picture_image.h"

namespace r72 {

class JpegDecoder;

// An 8-bit picture. With an 8-bit anti page (a page number, -1 for none),
// the anti bytes under the drawn pixels at (anti_x, anti_y) become 0. An
// 8-bit target takes the picture's 256 palette entries, even when nothing
// of the picture lies on it.
void ed8_draw_image(const PictureImage& image, int32_t x, int32_t y, int32_t anti_page = -1, int32_t anti_x = 0,
                    int32_t anti_y = 0);

// A 24-bit picture (nothing on an 8-bit target); with a key, pixels equal
// to it are not drawn.
void edt_draw_image(const PictureImage& image, int32_t x, int32_t y, const std::array<uint8_t, 3>* key = nullptr);

// A started JPEG decoder's lines (nothing on an 8-bit target).
void jpeg_draw_lines(JpegDecoder& decoder, int32_t x, int32_t y);

}  // namespace r72
