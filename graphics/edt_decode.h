// EDT pictures: 24 bits per pixel, a bit stream of codes (copy runs from
// nearby pixels, deltas against a reference) over a stream of literal
// pixels. A difference image carries a key pixel and the name of the base
// picture it is drawn over.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "graphics/picture_image.h"

namespace r72 {

// ".TRUE" followed by "江戸" in Shift-JIS and a NUL.
inline constexpr std::array<uint8_t, 10> edt_magic = {0x2E, 0x54, 0x52, 0x55, 0x45, 0x8D, 0x5D, 0x8C, 0xCB, 0x00};
constexpr size_t edt_header_size = 34;
// The extra block of a difference image: ".EDT_DIFF", the key pixel, the
// base picture's name.
inline constexpr char edt_diff_magic[] = ".EDT_DIFF";
constexpr size_t edt_diff_block_size = 78;
constexpr size_t edt_diff_name_size = 64;

struct EdtHeader {
    int16_t width = 0;
    int16_t height = 0;
    uint32_t extra_length = 0;
    uint32_t bits_length = 0;
    uint32_t pixels_length = 0;
    bool is_difference = false;
    std::array<uint8_t, 3> key{};  // blue, green, red
    std::string base_name;         // without folder; takes the difference file's extension
    size_t bits_offset = 0;
    // True when the file ends before its streams do.
    bool data_cut_short = false;
};

PictureError edt_read_header(std::span<const uint8_t> file, EdtHeader& header);

// Decodes a whole EDT file (a difference image by itself, without its base)
// into a 24-bit image. On damaged data the image keeps what was decoded.
PictureError edt_decode(std::span<const uint8_t> file, PictureImage& image);

// The decompression: fills `out` (width x height pixels of 3 bytes, no row
// padding) from the code and pixel streams. Stops at the end of `out`,
// when a stream runs out, or on a code no encoder writes.
PictureError edt_unpack(std::span<const uint8_t> bits, std::span<const uint8_t> pixels, int32_t width,
                        std::span<uint8_t> out);
// The same decompression one bit and one byte at a time, as the format is
// described; edt_unpack must give the same bytes and the same error.
PictureError edt_unpack_plain(std::span<const uint8_t> bits, std::span<const uint8_t> pixels, int32_t width,
                              std::span<uint8_t> out);

// Lays a decoded difference image over `base` at (x, y): pixels equal to
// the key are skipped. Both are 24-bit.
void edt_apply_difference(PictureImage& base, const PictureImage& difference, const std::array<uint8_t, 3>& key,
                          int32_t x = 0, int32_t y = 0);

// The 32 copy-run offsets in bytes back from the output position, for a
// row of `width` pixels: entries 0..27 are rows 4..1 above, columns -3..+3;
// 28..31 are 4..1 pixels to the left.
std::array<int64_t, 32> edt_offsets(int32_t width);

}  // namespace r72
