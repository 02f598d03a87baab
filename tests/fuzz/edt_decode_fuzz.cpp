#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "graphics/edt_decode.h"

// Headers may promise pictures far larger than the input could fill; those
// are skipped to keep the fuzzer's memory small. The streams are also
// unpacked by the plain decoder, which must give the same bytes and error.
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

    std::span<const uint8_t> rest = file.subspan(header.bits_offset);
    std::span<const uint8_t> bits = rest.first(std::min<size_t>(rest.size(), header.bits_length));
    rest = rest.subspan(bits.size());
    std::span<const uint8_t> pixels = rest.first(std::min<size_t>(rest.size(), header.pixels_length));
    const size_t bytes = size_t(header.width) * size_t(header.height) * 3;
    std::vector<uint8_t> fast(bytes, 0xEE), plain(bytes, 0xEE);
    if (r72::edt_unpack(bits, pixels, header.width, fast) !=
            r72::edt_unpack_plain(bits, pixels, header.width, plain) ||
        fast != plain)
        std::abort();
    return 0;
}
