/*
 * Checks bmp_write and bmp_read: a picture whose rows need padding is written to a temporary file
 * and read back byte for byte. Files that are too short, or whose header has no pixel data after
 * it, are refused with an error.
 */
#include "host/bmp_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace r72;

TEST(BmpFile, WritesAndReadsBackAnOddWidthPicture)
{
    // Width 3 gives 9 pixel bytes per row. BMP rows are padded to four bytes, so the later size
    // check expects the 54 header bytes plus stride times height.
    const int width = 3, height = 2, stride = frame_stride(width);
    std::vector<uint8_t> pixels(stride * height, 0);
    for (int i = 0; i < width * 3; ++i) {
        pixels[i] = static_cast<uint8_t>(i + 1);
        pixels[stride + i] = static_cast<uint8_t>(100 + i);
    }
    const auto path = std::filesystem::temp_directory_path() / "r72_bmp_test.bmp";
    std::string error;
    ASSERT_TRUE(bmp_write(path, {pixels.data(), width, height, stride}, error)) << error;

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(data.size(), 54u + stride * height);
    BmpImage image;
    ASSERT_TRUE(bmp_read(data, image, error)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.pixels, pixels);
    std::filesystem::remove(path);
}

TEST(BmpFile, DamagedFilesAreRefused)
{
    BmpImage image;
    std::string error;
    EXPECT_FALSE(bmp_read({'B', 'M'}, image, error));
    // This is a 54-byte header with a 40-byte info header, 10 by 10 pixels at 24 bits and pixels
    // said to start at byte 54, but the data ends there.
    std::vector<uint8_t> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    header[14] = 40;
    header[18] = 10;  // width 10
    header[22] = 10;  // height 10
    header[28] = 24;
    header[10] = 54;
    EXPECT_FALSE(bmp_read(header, image, error));  // no pixels
    EXPECT_NE(error.find("truncated"), std::string::npos);
}
