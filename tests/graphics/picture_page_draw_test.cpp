/*
 * Tests ed8_draw_image and edt_draw_image, which draw a decoded picture onto the selected page. An
 * ED8 replaces the page palette and marks it dirty even when no pixel lands, and it can clear an
 * anti page given as an argument. An EDT drawn onto an 8-bit page leaves the page unchanged.
 */
#include "graphics/picture_page_draw.h"

#include <cstring>

#include "graphics/palette.h"
#include "tests/graphics/graphics_fixture.h"

using namespace r72;
using PicturePageDraw = r72::test::GraphicsTest;

namespace {

PictureImage small_ed8(int transparent)
{
    PictureImage image;
    image.reset(2, 1, 8);
    // Only palette entry 1 is set, so every other entry, 255 included, has red 0.
    image.palette[4 + 2] = 200;  // entry 1: red 200
    image.row(0)[0] = 0;
    image.row(0)[1] = 1;
    image.transparent_index = transparent;
    return image;
}

}  // namespace

TEST_F(PicturePageDraw, Ed8ReplacesThePaletteEvenOutsideThePage)
{
    CreateVIDPAGE(20, 8, 8, 0);
    ASSERT_EQ(page_select(20), 0);
    // At (100, 100) the picture lies outside the 8 x 8 page.
    ed8_draw_image(small_ed8(-1), 100, 100);
    const VideoBuffer* page = page_find(20);
    EXPECT_EQ((*page->palette)[1].red, 200);
    EXPECT_EQ((*page->palette)[255].red, 0);  // the default white is gone
    EXPECT_TRUE(page->palette_dirty);
}

TEST_F(PicturePageDraw, Ed8OntoTheScreenPageWithItsAntiPage)
{
    CreateVIDPAGE(21, 4, 4, 0);
    std::memset(page_find(21)->pixels, 255, size_t(page_find(21)->pitch) * 4);
    ASSERT_EQ(page_select(0), 0);
    // Page 0 is the screen page and page 21 the anti page, filled with 255.
    ed8_draw_image(small_ed8(0), -1, 0, 21, 0, 0);
    const uint8_t* screen = page_find(0)->row(0);
    EXPECT_EQ(screen[2], 200);  // pixel 1 drawn at x = 0
    EXPECT_EQ(page_find(21)->row(0)[0], 255);  // under the transparent pixel
    EXPECT_EQ(page_find(21)->row(0)[1], 0);
}

TEST_F(PicturePageDraw, EdtDrawsNothingOnAnEightBitPage)
{
    CreateVIDPAGE(22, 4, 4, 0);
    ASSERT_EQ(page_select(22), 0);
    PictureImage image;
    image.reset(4, 4, 24);
    std::memset(image.pixels.data(), 9, image.pixels.size());
    edt_draw_image(image, 0, 0);
    // The 9s of the 24-bit picture do not reach the 8-bit page.
    EXPECT_EQ(page_find(22)->row(0)[0], 0);
}
