/*
 * Round-trips pictures through png_write and png_read and checks the conversions from PngPicture.
 * Paletted pictures keep their indices, palette and transparent index, and true colour decodes
 * back to the same BGR layout. When RGBA is quantised to 8 bits, both fully transparent pixels and
 * the key colour map to the transparent index. Companion images are the inverse of alpha, and
 * bytes that are not a PNG are refused with an error message.
 */
#include <gtest/gtest.h>

#include "graphics/picture_png.h"
#include "graphics/picture_quantise.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

TEST(PicturePng, PalettedImageKeepsPaletteIndicesAndTransparency)
{
    PictureImage image = test::paletted(13, 7, 16);
    image.transparent_index = 2;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(png_write(image, file, error)) << error;
    PngPicture png;
    ASSERT_TRUE(png_read(file, png, error)) << error;
    ASSERT_TRUE(png.paletted);
    PictureImage back;
    // No key colour is given, so the transparent index must come from the PNG itself.
    ASSERT_TRUE(picture_from_png_8bit(png, std::nullopt, back, error));
    EXPECT_TRUE(test::same_pixels(image, back));
    EXPECT_EQ(back.transparent_index, 2);
    // 16 palette entries at 4 bytes each.
    for (int i = 0; i < 16 * 4; ++i)
        EXPECT_EQ(back.palette[i], image.palette[i]) << i;
}

TEST(PicturePng, TrueColourRoundTripsAndDecodesToThePageLayout)
{
    PictureImage image = test::photo_like(11, 5);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(png_write(image, file, error));
    PictureImage decoded;
    ASSERT_TRUE(png_decode_bgr(file, decoded, error));
    EXPECT_TRUE(test::same_pixels(image, decoded));
    PngPicture png;
    ASSERT_TRUE(png_read(file, png, error));
    EXPECT_TRUE(test::same_pixels(picture_from_png_24bit(png), image));
}

TEST(PicturePng, QuantisedPictureMarksTransparentPixels)
{
    PngPicture png;
    png.width = 4;
    png.height = 1;
    // Four RGBA pixels: opaque red, opaque green, fully transparent black and opaque 9, 9, 9.
    png.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 9, 9, 9, 255};
    PictureImage image;
    std::string error;
    // The key 9, 9, 9 matches pixel 3, and pixel 2 has alpha 0, so both must land on the
    // transparent index.
    ASSERT_TRUE(picture_from_png_8bit(png, std::array<uint8_t, 3>{9, 9, 9}, image, error)) << error;
    ASSERT_GE(image.transparent_index, 0);
    EXPECT_EQ(image.row(0)[2], image.transparent_index);
    EXPECT_EQ(image.row(0)[3], image.transparent_index);
    EXPECT_NE(image.row(0)[0], image.transparent_index);
    // RGBA red comes out in BGR order as {0, 0, 255}.
    EXPECT_EQ(image.colour_at(0, 0), (std::array<uint8_t, 3>{0, 0, 255}));
}

TEST(PicturePng, CompanionIsTheInverseOfAlpha)
{
    PngPicture png;
    png.width = 3;
    png.height = 1;
    png.rgba = {1, 1, 1, 255, 1, 1, 1, 0, 1, 1, 1, 100};
    PictureImage companion = picture_companion_from_alpha(png);
    EXPECT_EQ(companion.depth, 8);
    EXPECT_EQ(companion.row(0)[0], 0);
    EXPECT_EQ(companion.row(0)[1], 255);
    // Each value is 255 minus alpha: 255 gives 0, 0 gives 255 and 100 gives 155.
    EXPECT_EQ(companion.row(0)[2], 155);
}

TEST(PicturePng, GarbageIsRefused)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    PngPicture png;
    std::string error;
    EXPECT_FALSE(png_read(bytes, png, error));
    // A failed read must fill error.
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace r72
