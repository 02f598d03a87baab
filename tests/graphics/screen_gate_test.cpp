/*
 * Tests how page 0's pixels reach the headless window. The fixture's draw writes one 24-bit pixel
 * into page 0 and requests a repaint of that 1 x 1 rectangle. Its shown reads back what the window
 * last presented. Requests are held until repaint_flush, except that op_grp_update_rect paints at
 * once. Locks, drawing batches, scroll offsets, an 8-bit display page and the script update lock
 * each change whether a request is kept or how the picture is presented.
 */
#include "graphics/screen_gate.h"

#include <cstring>

#include "graphics/page_commands.h"
#include "tests/graphics/graphics_fixture.h"

using namespace r72;

namespace {

class ScreenGate : public r72::test::GraphicsTest {
protected:
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*host().window); }

    // Blue, green, red of the presented pixel as 0x00BBGGRR.
    int32_t shown(int x, int y)
    {
        const FrameView f = window().last_frame();
        // Three bytes per pixel, with rows stride bytes apart.
        const uint8_t* p = f.pixels + y * f.stride + x * 3;
        // The byte at p[0] goes to the top: stored bytes 12 34 56 read back as 0x123456.
        return p[2] | (p[1] << 8) | (p[0] << 16);
    }

    void draw(int x, int y, int32_t colour)
    {
        uint8_t* p = page_find(0)->row(y) + x * 3;
        // These stores mirror shown, so draw(x, y, c) followed by a flush gives shown(x, y) == c.
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
        const Rect r{x, y, 1, 1};
        repaint_request(page_find(0), &r);
    }
};

}  // namespace

TEST_F(ScreenGate, WhatIsDrawnOnPageZeroIsPresentedAtTheFlush)
{
    // Flushing a whole-screen invalidation first clears what start-up left pending, so the count
    // taken next sees only this test's flush.
    screen_invalidate(nullptr);
    repaint_flush();
    const int before = window().present_count();
    draw(3, 4, 0x123456);
    draw(60, 40, 0x00FF00);
    EXPECT_EQ(shown(3, 4), 0);  // nothing painted before the flush
    repaint_flush();
    // Both one-pixel requests are presented by a single present.
    EXPECT_EQ(window().present_count(), before + 1);
    EXPECT_EQ(shown(3, 4), 0x123456);
    EXPECT_EQ(shown(60, 40), 0x00FF00);
    EXPECT_EQ(shown(4, 4), 0);
}

TEST_F(ScreenGate, RequestsForOtherBuffersOrUnderALockAreDropped)
{
    op_page_create(20, 8, 8, 1);
    repaint_flush();  // the start-up's whole-screen repaint
    const Rect r{0, 0, 4, 4};
    // Page 20 is not page 0, so its request leaves the dirty rectangle empty, which reads as
    // bottom == -1.
    repaint_request(page_find(20), &r);
    EXPECT_EQ(screen_dirty_rect().bottom, -1);
    update_lock();
    // While the lock is held, even a request with no page leaves the dirty rectangle empty.
    repaint_request(nullptr, &r);
    EXPECT_EQ(screen_dirty_rect().bottom, -1);
    update_unlock();
    update_unlock();  // never below 0
    EXPECT_EQ(update_lock_count(), 0);
    // With the count back at 0 the request is kept, and the right edge becomes 0 + 4.
    repaint_request(nullptr, &r);
    EXPECT_EQ(screen_dirty_rect().right, 4);
}

TEST_F(ScreenGate, ABatchLocksAndShowsBlackUntilTheLastLevelCloses)
{
    drawing_batch_close();  // none open: nothing changes
    EXPECT_EQ(update_lock_count(), 0);
    drawing_batch_open();
    // Two opens raise the update lock only to 1; the nesting depth is tracked apart from the lock.
    drawing_batch_open();
    EXPECT_EQ(display_fill_mode(), screen_fill_black);
    EXPECT_EQ(update_lock_count(), 1);
    draw(1, 1, 0xFFFFFF);
    screen_invalidate(nullptr);
    repaint_flush();
    EXPECT_EQ(shown(1, 1), 0);  // black while the batch is open
    drawing_batch_close();
    EXPECT_EQ(display_fill_mode(), screen_fill_black);
    drawing_batch_close();
    // Only the close that matches the first open restores the show mode and releases the lock.
    EXPECT_EQ(display_fill_mode(), screen_fill_show);
    EXPECT_EQ(update_lock_count(), 0);
    screen_invalidate(nullptr);
    repaint_flush();
    EXPECT_EQ(shown(1, 1), 0xFFFFFF);
}

TEST_F(ScreenGate, ScrollOffsetsWrapThePicture)
{
    draw(0, 0, 0x0000FF);
    // An offset of -1 presents page pixel (0, 0) at window x 1, and window x 0 shows what wraps in
    // from the right edge, 0 here.
    window_scroll_set(-1, 0);
    screen_invalidate(nullptr);
    repaint_flush();
    EXPECT_EQ(shown(1, 0), 0x0000FF);
    EXPECT_EQ(shown(0, 0), 0);
}

TEST_F(ScreenGate, AnEightBitDisplayBufferIsShownThroughItsPalette)
{
    // The last argument 0 makes page 20 8-bit; once it is selected as the display, the flush
    // presents index 1 through the palette.
    op_page_create(20, screen_width, screen_height, 0);
    page_find(20)->row(2)[2] = 1;
    display_select(20);
    repaint_flush();
    EXPECT_EQ(shown(2, 2), 0x330000);
}

TEST_F(ScreenGate, ScriptUpdateLockFlushesFirstAndNests)
{
    int reads = 0;
    // The hook answers 1 to every IS_UPDATE read and counts the reads.
    graphics_links().env_int = [&](const char* key, int fallback) {
        EXPECT_STREQ(key, "IS_UPDATE");
        ++reads;
        return 1;
    };
    draw(2, 2, 0x0000FF);
    op_grp_update_lock();
    EXPECT_EQ(shown(2, 2), 0x0000FF);  // flushed on the way in
    op_grp_update_lock();
    EXPECT_EQ(script_update_lock_count(), 2);
    // Each script lock also takes one update lock.
    EXPECT_EQ(update_lock_count(), 2);
    op_grp_update_unlock();
    op_grp_update_unlock();
    op_grp_update_unlock();  // one too many: the script count goes below 0
    EXPECT_EQ(script_update_lock_count(), -1);
    // The update lock count stays at 0 even though the script count went to -1.
    EXPECT_EQ(update_lock_count(), 0);
    op_grp_update_lock();
    op_grp_update_lock();
    EXPECT_EQ(reads, 1);  // read once, then kept
}

TEST_F(ScreenGate, UpdateRectPaintsAtOnce)
{
    uint8_t* p = page_find(0)->row(5);
    std::memset(p, 0xAA, 3 * 10);
    // The memset covered 10 pixels of 3 bytes, so x 9 is the last one set.
    op_grp_update_rect(0, 5, 10, 1);
    EXPECT_EQ(shown(9, 5), 0xAAAAAA);
    EXPECT_EQ(shown(10, 5), 0);
}
