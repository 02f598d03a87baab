// Makes JPEG files for the tests with the libjpeg compressor.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "graphics/picture_image.h"

namespace r72::test {

// A 24-bit image as a JPEG (quality 95), or as a grayscale JPEG of its
// green channel.
inline std::vector<uint8_t> make_jpeg(const PictureImage& image, bool grayscale = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = grayscale ? 1 : 3;
    info.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> line(size_t(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint8_t* from = image.row(int32_t(info.next_scanline));
        for (int32_t x = 0; x < image.width; ++x) {
            if (grayscale) {
                line[x] = from[x * 3 + 1];
            } else {
                line[x * 3 + 0] = from[x * 3 + 2];
                line[x * 3 + 1] = from[x * 3 + 1];
                line[x * 3 + 2] = from[x * 3 + 0];
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> file(memory, memory + size);
    std::free(memory);
    return file;
}

}  // namespace r72::test
