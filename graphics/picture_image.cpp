/*
 * Builds and reads PictureImage buffers. reset sizes an image and zero-fills its pixel store,
 * colour_at looks up one pixel, picture_spread_rows turns tightly packed rows into padded ones,
 * and picture_error_text names each PictureError for messages.
 */
#include "graphics/picture_image.h"

#include <cstring>

namespace r72 {

void PictureImage::reset(int32_t new_width, int32_t new_height, int new_depth)
{
    width = new_width;
    height = new_height;
    depth = new_depth;
    // For example, width 5 at depth 24 gives 15 bytes, which round up to a pitch of 16.
    pitch = picture_pitch(width, depth);
    // Palette, palette_count and transparent_index are left as they were.
    pixels.assign(static_cast<size_t>(pitch) * height, 0);
}

std::array<uint8_t, 3> PictureImage::colour_at(int32_t x, int32_t y) const
{
    if (depth == 8) {
        const uint8_t* entry = &palette[row(y)[x] * 4];
        return {entry[0], entry[1], entry[2]};
    }
    const uint8_t* pixel = row(y) + x * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

const char* picture_error_text(PictureError error)
{
    switch (error) {
    case PictureError::none: return "no error";
    case PictureError::bad_magic: return "not a picture of this kind (wrong magic)";
    case PictureError::bad_header: return "damaged header";
    case PictureError::too_large: return "picture too large";
    case PictureError::data_ends_early: return "compressed data ends before the picture is complete";
    case PictureError::bad_data: return "damaged compressed data";
    case PictureError::decoder_error: return "damaged JPEG data";
    }
    return "unknown error";
}

void picture_spread_rows(std::vector<uint8_t>& pixels, int32_t row_bytes, int32_t pitch, int32_t height)
{
    if (row_bytes == pitch)
        return;
    // The bottom row goes first: row y moves to y * pitch, which is never below its packed start y
    // * row_bytes, so no row is overwritten before it moves. memmove is used because the two
    // ranges can overlap. The vector must already hold pitch * height bytes.
    for (int32_t y = height - 1; y >= 0; --y) {
        uint8_t* to = pixels.data() + static_cast<size_t>(y) * pitch;
        std::memmove(to, pixels.data() + static_cast<size_t>(y) * row_bytes, row_bytes);
        std::memset(to + row_bytes, 0, pitch - row_bytes);
    }
}

}  // namespace r72
