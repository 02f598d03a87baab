// Makes JPEG files for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/jpeg_encode.h"

namespace r72::test {

// A 24-bit image as a JPEG (quality 95), or as a grayscale JPEG of its
// green channel.
inline std::vector<uint8_t> make_jpeg(const PictureImage& image, bool grayscale = false)
{
    std::vector<uint8_t> file;
    std::string error;
    jpeg_encode(image, 95, grayscale, file, error);
    return file;
}

}  // namespace r72::test
