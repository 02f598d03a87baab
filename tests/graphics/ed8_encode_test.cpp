/*
 * Checks the ED8 encoder by decoding what it writes. Paletted pictures from 1 x 1 to 64 x 48 must
 * come back with the same pixels, palette and palette count; the chunked form chosen by
 * ed8_encode's second argument must decode across chunks and report a cut-short file; a freshly
 * reset 640 x 480 picture must stay under 16 data bytes; a transparency index must be written as
 * mode 1 with a four-byte extra block; 24-bit or 40000-wide pictures are refused.
 */
#include <gtest/gtest.h>

#include "graphics/ed8_decode.h"
#include "graphics/ed8_encode.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

TEST(Ed8Encode, RoundTripsExactlyAtAnyWidth)
{
    struct Case {
        int32_t width, height, colours;
    };
    // Colour counts run up to 256, and palette_count must equal the count asked for.
    const Case cases[] = {{1, 1, 2}, {1, 9, 3}, {2, 5, 4}, {3, 7, 16}, {5, 5, 200}, {64, 48, 16}, {17, 33, 256}};
    for (const Case& c : cases) {
        PictureImage image = test::paletted(c.width, c.height, c.colours);
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(ed8_encode(image, false, file, error)) << error;
        PictureImage decoded;
        ASSERT_EQ(ed8_decode(file, decoded), PictureError::none) << c.width << "x" << c.height;
        EXPECT_TRUE(test::same_pixels(image, decoded)) << c.width << "x" << c.height;
        EXPECT_EQ(decoded.palette, image.palette);
        EXPECT_EQ(decoded.palette_count, c.colours);
    }
}

TEST(Ed8Encode, CxChunksRoundTripAcrossSeveralChunks)
{
    PictureImage image = test::paletted(300, 250, 64);  // 75,000 bytes: two chunks
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(ed8_encode(image, true, file, error)) << error;
    Ed8Header header;
    ASSERT_EQ(ed8_read_header(file, header), PictureError::none);
    // With chunks asked for, the compression field must differ from the plain bit stream.
    EXPECT_NE(header.compression, ed8_bit_stream);
    PictureImage decoded;
    ASSERT_EQ(ed8_decode(file, decoded), PictureError::none);
    EXPECT_TRUE(test::same_pixels(image, decoded));

    // Losing the last 100 bytes must give data_ends_early, not a wrong picture.
    file.resize(file.size() - 100);  // the last chunk cut short
    EXPECT_EQ(ed8_decode(file, decoded), PictureError::data_ends_early);
}

TEST(Ed8Encode, FlatPictureCompressesToAFewWords)
{
    PictureImage image;
    image.reset(640, 480, 8);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(ed8_encode(image, false, file, error));
    Ed8Header header;
    ASSERT_EQ(ed8_read_header(file, header), PictureError::none);
    EXPECT_LT(header.data_length, 16u);
    PictureImage decoded;
    ASSERT_EQ(ed8_decode(file, decoded), PictureError::none);
    EXPECT_TRUE(test::same_pixels(image, decoded));
}

TEST(Ed8Encode, KeepsTheTransparencyIndex)
{
    PictureImage image = test::paletted(8, 8);
    image.transparent_index = 3;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(ed8_encode(image, false, file, error));
    Ed8Header header;
    ASSERT_EQ(ed8_read_header(file, header), PictureError::none);
    EXPECT_EQ(header.transparency_mode, 1);
    EXPECT_EQ(header.extra, (std::vector<uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(header.transparent_index, 3);
}

TEST(Ed8Encode, RefusesWhatAnEd8CannotHold)
{
    std::vector<uint8_t> file;
    std::string error;
    PictureImage image;
    image.reset(4, 4, 24);
    EXPECT_FALSE(ed8_encode(image, false, file, error));
    image.reset(40000, 1, 8);
    // Width 40000 is beyond the 32767 that a signed 16-bit width field can hold.
    EXPECT_FALSE(ed8_encode(image, false, file, error));
}

}  // namespace
}  // namespace r72
