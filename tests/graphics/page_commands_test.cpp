/*
 * Runs the script page commands on the fixture's headless engine and checks the pages, the
 * returned values and the exact report texts. Pages are created 24-bit with a last argument of 1
 * and 8-bit with 0. op_page_type reads 1 for page 0, 2 for an 8-bit page and 0 for a missing one.
 * Tests read results back through vidpage_find and page_find, and they set graphics_links hooks to
 * record redraws and picture loads. op_grp_point_get packs a pixel as blue, green, red from the
 * high byte down.
 */
#include "graphics/page_commands.h"

#include "graphics/background.h"
#include "graphics/graphics_init.h"
#include "graphics/screen_gate.h"
#include "tests/graphics/graphics_fixture.h"

using namespace r72;
using PageCommands = r72::test::GraphicsTest;

namespace {

// Assumes a 24-bit page: three bytes per pixel in blue, green, red order.
void set_pixel(int page, int x, int y, uint8_t blue, uint8_t green, uint8_t red)
{
    uint8_t* p = page_find(page)->row(y) + x * 3;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

}  // namespace

TEST_F(PageCommands, RefusedCreationsReportAndMakeNothing)
{
    struct Case {
        int page, width, height;
        const char* message;
    };
    // Page 0 is refused, as is any width or height of 0 or below. A negative width gets the
    // zero-size report.
    const Case cases[] = {
        {0, 10, 10, "page_create:ページ０を作成してます！"},
        {20, 0, 10, "page_create : 大きさが０のページは作成出来ません！"},
        {21, 10, 0, "page_create : 大きさが０のページは作成出来ません！"},
        {22, -4, 10, "page_create : 大きさが０のページは作成出来ません！"},
    };
    for (const Case& c : cases) {
        reports.clear();
        const int before = vidpage_count();
        op_page_create(c.page, c.width, c.height, 1);
        EXPECT_EQ(reports, std::vector<std::string>{c.message}) << c.page;
        EXPECT_EQ(vidpage_count(), before);
    }
    EXPECT_EQ(page_find(0)->width, screen_width);
}

TEST_F(PageCommands, CreatingAPageAgainReplacesItAndLeavesTheTarget)
{
    op_page_create(5, 10, 10, 1);
    op_page_create(5, 20, 7, 0);
    // The fixture starts with two pages (TheFreeMarksCannotNameAPage sees 2), so 3 means the
    // second call replaced page 5 instead of adding one.
    EXPECT_EQ(vidpage_count(), 3);
    EXPECT_EQ(op_page_len_x(5), 20);
    EXPECT_EQ(op_page_len_y(5), 7);
    EXPECT_EQ(op_page_type(5), 2);
    EXPECT_EQ(op_page_type(0), 1);
    EXPECT_EQ(op_page_type(6), 0);
    // Creation leaves the drawing target alone, while op_page_create_file selects its page.
    EXPECT_EQ(page_current_number(), 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PageCommands, ReleaseKeepsLowPagesAndUnlinksAntiPages)
{
    op_page_create(5, 4, 4, 1);
    // Page 5 outlives its release, while page 12 below is removed.
    op_page_release(5);
    EXPECT_NE(vidpage_find(5), nullptr);

    op_page_create(12, 4, 4, 0);
    op_page_create(20, 4, 4, 1);
    op_page_set_antidata(20, 12);
    EXPECT_EQ(vidpage_find(20)->anti_page, 12);
    op_page_release(12);
    EXPECT_EQ(vidpage_find(12), nullptr);
    EXPECT_EQ(page_find(12), nullptr);
    // Removing page 12 resets the link on page 20 to -1.
    EXPECT_EQ(vidpage_find(20)->anti_page, -1);
    EXPECT_TRUE(vidpage_find(20)->has_effects);  // left as it was

    op_page_release(0);
    EXPECT_EQ(reports, std::vector<std::string>{"page_release:ページ０を開放してます！"});
    EXPECT_NE(page_find(0), nullptr);
}

TEST_F(PageCommands, ANewEightBitPageReadsBlackThroughEntryZero)
{
    op_page_create(20, 4, 4, 0);
    EXPECT_EQ(page_find(20)->row(3)[3], 0);
    // An 8-bit page starts as zero bytes, and index 0 reads black. Index 255 reads white, and
    // index 1 reads 0x330000, which is blue 51 in the high byte.
    EXPECT_EQ(op_grp_point_get(20, 3, 3), 0x000000);
    page_find(20)->row(0)[1] = 255;
    EXPECT_EQ(op_grp_point_get(20, 1, 0), 0xFFFFFF);
    page_find(20)->row(0)[2] = 1;  // blue 51
    EXPECT_EQ(op_grp_point_get(20, 2, 0), 0x330000);
}

TEST_F(PageCommands, PointGetReadsColoursAndRefusesOutsideThePage)
{
    set_pixel(0, 3, 2, 0x11, 0x22, 0x33);
    EXPECT_EQ(op_grp_point_get(0, 3, 2), 0x112233);
    // Coordinates outside the page return -1 with no report, while a missing page returns 0 and
    // reports.
    EXPECT_EQ(op_grp_point_get(0, screen_width, 0), -1);
    EXPECT_EQ(op_grp_point_get(0, 0, screen_height), -1);
    EXPECT_EQ(op_grp_point_get(0, -1, 0), -1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(op_grp_point_get(99, 0, 0), 0);
    EXPECT_EQ(reports, std::vector<std::string>{"grp_point_get:存在しないページが指定されました"});
}

TEST_F(PageCommands, MissingPagesAreReportedByName)
{
    EXPECT_EQ(op_page_len_x(99), 0);
    EXPECT_EQ(op_page_len_y(99), 0);
    op_page_set_transparencyi(99, 0);
    op_page_set_halftransparencyi(99, 0, 0, 50);
    op_page_set_antidata(99, 0);
    // The background offset needs page 11, which the fixture does not create, so that report names
    // page 11.
    op_grp_set_back_offset(3, 4);
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "page_len_x:存在しないページが指定されました",
                           "page_len_y:存在しないページが指定されました",
                           "page_set_transparencyi:存在しないページが指定されました",
                           "page_set_halftransparencyi:存在しないページが指定されました",
                           "page_set_antidata : 存在しないページが指定されました(基本データ)",
                           "ページ１１が存在しませン！",
                       }));
}

