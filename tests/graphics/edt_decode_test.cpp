/*
 * Tests the EDT 24-bit decoder, which reads two streams: a bit stream of codes and a byte stream
 * of literal pixels. The first pixel is taken from the pixel stream without a code; after it, code
 * 0 takes the next literal, 10 plus five bits plus a length code copies a run, 110 adds deltas to
 * the previous pixel and 111 plus two bits adds deltas to a reference pixel. Hand-written streams
 * check clamped deltas, references, runs, damaged input and difference pictures; a seeded
 * comparison requires edt_unpack to match edt_unpack_plain in bytes and error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/edt_decode.h"
#include "graphics/edt_encode.h"
#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

// The output holds count pixels of three bytes, pre-filled with 0xEE and returned whatever the
// error.
std::vector<uint8_t> unpack(const std::vector<uint8_t>& bits, const std::vector<uint8_t>& pixels, int32_t width,
                            size_t count, PictureError* error = nullptr)
{
    std::vector<uint8_t> out(count * 3, 0xEE);
    PictureError result = edt_unpack(bits, pixels, width, out);
    if (error)
        *error = result;
    return out;
}

// The delta of one byte: 0, or 1 and the code of -1, +1, -2, +2.
void delta(PictureBitWriter& w, int change)
{
    // A 0 bit means no change; otherwise 1 is followed by 00 for -1, 01 for +1, 10 for -2 or 11
    // for +2. Other values write nothing.
    switch (change) {
    case 0: w.bit(0); break;
    case -1: w.bits(0b100, 3); break;
    case 1: w.bits(0b101, 3); break;
    case -2: w.bits(0b110, 3); break;
    case 2: w.bits(0b111, 3); break;
    }
}

// The reference 255, 0, 128 is clamped to 253, 2, 128 before the deltas +2, -2, 0, which give 255,
// 0, 128 back.
TEST(EdtDecode, DeltaClampsTheReferenceTo2Through253)
{
    PictureBitWriter w;
    w.bits(0b110, 3);  // delta from the previous pixel
    delta(w, 2);
    delta(w, -2);
    delta(w, 0);
    std::vector<uint8_t> pixels = {255, 0, 128};
    EXPECT_EQ(unpack(w.finish(), pixels, 2, 2), (std::vector<uint8_t>{255, 0, 128, 255, 0, 128}));
}

// Row 1 pixel 0 is 10, 20, 30 from above plus 1, -1, 0, giving 11, 19, 30, and the one-pixel copy
// repeats it.
TEST(EdtDecode, DeltaReferencesAndCopyRuns)
{
    // Width 2: row 0 is two literals; row 1 is a delta from above (ref 0)
    // and a copy run from entry 31 (one pixel left), one pixel long.
    PictureBitWriter w;
    w.bit(0);           // second literal
    w.bits(0b111, 3);   // delta from a reference
    w.bits(0, 2);       // the pixel above
    delta(w, 1);
    delta(w, -1);
    delta(w, 0);
    w.bits(0b10, 2);    // copy run
    w.bits(31, 5);
    w.length_code(0);
    std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60};
    PictureError error;
    EXPECT_EQ(unpack(w.finish(), pixels, 2, 4, &error),
              (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 11, 19, 30, 11, 19, 30}));
    EXPECT_EQ(error, PictureError::none);
}

// Each case supplies the given number of literal pixels, all bytes 7, and decodes 64 pixels at
// width 4; out[0] is the uncoded first literal, which must be written before the stop.
TEST(EdtDecode, DamagedStreamsStop)
{
    struct Case {
        const char* name;
        void (*write)(PictureBitWriter&);
        size_t literals;
        PictureError error;
    };
    const Case cases[] = {
        {"copy from rows above at the start", [](PictureBitWriter& w) { w.bits(0b10, 2); w.bits(0, 5); w.length_code(0); },
         1, PictureError::bad_data},
        {"delta from above in the first row", [](PictureBitWriter& w) { w.bits(0b111, 3); w.bits(0, 2); w.bits(0, 3); },
         1, PictureError::bad_data},
        {"pixel stream runs out", [](PictureBitWriter& w) { w.bits(0, 3); }, 2, PictureError::data_ends_early},
        {"code stream runs out", [](PictureBitWriter& w) { w.bits(0b110, 3); w.bits(0, 3); }, 40,
         PictureError::data_ends_early},
    };
    for (const Case& c : cases) {
        PictureBitWriter w;
        c.write(w);
        std::vector<uint8_t> pixels(c.literals * 3, 7);
        PictureError error;
        std::vector<uint8_t> out = unpack(w.finish(), pixels, 4, 64, &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(out[0], 7) << c.name;
    }
}

// Copy entry 31 (one pixel left) with length code 500 repeats the first literal until the three
// pixels are full, then stops without an error.
TEST(EdtDecode, CopyRunPastTheEndIsCut)
{
    PictureBitWriter w;
    w.bits(0b10, 2);
    w.bits(31, 5);
    w.length_code(500);
    PictureError error;
    EXPECT_EQ(unpack(w.finish(), {1, 2, 3}, 3, 3, &error), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(error, PictureError::none);
}

// Encoding base as the difference over itself leaves no pixel changed, so every decoded pixel must
// equal the key, and applying that difference must leave the base as it was.
TEST(EdtDecode, DifferenceImageAllEqualToItsKeyLeavesTheBase)
{
    PictureImage base = test::photo_like(20, 10);
    PictureImage all_key;
    all_key.reset(20, 10, 24);
    const std::array<uint8_t, 3> key = {1, 2, 3};
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            std::memcpy(all_key.row(y) + x * 3, key.data(), 3);

    // Through a file: the encoder writes the difference block, the decoder
    // reads it back.
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(edt_encode_difference(base, base, "BASE", key, file, error)) << error;
    EdtHeader header;
    ASSERT_EQ(edt_read_header(file, header), PictureError::none);
    EXPECT_TRUE(header.is_difference);
    EXPECT_EQ(header.key, key);
    EXPECT_EQ(header.base_name, "BASE");
    PictureImage difference;
    ASSERT_EQ(edt_decode(file, difference), PictureError::none);
    EXPECT_TRUE(test::same_pixels(difference, all_key));

    PictureImage shown = base;
    edt_apply_difference(shown, difference, header.key);
    EXPECT_TRUE(test::same_pixels(shown, base));
}

// Placed at -2, 3, pixels 2 and 3 of over's row 0 land at base row 3 columns 0 and 1; over's
// further rows would fall below the base, and base row 2 keeps its reset value.
TEST(EdtDecode, DifferenceIsClippedToTheBase)
{
    PictureImage base;
    base.reset(4, 4, 24);
    PictureImage over = test::photo_like(4, 4);
    edt_apply_difference(base, over, {0, 0, 0}, -2, 3);
    EXPECT_EQ(std::memcmp(base.row(3), over.row(0) + 6, 6), 0);
    EXPECT_EQ(base.row(2)[0], 0);
}

TEST(EdtDecode, BadHeadersAreRefused)
{
    PictureImage image = test::photo_like(4, 4);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(edt_encode(image, file, error));
    PictureImage decoded;
    std::vector<uint8_t> bad = file;
    bad[1] = 'X';
    EXPECT_EQ(edt_decode(bad, decoded), PictureError::bad_magic);
    bad = file;
    put_u16(&bad[14], 0);
    EXPECT_EQ(edt_decode(bad, decoded), PictureError::bad_header);
    bad = file;
    // 0xFFFFFFF0 at offset 22 is the existing comment's extra block size; 0 at offset 14 and a
    // magic byte changed at offset 1 are refused too.
    put_u32(&bad[22], 0xFFFFFFF0u);  // extra block past the end
    EXPECT_EQ(edt_decode(bad, decoded), PictureError::bad_header);
    bad = file;
    bad.resize(bad.size() - 3);
    // Three bytes off the end leave the streams short of the last pixels.
    EXPECT_EQ(edt_decode(bad, decoded), PictureError::data_ends_early);
}

// Codes of every kind in random order with random parameters, references
// before the start and overlong length codes included.
std::vector<uint8_t> random_codes(std::mt19937& random, size_t count)
{
    PictureBitWriter w;
    for (size_t i = 0; i < count; ++i) {
        // Each of the four code kinds is picked with equal chance.
        switch (random() % 4) {
        case 0: w.bit(0); break;
        case 1:
            w.bits(0b10, 2);
            // Any of the 32 copy entries is used, including ones that reach before the first
            // pixel.
            w.bits(random() % 32, 5);
            if (random() % 30 == 0)
                w.bits((1u << 23) - 1, 23);  // more one-bits than a length code has
            else if (random() % 30 == 0)
                w.length_code(picture_length_code_max);
            else
                w.length_code(random() % 3 == 0 ? random() % 40 : random() % 6);
            break;
        case 2:
            w.bits(0b110, 3);
            for (int b = 0; b < 3; ++b)
                delta(w, int(random() % 5) - 2);
            break;
        default:
            w.bits(0b111, 3);
            // A random reference among the four, with three random deltas from -2 to 2.
            w.bits(random() % 4, 2);
            for (int b = 0; b < 3; ++b)
                delta(w, int(random() % 5) - 2);
            break;
        }
    }
    return w.finish();
}

// Flat areas and stripes: long copy runs from one or two pixels left and
// from the rows above.
PictureImage flat_blocks(int32_t width, int32_t height)
{
    // Blue steps every 5 rows, green is flat in the left half and alternates 0 and 90 in the
    // right, red is 255 in columns 21 to 27 and 1 elsewhere.
    PictureImage image;
    image.reset(width, height, 24);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.row(y) + x * 3;
            p[0] = uint8_t(y / 5 * 40);
            p[1] = uint8_t(x < width / 2 ? 200 : (x & 1) * 90);
            p[2] = uint8_t(x / 7 == 3 ? 255 : 1);
        }
    return image;
}

TEST(EdtDecode, FastDecoderEqualsThePlainOne)
{
    struct Source {
        const char* name;
        int32_t width;
        int32_t height;
        int kind;  // 0 photo-like picture, 1 flat blocks, 2 random codes, 3 random bytes
    };
    const Source sources[] = {
        {"photo 1 wide", 1, 40, 0},   {"photo 2 wide", 2, 30, 0},     {"photo 37 x 23", 37, 23, 0},
        {"photo 64 x 16", 64, 16, 0}, {"flat 3 wide", 3, 50, 1},      {"flat 61 x 20", 61, 20, 1},
        {"flat 200 x 9", 200, 9, 1},  {"codes 1 wide", 1, 300, 2},    {"codes 5 wide", 5, 200, 2},
        {"codes 40 wide", 40, 60, 2}, {"bytes 2 wide", 2, 200, 3},    {"bytes 33 wide", 33, 40, 3},
    };
    std::mt19937 random(24);
    for (const Source& source : sources) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<uint8_t> bits, pixels;
            if (source.kind <= 1) {
                PictureImage image = source.kind == 0
                                         ? test::photo_like(source.width, source.height, unsigned(trial))
                                         : flat_blocks(source.width, source.height);
                std::vector<uint8_t> rows;
                for (int32_t y = 0; y < image.height; ++y)
                    rows.insert(rows.end(), image.row(y), image.row(y) + image.width * 3);
                EdtStreams streams = edt_pack(rows, image.width);
                bits = streams.bits;
                pixels = streams.pixels;
            } else {
                // Kind 2 writes random codes and kind 3 random bit-stream bytes; both get random
                // literal pixels.
                bits = source.kind == 2 ? random_codes(random, 2000) : std::vector<uint8_t>(random() % 3000);
                if (source.kind == 3)
                    for (uint8_t& byte : bits)
                        byte = uint8_t(random());
                pixels.resize(random() % 3000);
                for (uint8_t& byte : pixels)
                    byte = uint8_t(random());
            }
            // Whole streams first, then either stream cut short.
            if (trial % 3 == 1)
                bits.resize(random() % (bits.size() + 1));
            // In trials 1 mod 3 the code stream is cut and in trials 2 mod 3 the pixel stream.
            if (trial % 3 == 2)
                pixels.resize(random() % (pixels.size() + 1));
            // In trial 5 the output is one byte short of whole pixels, so the last pixel is
            // partial.
            const size_t size = size_t(source.width) * source.height * 3 - (trial == 5 ? 1 : 0);
            std::vector<uint8_t> fast(size, 0xEE), plain(size, 0xEE);
            PictureError fast_error = edt_unpack(bits, pixels, source.width, fast);
            PictureError plain_error = edt_unpack_plain(bits, pixels, source.width, plain);
            ASSERT_EQ(fast_error, plain_error) << source.name << " trial " << trial;
            ASSERT_EQ(fast, plain) << source.name << " trial " << trial;
        }
    }
}

}  // namespace
}  // namespace r72
