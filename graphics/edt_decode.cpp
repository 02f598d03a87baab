#include "graphics/edt_decode.h"

#include <algorithm>
#include <cstring>

#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"

namespace r72 {

namespace {

// References of the "1 1 1" delta, by its 2-bit selector: above, above
// left, above right, two rows above.
constexpr int delta_references[4] = {24, 23, 25, 17};
// A delta code: 0 is no change; 1 dd is -1, +1, -2, +2.
constexpr int delta_values[4] = {-1, 1, -2, 2};

}  // namespace

std::array<int64_t, 32> edt_offsets(int32_t width)
{
    const int64_t row = int64_t{3} * width;
    std::array<int64_t, 32> offsets{};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 7; ++i)
            offsets[7 * k + i] = (k - 4) * row + (i - 3) * 3;
    offsets[28] = -12;
    offsets[29] = -9;
    offsets[30] = -6;
    offsets[31] = -3;
    return offsets;
}

PictureError edt_read_header(std::span<const uint8_t> file, EdtHeader& header)
{
    header = EdtHeader{};
    if (file.size() < edt_magic.size() || std::memcmp(file.data(), edt_magic.data(), edt_magic.size()) != 0)
        return PictureError::bad_magic;
    if (file.size() < edt_header_size)
        return PictureError::bad_header;
    header.width = static_cast<int16_t>(read_u16(file, 14));
    header.height = static_cast<int16_t>(read_u16(file, 16));
    header.extra_length = read_u32(file, 22);
    header.bits_length = read_u32(file, 26);
    header.pixels_length = read_u32(file, 30);
    if (header.width <= 0 || header.height <= 0)
        return PictureError::bad_header;
    if (file.size() - edt_header_size < header.extra_length)
        return PictureError::bad_header;

    std::span<const uint8_t> extra = file.subspan(edt_header_size, header.extra_length);
    if (extra.size() == edt_diff_block_size && std::memcmp(extra.data(), edt_diff_magic, sizeof edt_diff_magic) == 0) {
        header.is_difference = true;
        std::memcpy(header.key.data(), &extra[10], 3);
        const char* name = reinterpret_cast<const char*>(&extra[14]);
        header.base_name.assign(name, strnlen(name, edt_diff_name_size));
    }
    header.bits_offset = edt_header_size + header.extra_length;
    uint64_t streams = uint64_t{header.bits_length} + header.pixels_length;
    header.data_cut_short = file.size() - header.bits_offset < streams;
    return PictureError::none;
}

PictureError edt_unpack(std::span<const uint8_t> bits, std::span<const uint8_t> pixels, int32_t width,
                        std::span<uint8_t> out)
{
    const std::array<int64_t, 32> offsets = edt_offsets(width);
    const size_t size = out.size();
    PictureBitReader reader(bits);
    size_t pos = 0;
    size_t next_literal = 0;

    auto literal = [&]() {
        if (pixels.size() - next_literal < 3)
            return false;
        std::memcpy(&out[pos], &pixels[next_literal], 3);
        next_literal += 3;
        pos += 3;
        return true;
    };
    // A pixel from the reference `back` bytes back, each byte clamped to
    // 2..253 and moved by its own delta.
    auto delta = [&](int64_t back) {
        int64_t from = static_cast<int64_t>(pos) + back;
        if (back >= 0 || from < 0)
            return false;
        for (int i = 0; i < 3; ++i) {
            int value = std::clamp<int>(out[from + i], 2, 253);
            if (reader.bit())
                value += delta_values[reader.bits(2)];
            out[pos + i] = static_cast<uint8_t>(value);
        }
        pos += 3;
        return true;
    };

    if (size < 3)
        return PictureError::none;
    if (!literal())
        return PictureError::data_ends_early;
    while (pos + 3 <= size) {
        if (!reader.bit()) {
            if (!literal())
                return PictureError::data_ends_early;
        } else if (!reader.bit()) {
            uint32_t index = reader.bits(5);
            int32_t code = reader.length_code();
            if (code < 0)
                return PictureError::bad_data;
            int64_t from = static_cast<int64_t>(pos) + offsets[index];
            if (offsets[index] >= 0 || from < 0)
                return PictureError::bad_data;
            size_t length = std::min((size_t(code) + 1) * 3, size - pos);
            for (size_t i = 0; i < length; ++i)
                out[pos + i] = out[from + i];
            pos += length;
        } else if (!reader.bit()) {
            if (!delta(-3))
                return PictureError::bad_data;
        } else {
            if (!delta(offsets[delta_references[reader.bits(2)]]))
                return PictureError::bad_data;
        }
        if (reader.ran_out())
            return PictureError::data_ends_early;
    }
    return PictureError::none;
}

PictureError edt_decode(std::span<const uint8_t> file, PictureImage& image)
{
    EdtHeader header;
    if (PictureError error = edt_read_header(file, header); error != PictureError::none)
        return error;
    if (int64_t{header.width} * header.height > picture_max_pixels)
        return PictureError::too_large;
    image.reset(header.width, header.height, 24);

    std::span<const uint8_t> rest = file.subspan(header.bits_offset);
    std::span<const uint8_t> bits = rest.first(std::min<size_t>(rest.size(), header.bits_length));
    rest = rest.subspan(bits.size());
    std::span<const uint8_t> pixels = rest.first(std::min<size_t>(rest.size(), header.pixels_length));
    int32_t row_bytes = header.width * 3;
    std::span<uint8_t> out(image.pixels.data(), size_t(row_bytes) * header.height);
    PictureError error = edt_unpack(bits, pixels, header.width, out);
    if (error == PictureError::none && header.data_cut_short)
        error = PictureError::data_ends_early;
    picture_spread_rows(image.pixels, row_bytes, image.pitch, header.height);
    return error;
}

void edt_apply_difference(PictureImage& base, const PictureImage& difference, const std::array<uint8_t, 3>& key,
                          int32_t x, int32_t y)
{
    int32_t left = std::max(0, -x);
    int32_t right = std::min(difference.width, base.width - x);
    int32_t top = std::max(0, -y);
    int32_t bottom = std::min(difference.height, base.height - y);
    for (int32_t row = top; row < bottom; ++row) {
        const uint8_t* from = difference.row(row);
        uint8_t* to = base.row(y + row);
        for (int32_t column = left; column < right; ++column) {
            const uint8_t* pixel = from + column * 3;
            if (pixel[0] == key[0] && pixel[1] == key[1] && pixel[2] == key[2])
                continue;
            std::memcpy(to + (x + column) * 3, pixel, 3);
        }
    }
}

}  // namespace r72
