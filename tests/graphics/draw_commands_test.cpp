/*
 * Tests the drawing commands named op_grp_* and op_palette_copy. Each test checks the pixels, the
 * page_changed notifications the fixture records, and the reports for missing pages or refused
 * depth combinations. It also checks that the update lock count returns to zero. Colour operands
 * are 0x00BBGGRR, or 0x01000000 plus a palette index.
 */
#include "graphics/draw_commands.h"

#include "draw_pixels.h"
#include "graphics/draw_gradation.h"
#include "graphics/draw_saved_rect.h"
#include "graphics/screen_gate.h"
#include "graphics_fixture.h"

namespace r72::test {
namespace {

class DrawCommandsTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // Every page_changed call is recorded in order; a call without a rectangle is stored as
        // {-1, -1, -1, -1}.
        graphics_links().page_changed = [this](int32_t page, const Rect* rect) {
            changes.push_back({page, rect ? *rect : Rect{-1, -1, -1, -1}});
        };
    }
    struct Change {
        int32_t page;
        Rect rect;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
};

TEST_F(DrawCommandsTest, BoxfillFillsSelectsAndNotifies)
{
    // A width of 4 and a height of 5 from (2, 3) cover pixels up to (5, 7). The command also
    // selects page 0 and reports that rectangle once.
    op_grp_boxfill(0, 2, 3, 4, 5, 0x00332211);
    EXPECT_EQ(pixel(0, 2, 3), (Bgr{0x33, 0x22, 0x11}));
    EXPECT_EQ(pixel(0, 5, 7), (Bgr{0x33, 0x22, 0x11}));
    EXPECT_EQ(pixel(0, 6, 7), (Bgr{}));
    EXPECT_EQ(pixel(0, 5, 8), (Bgr{}));
    EXPECT_EQ(page_current_number(), 0);
    EXPECT_EQ(changes, (std::vector<Change>{{0, {2, 3, 4, 5}}}));
    EXPECT_EQ(update_lock_count(), 0);
}

TEST_F(DrawCommandsTest, TintPercentHundredKeepsAndZeroFills)
{
    fill_pattern(0, 1);
    const Bgr before = pixel(0, 3, 3);
    // The percent is the share of the old pixel that stays: 100 keeps it, and 0 replaces it with
    // the colour.
    op_grp_boxfill_tint(0, 0, 0, 8, 8, 0x00FF8040, 100);
    EXPECT_EQ(pixel(0, 3, 3), before);
    op_grp_boxfill_tint(0, 0, 0, 8, 8, 0x00FF8040, 0);
    EXPECT_EQ(pixel(0, 3, 3), (Bgr{0xFF, 0x80, 0x40}));
    // Half way: (old * 32768 + colour * 32768) >> 16.
    set_pixel(0, 9, 9, {100, 0, 255});
    // At 50 percent, the old blue 100 mixed with the colour's blue 0 gives 50; red 255 mixed with
    // red 255 stays 255.
    op_grp_boxfill_tint(0, 9, 9, 1, 1, 0x000000FF, 50);
    EXPECT_EQ(pixel(0, 9, 9), (Bgr{50, 0, 255}));
}

TEST_F(DrawCommandsTest, TintOfAnEightBitPageMixesBytes)
{
    CreateVIDPAGE(20, 4, 4, false);
    index_at(20, 1, 1) = 200;
    // On an 8-bit page the colour's low byte is mixed with the index byte, so 200 at 25 percent
    // becomes 50.
    op_grp_boxfill_tint(20, 0, 0, 4, 4, 0x00FFFF00, 25);  // low byte 0
    EXPECT_EQ(index_at(20, 1, 1), 200 * 16384 >> 16);
}

TEST_F(DrawCommandsTest, PaletteIndexColourFillsThatIndex)
{
    CreateVIDPAGE(20, 4, 4, false);
    // Entries 252 to 254 share one colour; the operand names 253 itself.
    op_grp_boxfill(20, 0, 0, 4, 4, 0x01000000 + 253);
    EXPECT_EQ(index_at(20, 2, 2), 253);
    op_grp_boxfill(20, 0, 0, 4, 4, 0x01000000 + 7);
    EXPECT_EQ(index_at(20, 0, 0), 7);
    // A plain colour on an 8-bit page is resolved to a palette entry; the expected 251 is the
    // first white entry.
    op_grp_grp_point_set(20, 1, 1, 0x00FFFFFF);
    EXPECT_EQ(index_at(20, 1, 1), 251);  // the first white entry
}

TEST_F(DrawCommandsTest, MissingPagesAreReportedAndLeaveTheLocksAlone)
{
    // Pages 77 and 78 do not exist, so each command reports once and draws nothing.
    op_grp_boxfill(77, 0, 0, 1, 1, 0);
    op_grp_boxfill_tint(77, 0, 0, 1, 1, 0, 5);
    op_grp_grp_point_set(77, 0, 0, 0);
    op_grp_gradationV(77, 0, 0, 1, 1, 0, 0);
    op_grpcopy(77, 0, 0, 1, 1, 0, 0, 0);
    op_grpcopy(0, 0, 0, 1, 1, 78, 0, 0);
    op_grp_swap(0, 0, 0, 1, 1, 78, 0, 0);
    op_grp_extcopy(77, 0, 0, 1, 1, 0, 0, 0);
    op_grp_extcopy_opacity(77, 0, 0, 1, 1, 0, 0, 0, 10);
    op_palette_copy(77, 0);
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "grp_boxfill:存在しないページが指定されました",
                           "grp_boxfill:存在しないページが指定されました",
                           "grp_grp_point_set:存在しないページが指定されました",
                           "grp_gradationV(77) : 77のページが存在しません",
                           "grpcopy(77->0) : 77のページが存在しません",
                           "grpcopy(0->78) : 78のページが存在しません",
                           "grp_swap:ページが見つかりません",
                           "grp_extcopy:存在しないページが指定されました",
                           "grp_extcopy:存在しないページが指定されました",
                           "palette_copyで存在しないページが指定されました",
                       }));
    // No notifications are expected, and every lock taken must have been released.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(update_lock_count(), 0);
    // Drawing afterwards still reaches the screen.
    op_grp_boxfill(0, 0, 0, 4, 4, 0x000000FF);
    // repaint_flush pushes the change to the window; byte 2 of the first pixel carries the red
    // 0xFF.
    repaint_flush();
    const FrameView frame = host().window->last_frame();
    ASSERT_NE(frame.pixels, nullptr);
    EXPECT_EQ(frame.pixels[2], 0xFF);
}

