/*
 * Tests the scaling, rotating, stripe and scroll copies between pages. make_coordinate_page fills
 * a 24-bit page so that every pixel holds its own position (blue x, green y, red 7), which lets
 * each check read back which source pixel landed at a destination. Scaling follows integer error
 * terms, and rotation steps are fixed point with 8192 per source pixel. Failures are checked
 * through the fixture's reports list.
 */
#include "graphics/transforms.h"
#include "draw_pixels.h"
#include "graphics/draw_fill.h"
#include "graphics/screen_gate.h"
#include "graphics_fixture.h"

namespace r72::test {
namespace {

using TransformTest = GraphicsTest;

// A pixel that names its own position: blue x, green y.
Bgr at(int x, int y)
{
    // The coordinates are cut to a byte, so positions repeat from 256 on; every page here is at
    // most 100 wide.
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7};
}

void make_coordinate_page(int32_t page, int w, int h)
{
    // true makes the page 24-bit and false makes it 8-bit, which the depth checks below rely on.
    CreateVIDPAGE(page, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set_pixel(page, x, y, at(x, y));
}

TEST_F(TransformTest, ShrinkingByHalfTakesOddRowsAndColumns)
{
    make_coordinate_page(20, 100, 100);
    CreateVIDPAGE(21, 60, 60, true);
    // Halving reads odd source indices: destination i takes source 2i + 1, so i = 24 reads 49.
    op_grp_modify_copy(20, 0, 0, 100, 100, 21, 0, 0, 50, 50);
    for (int i : {0, 1, 24, 49}) {
        EXPECT_EQ(pixel(21, i, 0), at(2 * i + 1, 1)) << i;
        EXPECT_EQ(pixel(21, 3, i), at(7, 2 * i + 1)) << i;
    }
    // Pixels past the 50 x 50 target keep the page's initial black.
    EXPECT_EQ(pixel(21, 50, 50), (Bgr{0, 0, 0}));
}

TEST_F(TransformTest, EnlargingByTwoMakesTwoByTwoBlocks)
{
    make_coordinate_page(20, 50, 50);
    CreateVIDPAGE(21, 100, 100, true);
    op_grp_modify_copy(20, 0, 0, 50, 50, 21, 0, 0, 100, 100);
    // Steps of 7 and 5 sample both pixels of many 2 x 2 blocks; each one reads source (x / 2, y /
    // 2).
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 5) ASSERT_EQ(pixel(21, x, y), at(x / 2, y / 2)) << x << "," << y;
}

TEST_F(TransformTest, ThreeToFiveAndFiveToThreeFollowTheErrorTerms)
{
    make_coordinate_page(20, 5, 5);
    CreateVIDPAGE(21, 5, 5, true);
    // Enlarge 3 -> 5: e = 4; e -= 3 each column: 1 (copy), -2 (next), 2, -1 (next), ...
    op_grp_modify_copy(20, 0, 0, 3, 1, 21, 0, 0, 5, 1);
    const int enlarged[] = {0, 0, 1, 1, 2};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixel(21, x, 0), at(enlarged[x], 0)) << x;
    // Shrink 5 -> 3: e = 2; e -= 3: -1 (take 0), 2, -1 (take 2), 2, -1 (take 4).
    op_grp_modify_copy(20, 0, 0, 5, 1, 21, 0, 1, 3, 1);
    const int shrunk[] = {0, 2, 4};
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(21, x, 1), at(shrunk[x], 0)) << x;
}

TEST_F(TransformTest, ASourceAboveThePageMovesTheDestinationDown)
{
    make_coordinate_page(20, 40, 40);
    CreateVIDPAGE(21, 40, 80, true);
    // sy = -10 of sh = 20 into dh = 40: 10 * 40 / 20 = 20 rows lower.
    op_grp_modify_copy(20, 0, -10, 10, 20, 21, 0, 0, 10, 40);
    // Each source row fills two destination rows, so row 20 holds source row 0 and row 39 holds
    // source row 9.
    EXPECT_EQ(pixel(21, 0, 19), (Bgr{0, 0, 0}));
    EXPECT_EQ(pixel(21, 0, 20), at(0, 0));
    EXPECT_EQ(pixel(21, 0, 39), at(0, 9));
}

TEST_F(TransformTest, ModifyCopyReportsMissingPagesAndDepth)
{
    CreateVIDPAGE(20, 4, 4, true);
    CreateVIDPAGE(21, 4, 4, false);
    // Both calls only report, in call order: page 99 is missing and page 21 is 8-bit.
    op_grp_modify_copy(20, 0, 0, 4, 4, 99, 0, 0, 4, 4);
    op_grp_modify_copy(20, 0, 0, 4, 4, 21, 0, 0, 4, 4);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "grp_modify_copy(20->99) : 99のページが存在しません");
    EXPECT_EQ(reports[1], "grp_modify_copy(20->21) : 24Bit->8Bitのコピーです");
}

