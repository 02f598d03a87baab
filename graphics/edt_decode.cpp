#include "graphics/edt_decode.h"

#include <algorithm>
#include <bit>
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

namespace {

// Reverses the bits within each byte of `word`.
uint32_t reverse_byte_bits(uint32_t word)
{
    word = ((word >> 1) & 0x55555555u) | ((word & 0x55555555u) << 1);
    word = ((word >> 2) & 0x33333333u) | ((word & 0x33333333u) << 2);
    return ((word >> 4) & 0x0F0F0F0Fu) | ((word & 0x0F0F0F0Fu) << 4);
}

// The code stream in a 64-bit window whose top bit is the next one to
// read, filled a word at a time: the decoder peeks at a whole code and
// skips its bits at once instead of reading bit by bit. Past the end of the
// data it reads zeros, as PictureBitReader does, and counts them.
class CodeWindow {
public:
    explicit CodeWindow(std::span<const uint8_t> data) : next_(data.data()), end_(data.data() + data.size()) {}

    // Makes at least 33 bits readable.
    void fill()
    {
        if (count_ <= 32)
            load_word();
    }
    uint64_t peek() const { return window_; }
    // n is at most the bits readable.
    void skip(int n)
    {
        window_ <<= n;
        count_ -= n;
    }
    // n is 1 to 32 and at most the bits readable.
    uint32_t take(int n)
    {
        uint32_t value = static_cast<uint32_t>(window_ >> (64 - n));
        skip(n);
        return value;
    }
    // True once a bit past the end of the data's last word was read.
    bool ran_out() const { return zeros_past_end_ > count_; }

private:
    void load_word()
    {
        // Big-endian assembly puts the word's first byte on top; reversing
        // each byte then puts the stream's first bit (bit 0) on top.
        uint32_t word = 0;
        if (end_ - next_ >= 4) {
            word = uint32_t{next_[0]} << 24 | uint32_t{next_[1]} << 16 | uint32_t{next_[2]} << 8 | next_[3];
            next_ += 4;
        } else if (next_ < end_) {
            for (int shift = 24; next_ < end_; shift -= 8)
                word |= uint32_t{*next_++} << shift;
        } else {
            zeros_past_end_ += 32;
        }
        window_ |= uint64_t{reverse_byte_bits(word)} << (32 - count_);
        count_ += 32;
    }

    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t window_ = 0;
    int count_ = 0;           // readable bits at the top of the window
    int zeros_past_end_ = 0;  // bits loaded after the data's last word
};

// The three byte deltas of a delta pixel, decoded from the next 9 bits of
// the stream at once, and how many of those bits they take.
struct DeltaCodes {
    std::array<int8_t, 3> change{};
    uint8_t bits = 0;
};

constexpr std::array<DeltaCodes, 512> delta_codes = [] {
    std::array<DeltaCodes, 512> table{};
    for (int v = 0; v < 512; ++v) {
        int used = 0;  // bit j of the 9 is (v >> (8 - j)) & 1
        for (int i = 0; i < 3; ++i) {
            if ((v >> (8 - used++)) & 1) {
                table[v].change[i] = static_cast<int8_t>(delta_values[(v >> (7 - used)) & 3]);
                used += 2;
            }
        }
        table[v].bits = static_cast<uint8_t>(used);
    }
    return table;
}();

// Each byte value clamped to 2..253, the range a delta starts from.
constexpr std::array<uint8_t, 256> delta_clamped = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<uint8_t>(std::clamp(v, 2, 253));
    return table;
}();

