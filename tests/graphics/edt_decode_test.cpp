#include <gtest/gtest.h>

#include <cstring>

#include "graphics/edt_decode.h"
#include "graphics/edt_encode.h"
#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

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
    switch (change) {
    case 0: w.bit(0); break;
    case -1: w.bits(0b100, 3); break;
    case 1: w.bits(0b101, 3); break;
    case -2: w.bits(0b110, 3); break;
    case 2: w.bits(0b111, 3); break;
    }
}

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
    put_u32(&bad[22], 0xFFFFFFF0u);  // extra block past the end
    EXPECT_EQ(edt_decode(bad, decoded), PictureError::bad_header);
    bad = file;
    bad.resize(bad.size() - 3);
    EXPECT_EQ(edt_decode(bad, decoded), PictureError::data_ends_early);
}

}  // namespace
}  // namespace r72
