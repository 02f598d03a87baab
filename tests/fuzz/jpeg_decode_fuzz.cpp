#include <cstdint>
#include <span>
#include <vector>

#include "graphics/jpeg_decode.h"

// Decodes line by line as the engine does; pictures too large for the
// fuzzer's memory are skipped after the header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    r72::JpegDecoder decoder;
    if (!decoder.open(std::span<const uint8_t>(data, size)))
        return 0;
    if (int64_t{decoder.width()} * decoder.height() > (int64_t{1} << 22) || !decoder.start())
        return 0;
    std::vector<uint8_t> line(size_t(decoder.width()) * 3);
    while (decoder.read_line(line.data())) {
    }
    decoder.finish();
    return 0;
}
