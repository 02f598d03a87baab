/*
 * Checks rectangle clipping against the current drawing target, and the paired source and
 * destination clipping that copies use, with one table of cases per test. Each case gives the
 * input, the expected return and the rectangle afterwards. A return of 0 means something is kept
 * and -1 means nothing is left, in which case the rectangle comes back zeroed.
 */
#include "graphics/clip.h"

#include "tests/graphics/graphics_fixture.h"

using namespace r72;
using Clip = r72::test::GraphicsTest;

TEST_F(Clip, TargetClippingCutsWhatLiesOutside)
{
    struct Case {
        Rect in;
        int result;
        Rect out;
    };
    // The expected results imply a 64 by 48 target: {60, 40, 10, 10} keeps only 4 columns and 8
    // rows, and {-3, -2, 10, 10} loses 3 columns and 2 rows. The last two cases have extents that
    // reach or pass the int32 range and must still come out empty rather than wrap around.
    const Case cases[] = {
        {{10, 10, 5, 5}, 0, {10, 10, 5, 5}},
        {{-3, -2, 10, 10}, 0, {0, 0, 7, 8}},
        {{60, 40, 10, 10}, 0, {60, 40, 4, 8}},
        {{-10, 0, 5, 5}, -1, {0, 0, 0, 0}},
        {{64, 0, 5, 5}, -1, {0, 0, 0, 0}},
        {{0, 0, 0, 5}, -1, {0, 0, 0, 0}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, -1, {0, 0, 0, 0}},
        {{INT32_MAX, 0, INT32_MAX, 5}, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        EXPECT_EQ(clip_to_target(r), c.result) << c.in.x << "," << c.in.y;
        EXPECT_EQ(r, c.out) << c.in.x << "," << c.in.y;
    }
}

TEST_F(Clip, WithoutATargetNothingIsLeft)
{
    // Selecting page 300 and then deleting it leaves no current page, so clipping has no target at
    // all.
    CreateVideoBuffer24(8, 8, 300);
    page_select(300);
    DeleteVideoBuffer(300);
    EXPECT_EQ(page_current(), nullptr);
    Rect r{0, 0, 4, 4};
    EXPECT_EQ(clip_to_target(r), -1);
    EXPECT_EQ(r, Rect{});
}

TEST_F(Clip, CopyRectanglesMoveTogether)
{
    CreateVideoBuffer24(100, 50, 300);
    CreateVideoBuffer24(40, 30, 301);
    const VideoBuffer& a = *page_find(300);
    const VideoBuffer& b = *page_find(301);
    struct Case {
        Rect src, dst;
        int result;
        Rect src_out, dst_out;
    };
    // Destination widths and heights are given as 0 because the clipped source size is written
    // into them.
    const Case cases[] = {
        // A source at x = -10 to x = 5: the destination moves to 15 and the
        // width shrinks by 10.
        {{-10, 0, 20, 10}, {5, 0, 0, 0}, 0, {0, 0, 10, 10}, {15, 0, 10, 10}},
        {{0, -5, 10, 10}, {0, 0, 0, 0}, 0, {0, 0, 10, 5}, {0, 5, 10, 5}},
        {{90, 45, 20, 20}, {0, 0, 0, 0}, 0, {90, 45, 10, 5}, {0, 0, 10, 5}},
        {{0, 0, 20, 20}, {-5, -8, 0, 0}, 0, {5, 8, 15, 12}, {0, 0, 15, 12}},
        {{0, 0, 50, 50}, {30, 25, 0, 0}, 0, {0, 0, 10, 5}, {30, 25, 10, 5}},
        {{0, 0, 10, 10}, {40, 0, 0, 0}, -1, {}, {}},
        {{-20, 0, 10, 10}, {0, 0, 0, 0}, -1, {}, {}},
    };
    for (const Case& c : cases) {
        Rect s = c.src, d = c.dst;
        EXPECT_EQ(clip_copy_rects(a, s, b, d), c.result) << c.src.x << "," << c.src.y;
        EXPECT_EQ(s, c.src_out) << c.src.x << "," << c.src.y;
        EXPECT_EQ(d, c.dst_out) << c.src.x << "," << c.src.y;
    }
}