TEST_F(PageCommands, TransparencyOnlyTouchesEightBitPages)
{
    op_page_create(20, 4, 4, 1);
    op_page_create(21, 4, 4, 0);
    // 0x01000003 names palette entry 3 directly. On a 24-bit page the call changes neither the
    // value nor the effects flag.
    op_page_set_transparencyi(20, 0x01000003);
    EXPECT_FALSE(vidpage_find(20)->has_effects);
    EXPECT_EQ(vidpage_find(20)->transparency, -1);
    op_page_set_transparencyi(21, 0x01000003);
    EXPECT_TRUE(vidpage_find(21)->has_effects);
    EXPECT_EQ(vidpage_find(21)->transparency, 0x01000003);
}

TEST_F(PageCommands, HalfTransparencyRecomputesTheEffectsFlag)
{
    op_page_create(20, 4, 4, 1);
    op_page_set_halftransparencyi(20, 0x01000002, 0x00FF00, 40);
    // This is a reference into the page table. It sees the second call because page 20 is not
    // recreated in between.
    const VIDPAGE& p = *vidpage_find(20);
    EXPECT_TRUE(p.has_effects);
    EXPECT_EQ(p.half_colour, 0x00FF00);
    EXPECT_EQ(p.half_percent, 40);
    op_page_set_halftransparencyi(20, -1, 0, 0);
    EXPECT_FALSE(p.has_effects);
}

TEST_F(PageCommands, AntiDataMustBeAnEightBitPage)
{
    op_page_create(20, 4, 4, 1);
    op_page_create(21, 4, 4, 1);
    op_page_set_antidata(20, 21);
    op_page_set_antidata(20, 98);
    // A 24-bit source and a missing source give different reports, and neither one sets the link.
    EXPECT_EQ(reports, (std::vector<std::string>{"page_set_antidata : 乗算データが８Bitでは有りません！",
                                                 "page_set_antidata : 存在しないページが指定されました(乗算データ)"}));
    EXPECT_EQ(vidpage_find(20)->anti_page, -1);
    EXPECT_FALSE(vidpage_find(20)->has_effects);
}

TEST_F(PageCommands, OnePageTooManyIsReportedAndRefused)
{
    // Fills the table up to max_vidpage with one-pixel pages numbered from 1000.
    for (int n = 1000; vidpage_count() < max_vidpage; ++n)
        op_page_create(n, 1, 1, 0);
    op_page_create(5000, 1, 1, 0);
    EXPECT_EQ(reports, std::vector<std::string>{"CreateVIDPAGE: バッファオーバーフロー"});
    EXPECT_EQ(page_find(5000), nullptr);
}

TEST_F(PageCommands, TheFreeMarksCannotNameAPage)
{
    op_page_create(-1, 4, 4, 1);
    op_page_create(INT32_MIN, 4, 4, 1);
    // Both numbers are refused with one report each, and the count stays at the fixture's two
    // pages.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(vidpage_count(), 2);
    EXPECT_EQ(vidpage_find(-1), nullptr);
}

TEST_F(PageCommands, TheResetReleasesPagesFromOneThousandOn)
{
    op_page_create(999, 2, 2, 1);
    op_page_create(1000, 2, 2, 1);
    op_page_create(123456, 2, 2, 0);
    // Numbers 1000 and above are released, while 999 and the screen page 0 stay.
    graphics_reset();
    EXPECT_NE(vidpage_find(999), nullptr);
    EXPECT_EQ(vidpage_find(1000), nullptr);
    EXPECT_EQ(page_find(123456), nullptr);
    EXPECT_NE(page_find(0), nullptr);
}

