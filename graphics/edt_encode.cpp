/*
 * Compresses 24-bit pixels into two streams and wraps them in an EDT file: a bit stream of codes
 * and a byte stream of literal pixels. edt_pack walks the pixels three bytes at a time. The first
 * pixel goes straight to the byte stream with no code. Each later one becomes the cheapest of
 * three choices: a copy run from one of 32 earlier offsets, a delta against the previous pixel or
 * a reference pixel, or a literal. best_single and the delta helpers price the single-pixel
 * choices in bits. write_file lays out the header, extra block, bits and pixels, and
 * edt_encode_difference first turns pixels equal to a base picture into a key colour.
 */
#include "graphics/edt_encode.h"

#include <algorithm>
#include <cstring>

#include "graphics/edt_decode.h"
#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"

namespace r72 {

namespace {

// Cost in bits of a literal pixel: the 0 code bit plus its three bytes in the pixel stream; every
// other choice must beat this price.
constexpr int literal_cost = 1 + 24;

// The delta code of one byte against its clamped reference, or -1.
int delta_code(uint8_t reference, uint8_t target)
{
    // The reference is clamped to 2..253 so that each delta from -2 to 2 stays inside 0..255. For
    // example, reference 255 with target 253 is 0 against 253 (code 4), and reference 0 with
    // target 0 is -2 (code 2).
    switch (int(target) - std::clamp<int>(reference, 2, 253)) {
    case 0: return 4;  // a single 0 bit
    case -1: return 0;
    case 1: return 1;
    case -2: return 2;
    case 2: return 3;
    default: return -1;
    }
}

// Bits of the three delta codes of `target` against `reference`, or -1.
int delta_bits(const uint8_t* reference, const uint8_t* target)
{
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        int code = delta_code(reference[i], target[i]);
        if (code < 0)
            return -1;
        // A zero delta costs one bit and any other costs a flag bit plus two bits, so three
        // channels cost 3 to 9 bits. For example, deltas 0, 1, -2 cost 1 + 3 + 3 = 7.
        total += code == 4 ? 1 : 3;
    }
    return total;
}

// Emits exactly the bits delta_bits priced; it is only reached after delta_bits returned a count,
// so no channel's code is -1 here.
void write_deltas(PictureBitWriter& writer, const uint8_t* reference, const uint8_t* target)
{
    for (int i = 0; i < 3; ++i) {
        int code = delta_code(reference[i], target[i]);
        if (code == 4) {
            writer.bit(0);
        } else {
            writer.bit(1);
            writer.bits(uint32_t(code), 2);
        }
    }
}

// The delta references of the "1 1 1" code, by selector.
constexpr int delta_references[4] = {24, 23, 25, 17};

// The cheapest single-pixel coding found, priced in bits over both streams; it starts as the
// literal.
struct Choice {
    int cost = literal_cost;
    int kind = 0;  // 0 literal, 1 delta from the previous pixel, 2 delta from a reference
    // Index into delta_references, sent as two bits; it matters only when kind is 2.
    int selector = 0;
};

Choice best_single(std::span<const uint8_t> data, size_t pos, const std::array<int64_t, 32>& offsets)
{
    Choice best;
    const uint8_t* target = &data[pos];
    // A previous pixel exists only from the second pixel on; its code 110 costs 3 bits before the
    // deltas.
    if (pos >= 3) {
        int bits = delta_bits(target - 3, target);
        // The strict comparisons keep the earlier choice on a tie, so a literal beats an equally
        // priced delta, and the previous pixel beats a reference.
        if (bits >= 0 && 3 + bits < best.cost)
            best = Choice{3 + bits, 1, 0};
    }
    for (int selector = 0; selector < 4; ++selector) {
        int64_t back = offsets[delta_references[selector]];
        // Only offsets that point backwards and stay inside the data can serve. The code 111 plus
        // the 2-bit selector makes 5 bits before the deltas.
        if (back >= 0 || static_cast<int64_t>(pos) + back < 0)
            continue;
        int bits = delta_bits(target + back, target);
        if (bits >= 0 && 5 + bits < best.cost)
            best = Choice{5 + bits, 2, selector};
    }
    return best;
}

}  // namespace

EdtStreams edt_pack(std::span<const uint8_t> data, int32_t width)
{
    const std::array<int64_t, 32> offsets = edt_offsets(width);
    PictureBitWriter writer;
    EdtStreams streams;
    // Trailing bytes that do not make a whole pixel are ignored. With no whole pixel both streams
    // stay empty and the bit writer is never finished.
    const size_t size = data.size() - data.size() % 3;
    if (size == 0)
        return streams;
    // The first pixel has nothing before it, so it is always a literal and takes no code bit.
    streams.pixels.insert(streams.pixels.end(), data.begin(), data.begin() + 3);
    size_t pos = 3;
    while (pos < size) {
        Choice single = best_single(data, pos, offsets);

        // The longest copy run, in whole pixels.
        size_t run_length = 0;
        uint32_t run_index = 0;
        // Every offset is tried; the strict comparison below keeps the lowest index among equally
        // long runs.
        for (uint32_t index = 0; index < 32; ++index) {
            int64_t from = static_cast<int64_t>(pos) + offsets[index];
            if (offsets[index] >= 0 || from < 0)
                continue;
            // A run is capped at picture_length_code_max + 1 pixels, the most a length code can
            // carry, and at the pixels left.
            size_t limit = std::min<size_t>(size - pos, (size_t(picture_length_code_max) + 1) * 3);
            size_t length = 0;
            while (length < limit && data[from + length] == data[pos + length])
                ++length;
            // Matched bytes count as whole pixels only: 7 equal bytes make 2 pixels, and a match
            // ending inside the first pixel gives no run.
            length /= 3;
            if (length > run_length) {
                run_length = length;
                run_index = index;
            }
        }
        if (run_length > 0) {
            // A run costs the 2-bit code 10, five bits of offset index and the length code of
            // run_length - 1. A run of two or more pixels is always taken; a one-pixel run only
            // when strictly cheaper than the best single choice.
            int run_cost = 7 + picture_length_code_bits(uint32_t(run_length - 1));
            if (run_length > 1 || run_cost < single.cost) {
                writer.bits(0b10, 2);
                writer.bits(run_index, 5);
                writer.length_code(uint32_t(run_length - 1));
                pos += run_length * 3;
                continue;
            }
        }
        const uint8_t* target = &data[pos];
        switch (single.kind) {
        case 0:
            writer.bit(0);
            streams.pixels.insert(streams.pixels.end(), target, target + 3);
            break;
        case 1:
            writer.bits(0b110, 3);
            write_deltas(writer, target - 3, target);
            break;
        default:
            writer.bits(0b111, 3);
            writer.bits(uint32_t(single.selector), 2);
            write_deltas(writer, target + offsets[delta_references[single.selector]], target);
            break;
        }
        pos += 3;
    }
    streams.bits = writer.finish();
    return streams;
}

