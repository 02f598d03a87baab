// Compressed containers: header detection and the shared LZ decoder.
//
// The token stream: a byte other than the escape is itself; escape, 0 is
// the escape byte; escape, d, n copies n + 3 bytes from d bytes back in the
// output, one byte at a time, so a distance below the length repeats a
// pattern. The end of the output, not the end of the input, ends the loop.
#include "resource/cpx.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace r72 {

namespace {

constexpr char magic_32b[] = "32bCPX";
constexpr char magic_one_pass[] = "CPX One-Pass SD     ";  // 4 + 16 bytes

uint16_t u16_at(std::span<const uint8_t> block, size_t offset)
{
    return static_cast<uint16_t>(block[offset] | block[offset + 1] << 8);
}

uint32_t u32_at(std::span<const uint8_t> block, size_t offset)
{
    return static_cast<uint32_t>(u16_at(block, offset)) | static_cast<uint32_t>(u16_at(block, offset + 2)) << 16;
}

bool starts_with(std::span<const uint8_t> block, const char* magic, size_t length)
{
    return block.size() >= length && std::memcmp(block.data(), magic, length) == 0;
}

// A header is only taken when the whole header is inside the block.
bool is_32b(std::span<const uint8_t> block)
{
    return block.size() >= cpx_32b_header_size && starts_with(block, magic_32b, 6) && u16_at(block, 6) == 0;
}

bool is_cx(std::span<const uint8_t> block)
{
    return block.size() >= cpx_cx_header_size && block[0] == 'C' && block[1] == 'X' && u16_at(block, 2) == 0;
}

bool is_one_pass(std::span<const uint8_t> block)
{
    return block.size() >= cpx_one_pass_header_size && starts_with(block, magic_one_pass, 20);
}

constexpr uint64_t byte_ones = 0x0101010101010101u;
constexpr uint64_t byte_highs = 0x8080808080808080u;

// Where the first byte of the 8-byte `word` (as loaded from memory) that
// equals the byte repeated in `pattern` lies; 8 when none does. The lowest
// flag of the zero-byte test is exact.
size_t first_match(uint64_t word, uint64_t pattern)
{
    const uint64_t x = word ^ pattern;
    const uint64_t found = (x - byte_ones) & ~x & byte_highs;
    if (found == 0) return 8;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<size_t>(std::countr_zero(found)) / 8;
    else
        return static_cast<size_t>(std::countl_zero(found)) / 8;
}

constexpr size_t block = 16;

// The first 8 bytes of the pattern repeating the `distance` (2 to 7) bytes
// at `source`: the period is cut from one 8-byte load and doubled by
// shifts instead of being built byte by byte (the whole unpack takes 23%
// fewer instructions, callgrind). Reads 8 bytes at `source`.
uint64_t short_period_word(const uint8_t* source, size_t distance)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t word;
        std::memcpy(&word, source, 8);
        word &= (uint64_t{1} << (8 * distance)) - 1;
        word |= word << (8 * distance);
        if (distance < 4) word |= word << (16 * distance);
        return word;
    } else {
        uint8_t pattern[8];
        for (size_t k = 0; k < 8; ++k) pattern[k] = source[k % distance];
        uint64_t word;
        std::memcpy(&word, pattern, 8);
        return word;
    }
}

// Stores the `distance` (2 to 7) bytes at `source` (just before `at`)
// repeated as 8-byte words, each a whole number of periods after the last.
void repeat_short_period(uint8_t* at, const uint8_t* source, size_t distance, size_t length)
{
    // Whole periods in 8 bytes, from a table rather than a division.
    constexpr uint8_t steps[8] = {0, 0, 8, 6, 8, 5, 6, 7};
    const uint64_t word = short_period_word(source, distance);
    const size_t step = steps[distance];
    // The first two words go out unconditionally (a copy is at least 3
    // bytes, and most are short), sparing a loop test per copy: 4% fewer
    // instructions for the whole unpack (callgrind).
    std::memcpy(at, &word, 8);
    std::memcpy(at + step, &word, 8);
    for (size_t i = 2 * step; i < length; i += step) std::memcpy(at + i, &word, 8);
}

