// Writing EDT pictures: copy runs from the 32 nearby positions the decoder
// knows and delta pixels where they pay, literal pixels elsewhere; and
// difference images against a base picture.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/picture_image.h"

namespace r72 {

struct EdtStreams {
    std::vector<uint8_t> bits;
    std::vector<uint8_t> pixels;
};

// Compresses width x height pixels of 3 bytes (rows without padding).
EdtStreams edt_pack(std::span<const uint8_t> pixels, int32_t width);

// Writes a 24-bit image as an EDT file.
bool edt_encode(const PictureImage& image, std::vector<uint8_t>& out, std::string& error);

// Writes `image` as a difference image over `base` (both 24-bit): pixels
// equal to the base's become the key. `base_name` is the base file's name
// without folder and extension (at most 63 bytes). Without a given key the
// first colour the kept pixels do not use is taken; a given key that a kept
// pixel uses is an error.
bool edt_encode_difference(const PictureImage& image, const PictureImage& base, const std::string& base_name,
                           std::optional<std::array<uint8_t, 3>> key, std::vector<uint8_t>& out, std::string& error);

}  // namespace r72
