// A screen dump or presented frame written as a 24-bit BMP, read back for
// tests: colours 0xBBGGRR by position.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/bmp_file.h"
#include "tests/support/run_program.h"

namespace r72::test {

class ScreenDump {
public:
    explicit ScreenDump(const std::filesystem::path& path)
    {
        const std::string bytes = read_file(path);
        std::string error;
        ok_ = bmp_read(std::vector<uint8_t>(bytes.begin(), bytes.end()), image_, error);
    }
    bool ok() const { return ok_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    int at(int x, int y) const
    {
        const int stride = (image_.width * 3 + 3) & ~3;
        const uint8_t* p = image_.pixels.data() + y * stride + x * 3;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }

private:
    bool ok_ = false;
    BmpImage image_;
};

}  // namespace r72::test
