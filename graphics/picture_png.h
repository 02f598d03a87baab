// PNG files through libpng, for the picture tools: reading what a painter
// saved and writing decoded pictures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/picture_image.h"

namespace r72 {

struct PngPicture {
    int32_t width = 0;
    int32_t height = 0;
    // Every pixel as red, green, blue, alpha, rows without padding.
    std::vector<uint8_t> rgba;
    // Paletted files also give their indices (width x height) and palette.
    bool paletted = false;
    std::vector<uint8_t> indices;
    std::vector<std::array<uint8_t, 4>> palette;  // red, green, blue, alpha
};

bool png_read(std::span<const uint8_t> file, PngPicture& out, std::string& error);

// Writes an 8-bit image as a paletted PNG (its transparency index with
// alpha 0) and a 24-bit image as an RGB PNG.
bool png_write(const PictureImage& image, std::vector<uint8_t>& out, std::string& error);

// Decodes a PNG straight into the page layout (24-bit, blue, green, red,
// alpha dropped).
bool png_decode_bgr(std::span<const uint8_t> file, PictureImage& image, std::string& error);

}  // namespace r72
