/*
 * Encodes a four-block picture with test::make_jpeg and checks what jpeg_decode and JpegDecoder
 * return. Colours must come back in blue, green, red byte order within a small tolerance, and a
 * grayscale file must come back as three equal channels. Damaged input must give decoder_error
 * with a message, and lines must be read or skipped one at a time after open and start.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/jpeg_decode.h"
#include "picture_jpeg_maker.h"

namespace r72 {
namespace {

PictureImage blocks()
{
    // Four flat 16x16 blocks: red, green, blue, grey (blue, green, red order).
    PictureImage image;
    image.reset(32, 32, 24);
    const uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {128, 128, 128}};
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // The block number is (y / 16) * 2 + x / 16, so (20, 4) falls in block 1, the green
            // one.
            const uint8_t* c = colours[(y / 16) * 2 + x / 16];
            std::copy(c, c + 3, image.row(y) + x * 3);
        }
    return image;
}

// JPEG is lossy, so each channel may differ by up to 8.
bool near(const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > 8)
            return false;
    return true;
}

TEST(JpegDecode, ComesOutBlueGreenRed)
{
    PictureImage original = blocks();
    PictureImage decoded;
    ASSERT_EQ(jpeg_decode(test::make_jpeg(original), decoded), PictureError::none);
    ASSERT_EQ(decoded.width, 32);
    ASSERT_EQ(decoded.height, 32);
    // One point in each block, four pixels or more from any block edge.
    for (auto [x, y] : {std::pair{4, 4}, {20, 4}, {4, 20}, {20, 20}})
        EXPECT_TRUE(near(decoded.row(y) + x * 3, original.row(y) + x * 3)) << x << "," << y;
}

TEST(JpegDecode, GrayscaleComesOutGrey)
{
    PictureImage decoded;
    ASSERT_EQ(jpeg_decode(test::make_jpeg(blocks(), true), decoded), PictureError::none);
    const uint8_t* green_block = decoded.row(4) + 20 * 3;  // green 255 became grey 255
    EXPECT_GT(green_block[0], 245);
    EXPECT_EQ(green_block[0], green_block[1]);
    EXPECT_EQ(green_block[1], green_block[2]);
}

TEST(JpegDecode, DamagedFilesAreAClearError)
{
    std::vector<uint8_t> file = test::make_jpeg(blocks());
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {0xFF, 0xD8},
        {file.begin(), file.begin() + 20},
        {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
    };
    for (const auto& bytes : damaged) {
        PictureImage decoded;
        std::string message;
        EXPECT_EQ(jpeg_decode(bytes, decoded, &message), PictureError::decoder_error) << bytes.size();
        EXPECT_FALSE(message.empty());
    }
}

TEST(JpegDecode, DecoderGivesLinesOneByOne)
{
    std::vector<uint8_t> file = test::make_jpeg(blocks());
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.open(file));
    EXPECT_EQ(decoder.width(), 32);
    ASSERT_TRUE(decoder.start());
    std::vector<uint8_t> line(32 * 3);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(decoder.skip_line());
    ASSERT_TRUE(decoder.read_line(line.data()));
    // Skipped lines count too: 20 skips and one read give 21, and the line read is row 20, in the
    // lower half.
    EXPECT_EQ(decoder.lines_read(), 21);
    EXPECT_GT(line[2 * 3 + 0], 240);  // blue block at the lower left
}

}  // namespace
}  // namespace r72
