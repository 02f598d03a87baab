#include "graphics/ed8_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"
#include "resource/cpx.h"

namespace r72 {

namespace {

// Index code: 0 b (0..1), 1 0 bb (2..5), 1 1 bbb (6..13; 14 and 15 are
// damaged data).
uint32_t read_index_code(PictureBitReader& reader)
{
    if (!reader.bit())
        return reader.bit();
    if (!reader.bit())
        return 2 + reader.bits(2);
    return 6 + reader.bits(3);
}

// A stream of "CX" chunks filling the output one after the other.
PictureError ed8_unpack_chunks(std::span<const uint8_t> data, std::span<uint8_t> out)
{
    int32_t length = static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX));
    CpxUnpackResult result = cpx_unpack_chunks(out, data, length);
    if (result.error == CpxError::data_ends_early)
        return PictureError::data_ends_early;
    if (result.error != CpxError::none)
        return PictureError::bad_data;
    return result.size < out.size() ? PictureError::data_ends_early : PictureError::none;
}

}  // namespace

PictureError ed8_read_header(std::span<const uint8_t> file, Ed8Header& header)
{
    header = Ed8Header{};
    if (file.size() < ed8_magic.size() || std::memcmp(file.data(), ed8_magic.data(), ed8_magic.size()) != 0)
        return PictureError::bad_magic;
    if (file.size() < ed8_header_size)
        return PictureError::bad_header;
    header.compression = read_u16(file, 10);
    header.transparency_mode = read_u16(file, 12);
    header.width = static_cast<int16_t>(read_u16(file, 14));
    header.height = static_cast<int16_t>(read_u16(file, 16));
    header.palette_count = static_cast<int16_t>(read_u16(file, 18));
    header.extra_length = static_cast<int16_t>(read_u16(file, 20));
    header.data_length = read_u32(file, 22);
    if (header.width <= 0 || header.height <= 0 || header.palette_count < 0 || header.extra_length < 0)
        return PictureError::bad_header;

    size_t palette_end = ed8_header_size + 3 * size_t(header.palette_count);
    size_t extra_end = palette_end + header.extra_length;
    if (file.size() < extra_end)
        return PictureError::bad_header;
    int kept = std::min<int>(header.palette_count, 256);
    for (int i = 0; i < kept; ++i)
        std::memcpy(&header.palette[i * 4], &file[ed8_header_size + 3 * i], 3);
    header.extra.assign(file.begin() + palette_end, file.begin() + extra_end);
    if (header.extra.size() == 4 && header.transparency_mode != 0)
        header.transparent_index = header.extra[0];
    header.data_offset = extra_end;
    header.data_cut_short = file.size() - extra_end < header.data_length;
    return PictureError::none;
}

PictureError ed8_unpack_bits(std::span<const uint8_t> stream, int32_t width, std::span<uint8_t> out)
{
    const int64_t w = width;
    const int64_t offsets[14] = {-1,         -w,         -2,     -w - 1,     -w + 1,     -2 * w,     -w - 2,
                                 -w + 2,     -2 * w - 2, -2 * w - 1, -2 * w + 1, -2 * w + 2, -3 * w, -3 * w - 1};
    const size_t size = out.size();
    PictureBitReader reader(stream);
    size_t pos = 0;
    auto stopped = [&]() { return reader.ran_out() ? PictureError::data_ends_early : PictureError::none; };

    if (size == 0)
        return PictureError::none;
    out[pos++] = static_cast<uint8_t>(reader.bits(8));
    while (pos < size) {
        if (reader.ran_out())
            return PictureError::data_ends_early;
        if (reader.bit()) {
            out[pos++] = static_cast<uint8_t>(reader.bits(8));
            continue;
        }
        uint32_t index = read_index_code(reader);
        for (;;) {
            if (index >= 14)
                return PictureError::bad_data;
            int32_t code = reader.length_code();
            if (code < 0)
                return PictureError::bad_data;
            if (reader.ran_out())
                return PictureError::data_ends_early;
            int64_t from = static_cast<int64_t>(pos) + offsets[index];
            if (offsets[index] >= 0 || from < 0)
                return PictureError::bad_data;
            size_t length = size_t(code) + 1 + (index >= 2 ? 1 : 0);
            length = std::min(length, size - pos);
            for (size_t i = 0; i < length; ++i)
                out[pos + i] = out[from + i];
            pos += length;
            if (pos >= size)
                return stopped();
            uint32_t next = read_index_code(reader);
            if (next == index) {
                out[pos++] = static_cast<uint8_t>(reader.bits(8));
                break;
            }
            index = next;
        }
    }
    return stopped();
}

PictureError ed8_decode(std::span<const uint8_t> file, PictureImage& image)
{
    Ed8Header header;
    if (PictureError error = ed8_read_header(file, header); error != PictureError::none)
        return error;
    if (int64_t{header.width} * header.height > picture_max_pixels)
        return PictureError::too_large;
    image.reset(header.width, header.height, 8);
    image.palette = header.palette;
    image.palette_count = std::min<int>(header.palette_count, 256);
    image.transparent_index = header.transparent_index;

    std::span<const uint8_t> data = file.subspan(header.data_offset);
    data = data.first(std::min<size_t>(data.size(), header.data_length));
    std::span<uint8_t> out(image.pixels.data(), size_t(header.width) * header.height);
    PictureError error = PictureError::none;
    if (header.compression == ed8_bit_stream)
        error = ed8_unpack_bits(data, header.width, out);
    else
        error = ed8_unpack_chunks(data, out);
    if (error == PictureError::none && header.data_cut_short)
        error = PictureError::data_ends_early;
    picture_spread_rows(image.pixels, header.width, image.pitch, header.height);
    return error;
}

}  // namespace r72
