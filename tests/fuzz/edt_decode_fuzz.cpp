#include <cstdint>
#include <span>

#include "graphics/edt_decode.h"

// Headers may promise pictures far larger than the input could fill; those
// are skipped to keep the fuzzer's memory small.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> file(data, size);
    r72::EdtHeader header;
    if (r72::edt_read_header(file, header) != r72::PictureError::none)
        return 0;
    if (int64_t{header.width} * header.height > (int64_t{1} << 22))
        return 0;
    r72::PictureImage image;
    r72::edt_decode(file, image);
    return 0;
}
