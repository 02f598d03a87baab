/*
 * Tests the blit functions that copy a decoded picture onto a PixelTarget. ed8_blit is checked on
 * 8-bit and 24-bit pages, with a transparent palette index and with clipping at every edge.
 * ed8_blit_anti is checked for clearing an anti page, edt_blit for its optional colour key, and
 * jpeg_blit for placing decoded lines on the right rows and stopping early. Each test fills a Page
 * with a known byte, blits, and then checks chosen pixels and the returned PictureRect, which
 * covers only the part that landed on the target.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/jpeg_decode.h"
#include "graphics/picture_blit.h"
#include "picture_jpeg_maker.h"
#include "picture_test_images.h"

namespace r72 {
namespace {

// A page-like pixel store.
struct Page {
    PictureImage memory;
    Page(int32_t width, int32_t height, bool is8bit) { memory.reset(width, height, is8bit ? 8 : 24); }
    // Describes the page's own pixel store to the blit functions, marked as 8-bit when the depth
    // is 8.
    PixelTarget target() { return {memory.pixels.data(), memory.width, memory.height, memory.pitch, memory.depth == 8}; }
};

PictureImage two_by_two()
{
    PictureImage image;
    image.reset(2, 2, 8);
    image.palette_count = 4;
    for (int i = 0; i < 4; ++i)
        image.palette[i * 4 + 2] = uint8_t(100 + i);  // red 100..103
    image.row(0)[0] = 0;
    image.row(0)[1] = 1;
    image.row(1)[0] = 2;
    image.row(1)[1] = 3;
    return image;
}

TEST(PictureBlit, Ed8OntoBothDepthsWithTransparencyAndNegativeOffsets)
{
    PictureImage image = two_by_two();
    image.transparent_index = 3;
    Page page8(4, 4, true);
    std::memset(page8.memory.pixels.data(), 9, page8.memory.pixels.size());
    // At (-1, -1) only picture pixel (1, 1) lands on the page, at (0, 0), so the drawn rect is 1 x
    // 1; that pixel has index 3, so the page keeps its 9.
    PictureRect drawn = ed8_blit(image, page8.target(), -1, -1);
    EXPECT_EQ(drawn.w, 1);
    EXPECT_EQ(drawn.h, 1);
    EXPECT_EQ(page8.memory.row(0)[0], 9);  // index 3 is transparent
    ed8_blit(image, page8.target(), 2, 2);
    // On an 8-bit page the palette index itself is written, so picture pixel (0, 0) with index 0
    // puts 0 at (2, 2).
    EXPECT_EQ(page8.memory.row(2)[2], 0);
    EXPECT_EQ(page8.memory.row(3)[2], 2);
    EXPECT_EQ(page8.memory.row(3)[3], 9);

    Page page24(4, 4, false);
    ed8_blit(image, page24.target(), 0, 0);
    // On a 24-bit page pixel 1 starts at byte 3 and red is its byte 2, so palette entry 1 gives
    // red 101.
    EXPECT_EQ(page24.memory.row(0)[3 + 2], 101);  // index 1 through the palette
    // Picture pixel (1, 1) holds index 3, so the page byte keeps the zero it was reset with.
    EXPECT_EQ(page24.memory.row(1)[3 + 2], 0);    // transparent: left alone
}

TEST(PictureBlit, PictureOutsideTheTargetDrawsNothing)
{
    Page page(4, 4, true);
    // At x = 4 the picture starts past the right edge; at x = -2 its two columns end before column
    // 0. Both give an empty rect, and the count of 16 zeros shows nothing was written.
    EXPECT_TRUE(ed8_blit(two_by_two(), page.target(), 4, 0).empty());
    EXPECT_TRUE(ed8_blit(two_by_two(), page.target(), -2, 0).empty());
    EXPECT_EQ(std::count(page.memory.pixels.begin(), page.memory.pixels.end(), 0), 16);
}

TEST(PictureBlit, AntiPageIsClearedUnderDrawnPixelsOnly)
{
    PictureImage image = two_by_two();
    image.transparent_index = 0;
    Page anti(3, 3, true);
    std::memset(anti.memory.pixels.data(), 200, anti.memory.pixels.size());
    ed8_blit_anti(image, anti.target(), 1, 1);
    // Picture pixel (0, 0) has the transparent index 0 and lands at (1, 1), so the anti page keeps
    // its 200 there.
    EXPECT_EQ(anti.memory.row(1)[1], 200);  // under the transparent index
    EXPECT_EQ(anti.memory.row(1)[2], 0);
    EXPECT_EQ(anti.memory.row(2)[1], 0);
    EXPECT_EQ(anti.memory.row(0)[0], 200);

    Page anti24(3, 3, false);
    ed8_blit_anti(image, anti24.target(), 0, 0);
    EXPECT_EQ(std::count(anti24.memory.pixels.begin(), anti24.memory.pixels.end(), 0),
              long(anti24.memory.pixels.size()));
}

TEST(PictureBlit, EdtWithKeyAndNotOnto8Bit)
{
    PictureImage image;
    image.reset(2, 1, 24);
    const std::array<uint8_t, 3> key = {1, 2, 3};
    std::memcpy(image.row(0), key.data(), 3);
    std::memset(image.row(0) + 3, 50, 3);
    Page page(2, 1, false);
    std::memset(page.memory.pixels.data(), 7, page.memory.pixels.size());
    // Pixel 0 equals the key and is skipped, leaving the 7; pixel 1 (all 50) is copied.
    edt_blit(image, page.target(), 0, 0, &key);
    EXPECT_EQ(page.memory.row(0)[0], 7);
    EXPECT_EQ(page.memory.row(0)[3], 50);

    Page page8(2, 1, true);
    // A 24-bit picture onto an 8-bit target is refused: the rect is empty and the page stays zero.
    EXPECT_TRUE(edt_blit(image, page8.target(), 0, 0).empty());
    EXPECT_EQ(page8.memory.row(0)[0], 0);
}

// Each line of the picture has its own grey level, so rows can be told apart.
PictureImage striped(int32_t height)
{
    PictureImage image;
    image.reset(16, height, 24);
    for (int32_t y = 0; y < height; ++y)
        std::memset(image.row(y), (y * 8) % 256, 16 * 3);
    return image;
}

TEST(PictureBlit, JpegLinesLandOnTheirRows)
{
    std::vector<uint8_t> file = test::make_jpeg(striped(32));
    struct Case {
        int32_t y;
        int32_t target_row;
        int32_t picture_line;
    };
    for (Case c : {Case{50, 50, 0}, Case{-10, 0, 10}}) {
        Page page(16, 480, false);
        JpegDecoder decoder;
        ASSERT_TRUE(decoder.open(file));
        ASSERT_TRUE(decoder.start());
        PictureRect drawn = jpeg_blit(decoder, page.target(), 0, c.y);
        EXPECT_EQ(drawn.y, c.target_row);
        // A tolerance of 6 allows for JPEG loss on a flat grey line.
        EXPECT_NEAR(page.memory.row(c.target_row)[0], c.picture_line * 8, 6) << c.y;
        if (c.y < 0) {
            EXPECT_EQ(drawn.h, 22);
        }
    }
}

TEST(PictureBlit, JpegStopsAfterTheLastVisibleLine)
{
    std::vector<uint8_t> file = test::make_jpeg(striped(64));
    Page page(16, 10, false);
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.open(file));
    ASSERT_TRUE(decoder.start());
    jpeg_blit(decoder, page.target(), 0, 5);
    // With a 10-row page and the picture at y = 5, only rows 5 to 9 are visible, so the decoder is
    // left after 5 of its 64 lines.
    EXPECT_EQ(decoder.lines_read(), 5);
}

}  // namespace
}  // namespace r72
