// Writing and reading 24-bit BMP files (screen dumps and captures).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/window.h"

namespace r72 {

// Writes `frame` as an uncompressed bottom-up 24-bit BMP. False (with
// `error` set) when the file cannot be written.
bool bmp_write(const std::filesystem::path& path, const FrameView& frame, std::string& error);

struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // top-down, blue green red, rows padded to 4 bytes
};

// Reads an uncompressed 24-bit BMP. False (with `error` set) for anything
// else or a damaged file.
bool bmp_read(const std::vector<uint8_t>& data, BmpImage& out, std::string& error);

}  // namespace r72
