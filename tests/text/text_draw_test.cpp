/*
 * Tests direct text drawing on the fixture's pages. They cover the rectangle text_draw reports,
 * background fill and shadow offsets, the advance of one cell per byte, and the anti-aliased path
 * through text_draw_page. That path draws nothing on an 8-bit page, renders coverage once per
 * repeated string, and gives full colour in wider pieces. Further tests cover glyph cache reuse
 * and truncated Shift JIS input. The voice_start_pending hook is replaced by a counter, so tests
 * can tell which draws run it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_fill.h"
#include "host/player_settings.h"
#include "host/sjis.h"
#include "tests/graphics/graphics_fixture.h"
#include "text/glyph_cache.h"
#include "text/message_links.h"
#include "text/text_draw.h"
#include "text/text_font.h"

using namespace r72;

namespace {

class TextDrawTest : public test::GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        player_settings_reset();
        message_audio_links_reset();
        // Counts each run of the hook; text_draw leaves it at 0, while text_draw_page on the
        // 24-bit page raises it to 1.
        message_audio_links().voice_start_pending = [this] { ++draw_hooks; };
        text_init();
    }
    void TearDown() override
    {
        player_settings_reset();
        message_audio_links_reset();
        GraphicsTest::TearDown();
    }

    // Fills a 24-bit page with one colour.
    static void fill(int32_t page, int32_t colour)
    {
        page_select(page);
        page_fill(0, 0, 64, 48, colour);
    }
    // The colour 0xBBGGRR... as a colour operand (red low) at (x, y).
    static int32_t pixel(int32_t page, int x, int y)
    {
        const VideoBuffer* buffer = page_find(page);
        const uint8_t* p = buffer->row(y) + x * 3;
        // Rebuilds the value from the three stored bytes in reverse order, so it compares directly
        // with the colour values passed to the draw calls.
        return p[2] | p[1] << 8 | p[0] << 16;
    }
    static int count(int32_t page, int32_t colour, int from_x = 0)
    {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = from_x; x < 64; ++x)
                n += pixel(page, x, y) == colour;
        return n;
    }

    int draw_hooks = 0;
};

TEST_F(TextDrawTest, TheCoveredRectangleGrowsByTheShadowOffsets)
{
    struct Case {
        int32_t line_height;
        int32_t shadow;
        Rect covered;
    };
    // Three bytes at advance 8: 24 pixels, plus 2.
    const Case cases[] = {
        {16, -1, {5, 6, 26, 16}},
        {16, 0x000000, {5, 6, 27, 17}},  // offsets (1, 1)
        {28, 0x000000, {5, 6, 29, 30}},  // offsets (3, 2)
        {28, -1, {5, 6, 26, 28}},
    };
    page_select(0);
    for (const Case& c : cases) {
        text_font_set({4, 16, 0, c.line_height, 8});
        EXPECT_EQ(text_draw("abc", 5, 6, 0xFFFFFF, c.shadow, -1), c.covered) << c.line_height << " " << c.shadow;
    }
}

TEST_F(TextDrawTest, WithoutABackgroundOnlyTheGlyphsChange)
{
    fill(0, 0x102030);
    text_font_set({4, 16, 0, 16, 8});
    page_select(0);
    text_draw(utf8_to_sjis("文字"), 2, 2, 0xFFFFFF, -1, -1);
    EXPECT_GT(count(0, 0xFFFFFF), 20);
    // Every pixel is either the fill or pure white: without anti-aliasing no in-between shades
    // appear, and nothing else is touched.
    EXPECT_EQ(count(0, 0x102030) + count(0, 0xFFFFFF), 64 * 48);

    // One byte covers 10 by 16 pixels from (40, 20), so (49, 35) is the last filled pixel and (50,
    // 36) keeps the fill colour.
    text_draw("A", 40, 20, 0xFFFFFF, -1, 0x0000FF);
    EXPECT_EQ(pixel(0, 40, 20), 0x0000FF);  // the background fills the covered rectangle
    EXPECT_EQ(pixel(0, 49, 35), 0x0000FF);
    EXPECT_EQ(pixel(0, 50, 36), 0x102030);
}

TEST_F(TextDrawTest, TheShadowIsTheTextMovedByItsOffsets)
{
    text_font_set({4, 28, 0, 28, 14});
    const std::string text = utf8_to_sjis("口");
    fill(0, 0x000000);
    page_select(0);
    text_draw(text, 4, 4, 0xFFFFFF, -1, -1);
    std::vector<bool> glyph(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            glyph[size_t(y * 64 + x)] = pixel(0, x, y) == 0xFFFFFF;

    fill(0, 0x000000);
    page_select(0);
    text_draw(text, 4, 4, 0xFFFFFF, 0x0000FF, -1);
    int shadows = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (pixel(0, x, y) == 0x0000FF) {
                ++shadows;
                // Line height 28: offsets (3, 2).
                ASSERT_TRUE(x >= 3 && y >= 2 && glyph[size_t((y - 2) * 64 + x - 3)]) << x << "," << y;
            }
    EXPECT_GT(shadows, 10);
}

TEST_F(TextDrawTest, EachByteAdvancesOneCell)
{
    fill(0, 0);
    text_font_set({4, 16, 0, 16, 8});
    page_select(0);
    // "ii" and "WW" cover the same 16 pixels: the second glyph starts at 8.
    text_draw("ii", 0, 0, 0xFFFFFF, -1, -1);
    int first_column_of_second = 64;
    for (int y = 0; y < 16; ++y)
        for (int x = 6; x < 16; ++x)
            if (pixel(0, x, y) == 0xFFFFFF)
                first_column_of_second = std::min(first_column_of_second, x);
    // The second glyph's first lit column falls between 8 and 13, so it starts a full cell to the
    // right whatever the shape of the first glyph.
    EXPECT_GE(first_column_of_second, 8);
    EXPECT_LT(first_column_of_second, 14);
    EXPECT_EQ(draw_hooks, 0);  // text_draw alone runs no hook
}

TEST_F(TextDrawTest, AntiAliasedTextIsNotDrawnOnAnEightBitPage)
{
    player_settings().use_antialias = 1;
    CreateVIDPAGE(20, 64, 48, false);
    text_font_apply({4, 16, 0, 16, 8});
    const VideoBuffer* buffer = page_find(20);
    // The 8-bit page's bytes are copied first, so any change made by the anti-aliased draw shows
    // up in the comparison.
    const std::string before(reinterpret_cast<const char*>(buffer->pixels), size_t(buffer->pitch) * 48);
    text_draw_page(20, utf8_to_sjis("文字"), 0, 0, 32, 16, 0xFFFFFF, 0, -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->pixels), size_t(buffer->pitch) * 48), before);
    EXPECT_EQ(draw_hooks, 0);

    text_draw_page(0, utf8_to_sjis("文字"), 0, 0, 32, 16, 0xFFFFFF, 0, -1);
    EXPECT_EQ(draw_hooks, 1);
    EXPECT_GT(count(0, 0xFFFFFF), 10);
}

TEST_F(TextDrawTest, TheCoverageOfARepeatedStringIsRenderedOnce)
{
    player_settings().use_antialias = 1;
    text_font_apply({4, 16, 0, 16, 8});
    const int64_t before = text_antialias_renders();
    const std::string text = utf8_to_sjis("同じ");
    // Text with a shadow counts as one rendering, and the same string at another y reuses it; a
    // different string adds exactly one.
    text_draw_page(0, text, 0, 0, 32, 16, 0xFFFFFF, 0x000000, -1);  // shadow and text: one rendering
    text_draw_page(0, text, 0, 20, 32, 16, 0xFFFFFF, -1, -1);
    EXPECT_EQ(text_antialias_renders() - before, 1);
    text_draw_page(0, utf8_to_sjis("違う"), 0, 0, 32, 16, 0xFFFFFF, -1, -1);
    EXPECT_EQ(text_antialias_renders() - before, 2);
}

TEST_F(TextDrawTest, AWiderAntiAliasedPieceInTheSameColourIsFullyColoured)
{
    player_settings().use_antialias = 1;
    text_font_apply({4, 16, 0, 16, 8});
    fill(0, 0);
    text_draw_page(0, "ll", 0, 0, 16, 16, 0x0000FF, -1, -1);
    fill(0, 0);
    text_draw_page(0, "llllll", 0, 0, 48, 16, 0x0000FF, -1, -1);
    // The glyphs past the first piece's width show the colour at full
    // strength where they cover a pixel fully.
    EXPECT_GT(count(0, 0x0000FF, 20), 4);
}

TEST_F(TextDrawTest, RepeatedGlyphsComeFromTheCache)
{
    text_font_set({4, 16, 0, 16, 8});
    page_select(0);
    text_draw("xyz", 0, 0, 0xFFFFFF, -1, -1);
    const int64_t made = glyph_rasterised_count();
    text_draw("zyxzyx", 0, 20, 0xFFFFFF, -1, -1);
    // "zyx" only repeats glyphs already drawn for "xyz", so the rasterised count must not move.
    EXPECT_EQ(glyph_rasterised_count(), made);
}

TEST_F(TextDrawTest, BrokenTextDrawsWithoutReadingPastIt)
{
    text_font_set({4, 16, 0, 16, 8});
    page_select(0);
    const char lead_then_nul[] = {'\x82', '\0', 'A'};
    // The lead byte followed by NUL takes one 8-pixel cell plus 2 and the draw stops there, while
    // a lone lead byte at the end still takes a cell, giving 16 plus 2.
    EXPECT_EQ(text_draw(std::string_view(lead_then_nul, 3), 0, 0, 0xFFFFFF, -1, -1).w, 8 + 2);
    EXPECT_EQ(text_draw(std::string_view("A\x82", 2), 0, 0, 0xFFFFFF, -1, -1).w, 16 + 2);
}

}  // namespace