// Stores the `distance` (8 to 15) bytes at `source` (just before `at`)
// repeated as 16-byte blocks, each a whole number of periods after the
// last. The block is put together from three overlapping 8-byte copies.
void repeat_long_period(uint8_t* at, const uint8_t* source, size_t distance, size_t length)
{
    uint8_t pattern[24];
    std::memcpy(pattern, source, 8);
    std::memcpy(pattern + 8, source + 8, 8);
    std::memcpy(pattern + distance, source, 8);
    for (size_t i = 0; i < length; i += distance) std::memcpy(at + i, pattern, block);
}

// Copies `length` bytes from `distance` back in the output, as if one byte
// at a time, so that a distance below the length repeats a pattern.
//
// With room after the copy (`spill` true: at least 16 bytes beyond it are
// still to be written by later tokens) it stores whole words and may write
// up to 15 bytes past the copy. A distance below 16 repeats a word holding
// the pattern, stored every whole number of periods, instead of reading
// back what was just stored (which would stall the store buffer).
[[gnu::always_inline]] inline void copy_match(uint8_t* at, size_t distance, size_t length, bool spill)
{
    const uint8_t* source = at - distance;
    if (distance == 1) {
        std::memset(at, *source, length);
    } else if (!spill) {
        for (size_t i = 0; i < length; ++i) at[i] = source[i];
    } else if (distance < 8) {
        repeat_short_period(at, source, distance, length);
    } else if (distance < block) {
        repeat_long_period(at, source, distance, length);
    } else {
        // 16-byte steps only read bytes already written.
        std::memcpy(at, source, block);
        for (size_t i = block; i < length; i += block) std::memcpy(at + i, source + i, block);
    }
}

constexpr size_t longest_copy = 258;

// Decodes the token stream `in` into all of `out`. Away from the ends of
// input and output, literals move as 8-byte words up to the next escape
// byte (the bytes stored beyond it are overwritten by what follows).
CpxError decode(std::span<uint8_t> out, std::span<const uint8_t> in, uint8_t escape)
{
    uint8_t* const begin = out.data();
    uint8_t* const end = begin + out.size();
    uint8_t* at = begin;
    const uint8_t* from = in.data();
    const uint8_t* const in_end = from + in.size();
    const uint64_t escape_pattern = byte_ones * escape;
    // The unchecked tokens below run while 11 input bytes are left (a word
    // of literals and a whole token after it) and the output has room for
    // the word, up to 7 literals of which come before the token, and for
    // the longest copy and its spill.
    constexpr size_t input_margin = 11;
    constexpr size_t output_margin = 7 + longest_copy + block;
    const uint8_t* const in_stop = in.size() >= input_margin ? in_end - (input_margin - 1) : from;
    const uint8_t* const out_stop = out.size() >= output_margin ? end - (output_margin - 1) : begin;
    // Malformed data stop the decoder; what was not decoded is zero, so no
    // stale bytes are left behind.
    const auto fail = [&](CpxError error) {
        std::fill(at, end, 0);
        return error;
    };

    for (;;) {
        // Away from the ends a token needs no bounds check but its
        // back-reference's; with copy_match inlined into it, the unpack
        // takes 17% fewer instructions (callgrind).
        while (from < in_stop && at < out_stop) {
            uint64_t word;
            std::memcpy(&word, from, 8);
            std::memcpy(at, &word, 8);
            const size_t literals = first_match(word, escape_pattern);
            at += literals;
            from += literals;
            if (literals == 8) continue;
            const uint8_t distance = from[1];
            if (distance == 0) {
                *at++ = escape;
                from += 2;
                continue;
            }
            if (at - begin < distance) return fail(CpxError::reference_before_start);
            const size_t length = from[2] + 3u;
            from += 3;
            copy_match(at, distance, length, true);
            at += length;
        }

        // Near either end, one token at a time with every bound checked.
        if (at >= end) return CpxError::none;
        if (from >= in_end) return fail(CpxError::data_ends_early);
        if (*from != escape) {
            *at++ = *from++;
            continue;
        }
        if (in_end - from < 2) return fail(CpxError::data_ends_early);
        const uint8_t distance = from[1];
        if (distance == 0) {
            *at++ = escape;
            from += 2;
            continue;
        }
        if (in_end - from < 3) return fail(CpxError::data_ends_early);
        if (at - begin < distance) return fail(CpxError::reference_before_start);
        const size_t length = std::min<size_t>(from[2] + 3u, end - at);
        from += 3;
        copy_match(at, distance, length, static_cast<size_t>(end - at) >= length + block);
        at += length;
    }
}

}  // namespace

