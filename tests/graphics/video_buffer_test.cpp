/*
 * Checks the engine's numbered video buffers through the GraphicsTest fixture. It covers the two
 * screen pages present at start, the row layout of 24-bit and 8-bit buffers, lookup by number
 * through a cache, choosing the target and display pages, and numbers drawn from the engine random
 * generator. It also covers the ways that creation or start-up ends the engine with an EngineExit
 * code and a message box. Buffers are made with CreateVideoBuffer24 or CreateVideoBuffer8 and
 * found again with page_find, so later assertions read state that earlier calls left in the
 * fixture.
 */
#include "graphics/video_buffer.h"

#include "graphics/screen_gate.h"
#include "tests/graphics/graphics_fixture.h"

using namespace r72;
using VideoBuffers = r72::test::GraphicsTest;

TEST_F(VideoBuffers, StartWithTwoScreenPagesAndPageZeroShown)
{
    ASSERT_NE(page_find(0), nullptr);
    ASSERT_NE(page_find(1), nullptr);
    EXPECT_NE(vidpage_find(0), nullptr);
    EXPECT_EQ(page_find(0)->width, screen_width);
    EXPECT_EQ(page_find(1)->height, screen_height);
    EXPECT_FALSE(page_find(0)->is8bit);
    EXPECT_EQ(page_current_number(), 0);
    EXPECT_EQ(display_current_number(), 0);
    EXPECT_TRUE(page_find(0)->is_target);
    EXPECT_TRUE(page_find(0)->is_display);
}

TEST_F(VideoBuffers, HaveTheirLayout)
{
    // A height of -3 is stored as 3 rows. A 24-bit row of 5 pixels holds 15 bytes, and the
    // expected pitch of 16 is that rounded up to a multiple of four; the 8-bit row of 5 bytes
    // rounds up to 8.
    CreateVideoBuffer24(5, -3, 300);
    CreateVideoBuffer8(5, 3, 301);
    const VideoBuffer& rgb = *page_find(300);
    const VideoBuffer& indexed = *page_find(301);
    EXPECT_EQ(rgb.height, 3);  // the absolute value
    EXPECT_EQ(rgb.pitch, 16);
    EXPECT_EQ(rgb.palette, nullptr);
    EXPECT_EQ(indexed.pitch, 8);
    ASSERT_NE(indexed.palette, nullptr);
    EXPECT_EQ(*indexed.palette, default_palette());
    EXPECT_TRUE(indexed.palette_dirty);
    // Only the 15 pixel bytes of each row are checked, not the padding byte up to the pitch.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 15; ++x)
            EXPECT_EQ(rgb.row(y)[x], 0);
}

TEST_F(VideoBuffers, FindSeesCreationsAndDeletionsThroughItsCache)
{
    // Ten buffers are made, then looked up in three rounds, so the later rounds are answered while
    // the cache already holds entries.
    for (int n = 300; n < 310; ++n)
        CreateVideoBuffer24(4, 4, n);
    for (int round = 0; round < 3; ++round)
        for (int n = 300; n < 310; ++n)
            ASSERT_EQ(page_find(n)->number, n);
    DeleteVideoBuffer(305);
    EXPECT_EQ(page_find(305), nullptr);
    CreateVideoBuffer8(2, 2, 320);  // takes the slot 305 had
    // A lookup of the deleted number must still miss even though its old slot now holds buffer
    // 320.
    EXPECT_EQ(page_find(305), nullptr);
    EXPECT_EQ(page_find(320)->width, 2);
    EXPECT_EQ(page_find(no_buffer_number), nullptr);
}

TEST_F(VideoBuffers, SelectingAMissingBufferKeepsTheTarget)
{
    // page_select and display_select return 1 for a number with no buffer and leave the current
    // choice as it was. They return 0 when the buffer is chosen, also when it is already the
    // target.
    EXPECT_EQ(page_select(77), 1);
    EXPECT_EQ(page_current_number(), 0);
    EXPECT_EQ(display_select(77), 1);
    EXPECT_EQ(display_current_number(), 0);
    EXPECT_EQ(page_select(1), 0);
    EXPECT_FALSE(page_find(0)->is_target);
    EXPECT_TRUE(page_find(1)->is_target);
    EXPECT_EQ(page_select(1), 0);
}

