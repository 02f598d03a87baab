// A decoded picture in the layout of the video pages: rows top-down, each
// padded to a multiple of 4 bytes; a 24-bit pixel is blue, green, red; an
// 8-bit pixel indexes a 256-entry palette of blue, green, red, reserved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace r72 {

constexpr int32_t picture_pitch(int32_t width, int depth) { return ((depth == 8 ? width : width * 3) + 3) & ~3; }

// The largest picture the decoders make: the headers allow 32767 x 32767,
// which no game uses and no page can show.
constexpr int64_t picture_max_pixels = int64_t{16384} * 16384;

struct PictureImage {
    int32_t width = 0;
    int32_t height = 0;
    int depth = 24;  // 8 or 24
    int32_t pitch = 0;
    // 8-bit pictures: 256 entries of blue, green, red, 0; unused entries 0.
    std::array<uint8_t, 1024> palette{};
    // 8-bit pictures: how many palette entries the picture uses or stores.
    int palette_count = 256;
    // 8-bit pictures: the index that is not drawn; -1 when every pixel is.
    int transparent_index = -1;
    std::vector<uint8_t> pixels;

    // Sets the size and depth and fills the pixels with 0.
    void reset(int32_t new_width, int32_t new_height, int new_depth);
    uint8_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
    const uint8_t* row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * pitch; }
    // Blue, green, red of pixel (x, y), through the palette for 8-bit.
    std::array<uint8_t, 3> colour_at(int32_t x, int32_t y) const;
};

// Why a decode failed or stopped early. The image holds what was decoded
// before the stop; the rest is 0.
enum class PictureError {
    none,
    bad_magic,        // not a picture of this kind
    bad_header,       // impossible sizes or counts, or a header cut short
    too_large,        // more than picture_max_pixels
    data_ends_early,  // the compressed data ends before the image is full
    bad_data,         // a code that no encoder writes (reference before the
                      // start of the image, unknown index, overlong length)
    decoder_error,    // the JPEG library gave up
};
const char* picture_error_text(PictureError error);

// Spreads rows of `row_bytes` bytes stored one after the other at the start
// of `pixels` to the padded pitch, from the last row up, zeroing the pads.
void picture_spread_rows(std::vector<uint8_t>& pixels, int32_t row_bytes, int32_t pitch, int32_t height);

}  // namespace r72