RotateParams centred(int cx, int cy, int angle)
{
    RotateParams p;
    // Centres are in hundredths of a pixel, and the source and destination centres coincide.
    p.scx = p.dcx = cx * 100;
    p.scy = p.dcy = cy * 100;
    // 900 is the quarter turn used below.
    p.angle = angle;
    return p;
}

TEST_F(TransformTest, RotationByZeroCopiesUnchanged)
{
    make_coordinate_page(20, 16, 16);
    CreateVIDPAGE(21, 16, 16, true);
    op_grp_rotate_copy(20, 21, {0, 0, 16, 16}, centred(8, 8, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(21, x, y), at(x, y)) << x << "," << y;
}

TEST_F(TransformTest, RotationStepsAreFixedPointQuarterTurns)
{
    const RotateSteps zero = rotate_steps(centred(0, 0, 0));
    // At angle 0 each destination pixel advances one source pixel, which is 8192.
    EXPECT_EQ(zero.ux, 8192);
    EXPECT_EQ(zero.uy, 0);
    EXPECT_EQ(zero.vx, 0);
    EXPECT_EQ(zero.vy, 8192);
    RotateParams wide = centred(0, 0, 0);
    // p = 2000 halves the step to 4096, half a source pixel per destination pixel.
    wide.p = 2000;
    EXPECT_EQ(rotate_steps(wide).ux, 4096);
    const RotateSteps quarter = rotate_steps(centred(0, 0, 900));
    EXPECT_EQ(quarter.ux, 0);      // trunc of a tiny cosine
    EXPECT_EQ(quarter.uy, -8192);  // the quotients round to whole numbers in double
    EXPECT_EQ(quarter.vx, 8192);
    EXPECT_EQ(quarter.vy, 0);
}

// A quarter turn of a 4 x 4 picture about its middle, computed by hand
// from the steps: the source point of (x, y) is (a, b) with
// a = 16384 + (y - 2) * 8192 and b = 16384 - (x - 2) * 8192, so the
// column x = 0 (b = 32768) lies outside the source and keeps its blue.
TEST_F(TransformTest, QuarterTurnByHand)
{
    make_coordinate_page(20, 4, 4);
    CreateVIDPAGE(21, 4, 4, true);
    page_select(21);
    page_fill(0, 0, 4, 4, 0x0000FF);
    op_grp_rotate_copy(20, 21, {0, 0, 4, 4}, centred(2, 2, 900));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const long a = 16384 + (y - 2) * 8192L, b = 16384 - (x - 2) * 8192L;
            const bool inside = a >= 0 && a < 4 * 8192 && b >= 0 && b < 4 * 8192;
            // Source points outside the page leave the page_fill value in place.
            const Bgr expected = inside ? at(static_cast<int>(a / 8192), static_cast<int>(b / 8192)) : Bgr{0, 0, 255};
            EXPECT_EQ(pixel(21, x, y), expected) << x << "," << y;
        }
}

TEST_F(TransformTest, InterlaceOneWritesEvenRowsAndTwoTheOdd)
{
    make_coordinate_page(20, 8, 8);
    CreateVIDPAGE(21, 8, 8, true);
    RotateParams p = centred(4, 4, 0);
    // Interlace 1 writes row 2 but leaves row 3 at its initial black.
    p.interlace = 1;
    op_grp_rotate_copy(20, 21, {0, 0, 8, 8}, p);
    EXPECT_EQ(pixel(21, 3, 2), at(3, 2));
    EXPECT_EQ(pixel(21, 3, 3), (Bgr{0, 0, 0}));
    p.interlace = 2;
    // Interlace 2 fills the odd rows, so after both passes every row of column 5 matches the
    // source.
    op_grp_rotate_copy(20, 21, {0, 0, 8, 8}, p);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(pixel(21, 5, y), at(5, y)) << y;
}

TEST_F(TransformTest, DoubleSourceWidthAroundTheCentre)
{
    make_coordinate_page(20, 16, 16);
    CreateVIDPAGE(21, 16, 16, true);
    RotateParams p = centred(8, 8, 0);
    p.p = 2000;
    op_grp_rotate_copy(20, 21, {0, 0, 16, 16}, p);
    // x maps to 8 + (x - 8) / 2.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(21, x, 5), at(4 + x / 2, 5)) << x;
}