TEST_F(VideoBuffers, DeletingTheDisplayBufferLeavesNone)
{
    CreateVideoBuffer24(4, 4, 300);
    display_select(300);
    DeleteVideoBuffer(300);
    // Deleting the shown buffer clears the display choice instead of falling back to another page.
    EXPECT_EQ(display_current(), nullptr);
    EXPECT_EQ(display_current_number(), no_buffer_number);
}

TEST_F(VideoBuffers, ABufferNumberFromTheEngineRandomGenerator)
{
    int draws = 0;
    // The first draw gives 5, and 0x1000005 is taken by the buffer made below, so the number comes
    // from the second draw: 0x1000000 + 70000 % 65535 = 0x1000000 + 4465.
    graphics_links().random = [&] { return ++draws == 1 ? 5 : 70000; };
    CreateVideoBuffer24(1, 1, 0x1000005);
    EXPECT_EQ(video_buffer_free_number(), 0x1000000 + 70000 % 65535);
    EXPECT_EQ(draws, 2);
}

TEST_F(VideoBuffers, OneBufferTooManyEndsTheEngine)
{
    // The filling numbers are 0x1000000 plus the current count, so each differs from the screen
    // pages 0 and 1 and from each other.
    while (video_buffer_count() < max_video_buffer)
        CreateVideoBuffer8(1, 1, 0x1000000 + video_buffer_count());
    try {
        // One creation past the limit ends the run with code -1 after a message box naming the
        // limit.
        CreateVideoBuffer8(1, 1, 5000);
        FAIL() << "the engine went on";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, -1);
    }
    ASSERT_FALSE(boxes().empty());
    EXPECT_NE(boxes().back().find("CreateVideoBuffer : MAX_VIDEO_BUFFER足りん！"), std::string::npos);
}

TEST_F(VideoBuffers, AnImpossibleSizeEndsTheEngineAsMemoryExhaustion)
{
    try {
        // 2^20 by 2^20 pixels at three bytes each cannot be allocated, which is reported as memory
        // exhaustion with exit code 1 rather than -1.
        CreateVideoBuffer24(1 << 20, 1 << 20, 300);
        FAIL() << "the engine went on";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_NE(boxes().back().find("メモリーまたはハードディスク容量が不足しています"), std::string::npos);
}

TEST_F(VideoBuffers, PaletteChangesOnlyTouchEightBitBuffers)
{
    CreateVideoBuffer8(4, 4, 300);
    CreateVideoBuffer24(4, 4, 301);
    VideoBuffer& indexed = *page_find(300);
    // The flag is cleared first, so the later expectation shows that palette_set marked it again.
    indexed.palette_dirty = false;
    const PaletteEntry entries[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    palette_set(indexed, 254, 3, entries, false);  // clamped to two entries
    EXPECT_EQ((*indexed.palette)[254], entries[0]);
    EXPECT_EQ((*indexed.palette)[255], entries[1]);
    EXPECT_EQ((*indexed.palette)[253], default_palette()[253]);
    EXPECT_TRUE(indexed.palette_dirty);
    // On a 24-bit buffer, which has no palette, palette_set returns 0 for the same request.
    EXPECT_EQ(palette_set(*page_find(301), 0, 3, entries, true), 0);
}

TEST_F(VideoBuffers, TheStartChecksThatTheDisplayCanShowTheScreen)
{
    try {
        // A 9000 by 100 screen is more than the display offers, so start-up ends with code -1 and
        // a box naming the needed resolution.
        graphics_init(9000, 100);
        FAIL() << "the engine went on";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, -1);
    }
    EXPECT_NE(boxes().back().find("9000*100以上の解像度で実行してください"), std::string::npos);
}
