// Writing JPEG pictures with the libjpeg compressor, for the picture tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/picture_image.h"

namespace r72 {

// Compresses a 24-bit image (quality 1..100); `grayscale` keeps only its
// green channel as grey.
bool jpeg_encode(const PictureImage& image, int quality, bool grayscale, std::vector<uint8_t>& out,
                 std::string& error);

}  // namespace r72
