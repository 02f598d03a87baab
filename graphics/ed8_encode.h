// Writing ED8 pictures: the bit-stream compression (copy runs from the 14
// neighbours the decoder knows, literals elsewhere) and the file layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/picture_image.h"

namespace r72 {

// Compresses width x height indices (rows without padding).
std::vector<uint8_t> ed8_pack_bits(std::span<const uint8_t> indices, int32_t width);

// Writes an 8-bit image as an ED8 file: its first palette_count palette
// entries, the transparency index as a 4-byte extra block when it has one.
// With `cx_chunks` the pixels are stored as "CX" chunks instead of the bit
// stream. False with `error` when the image cannot be an ED8.
bool ed8_encode(const PictureImage& image, bool cx_chunks, std::vector<uint8_t>& out, std::string& error);

}  // namespace r72