namespace {

bool check_size(const PictureImage& image, std::string& error)
{
    if (image.depth != 24) {
        error = "an EDT picture needs 24-bit pixels";
        return false;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > 32767 || image.height > 32767) {
        error = "an EDT picture is 1 to 32767 pixels wide and high";
        return false;
    }
    return true;
}

// Copies each row's 3 x width bytes into one buffer, since edt_pack expects rows without padding.
std::vector<uint8_t> packed_pixels(const PictureImage& image)
{
    const size_t row_bytes = size_t(image.width) * 3;
    std::vector<uint8_t> pixels(row_bytes * image.height);
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(&pixels[row_bytes * y], image.row(y), row_bytes);
    return pixels;
}

void write_file(const PictureImage& image, std::span<const uint8_t> extra, std::vector<uint8_t>& out)
{
    EdtStreams streams = edt_pack(packed_pixels(image), image.width);
    // The header starts zeroed, so bytes not set here stay 0. The extra block, bit stream and
    // pixel stream then follow in the order their sizes appear in the header.
    out.assign(edt_header_size, 0);
    std::memcpy(out.data(), edt_magic.data(), edt_magic.size());
    put_u16(&out[14], uint32_t(image.width));
    put_u16(&out[16], uint32_t(image.height));
    put_u32(&out[22], uint32_t(extra.size()));
    put_u32(&out[26], uint32_t(streams.bits.size()));
    put_u32(&out[30], uint32_t(streams.pixels.size()));
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), streams.bits.begin(), streams.bits.end());
    out.insert(out.end(), streams.pixels.begin(), streams.pixels.end());
}

}  // namespace

bool edt_encode(const PictureImage& image, std::vector<uint8_t>& out, std::string& error)
{
    if (!check_size(image, error))
        return false;
    write_file(image, {}, out);
    return true;
}

bool edt_encode_difference(const PictureImage& image, const PictureImage& base, const std::string& base_name,
                           std::optional<std::array<uint8_t, 3>> key, std::vector<uint8_t>& out, std::string& error)
{
    if (!check_size(image, error))
        return false;
    if (base.depth != 24) {
        error = "the base of a difference image needs 24-bit pixels";
        return false;
    }
    if (base_name.empty() || base_name.size() >= edt_diff_name_size) {
        error = "the base picture's name must be 1 to 63 bytes long";
        return false;
    }
    // Which pixels differ from the base, and which colours they use.
    auto same_as_base = [&](int32_t x, int32_t y) {
        // Pixels beyond the base's width or height count as differing, so they keep their colour.
        return x < base.width && y < base.height && std::memcmp(image.row(y) + x * 3, base.row(y) + x * 3, 3) == 0;
    };
    auto colour_number = [](const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; };
    // One flag for each of the 2^24 colours, numbered with the pixel's first byte lowest.
    std::vector<bool> used(1u << 24);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (!same_as_base(x, y))
                used[colour_number(image.row(y) + x * 3)] = true;

    uint32_t key_number = 0;
    if (key) {
        key_number = colour_number(key->data());
        if (used[key_number]) {
            error = "the key colour is used by a pixel that differs from the base";
            return false;
        }
    } else {
        // Magenta first: painters expect it; else the first free colour.
        key_number = 0xFF00FF;
        // When magenta is taken, the loop tries colours 0, 1, 2 and so on, and keeps the first
        // unused one. For example, with magenta and 0 used the key is 1. If n reaches 2^24, every
        // colour is taken.
        for (uint32_t n = 0; used[key_number]; ++n) {
            if (n == used.size()) {
                error = "every colour is used: no key colour is left";
                return false;
            }
            key_number = n;
        }
    }
    const uint8_t key_bytes[3] = {uint8_t(key_number), uint8_t(key_number >> 8), uint8_t(key_number >> 16)};

    // Copies the image so differing pixels keep their colours; only pixels equal to the base get
    // the key.
    PictureImage difference = image;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (same_as_base(x, y))
                std::memcpy(difference.row(y) + x * 3, key_bytes, 3);

    // The zero-filled block carries the magic, the key bytes at offset 10 and the base name at
    // offset 14; write_file stores it as the extra block.
    std::vector<uint8_t> extra(edt_diff_block_size, 0);
    std::memcpy(extra.data(), edt_diff_magic, sizeof edt_diff_magic);
    std::memcpy(&extra[10], key_bytes, 3);
    std::memcpy(&extra[14], base_name.data(), base_name.size());
    write_file(difference, extra, out);
    return true;
}

}  // namespace r72
