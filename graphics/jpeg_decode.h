// JPEG pictures through the libjpeg decompressor. The library's fatal
// error exit is replaced: a damaged file makes the current call fail with
// the library's message instead of ending the process. Lines come out as
// blue, green, red; a grayscale picture comes out grey, a CMYK one as its
// RGB approximation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "graphics/picture_image.h"

namespace r72 {

class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Attaches the source and reads the header (an image is required).
    // The stream stays open and belongs to the caller; memory must outlive
    // the decoder.
    bool open(std::FILE* stream);
    bool open(std::span<const uint8_t> data);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Starts decompression with the library's default parameters.
    bool start();
    // The next line, 3 x width bytes of blue, green, red. False on a
    // decoding error or past the last line.
    bool read_line(uint8_t* bgr);
    // The next line, decoded and dropped.
    bool skip_line();
    int32_t lines_read() const { return lines_read_; }
    // Completes the decompression (after every line was read).
    bool finish();

    const std::string& error() const { return error_; }

private:
    struct State;
    bool read_header();
    bool read_raw_line();

    std::unique_ptr<State> state_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t lines_read_ = 0;
    std::string error_;
};

// Decodes a whole JPEG held in memory into a 24-bit image. A decoding error
// keeps the lines decoded before it.
PictureError jpeg_decode(std::span<const uint8_t> file, PictureImage& image, std::string* message = nullptr);

}  // namespace r72
