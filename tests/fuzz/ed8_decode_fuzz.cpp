#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "graphics/ed8_decode.h"

// Headers may promise pictures far larger than the input could fill; those
// are skipped to keep the fuzzer's memory small. A bit stream is also
// unpacked by the plain decoder, which must give the same bytes and error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> file(data, size);
    r72::Ed8Header header;
    if (r72::ed8_read_header(file, header) != r72::PictureError::none)
        return 0;
    if (int64_t{header.width} * header.height > (int64_t{1} << 22))
        return 0;
    r72::PictureImage image;
    r72::ed8_decode(file, image);
    if (header.compression != r72::ed8_bit_stream)
        return 0;

    std::span<const uint8_t> stream = file.subspan(header.data_offset);
    stream = stream.first(std::min<size_t>(stream.size(), header.data_length));
    const size_t bytes = size_t(header.width) * size_t(header.height);
    std::vector<uint8_t> fast(bytes, 0xEE), plain(bytes, 0xEE);
    if (r72::ed8_unpack_bits(stream, header.width, fast) != r72::ed8_unpack_bits_plain(stream, header.width, plain) ||
        fast != plain)
        std::abort();
    return 0;
}