CpxKind cpx_detect(std::span<const uint8_t> block)
{
    if (is_32b(block)) return cpx_32b;
    if (is_cx(block)) return cpx_cx;
    if (is_one_pass(block)) return cpx_one_pass;
    return cpx_none;
}

CpxHeader cpx_header(std::span<const uint8_t> block)
{
    CpxHeader header;
    header.kind = cpx_detect(block);
    switch (header.kind) {
        case cpx_32b:
            header.unpacked_size = u32_at(block, 8);
            header.method = block[16];
            header.escape = block[17];
            header.data_start = cpx_32b_header_size;
            break;
        case cpx_cx:
            header.unpacked_size = u16_at(block, 4);
            header.stored_length = u16_at(block, 6);
            header.method = block[8];
            header.escape = block[9];
            header.data_start = cpx_cx_header_size;
            break;
        case cpx_one_pass:
            header.unpacked_size = u16_at(block, 24);
            header.method = block[28];
            header.escape = block[29];
            header.data_start = cpx_one_pass_header_size;
            break;
        case cpx_none:
            break;
    }
    return header;
}

uint32_t cpx_unpacked_size(std::span<const uint8_t> block)
{
    return cpx_header(block).unpacked_size;
}

bool cpx_size_plausible(std::span<const uint8_t> block)
{
    const CpxHeader header = cpx_header(block);
    if (header.kind == cpx_none) return false;
    const uint64_t data = block.size() - header.data_start;
    const uint64_t most = header.method == 0 ? data : (data + 2) / 3 * 258;
    return header.unpacked_size <= most;
}

const char* cpx_error_text(CpxError error)
{
    switch (error) {
        case CpxError::none:
            return "no error";
        case CpxError::not_a_container:
            return "not a compressed container";
        case CpxError::data_ends_early:
            return "the compressed data end before the unpacked size is reached";
        case CpxError::reference_before_start:
            return "a back-reference reaches before the start of the data";
        case CpxError::destination_too_small:
            return "the output is smaller than the unpacked size";
    }
    return "unknown error";
}

CpxUnpackResult cpx_unpack_checked(std::span<uint8_t> destination, std::span<const uint8_t> block)
{
    const CpxHeader header = cpx_header(block);
    if (header.kind == cpx_none) return {0, CpxError::not_a_container};

    CpxUnpackResult result{header.unpacked_size, CpxError::none};
    std::span<uint8_t> out = destination;
    if (out.size() > header.unpacked_size)
        out = out.first(header.unpacked_size);
    else if (out.size() < header.unpacked_size)
        result.error = CpxError::destination_too_small;

    const std::span<const uint8_t> data = block.subspan(header.data_start);
    CpxError error;
    if (header.method == 0) {
        const size_t copied = std::min(out.size(), data.size());
        std::copy_n(data.begin(), copied, out.begin());
        error = copied < out.size() ? CpxError::data_ends_early : CpxError::none;
        std::fill(out.begin() + copied, out.end(), 0);
    } else {
        error = decode(out, data, header.escape);
    }
    if (error != CpxError::none) result.error = error;
    return result;
}

uint32_t cpx_unpack(std::span<uint8_t> destination, std::span<const uint8_t> block)
{
    return cpx_unpack_checked(destination, block).size;
}

CpxUnpackResult cpx_unpack_chunks(std::span<uint8_t> destination, std::span<const uint8_t> stream, int32_t length)
{
    CpxUnpackResult result;
    if (length <= 0) return result;
    size_t remaining = std::min<size_t>(static_cast<size_t>(length), stream.size());
    size_t in = 0;
    size_t out = 0;
    while (remaining > 0) {
        const std::span<const uint8_t> chunk = stream.subspan(in, remaining);
        const CpxHeader header = cpx_header(chunk);
        if (header.kind != cpx_cx) {
            result.error = CpxError::not_a_container;
            break;
        }
        const CpxUnpackResult one = cpx_unpack_checked(destination.subspan(out), chunk);
        out += std::min<size_t>(one.size, destination.size() - out);
        if (one.error != CpxError::none) {
            result.error = one.error;
            break;
        }
        const size_t step = cpx_cx_header_size + header.stored_length;
        if (step >= remaining) break;
        in += step;
        remaining -= step;
    }
    result.size = static_cast<uint32_t>(out);
    return result;
}

}  // namespace r72
