/*
 * Decodes an ED8 picture into an 8-bit PictureImage. ed8_read_header checks the fixed header and
 * collects the palette, the extra bytes and the transparent index. ed8_decode then unpacks the
 * pixel data into a packed width x height block, and picture_spread_rows lays it out at the image
 * pitch. The data is either CX chunks for cpx_unpack_chunks, or a bit stream of literal bytes and
 * runs copied from one of 14 earlier positions given by ed8_offsets, which both bit decoders read
 * by the same rules.
 */
#include "graphics/ed8_decode.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"
#include "graphics/picture_code_window.h"
#include "resource/cpx.h"

namespace r72 {

namespace {

// Index code: 0 b (0..1), 1 0 bb (2..5), 1 1 bbb (6..13; 14 and 15 are
// damaged data).
uint32_t read_index_code(PictureBitReader& reader)
{
    // The first bit picks the shortest form; for example the bits 1 0 1 1 give 2 + 3 = 5.
    if (!reader.bit())
        return reader.bit();
    if (!reader.bit())
        return 2 + reader.bits(2);
    return 6 + reader.bits(3);
}

// Index codes by the 5 bits they start with: the index and the bits the
// code takes.
struct IndexCode {
    uint8_t index = 0;
    uint8_t bits = 0;
};

constexpr std::array<IndexCode, 32> index_codes = [] {
    std::array<IndexCode, 32> table{};
    for (uint32_t v = 0; v < 32; ++v) {
        // v holds the 5 bits after the literal flag: v = 10110 takes the second form, index 2 + 3
        // = 5 in 4 bits, and a first-form code uses only 2 of the 5 bits.
        if ((v >> 4) == 0)
            table[v] = {static_cast<uint8_t>((v >> 3) & 1), 2};
        else if (((v >> 3) & 1) == 0)
            table[v] = {static_cast<uint8_t>(2 + ((v >> 1) & 3)), 4};
        else
            table[v] = {static_cast<uint8_t>(6 + (v & 7)), 5};
    }
    return table;
}();

// Length codes of up to three one-bits by the 7 bits they start with:
// their value and the bits they take (0 for longer codes). Most runs are
// that short; one lookup for them saves 8% of the decoding instructions.
struct ShortLength {
    uint8_t value = 0;
    uint8_t bits = 0;
};

constexpr std::array<ShortLength, 128> short_lengths = [] {
    std::array<ShortLength, 128> table{};
    for (uint32_t v = 0; v < 128; ++v) {
        int ones = std::countl_one(static_cast<uint8_t>(v << 1));
        if (ones > 3)
            continue;
        // A code is `ones` one-bits, a zero, then `ones` extra bits, worth 2^ones - 1 + extra: v =
        // 1100110 gives value 4 in 5 bits. Longer codes keep bits 0, which sends the decoder to
        // the slow path.
        uint32_t extra = (v >> (6 - 2 * ones)) & ((1u << ones) - 1);
        table[v] = {static_cast<uint8_t>((1u << ones) - 1 + extra), static_cast<uint8_t>(2 * ones + 1)};
    }
    return table;
}();

// A stream of "CX" chunks filling the output one after the other.
PictureError ed8_unpack_chunks(std::span<const uint8_t> data, std::span<uint8_t> out)
{
    int32_t length = static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX));
    CpxUnpackResult result = cpx_unpack_chunks(out, data, length);
    if (result.error == CpxError::data_ends_early)
        return PictureError::data_ends_early;
    if (result.error != CpxError::none)
        return PictureError::bad_data;
    // Chunks that decode cleanly but fill less than the image count as data ending early.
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
    // Sizes are read as signed 16-bit values, so fields of 0x8000 or more come out negative and
    // are rejected below.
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
    // Only the first 256 entries are kept, each 3-byte entry going into a 4-byte slot; the extra
    // bytes still start after the whole palette.
    int kept = std::min<int>(header.palette_count, 256);
    for (int i = 0; i < kept; ++i)
        std::memcpy(&header.palette[i * 4], &file[ed8_header_size + 3 * i], 3);
    header.extra.assign(file.begin() + palette_end, file.begin() + extra_end);
    // Only an extra block of exactly 4 bytes with a nonzero transparency mode gives a transparent
    // index, its first byte.
    if (header.extra.size() == 4 && header.transparency_mode != 0)
        header.transparent_index = header.extra[0];
    header.data_offset = extra_end;
    // A data length past the end of the file is not an error here; ed8_decode decodes what is
    // there and then reports data_ends_early.
    header.data_cut_short = file.size() - extra_end < header.data_length;
    return PictureError::none;
}

std::array<int64_t, 14> ed8_offsets(int32_t width)
{
    // Offsets count bytes of the row-major output, w per row: at width 640, index 1 is -640
    // (straight up) and index 13 is -1921.
    const int64_t w = width;
    return {-1, -w, -2, -w - 1, -w + 1, -2 * w, -w - 2, -w + 2, -2 * w - 2, -2 * w - 1, -2 * w + 1, -2 * w + 2,
            -3 * w, -3 * w - 1};
}

