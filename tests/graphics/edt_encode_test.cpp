/*
 * Checks the EDT encoder by decoding its output. Photo-like pictures of odd and even sizes and a
 * picture made only of bytes near the 2..253 delta clamp must come back exactly. A difference file
 * encoded against a base must, once applied over that base, give the changed picture back; a key
 * equal to a changed pixel and a 64-character base name are refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/edt_decode.h"
#include "graphics/edt_encode.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

TEST(EdtEncode, RoundTripsExactly)
{
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 7}, {2, 3}, {3, 5}, {5, 9}, {64, 48}, {131, 17}};
    for (auto [width, height] : sizes) {
        PictureImage image = test::photo_like(width, height, unsigned(width * 31 + height));
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(edt_encode(image, file, error)) << error;
        PictureImage decoded;
        ASSERT_EQ(edt_decode(file, decoded), PictureError::none) << width << "x" << height;
        EXPECT_TRUE(test::same_pixels(image, decoded)) << width << "x" << height;
    }
}

TEST(EdtEncode, ExtremeBytesSurviveTheDeltaClamp)
{
    PictureImage image;
    image.reset(6, 6, 24);
    // 0, 1, 254 and 255 lie outside the 2..253 range that delta references are clamped to.
    const uint8_t values[] = {0, 1, 2, 253, 254, 255};
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 18; ++x)
            image.row(y)[x] = values[(x + y) % 6];
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(edt_encode(image, file, error));
    PictureImage decoded;
    ASSERT_EQ(edt_decode(file, decoded), PictureError::none);
    EXPECT_TRUE(test::same_pixels(image, decoded));
}

TEST(EdtEncode, DifferenceOverItsBaseGivesThePictureBack)
{
    PictureImage base = test::photo_like(40, 30, 5);
    PictureImage changed = base;
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 5; x < 25; ++x)
            std::memset(changed.row(y) + x * 3, 0x55 + x, 3);
    std::vector<uint8_t> file;
    std::string error;
    // With no key given the encoder picks one, and the key read back from the header is what apply
    // needs.
    ASSERT_TRUE(edt_encode_difference(changed, base, "BG01", std::nullopt, file, error)) << error;
    EdtHeader header;
    ASSERT_EQ(edt_read_header(file, header), PictureError::none);
    PictureImage difference;
    ASSERT_EQ(edt_decode(file, difference), PictureError::none);
    PictureImage shown = base;
    edt_apply_difference(shown, difference, header.key);
    EXPECT_TRUE(test::same_pixels(shown, changed));
}

TEST(EdtEncode, GivenKeyUsedByAChangedPixelIsRefused)
{
    PictureImage base;
    base.reset(2, 1, 24);
    PictureImage changed = base;
    changed.row(0)[0] = 9;
    std::vector<uint8_t> file;
    std::string error;
    // Changed pixel 0 is 9, 0, 0, which equals the given key, so the file is refused; key 0, 0, 0
    // is accepted though unchanged pixel 1 is 0, 0, 0, since only changed pixels must avoid the
    // key.
    EXPECT_FALSE(edt_encode_difference(changed, base, "B", std::array<uint8_t, 3>{9, 0, 0}, file, error));
    EXPECT_FALSE(edt_encode_difference(changed, base, std::string(64, 'n'), std::nullopt, file, error));
    EXPECT_TRUE(edt_encode_difference(changed, base, "B", std::array<uint8_t, 3>{0, 0, 0}, file, error));
}

}  // namespace
}  // namespace r72
