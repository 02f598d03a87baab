/*
 * Wraps the libjpeg decompressor so that library errors come back as false with a message. Each
 * method that calls the library first sets a setjmp, so an error jumps back into that method. The
 * failure is then sticky, and later calls refuse. Callers go through open, start, one read_line or
 * skip_line per line, then finish; jpeg_decode follows that order for a buffer in memory and fills
 * a 24-bit image.
 */
#include "graphics/jpeg_decode.h"

#include <csetjmp>
#include <vector>

#include "graphics/jpeg_errors.h"

namespace r72 {

// Everything that longjmp may cross is plain C data.
struct JpegDecoder::State {
    jpeg_decompress_struct decompress{};
    JpegErrors errors{};
    // Lets the destructor destroy the decompressor only if it was created.
    bool created = false;
    // Once set, start, every line read and finish return false at once.
    bool failed = false;
    // One decoded line in the library's layout, output_width times components bytes. It stays
    // empty until start succeeds.
    std::vector<uint8_t> line;
    JSAMPROW line_pointer = nullptr;
};

JpegDecoder::JpegDecoder() : state_(std::make_unique<State>())
{
    State& s = *state_;
    // The error manager must be in place before the decompressor is created, so that errors during
    // creation already use it.
    s.decompress.err = jpeg_errors_install(s.errors);
    jpeg_errors_silence_warnings(s.errors);
    jpeg_create_decompress(&s.decompress);
    s.created = true;
}

JpegDecoder::~JpegDecoder()
{
    if (state_->created)
        jpeg_destroy_decompress(&state_->decompress);
}

bool JpegDecoder::open(std::FILE* stream)
{
    jpeg_stdio_src(&state_->decompress, stream);
    return read_header();
}

bool JpegDecoder::open(std::span<const uint8_t> data)
{
    // An empty buffer fails here without reaching the library, and marks the decoder failed.
    if (data.empty()) {
        error_ = "empty JPEG file";
        state_->failed = true;
        return false;
    }
    jpeg_mem_src(&state_->decompress, data.data(), static_cast<unsigned long>(data.size()));
    return read_header();
}

bool JpegDecoder::read_header()
{
    State& s = *state_;
    // setjmp returns nonzero when a library error jumps back; the message the error manager saved
    // becomes error().
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        error_ = s.errors.message;
        return false;
    }
    jpeg_read_header(&s.decompress, TRUE);
    // Sizes from the header; start replaces them with the output sizes.
    width_ = static_cast<int32_t>(s.decompress.image_width);
    height_ = static_cast<int32_t>(s.decompress.image_height);
    return true;
}

bool JpegDecoder::start()
{
    State& s = *state_;
    if (s.failed)
        return false;
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        error_ = s.errors.message;
        return false;
    }
    jpeg_start_decompress(&s.decompress);
    int components = s.decompress.output_components;
    if (components != 1 && components != 3 && components != 4) {
        s.failed = true;
        error_ = "unsupported number of colour components";
        return false;
    }
    s.line.assign(size_t(s.decompress.output_width) * components, 0);
    s.line_pointer = s.line.data();
    width_ = static_cast<int32_t>(s.decompress.output_width);
    height_ = static_cast<int32_t>(s.decompress.output_height);
    return true;
}

bool JpegDecoder::read_raw_line()
{
    State& s = *state_;
    // Also refuses before start, since the line buffer is still empty, and after height lines have
    // been read.
    if (s.failed || s.line.empty() || lines_read_ >= height_)
        return false;
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        error_ = s.errors.message;
        return false;
    }
    if (jpeg_read_scanlines(&s.decompress, &s.line_pointer, 1) != 1)
        return false;
    ++lines_read_;
    return true;
}

bool JpegDecoder::skip_line() { return read_raw_line(); }

bool JpegDecoder::read_line(uint8_t* bgr)
{
    if (!read_raw_line())
        return false;
    State& s = *state_;
    const uint8_t* from = s.line.data();
    switch (s.decompress.output_components) {
    case 3:
        for (int32_t x = 0; x < width_; ++x, from += 3, bgr += 3) {
            bgr[0] = from[2];
            bgr[1] = from[1];
            bgr[2] = from[0];
        }
        break;
    case 1:
        for (int32_t x = 0; x < width_; ++x, bgr += 3)
            bgr[0] = bgr[1] = bgr[2] = from[x];
        break;
    default: {
        // CMYK; Adobe files store the inks inverted.
        bool inverted = s.decompress.saw_Adobe_marker;
        for (int32_t x = 0; x < width_; ++x, from += 4, bgr += 3) {
            int c = inverted ? from[0] : 255 - from[0];
            int m = inverted ? from[1] : 255 - from[1];
            int y = inverted ? from[2] : 255 - from[2];
            int k = inverted ? from[3] : 255 - from[3];
            bgr[0] = static_cast<uint8_t>(y * k / 255);
            bgr[1] = static_cast<uint8_t>(m * k / 255);
            bgr[2] = static_cast<uint8_t>(c * k / 255);
        }
        break;
    }
    }
    return true;
}

bool JpegDecoder::finish()
{
    State& s = *state_;
    if (s.failed)
        return false;
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        error_ = s.errors.message;
        return false;
    }
    jpeg_finish_decompress(&s.decompress);
    return true;
}

PictureError jpeg_decode(std::span<const uint8_t> file, PictureImage& image, std::string* message)
{
    JpegDecoder decoder;
    auto failed = [&]() {
        if (message)
            *message = decoder.error();
        return PictureError::decoder_error;
    };
    if (!decoder.open(file))
        return failed();
    // The product is taken in 64 bits so it cannot wrap; too_large leaves the message untouched.
    if (int64_t{decoder.width()} * decoder.height() > picture_max_pixels)
        return PictureError::too_large;
    if (!decoder.start())
        return failed();
    image.reset(decoder.width(), decoder.height(), 24);
    // If a line fails, the rows already filled stay in the image.
    for (int32_t y = 0; y < image.height; ++y)
        if (!decoder.read_line(image.row(y)))
            return failed();
    if (!decoder.finish())
        return failed();
    return PictureError::none;
}

}  // namespace r72
