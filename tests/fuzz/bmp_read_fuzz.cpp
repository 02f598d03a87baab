/*
 * Feeds arbitrary bytes to the BMP reader and ignores the result: only crashes and sanitizer
 * faults count.
 */
#include <cstdint>
#include <vector>

#include "host/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    r72::BmpImage image;
    std::string error;
    r72::bmp_read(bytes, image, error);
    return 0;
}