// The decoding loop of ed8_unpack_bits_plain with the position in a pointer,
// each code peeked at whole from a 64-bit window and copy runs moved in
// blocks: 2.23 times fewer instructions (callgrind) on a 640 x 480 picture.
PictureError ed8_unpack_bits(std::span<const uint8_t> stream, int32_t width, std::span<uint8_t> out)
{
    // How much output each offset needs before the position, or more than
    // any output has when it does not point back; and each run's length
    // beyond its length code.
    const std::array<int64_t, 14> offsets = ed8_offsets(width);
    std::array<size_t, 14> reach{};
    for (size_t i = 0; i < reach.size(); ++i)
        reach[i] = offsets[i] < 0 ? static_cast<size_t>(-offsets[i]) : SIZE_MAX;

    uint8_t* const begin = out.data();
    uint8_t* const end = begin + out.size();
    uint8_t* at = begin;
    PictureCodeWindow code(stream);
    auto stopped = [&]() { return code.ran_out() ? PictureError::data_ends_early : PictureError::none; };

    if (at == end)
        return PictureError::none;
    // The first byte is always an 8-bit literal with no flag bit in front.
    code.fill();
    *at++ = static_cast<uint8_t>(code.take(8));
    while (at < end) {
        if (code.ran_out())
            return PictureError::data_ends_early;
        code.fill();
        // A top bit of 1 is the literal flag; the shift by 55 and the cast keep the 8 bits after
        // it.
        if (code.peek() >> 63) {
            *at++ = static_cast<uint8_t>(code.peek() >> 55);
            code.skip(9);
            continue;
        }
        // The 0 flag sits at bit 63, so the index code is looked up from bits 62 to 58 and skipped
        // along with the flag.
        const IndexCode first = index_codes[(code.peek() >> 58) & 31];
        code.skip(1 + first.bits);
        size_t index = first.index;
        for (;;) {
            code.fill();
            uint32_t length_code = 0;
            if (const ShortLength short_length = short_lengths[code.peek() >> 57]; short_length.bits != 0) {
                length_code = short_length.value;
                code.skip(short_length.bits);
            } else {
                const int ones = std::countl_one(code.peek());
                if (ones > picture_length_code_max_ones)
                    return PictureError::bad_data;
                code.skip(ones + 1);
                code.fill();
                length_code = (1u << ones) - 1 + code.take(ones);
            }
            if (code.ran_out())
                return PictureError::data_ends_early;
            // A run reads only output already written: index 13 at width 640 needs at least 1921
            // bytes before the position.
            if (static_cast<size_t>(at - begin) < reach[index])
                return PictureError::bad_data;
            // Runs for indices 0 and 1 are length code + 1 bytes, the others one more; a run past
            // the image's end is cut short rather than failing.
            const size_t length = std::min(size_t{length_code} + 1 + (index >= 2 ? 1 : 0), static_cast<size_t>(end - at));
            // Most runs are a few bytes: two overlapping 4-byte moves, or a
            // byte loop for a repeating pattern, beat a call for them (5%
            // fewer instructions over the whole decode).
            const uint8_t* from = at - reach[index];
            // With reach >= length the source ends before the destination starts, so both moves
            // read old bytes; length 6 covers bytes 0..3 and then 2..5.
            if (length <= 8 && length >= 4 && reach[index] >= length) {
                std::memcpy(at, from, 4);
                std::memcpy(at + length - 4, from + length - 4, 4);
            } else if (length <= 8) {
                // With a shorter reach the forward loop repeats the pattern: reach 1 and length 5
                // writes the previous byte five times.
                for (size_t i = 0; i < length; ++i)
                    at[i] = from[i];
            } else {
                picture_copy_back(at, reach[index], length);
            }
            at += length;
            if (at == end)
                return stopped();
            code.fill();
            // After a run the next index code has no flag bit, so it comes from the top 5 bits.
            // The same index again means a literal byte follows and the outer loop reads a flag
            // next; a different index starts another run at once.
            const IndexCode next = index_codes[code.peek() >> 59];
            code.skip(next.bits);
            if (next.index == index) {
                *at++ = static_cast<uint8_t>(code.take(8));
                break;
            }
            index = next.index;
        }
    }
    return stopped();
}

PictureError ed8_unpack_bits_plain(std::span<const uint8_t> stream, int32_t width, std::span<uint8_t> out)
{
    const std::array<int64_t, 14> offsets = ed8_offsets(width);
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
    // Only the ed8_bit_stream value selects the bit stream; any other compression value is decoded
    // as CX chunks.
    if (header.compression == ed8_bit_stream)
        error = ed8_unpack_bits(data, header.width, out);
    else
        error = ed8_unpack_chunks(data, out);
    if (error == PictureError::none && header.data_cut_short)
        error = PictureError::data_ends_early;
    // Rows are spread to the pitch even after an error, so whatever was decoded is laid out in
    // place.
    picture_spread_rows(image.pixels, header.width, image.pitch, header.height);
    return error;
}

}  // namespace r72
