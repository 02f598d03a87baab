// ED8 pictures: 8 bits per pixel with a palette, compressed with the bit
// stream method or as a stream of "CX" chunks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/picture_image.h"

namespace r72 {

// ".8Bit" followed by "江戸" in Shift-JIS and a NUL.
inline constexpr std::array<uint8_t, 10> ed8_magic = {0x2E, 0x38, 0x42, 0x69, 0x74, 0x8D, 0x5D, 0x8C, 0xCB, 0x00};
constexpr size_t ed8_header_size = 26;
// The compression field of the bit-stream method; any other value means CX chunks.
constexpr uint16_t ed8_bit_stream = 256;

struct Ed8Header {
    uint16_t compression = ed8_bit_stream;
    uint16_t transparency_mode = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t palette_count = 0;
    int16_t extra_length = 0;
    uint32_t data_length = 0;
    // 256 entries of blue, green, red, 0 (entries past the file's count 0).
    std::array<uint8_t, 1024> palette{};
    std::vector<uint8_t> extra;
    // The index not drawn: the first extra byte when the extra block is 4
    // bytes long and the mode asks for it; else -1.
    int transparent_index = -1;
    size_t data_offset = 0;
    // True when the file ends before its compressed data does.
    bool data_cut_short = false;
};

// Reads the header, palette and extra block. A palette count above 256
// keeps the first 256 entries.
PictureError ed8_read_header(std::span<const uint8_t> file, Ed8Header& header);

// Decodes a whole ED8 file into an 8-bit image. On data that ends early or
// is damaged the image keeps what was decoded and the error says why.
PictureError ed8_decode(std::span<const uint8_t> file, PictureImage& image);

// The bit-stream decompression: fills `out` (width x height bytes without
// row padding) from `stream`. Stops at the end of `out`, when the stream
// runs out, or on a code no encoder writes; never reads outside either.
PictureError ed8_unpack_bits(std::span<const uint8_t> stream, int32_t width, std::span<uint8_t> out);
// The same decompression one bit at a time, as the format is described;
// ed8_unpack_bits must give the same bytes and the same error.
PictureError ed8_unpack_bits_plain(std::span<const uint8_t> stream, int32_t width, std::span<uint8_t> out);

// The 14 copy-run offsets in bytes back from the output position, for a
// row of `width` pixels.
std::array<int64_t, 14> ed8_offsets(int32_t width);

}  // namespace r72