TEST_F(TransformTest, StripeCopyAtDistanceZeroReproducesTheSource)
{
    make_coordinate_page(20, 30, 20);
    CreateVIDPAGE(21, 40, 30, true);
    // At distance 0 every source pixel lands at its own place, offset by (5, 6).
    op_grp_mawatte_copy(20, {0, 0, 30, 20}, 21, 5, 6, 8, 0, 300);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(pixel(21, x + 5, y + 6), at(x, y)) << x << "," << y;
}

TEST_F(TransformTest, StripeCopyAtARightAngleActsAsOneTenthMore)
{
    make_coordinate_page(20, 30, 20);
    CreateVIDPAGE(21, 60, 60, true);
    CreateVIDPAGE(22, 60, 60, true);
    op_grp_mawatte_copy(20, {0, 0, 30, 20}, 21, 15, 15, 8, 6, 900);
    op_grp_mawatte_copy(20, {0, 0, 30, 20}, 22, 15, 15, 8, 6, 901);
    // Angles 900 and 901 give identical pages.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(pixel(21, x, y), pixel(22, x, y)) << x << "," << y;
}

TEST_F(TransformTest, StripeCopyRefusesEightBitPages)
{
    CreateVIDPAGE(20, 4, 4, false);
    CreateVIDPAGE(21, 4, 4, true);
    op_grp_mawatte_copy(20, {0, 0, 4, 4}, 21, 0, 0, 8, 0, 0);
    op_grp_mawatte_copy(20, {0, 0, 4, 4}, 99, 0, 0, 8, 0, 0);
    // Reports arrive in call order: first the 8-bit source, then the missing page.
    EXPECT_EQ(reports, (std::vector<std::string>{"grp_mawatte_copy:8Bitには対応していません",
                                                 "grp_mawatte_copy:存在しないページが指定されました"}));
}

TEST_F(TransformTest, WindowScrollMovesTheViewNotThePages)
{
    fill_pattern(0, 3);
    const Bgr before = pixel(0, 10, 10);
    // The mode -1 call moves only the view, so the page pixel is unchanged and the offset becomes
    // -10.
    op_grp_scroll(-1, 10, 0);
    EXPECT_EQ(pixel(0, 10, 10), before);
    EXPECT_EQ(window_scroll_x(), -10);
    EXPECT_EQ(window_scroll_y(), 0);
}

TEST_F(TransformTest, ScreenScrollRestoresTheUncoveredRowsFromTheBackground)
{
    CreateVIDPAGE(11, screen_width, screen_height, true);
    // Page 11 supplies the rows the scroll uncovers, all 0x00FF00 here.
    page_select(11);
    page_fill(0, 0, screen_width, screen_height, 0x00FF00);
    fill_pattern(0, 3);
    const Bgr moved = pixel(0, 5, 5);
    // Scrolling page 0 down 16 rows moves (5, 5) to (5, 21) and refills rows 0 to 15 from page 11.
    op_grp_scroll(0, 0, 16);
    EXPECT_EQ(pixel(0, 5, 21), moved);
    EXPECT_EQ(pixel(0, 5, 15), (Bgr{0, 0xFF, 0}));
    EXPECT_EQ(pixel(0, 5, 0), (Bgr{0, 0xFF, 0}));
}

TEST_F(TransformTest, PageScrollKeepsTheUncoveredStrip)
{
    make_coordinate_page(20, 10, 10);
    // A shift left by 3 makes (0, 4) take source (3, 4), while the uncovered right strip keeps its
    // old pixels.
    op_grp_scroll(20, -3, 0);
    EXPECT_EQ(pixel(20, 0, 4), at(3, 4));
    EXPECT_EQ(pixel(20, 9, 4), at(9, 4));
    op_grp_scroll(99, 1, 0);
    // The missing page 99 only adds a report.
    EXPECT_EQ(reports, (std::vector<std::string>{"grp_scrollで存在しないページが指定されました"}));
}

TEST_F(TransformTest, RectangleScrollStaysInsideTheRectangle)
{
    CreateVIDPAGE(11, screen_width, screen_height, true);
    fill_pattern(0, 3);
    const Bgr outside = pixel(0, 30, 10);
    const Bgr moved = pixel(0, 10, 10);
    // Within x 10 to 29, (10, 10) moves 5 right to (15, 10); (30, 10) lies outside and is
    // untouched.
    op_grp_scroll_rect({10, 10, 20, 20}, 5, 0);
    EXPECT_EQ(pixel(0, 15, 10), moved);
    EXPECT_EQ(pixel(0, 30, 10), outside);
    EXPECT_EQ(pixel(0, 12, 10), (Bgr{0, 0, 0}));  // from the black background page
}

}  // namespace
}  // namespace r72::test
