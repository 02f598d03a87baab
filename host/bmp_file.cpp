/*
 * Builds a 24-bit BMP in memory from a frame and writes it in one go, and parses such a file back
 * into a top-down pixel block. Every multi-byte header field is little-endian, written by
 * put16/put32 and read by get16/get32.
 */
#include "host/bmp_file.h"

#include <cstring>
#include <fstream>

namespace r72 {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Little-endian: the bytes 0x34 0x12 give 0x1234.
uint32_t get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

// The two headers that come before the pixels: 14 + 40 = 54 bytes, which is the pixel offset
// written below.
constexpr uint32_t file_header_size = 14;
constexpr uint32_t info_header_size = 40;

}  // namespace

bool bmp_write(const std::filesystem::path& path, const FrameView& frame, std::string& error)
{
    const uint32_t row = frame_stride(frame.width);
    const uint32_t image_size = row * frame.height;
    std::vector<uint8_t> out;
    out.reserve(file_header_size + info_header_size + image_size);
    out.push_back('B');
    out.push_back('M');
    put32(out, file_header_size + info_header_size + image_size);
    put32(out, 0);
    put32(out, file_header_size + info_header_size);
    put32(out, info_header_size);
    put32(out, frame.width);
    put32(out, frame.height);  // positive: rows stored bottom-up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // no compression
    put32(out, image_size);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Starts from the frame's last row because a positive height means bottom-up storage; each row
    // is followed by zero bytes up to the stride that frame_stride gives.
    for (int y = frame.height - 1; y >= 0; --y) {
        const uint8_t* src = frame.pixels + static_cast<size_t>(y) * frame.stride;
        out.insert(out.end(), src, src + frame.width * 3);
        out.resize(out.size() + (row - frame.width * 3), 0);
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot create " + path.string();
        return false;
    }
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool bmp_read(const std::vector<uint8_t>& data, BmpImage& out, std::string& error)
{
    if (data.size() < file_header_size + info_header_size || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint8_t* info = data.data() + file_header_size;
    // Bytes 10..13 of the file header say where the pixels start; this can lie past 54 when the
    // info header is larger.
    const uint32_t offset = get32(data.data() + 10);
    const int32_t width = static_cast<int32_t>(get32(info + 4));
    const int32_t height = static_cast<int32_t>(get32(info + 8));
    if (get32(info) < info_header_size || get16(info + 14) != 24 || get32(info + 16) != 0) {
        error = "only uncompressed 24-bit BMP files are read";
        return false;
    }
    // A negative height marks top-down rows, so heights -32768..-1 and 1..32768 pass, while a zero
    // height and widths outside 1..32768 are rejected.
    if (width <= 0 || height == 0 || width > 32768 || height > 32768 || height < -32768) {
        error = "BMP size out of range";
        return false;
    }
    const bool bottom_up = height > 0;
    const int rows = bottom_up ? height : -height;
    const size_t row = frame_stride(width);
    // The offset is checked first so that the subtraction cannot wrap; the data must then hold
    // every padded row.
    if (offset > data.size() || data.size() - offset < row * rows) {
        error = "BMP pixel data is truncated";
        return false;
    }
    out.width = width;
    out.height = rows;
    out.pixels.assign(row * rows, 0);
    for (int y = 0; y < rows; ++y) {
        // With height 3, output row 0 comes from stored row 2; with height -3 it comes from stored
        // row 0.
        const int source_row = bottom_up ? rows - 1 - y : y;
        std::memcpy(out.pixels.data() + y * row, data.data() + offset + source_row * row, row);
    }
    return true;
}

}  // namespace r72
