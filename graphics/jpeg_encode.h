// Writing JPEG pictures with the libjpeg compressor, for the picture tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/picture_image.h"

namespace r72 {

// How the colour planes are sampled: full resolution, half across, half
// across and down (the libjpeg default).
enum class JpegSampling { s444, s422, s420 };

struct JpegOptions {
    int quality = 90;  // 1..100
    bool grayscale = false;  // only the green channel, as grey
    JpegSampling sampling = JpegSampling::s420;
    bool progressive = false;
};

// Compresses a 24-bit image.
bool jpeg_encode(const PictureImage& image, const JpegOptions& options, std::vector<uint8_t>& out,
                 std::string& error);
// The same with the default sampling, baseline.
bool jpeg_encode(const PictureImage& image, int quality, bool grayscale, std::vector<uint8_t>& out,
                 std::string& error);

}  // namespace r72
