/*
 * Tests the ED8 paletted decoder with hand-built files and hand-written bit streams. make_ed8 lays
 * the header fields out at fixed offsets before the palette, extra and data blocks; literal and
 * index_code write the same codes the decoder reads. ed8_unpack_bits is checked on runs,
 * row-relative offsets, damaged streams and outputs shorter than a run, and ed8_decode on pitch
 * padding, palette, transparency and header refusal. A seeded random comparison requires the fast
 * unpacker to match ed8_unpack_bits_plain byte for byte and in its error on encoder output, random
 * codes and random bytes, whole and cut short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/ed8_decode.h"
#include "graphics/ed8_encode.h"
#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

// The defaults describe a 4 x 1 bit-stream picture with two three-byte palette entries and no
// extra block.
struct Ed8Fields {
    int16_t width = 4;
    int16_t height = 1;
    uint16_t compression = ed8_bit_stream;
    uint16_t mode = 0;
    std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60};  // two entries
    std::vector<uint8_t> extra;
    std::vector<uint8_t> data;
    int64_t data_length = -1;  // -1: the data's size
};

// Magic first, then compression at 10, mode 12, width 14, height 16, palette count 18, extra size
// 20 and data length 22; width and height go out as 16-bit, so -5 is written as 65531.
std::vector<uint8_t> make_ed8(const Ed8Fields& f)
{
    std::vector<uint8_t> file(ed8_header_size);
    std::memcpy(file.data(), ed8_magic.data(), ed8_magic.size());
    put_u16(&file[10], f.compression);
    put_u16(&file[12], f.mode);
    put_u16(&file[14], uint16_t(f.width));
    put_u16(&file[16], uint16_t(f.height));
    // The count is palette bytes over three: the default six bytes give 2.
    put_u16(&file[18], uint16_t(f.palette.size() / 3));
    put_u16(&file[20], uint16_t(f.extra.size()));
    put_u32(&file[22], uint32_t(f.data_length >= 0 ? f.data_length : int64_t(f.data.size())));
    file.insert(file.end(), f.palette.begin(), f.palette.end());
    file.insert(file.end(), f.extra.begin(), f.extra.end());
    file.insert(file.end(), f.data.begin(), f.data.end());
    return file;
}

// Writers for hand-made bit streams.
void literal(PictureBitWriter& w, uint8_t value) { w.bits(value, 8); }
// Prefix code: 0 and 1 take two bits (0x), 2 to 5 four bits (10xx), 6 to 13 five bits (11xxx);
// index 13 is 0b11000 | 7 = 11111.
void index_code(PictureBitWriter& w, uint32_t index)
{
    if (index < 2)
        w.bits(index, 2);
    else if (index < 6)
        w.bits(0b1000 | (index - 2), 4);
    else
        w.bits(0b11000 | (index - 6), 5);
}

// The output is pre-filled with 0xEE so bytes the decoder leaves alone stand out, and it is
// returned whatever the error.
std::vector<uint8_t> unpack(std::vector<uint8_t> stream, int32_t width, size_t size, PictureError* error = nullptr)
{
    std::vector<uint8_t> out(size, 0xEE);
    PictureError result = ed8_unpack_bits(stream, width, out);
    if (error)
        *error = result;
    return out;
}

// The stream opens with a literal that takes no flag bit; a copy of the byte just written repeats
// it, so 1 literal plus 5 copied bytes fill width 6.
TEST(Ed8Decode, CopyRunWithIndexZeroRepeatsTheLiteral)
{
    PictureBitWriter w;
    literal(w, 7);
    w.bit(0);           // a run
    index_code(w, 0);   // one back
    w.length_code(4);   // 4 + 1 = 5 bytes
    PictureError error;
    EXPECT_EQ(unpack(w.finish(), 6, 6, &error), (std::vector<uint8_t>{7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(error, PictureError::none);
}

// After a run the next index code follows with no flag bit; only repeating the previous index ends
// the run, and the literal after it also has no flag.
TEST(Ed8Decode, SameIndexEndsTheRunAndALiteralFollowsWithoutFlag)
{
    PictureBitWriter v;
    literal(v, 1);
    v.bit(1);
    literal(v, 2);      // 1 2
    v.bit(0);
    index_code(v, 2);   // two back, length code 0 + 2 = 2 bytes: 1 2
    v.length_code(0);
    index_code(v, 0);   // a different index: another run, one back, 1 byte: 2
    v.length_code(0);
    index_code(v, 0);   // the same index: the run ends, literal 9 follows
    literal(v, 9);
    v.bit(1);
    literal(v, 5);
    EXPECT_EQ(unpack(v.finish(), 100, 7), (std::vector<uint8_t>{1, 2, 1, 2, 2, 9, 5}));
}

// Offset index 1 is the width back, so output bytes 3, 4 and 5 copy bytes 0, 1 and 2.
TEST(Ed8Decode, NeighbourOffsetsFollowTheWidth)
{
    // Width 3: index 1 copies from one row up.
    PictureBitWriter w;
    literal(w, 1);
    w.bit(1);
    literal(w, 2);
    w.bit(1);
    literal(w, 3);
    w.bit(0);
    index_code(w, 1);
    w.length_code(2);  // three bytes from one row up
    EXPECT_EQ(unpack(w.finish(), 3, 6), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
}

// One damaged stream: a name for failure messages, its writer and the error it must give.
struct BadStream {
    const char* name;
    void (*write)(PictureBitWriter&);
    PictureError error;
};

// Every case opens with literal 1, so out[0] being 1 shows the decoder had written the first byte
// before it stopped on the fault.
TEST(Ed8Decode, DamagedStreamsStopWithoutReadingOrWritingOutside)
{
    const BadStream cases[] = {
        {"index 14", [](PictureBitWriter& w) { literal(w, 1); w.bit(0); w.bits(0b11000 | 0b111, 5); w.bits(0, 8); },
         PictureError::bad_data},
        {"reference before the start",
         [](PictureBitWriter& w) { literal(w, 1); w.bit(0); index_code(w, 13); w.length_code(0); },
         PictureError::bad_data},
        {"23 one-bits in a length code",
         [](PictureBitWriter& w) { literal(w, 1); w.bit(0); index_code(w, 0); w.bits(0x7FFFFF, 23); w.bits(0, 8); },
         PictureError::bad_data},
        {"stream ends early", [](PictureBitWriter& w) { literal(w, 1); w.bit(1); literal(w, 2); },
         PictureError::data_ends_early},
    };
    for (const BadStream& c : cases) {
        PictureBitWriter w;
        c.write(w);
        std::vector<uint8_t> stream = w.finish();
        // Offset -3w-1 with width 4 is 13 back: one byte cannot reach.
        std::vector<uint8_t> out(64, 0);
        EXPECT_EQ(ed8_unpack_bits(stream, 4, out), c.error) << c.name;
        EXPECT_EQ(out[0], 1) << c.name;
    }
}

// Length code 1000 asks for far more than the three bytes left after the literal; the run is cut
// at the end of the output and no error is reported.
TEST(Ed8Decode, RunPastTheEndStopsAtTheEndOfTheOutput)
{
    PictureBitWriter w;
    literal(w, 4);
    w.bit(0);
    index_code(w, 0);
    w.length_code(1000);
    PictureError error;
    EXPECT_EQ(unpack(w.finish(), 4, 4, &error), (std::vector<uint8_t>{4, 4, 4, 4}));
    EXPECT_EQ(error, PictureError::none);
}

// A flag bit of 1 comes before each literal but the first.
TEST(Ed8Decode, WidthThreeIsSpreadToPitchFourWithZeroPads)
{
    PictureBitWriter w;
    for (uint8_t v : {1, 2, 3, 4, 5, 6}) {
        if (v != 1)
            w.bit(1);
        literal(w, v);
    }
    Ed8Fields f;
    f.width = 3;
    f.height = 2;
    f.data = w.finish();
    PictureImage image;
    ASSERT_EQ(ed8_decode(make_ed8(f), image), PictureError::none);
    EXPECT_EQ(image.pitch, 4);
    // Each width-3 row is padded with a zero to pitch 4.
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
    // The decoded palette holds four bytes per entry, so entry 1 starts at index 4 and index 8 is
    // entry 2, past the two entries in the file.
    EXPECT_EQ(image.palette[4], 40);  // entry 1: blue 40, green 50, red 60
    EXPECT_EQ(image.palette[6], 60);
    EXPECT_EQ(image.palette[8], 0);   // entries past the file's count are 0
}

// Mode 1 with a four-byte extra block gives the transparent index from the block's first byte;
// otherwise the index is -1.
TEST(Ed8Decode, TransparencyIndexNeedsAFourByteExtraBlock)
{
    PictureBitWriter w;
    literal(w, 0);
    Ed8Fields f;
    f.width = 1;
    f.mode = 1;
    f.data = w.finish();
    f.extra = {5, 0, 0, 0};
    PictureImage image;
    ASSERT_EQ(ed8_decode(make_ed8(f), image), PictureError::none);
    EXPECT_EQ(image.transparent_index, 5);

    f.extra = {5, 0};  // two bytes: drawn opaque whatever the mode says
    ASSERT_EQ(ed8_decode(make_ed8(f), image), PictureError::none);
    EXPECT_EQ(image.transparent_index, -1);
}

TEST(Ed8Decode, BadHeadersAreRefused)
{
    Ed8Fields f;
    std::vector<uint8_t> file = make_ed8(f);
    PictureImage image;
    // Byte 3 lies inside the magic.
    file[3] = 'x';
    EXPECT_EQ(ed8_decode(file, image), PictureError::bad_magic);

    f.width = 0;
    EXPECT_EQ(ed8_decode(make_ed8(f), image), PictureError::bad_header);
    f.width = -5;
    EXPECT_EQ(ed8_decode(make_ed8(f), image), PictureError::bad_header);

    f = Ed8Fields{};
    file = make_ed8(f);
    // Only 2 of the 6 palette bytes remain.
    file.resize(ed8_header_size + 2);  // palette cut short
    EXPECT_EQ(ed8_decode(file, image), PictureError::bad_header);
}

// The header claims 1000 data bytes but the file holds only the short stream; its literal plus
// three run bytes still fill all 4 pixels, and the decoder reports data_ends_early anyway.
TEST(Ed8Decode, DataLengthPastTheFileKeepsWhatIsThere)
{
    PictureBitWriter w;
    literal(w, 3);
    w.bit(0);
    index_code(w, 0);
    w.length_code(2);
    Ed8Fields f;
    f.width = 4;
    f.data = w.finish();
    f.data_length = 1000;
    PictureImage image;
    EXPECT_EQ(ed8_decode(make_ed8(f), image), PictureError::data_ends_early);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{3, 3, 3, 3}));
}

// Streams of well-formed codes in random order: literals, copy runs with
// every index, short and long lengths, and now and then a length code with
// more one-bits than any encoder writes.
std::vector<uint8_t> random_codes(std::mt19937& random, int count)
{
    PictureBitWriter w;
    literal(w, uint8_t(random()));
    for (int i = 0; i < count; ++i) {
        if (random() % 2) {
            w.bit(1);
            literal(w, uint8_t(random()));
            continue;
        }
        w.bit(0);
        // One to three runs in a row, each with its own index code.
        int runs = 1 + int(random() % 3);
        uint32_t index = random() % 14;
        for (int r = 0; r < runs; ++r) {
            index_code(w, index);
            // About one run in 200 gets 23 one-bits where a length code is due.
            if (random() % 200 == 0)
                w.bits((1u << 23) - 1, 23);
            else if (random() % 40 == 0)
                w.length_code(picture_length_code_max);
            else
                w.length_code(random() % 3 == 0 ? random() % 40 : random() % 6);
            uint32_t next = random() % 14;
            // A middle run takes a new index only when it differs from the current one.
            index = r + 1 < runs && next != index ? next : index;
        }
        index_code(w, index);  // the same index ends the run
        literal(w, uint8_t(random()));
    }
    return w.finish();
}

// Flat areas and stripes: long runs from the left and from the rows above.
std::vector<uint8_t> flat_indices(int32_t width, int32_t height)
{
    // Left half: a value that changes every 4 rows, for runs from above; right half: 0 and 7
    // alternating by column, plus 100 for columns 18 to 26.
    std::vector<uint8_t> indices(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            indices[size_t(y) * width + x] = uint8_t(x < width / 2 ? y / 4 * 30 : (x & 1) * 7 + (x / 9 == 2 ? 100 : 0));
    return indices;
}

TEST(Ed8Decode, FastDecoderEqualsThePlainOne)
{
    struct Source {
        const char* name;
        int32_t width;
        int32_t height;
        int kind;  // 0 paletted picture, 1 flat areas, 2 random codes, 3 random bytes
    };
    const Source sources[] = {
        {"picture 1 wide", 1, 60, 0},   {"picture 2 wide", 2, 40, 0},  {"picture 37 x 23", 37, 23, 0},
        {"picture 64 x 16", 64, 16, 0}, {"flat 3 wide", 3, 50, 1},     {"flat 61 x 20", 61, 20, 1},
        {"flat 200 x 9", 200, 9, 1},    {"codes 1 wide", 1, 900, 2},   {"codes 5 wide", 5, 300, 2},
        {"codes 40 wide", 40, 80, 2},   {"bytes 2 wide", 2, 300, 3},   {"bytes 33 wide", 33, 60, 3},
    };
    std::mt19937 random(8);
    for (const Source& source : sources) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<uint8_t> stream;
            if (source.kind == 0) {
                // The colour count grows with the trial: 2, 14, 26 and so on.
                PictureImage image = test::paletted(source.width, source.height, 2 + trial * 12, unsigned(trial));
                std::vector<uint8_t> indices;
                for (int32_t y = 0; y < image.height; ++y)
                    indices.insert(indices.end(), image.row(y), image.row(y) + image.width);
                stream = ed8_pack_bits(indices, image.width);
            } else if (source.kind == 1) {
                stream = ed8_pack_bits(flat_indices(source.width, source.height), source.width);
            } else if (source.kind == 2) {
                stream = random_codes(random, 600);
            } else {
                stream.resize(random() % 2000);
                for (uint8_t& byte : stream)
                    byte = uint8_t(random());
            }
            // Whole streams first, then streams cut short.
            if (trial % 2 == 1)
                stream.resize(random() % (stream.size() + 1));
            // In trial 4 the output is one byte short of width times height, so the last row ends
            // mid-row.
            const size_t size = size_t(source.width) * source.height - (trial == 4 ? 1 : 0);
            std::vector<uint8_t> fast(size, 0xEE), plain(size, 0xEE);
            PictureError fast_error = ed8_unpack_bits(stream, source.width, fast);
            PictureError plain_error = ed8_unpack_bits_plain(stream, source.width, plain);
            // Errors and every byte, including untouched 0xEE fill, must match.
            ASSERT_EQ(fast_error, plain_error) << source.name << " trial " << trial;
            ASSERT_EQ(fast, plain) << source.name << " trial " << trial;
        }
    }
}

}  // namespace
}  // namespace r72