TEST_F(PageCommands, AFreeNumberLeavesSixteenNumbersFreeAndTheScriptSequenceAlone)
{
    int script_draws = 0;
    graphics_links().random = [&] { return ++script_draws; };
    // Take the block that the first draw of the second generator names.
    const int first_base = (0x780000 + 41 % 10000) * 16;  // first value: 41
    op_page_create(first_base + 15, 1, 1, 0);
    const int32_t base = op_page_get_free_number();
    EXPECT_NE(base, first_base);
    EXPECT_EQ(base % 16, 0);
    EXPECT_GE(base, 0x780000 * 16);
    EXPECT_LT(base, (0x780000 + 10000) * 16);
    for (int n = base; n < base + 16; ++n)
        EXPECT_EQ(page_find(n), nullptr);
    // The free number comes from graphics_random, so the script's generator is never drawn.
    EXPECT_EQ(script_draws, 0);
}

TEST_F(PageCommands, SecondRandomGeneratorFollowsItsRecurrence)
{
    // The reset restarts the sequence at 41, whatever earlier draws took.
    graphics_random_reset();
    EXPECT_EQ(graphics_random(), 41);
    EXPECT_EQ(graphics_random(), 18467);
    EXPECT_EQ(graphics_random(), 6334);
}

TEST_F(PageCommands, TheBackgroundComesFromPageElevenAtItsOffset)
{
    op_page_create(11, 16, 16, 1);
    op_page_create(20, 8, 8, 1);
    op_grp_set_back_offset(2, 3);
    // With offset (2, 3), target pixel (1, 1) reads source pixel (3, 4), and blue 9 comes back as
    // 0x090000.
    uint8_t* source = page_find(11)->row(4) + 3 * 3;  // (1 + 2, 1 + 3)
    source[0] = 9;
    restore_background(20, {1, 1, 2, 2});
    EXPECT_EQ(page_current_number(), 20);
    EXPECT_EQ(op_grp_point_get(20, 1, 1), 0x090000);
}

TEST_F(PageCommands, WithoutPageElevenTheBackgroundIsBlack)
{
    op_page_create(20, 8, 8, 1);
    set_pixel(20, 2, 2, 1, 2, 3);
    set_pixel(20, 5, 5, 1, 2, 3);
    restore_background(20, {0, 0, 4, 4});
    // (2, 2) lies inside the restored rectangle and turns black, while (5, 5) lies outside it and
    // keeps its colour.
    EXPECT_EQ(op_grp_point_get(20, 2, 2), 0);
    EXPECT_EQ(op_grp_point_get(20, 5, 5), 0x010203);
    restore_background(77, {0, 0, 4, 4});  // no such page: the target stays
    EXPECT_EQ(page_current_number(), 20);
}

TEST_F(PageCommands, RedrawHandsEachPageRangeToTheSpriteLayer)
{
    std::vector<std::string> calls;
    GraphicsLinks& links = graphics_links();
    links.page_changed = [&](int32_t page, const Rect*) { calls.push_back("changed " + std::to_string(page)); };
    links.compose = [&](int32_t page, const Rect*, bool restore) {
        calls.push_back("compose " + std::to_string(page) + (restore ? " restore" : ""));
    };
    links.update = [&](bool forced, const Rect* r) {
        calls.push_back(std::string("update") + (forced ? " forced " : " ") + std::to_string(r->w));
    };
    op_grp_redraw(10, 0, 0, 4, 4);
    op_grp_redraw(3, 0, 0, 4, 4);
    op_grp_redraw(0, 0, 0, 4, 4);
    op_grp_redraw(-2, 0, 0, 4, 4);
    // Page 10 only reports a change, page 3 is composed with restore, page 0 triggers a forced
    // update of width 4, and page -2 calls nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"changed 10", "compose 3 restore", "update forced 4"}));
}

TEST_F(PageCommands, CreatingAPageFromAPictureSelectsItAndDrawsThePicture)
{
    std::vector<std::string> drawn;
    GraphicsLinks& links = graphics_links();
    links.picture_info = [](std::string_view name, PictureInfo& info) {
        if (name != "BG01.ED8")
            return false;
        // A 30 by 20 picture with the flag set, which makes page 30 an 8-bit page (type 2).
        info = {30, 20, true};
        return true;
    };
    links.picture_draw = [&](std::string_view name, int32_t x, int32_t y) {
        drawn.push_back(std::string(name) + " on " + std::to_string(page_current_number()));
    };
    op_page_create_file(30, "BG01.ED8");
    EXPECT_EQ(op_page_type(30), 2);
    EXPECT_EQ(op_page_len_x(30), 30);
    EXPECT_EQ(page_current_number(), 30);
    // The picture is drawn after page 30 has been selected.
    EXPECT_EQ(drawn, std::vector<std::string>{"BG01.ED8 on 30"});
    op_page_create_file(31, "NONE.ED8");
    // An unknown picture creates no page and sends no report, as the final report list shows.
    EXPECT_EQ(vidpage_find(31), nullptr);
    op_page_create_file(0, "BG01.ED8");
    EXPECT_EQ(reports, std::vector<std::string>{"page_create_file:ページ０を作成してます！"});
}