TEST_F(DrawCommandsTest, CopyOntoItselfShiftedRightDoesNotSmear)
{
    fill_pattern(0, 3);
    std::vector<Bgr> row;
    for (int x = 0; x < 20; ++x) row.push_back(pixel(0, x, 5));
    // The destination lies one pixel down and right of the overlapping source, so the copy must
    // not read pixels it has already written.
    op_grpcopy(0, 0, 0, 20, 10, 0, 1, 1);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(pixel(0, x + 1, 6), row[x]) << x;
    EXPECT_EQ(changes, (std::vector<Change>{{0, {1, 1, 20, 10}}}));
}

TEST_F(DrawCommandsTest, CopyFromTwentyFourToEightBitsIsRefused)
{
    CreateVIDPAGE(20, 4, 4, false);
    // A copy from 24 bits onto 8 bits gives exactly one report and copies nothing.
    op_grpcopy(0, 0, 0, 4, 4, 20, 0, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              "grpcopy(0->20) : 24Bit->8Bitのコピーです\nFAQ : 乗算データ(???_.ed8)と同名のedtデータが存在するかも！");
    op_grp_extcopy_opacity(0, 0, 0, 4, 4, 20, 0, 0, 100);
    EXPECT_EQ(reports.back(), "grp_extcopy:24->8Bitのコピーで半透明が指定されました");
}

TEST_F(DrawCommandsTest, CopyCarriesAntiDataAlongWhenBothPagesHaveIt)
{
    CreateVIDPAGE(20, 4, 4, true);
    CreateVIDPAGE(21, 4, 4, false);
    CreateVIDPAGE(22, 4, 4, true);
    CreateVIDPAGE(23, 4, 4, false);
    vidpage_find(20)->anti_page = 21;
    vidpage_find(22)->anti_page = 23;
    index_at(21, 1, 1) = 99;
    // Anti pixel (1, 1) moves by the same offset (2, 2) into page 23.
    op_grpcopy(20, 0, 0, 2, 2, 22, 2, 2);
    EXPECT_EQ(index_at(23, 3, 3), 99);
}