// Copies `length` bytes from `distance` bytes back, as if one byte at a
// time, so that a distance below the length repeats a pattern. Writes
// nothing past the copy.
void copy_back(uint8_t* at, size_t distance, size_t length)
{
    const uint8_t* from = at - distance;
    if (distance >= length) {
        std::memcpy(at, from, length);
    } else if (distance >= 8) {
        // 8-byte steps only read bytes already written; the last step ends
        // exactly at the end of the copy.
        size_t i = 0;
        for (; i + 8 < length; i += 8)
            std::memcpy(at + i, from + i, 8);
        std::memcpy(at + length - 8, from + length - 8, 8);
    } else {
        // A repeated pixel or pair of pixels: an 8-byte pattern of whole
        // periods stored period after period.
        uint8_t pattern[8];
        for (size_t k = 0; k < 8; ++k)
            pattern[k] = from[k % distance];
        const size_t step = distance * (8 / distance);
        size_t i = 0;
        for (; i + 8 <= length; i += step)
            std::memcpy(at + i, pattern, 8);
        for (; i < length; ++i)
            at[i] = from[i];
    }
}

}  // namespace

// The decoding loop of edt_unpack_plain with the positions in pointers, each
// code peeked at whole, the three deltas of a delta pixel looked up at once
// and copy runs moved in blocks: 2.6 times fewer instructions (callgrind) on a
// 640 x 480 photograph.
PictureError edt_unpack(std::span<const uint8_t> bits, std::span<const uint8_t> pixels, int32_t width,
                        std::span<uint8_t> out)
{
    // How much output each offset needs before the position, or more than
    // any output has when it does not point back.
    const std::array<int64_t, 32> offsets = edt_offsets(width);
    std::array<size_t, 32> reach{};
    for (size_t i = 0; i < reach.size(); ++i)
        reach[i] = offsets[i] < 0 ? static_cast<size_t>(-offsets[i]) : SIZE_MAX;
    std::array<size_t, 4> delta_reach{};
    for (size_t i = 0; i < delta_reach.size(); ++i)
        delta_reach[i] = reach[delta_references[i]];

    uint8_t* const begin = out.data();
    uint8_t* const end = begin + out.size();
    uint8_t* at = begin;
    const uint8_t* literal = pixels.data();
    const uint8_t* const literals_end = literal + pixels.size();
    CodeWindow code(bits);

    if (out.size() < 3)
        return PictureError::none;
    if (literals_end - literal < 3)
        return PictureError::data_ends_early;
    std::memcpy(at, literal, 3);
    at += 3;
    literal += 3;
    while (end - at >= 3) {
        code.fill();
        const uint64_t next = code.peek();
        if ((next >> 63) == 0) {
            code.skip(1);
            if (literals_end - literal < 3)
                return PictureError::data_ends_early;
            std::memcpy(at, literal, 3);
            at += 3;
            literal += 3;
        } else if (((next >> 62) & 1) == 0) {
            const size_t index = (next >> 57) & 31;
            code.skip(7);
            const int ones = std::countl_one(code.peek());
            if (ones > picture_length_code_max_ones)
                return PictureError::bad_data;
            code.skip(ones + 1);
            code.fill();
            const uint32_t length_code = ones == 0 ? 0 : (1u << ones) - 1 + code.take(ones);
            if (static_cast<size_t>(at - begin) < reach[index])
                return PictureError::bad_data;
            const size_t length = std::min((size_t{length_code} + 1) * 3, static_cast<size_t>(end - at));
            copy_back(at, reach[index], length);
            at += length;
        } else {
            size_t distance = 3;
            if (((next >> 61) & 1) == 0) {
                code.skip(3);
            } else {
                distance = delta_reach[(next >> 59) & 3];
                code.skip(5);
            }
            if (static_cast<size_t>(at - begin) < distance)
                return PictureError::bad_data;
            const DeltaCodes& delta = delta_codes[code.peek() >> 55];
            code.skip(delta.bits);
            const uint8_t* from = at - distance;
            at[0] = static_cast<uint8_t>(delta_clamped[from[0]] + delta.change[0]);
            at[1] = static_cast<uint8_t>(delta_clamped[from[1]] + delta.change[1]);
            at[2] = static_cast<uint8_t>(delta_clamped[from[2]] + delta.change[2]);
            at += 3;
        }
        if (code.ran_out())
            return PictureError::data_ends_early;
    }
    return PictureError::none;
}

PictureError edt_unpack_plain(std::span<const uint8_t> bits, std::span<const uint8_t> pixels, int32_t width,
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