TEST_F(DrawCommandsTest, SwapExchangesRectangles)
{
    CreateVIDPAGE(20, 8, 8, true);
    op_grp_boxfill(0, 0, 0, 4, 4, 0x00010203);
    op_grp_boxfill(20, 4, 4, 4, 4, 0x00AABBCC);
    changes.clear();
    // Both rectangles are exchanged and each page is reported, page 20 first; the current page
    // stays 0.
    op_grp_swap(0, 0, 0, 4, 4, 20, 4, 4);
    EXPECT_EQ(pixel(0, 1, 1), (Bgr{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(pixel(20, 5, 5), (Bgr{0x01, 0x02, 0x03}));
    EXPECT_EQ(page_current_number(), 0);
    EXPECT_EQ(changes, (std::vector<Change>{{20, {4, 4, 4, 4}}, {0, {0, 0, 4, 4}}}));
}

TEST_F(DrawCommandsTest, SwapBetweenDepthsExchangesNothing)
{
    CreateVIDPAGE(20, 8, 8, false);
    index_at(20, 0, 0) = 5;
    fill_pattern(0, 2);
    const Bgr before = pixel(0, 0, 0);
    // Pages of different depths exchange nothing.
    op_grp_swap(0, 0, 0, 4, 4, 20, 0, 0);
    EXPECT_EQ(index_at(20, 0, 0), 5);
    EXPECT_EQ(pixel(0, 0, 0), before);
}

TEST_F(DrawCommandsTest, ExtcopyWithoutEffectsNeitherLocksNorNotifies)
{
    CreateVIDPAGE(20, 4, 4, true);
    fill_pattern(20, 4);
    // A page without effects is copied plainly and sends no notification.
    op_grp_extcopy(20, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_EQ(pixel(0, 3, 3), pixel(20, 3, 3));
    EXPECT_TRUE(changes.empty());
}

TEST_F(DrawCommandsTest, ExtcopyOpacityZeroIsThePlainExtcopy)
{
    CreateVIDPAGE(20, 4, 4, false);
    // has_effects together with transparency 0x01000000 keys out palette index 0.
    vidpage_find(20)->transparency = 0x01000000;
    vidpage_find(20)->has_effects = true;
    index_at(20, 1, 1) = 255;
    op_grp_boxfill(0, 0, 0, 8, 8, 0x00102030);
    changes.clear();
    op_grp_extcopy_opacity(20, 0, 0, 4, 4, 0, 0, 0, 0);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{0x10, 0x20, 0x30}));  // index 0 is the key
    EXPECT_EQ(pixel(0, 1, 1), (Bgr{255, 255, 255}));
    EXPECT_EQ(changes, (std::vector<Change>{{0, {0, 0, 4, 4}}}));
}

TEST_F(DrawCommandsTest, ExtcopyVariantsBlendPlainSourcesOppositeWays)
{
    CreateVIDPAGE(20, 4, 4, true);
    op_grp_boxfill(20, 0, 0, 4, 4, 0x000000C8);  // red 200
    op_grp_boxfill(0, 0, 0, 4, 4, 0);
    // Opacity 300 is taken as 255, so the source is copied in full.
    op_grp_extcopy_opacity(20, 0, 0, 1, 1, 0, 0, 0, 300);  // counts as 255
    EXPECT_EQ(pixel(0, 0, 0).r, 200);
    // The transparency variant inverts the operand: 300 counts as full transparency, so the
    // destination red 0 stays.
    op_grp_extcopy_transparency(20, 0, 0, 1, 1, 0, 1, 0, 300);  // opacity 0
    EXPECT_EQ(pixel(0, 1, 0).r, 0);
    op_grp_extcopy_transparency(20, 0, 0, 1, 1, 0, 2, 0, 55);  // opacity 200
    // Transparency 55 becomes a destination weight of 55 * 256 / 255 = 55, so red becomes (200 *
    // 201) >> 8 = 157.
    const int d = (55 * 256) / 255;
    EXPECT_EQ(pixel(0, 2, 0).r, (200 * (256 - d)) >> 8);
}

TEST_F(DrawCommandsTest, GradationRowsFromBlackToRed)
{
    CreateVIDPAGE(20, 2, 256, true);
    // Over 256 rows, the red of row y is expected to be 255 * y / 256 rounded down: rows 0 and 1
    // give 0, row 2 gives 1 and row 255 gives 254. Blue stays 0.
    op_grp_gradationV(20, 0, 0, 2, 256, 0x000000, 0x0000FF);
    EXPECT_EQ(pixel(20, 0, 0).r, 0);
    EXPECT_EQ(pixel(20, 1, 1).r, 0);
    EXPECT_EQ(pixel(20, 0, 2).r, 1);
    EXPECT_EQ(pixel(20, 0, 128).r, 127);
    EXPECT_EQ(pixel(20, 0, 255).r, 254);
    EXPECT_EQ(pixel(20, 0, 255).b, 0);
}

TEST_F(DrawCommandsTest, GradationCountsRowsFromTheUnclippedTop)
{
    // Rows above the page are cut, but row 0 of the page is row 10 of the
    // gradation.
    op_grp_gradationV(0, 0, -10, 4, 20, 0x00FF0000, 0x00000000);
    // Row 0 of the page is row 10 of the 20-row gradation, so blue is halfway, at 127.
    EXPECT_EQ(pixel(0, 0, 0).b, 255 * 10 / 20);
    EXPECT_EQ(gradation_colour(0x00FF0000, 0, 0, 20), 0x00FF0000);
}

TEST_F(DrawCommandsTest, PaletteCopyBetweenEightBitPages)
{
    CreateVIDPAGE(20, 4, 4, false);
    CreateVIDPAGE(21, 4, 4, false);
    (*page_find(20)->palette)[3] = {1, 2, 3, 0};
    VIDPAGE& from = *vidpage_find(20);
    from.transparency = 5;
    from.half_index = 6;
    from.half_colour = 7;
    from.half_percent = 8;
    from.anti_page = 21;
    from.has_effects = true;
    // The palette, the key and half-tint attributes and the effects flag are copied. The anti page
    // is not, and no notification follows.
    op_palette_copy(20, 21);
    const VIDPAGE& to = *vidpage_find(21);
    EXPECT_EQ((*page_find(21)->palette)[3], (PaletteEntry{1, 2, 3, 0}));
    EXPECT_TRUE(to.has_effects);
    EXPECT_EQ(to.transparency, 5);
    EXPECT_EQ(to.half_index, 6);
    EXPECT_EQ(to.half_colour, 7);
    EXPECT_EQ(to.half_percent, 8);
    EXPECT_EQ(to.anti_page, -1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DrawCommandsTest, PaletteCopyBetweenDepthsDoesNothing)
{
    CreateVIDPAGE(20, 4, 4, false);
    vidpage_find(20)->transparency = 5;
    // Copies between pages of different depths do nothing and are not reported.
    op_palette_copy(20, 0);
    op_palette_copy(0, 20);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(vidpage_find(20)->transparency, 5);
}

TEST_F(DrawCommandsTest, SavedRectangleKeepsItsOffsetAcrossClipping)
{
    fill_pattern(0, 5);
    page_select(0);
    SavedRect block;
    // The block is 5 by 4 from (-2, -1). Bytes outside the page are 0, and page pixel (0, 0) sits
    // at block row 1, column 2.
    page_save_rect(-2, -1, 5, 4, block);
    EXPECT_EQ(block.width, 5);
    EXPECT_EQ(block.height, 4);
    EXPECT_FALSE(block.is8bit);
    EXPECT_EQ(block.pixels[0], 0);  // outside the page
    const Bgr corner = pixel(0, 0, 0);
    const size_t at = (1 * 5 + 2) * 3;
    EXPECT_EQ((Bgr{block.pixels[at], block.pixels[at + 1], block.pixels[at + 2]}), corner);
    // Put back elsewhere, clipped again at the page's edge.
    page_restore_rect(10, 10, block);
    // Restoring at (10, 10) puts that pixel at (12, 11).
    EXPECT_EQ(pixel(0, 12, 11), corner);
    // A block of the other depth is refused.
    CreateVIDPAGE(20, 8, 8, false);
    page_select(20);
    // The block is 24-bit and page 20 is 8-bit, so nothing is written.
    page_restore_rect(0, 0, block);
    EXPECT_EQ(index_at(20, 2, 1), 0);
}

}  // namespace
}  // namespace r72::test
