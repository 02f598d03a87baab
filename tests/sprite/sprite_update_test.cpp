/*
 * Tests sprite_update directly. It checks when a move's clock starts, the 12 ms spacing, hidden
 * sprites, the script lock, arrival held back during an unwind, one animation frame per update,
 * fade arrival, draw callbacks, nested calls and forced rectangles. It also checks when an unseen
 * wait may put composition off, and how DirtyGrid turns marked rectangles into cells and blocks.
 * Sprites are built with add_sprite and start_move, which set fields directly. peek reads page
 * bytes without triggering the composition that looking through page_find and the like would
 * cause.
 */
#include "sprite/sprite_update.h"

#include "graphics/vidpage.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "sprite/dirty_grid.h"
#include "sprite_fixture.h"

namespace r72::test {
namespace {

class SpriteUpdateTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        // Page 1000 is a red 4 x 4 source.
        make_page(1000, 4, 4, 0x0000FF);
    }
    // An update well after the previous one.
    void update_at(int64_t ms)
    {
        set_time(ms);
        // Passing false keeps the 12 ms spacing, so a call too soon after the last one does
        // nothing.
        sprite_update(false, nullptr);
    }
};

// A pixel as it stands, without composing what waits.
Bgr peek(int32_t page, int x, int y)
{
    // Pixels are three bytes each, blue first, starting at the row's address.
    const uint8_t* p = page_peek(page)->row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// While a wait runs unseen, updates only mark their cells; each way of
// looking at the pages composes them first, as the updates would have.
TEST_F(SpriteUpdateTest, AnUnseenWaitComposesTheMovesOnceSomethingLooks)
{
    struct Look {
        const char* name;
        void (*look)();
    };
    // Each entry is a way of reaching the pages or leaving the wait. Each one must compose
    // whatever the deferred updates marked.
    const Look looks[] = {
        {"page_find", [] { page_find(0); }},
        {"page_current", [] { page_current(); }},
        {"display_current", [] { display_current(); }},
        {"vidpage_find", [] { vidpage_find(1000); }},
        {"new_page", [] { CreateVideoBuffer24(4, 4, 77); }},
        {"update_lock", [] { script_update_lock_add(1); }},
        {"settle_hooks", [] { run_settle_hook(); }},
        {"wait_end", [] { sprite_wait_leave(); }},
    };
    // Filling both pages with one colour means a sprite's vacated area shows the background after
    // composition.
    make_page(background_page, screen_width, screen_height, 0x102040);
    make_page(0, screen_width, screen_height, 0x102040);
    const Bgr background = peek(0, 0, 0), red = peek(1000, 0, 0);
    // An unseen window, together with the wait entered below, is what allows updates to put
    // composition off.
    host().window->set_seen(false);
    int64_t start = 2000;
    for (const Look& c : looks) {
        SCOPED_TRACE(c.name);
        start += 1000;
        sprite_reset();
        Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
        // Composes the start position so that page 0 shows red at (0, 0) before the move.
        sprite_compose(0, nullptr, true);
        start_move(s, 40, 20, 100);
        sprite_wait_enter();
        update_at(start);       // the clock starts
        update_at(start + 50);  // half way: (20, 10)
        // After 50 of 100 ms the sprite stands at (20, 10), but page 0 still shows it at its
        // start.
        EXPECT_EQ(peek(0, 21, 11), background) << "put off";
        EXPECT_EQ(peek(0, 1, 1), red) << "put off";
        c.look();
        EXPECT_EQ(peek(0, 21, 11), red);
        EXPECT_EQ(peek(0, 1, 1), background);
        // The wait_end look has already left the wait, so the wait is re-entered to pair with the
        // leave below.
        if (c.look == looks[7].look) sprite_wait_enter();
        // The update_lock look raised the lock, so it is lowered here before the next case.
        if (script_update_lock_count() != 0) script_update_lock_add(-1);
        sprite_wait_leave();
        DeleteVideoBuffer(77);
    }
}

// Seen, outside a wait, or while the script layer says no (a callback
// runs), every update composes at once.
TEST_F(SpriteUpdateTest, UpdatesComposeAtOnceWhenTheyCannotWait)
{
    struct Case {
        const char* name;
        bool seen;
        bool in_wait;
        bool allowed;
    };
    // Each case breaks one condition for deferral (seen, in a wait, allowed), so every update must
    // compose at once.
    const Case cases[] = {{"seen", true, true, true}, {"no_wait", false, false, true}, {"callback", false, true, false}};
    make_page(background_page, screen_width, screen_height, 0x102040);
    make_page(0, screen_width, screen_height, 0x102040);
    const Bgr red = peek(1000, 0, 0);
    int64_t start = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start += 1000;
        sprite_reset();
        host().window->set_seen(c.seen);
        // The unary plus turns each capture-less lambda into a function pointer so that both
        // branches have one type.
        sprite_deferral_condition_set(c.allowed ? +[] { return true; } : +[] { return false; });
        Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
        start_move(s, 40, 20, 100);
        if (c.in_wait) sprite_wait_enter();
        update_at(start);
        update_at(start + 50);
        EXPECT_EQ(peek(0, 21, 11), red);
        if (c.in_wait) sprite_wait_leave();
    }
    // Restores an always-true condition so that later tests may defer again.
    sprite_deferral_condition_set([] { return true; });
}

TEST_F(SpriteUpdateTest, MoveStartsAtTheFirstUpdateAndEndsWithItsCallback)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    start_move(s, 40, 20, 100);
    s.callback = "$moved";
    update_at(2000);  // the clock starts
    // start_move stored 0 and a 100 ms duration. The first update turns them into absolute times:
    // start 2000 and end 2000 + 100.
    EXPECT_EQ(s.move_start, 2000u);
    EXPECT_EQ(s.move_end, 2100u);
    EXPECT_EQ(s.x, 0);
    update_at(2050);
    EXPECT_EQ(s.x, 20);
    EXPECT_EQ(s.y, 10);
    EXPECT_EQ(pixel(0, 21, 11), red);
    // The sprite's old spot was cleared when it was drawn at its new place.
    EXPECT_EQ(pixel(0, 1, 1), black);
    EXPECT_TRUE(calls.empty());
    update_at(2200);
    EXPECT_EQ(s.x, 40);
    EXPECT_EQ(s.move_state, motion_none);
    // The callback name is cleared before it runs, and it runs with the end position.
    EXPECT_TRUE(s.callback.empty());
    EXPECT_EQ(calls, std::vector<std::string>{"$moved 7 40 20"});
    EXPECT_EQ(shown(41, 21), red);
    EXPECT_EQ(shown(21, 11), black);
}

TEST_F(SpriteUpdateTest, UpdatesComeAtMostEveryTwelveMilliseconds)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    start_move(s, 100, 0, 100);
    update_at(2000);
    // Only 11 ms have passed since 2000, so this update is skipped. At 12 ms it steps to 100 * 12
    // / 100 = 12.
    update_at(2011);
    EXPECT_EQ(s.x, 0);
    update_at(2012);
    EXPECT_EQ(s.x, 12);
    set_time(2013);
    // A forced update steps even 1 ms after the last one.
    sprite_update(true, nullptr);
    EXPECT_EQ(s.x, 13);
}

TEST_F(SpriteUpdateTest, HiddenSpritesAreNotStepped)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    start_move(s, 100, 0, 100);
    s.show_count = 0;
    update_at(2000);
    // A hidden sprite does not start its clock.
    EXPECT_EQ(s.move_start, 0u);  // the clock waits for the sprite to show
    s.show_count = 1;
    update_at(3000);
    EXPECT_EQ(s.move_start, 3000u);
    update_at(3050);
    s.show_count = 0;
    update_at(4000);
    // Hidden at 4000, the sprite keeps x = 50. Its end time, 3100, is not pushed back, so it lands
    // at 100 as soon as it shows again.
    EXPECT_EQ(s.x, 50);
    s.show_count = 1;
    update_at(5000);
    EXPECT_EQ(s.x, 100);
}

TEST_F(SpriteUpdateTest, ScriptLockKeepsTimersButComposesNothing)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    start_move(s, 100, 0, 100);
    update_at(2000);
    script_update_lock_add(1);
    update_at(2050);
    // Under the lock the sprite is still stepped, but page 0 does not get it.
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(pixel(0, 51, 1), black);
    script_update_lock_add(-1);
}

TEST_F(SpriteUpdateTest, ArrivedMovesWaitOutTheUnwind)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    start_move(s, 10, 0, 10);
    s.callback = "$moved";
    bool unwinding = true;
    sprite_links().unwinding = [&] { return unwinding; };
    update_at(2000);
    update_at(2100);
    // The move is due, but while unwinding it stops at motion_arrived and holds its callback back.
    EXPECT_EQ(s.move_state, motion_arrived);
    EXPECT_TRUE(calls.empty());
    unwinding = false;
    update_at(2200);
    EXPECT_EQ(s.move_state, motion_none);
    EXPECT_EQ(calls, std::vector<std::string>{"$moved 7 10 0"});
}

TEST_F(SpriteUpdateTest, AnimationStepsOneFramePerUpdate)
{
    make_page(1001, 12, 8, 0x0000FF);  // six 4 x 4 cells, three per row
    // On this solid page the cells are only told apart by source position, and add_sprite makes
    // (4, 4) the base.
    Sprite& s = add_sprite(7, 1001, {4, 4, 4, 4}, 0, 0);
    s.animated = true;
    s.frame_time = 2000;
    s.frames[0] = {1, 0};
    s.frames[1] = {4, 100};
    s.frames[2] = {cell_base, 0};
    s.frames[3] = {cell_list_end, 0};
    s.frame_index = 0;
    // Entry 0 lasts 0 ms, so the update at 2000 moves on to entry 1, cell 4, at (4, 4).
    update_at(2000);  // a frame of 0 ms lasts one update
    EXPECT_EQ(s.frame_index, 1);
    EXPECT_EQ(s.source_x, 4);
    EXPECT_EQ(s.source_y, 4);
    update_at(2050);
    EXPECT_EQ(s.frame_index, 1);
    // Entry 1 began at 2000 and lasts 100 ms, so at 2100 the base takes over. The base's own 0 ms
    // ends at the next update, where the end mark wraps to cell 1 at (4, 0).
    update_at(2100);
    EXPECT_EQ(s.frame_index, 2);
    EXPECT_EQ(s.source_x, 4);  // the base
    update_at(2120);
    EXPECT_EQ(s.frame_index, 0);  // the end mark wraps
    EXPECT_EQ(s.source_x, 4);
    EXPECT_EQ(s.source_y, 0);
}

TEST_F(SpriteUpdateTest, TimingModeOneKeepsTheBeat)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    s.animated = true;
    s.frame_timing = 1;
    s.frame_time = 2000;
    s.frames[0] = {0, 100};
    s.frames[1] = {0, 100};
    // In mode 1 the next frame starts where the last one was due, 2000 + 100 = 2100, even though
    // the step came at 2130. In mode 0 it starts at the step's own time.
    EXPECT_TRUE(sprite_animation_step(s, 2130));
    EXPECT_EQ(s.frame_time, 2100u);
    s.frame_timing = 0;
    EXPECT_TRUE(sprite_animation_step(s, 2230));
    EXPECT_EQ(s.frame_time, 2230u);
}

TEST_F(SpriteUpdateTest, FadeReachesItsLevelAndStays)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    s.fade_state = motion_running;
    s.fade_end = 100;
    s.fade_from = 0;
    s.fade_to = 255;
    update_at(2000);
    // The clock started at 2000, so at 2100 the fade has reached 255. It only counts as arrived at
    // a later update.
    update_at(2100);
    EXPECT_EQ(s.fade_level, 255);
    EXPECT_EQ(s.fade_state, motion_running);  // arrives once the time is past
    update_at(2200);
    EXPECT_EQ(s.fade_state, motion_arrived);
    EXPECT_EQ(pixel(0, 0, 0), black);  // never drawn at 255
}

TEST_F(SpriteUpdateTest, DrawCallbacksRunEachUpdateAndOnlyMark)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    EXPECT_TRUE(sprite_draw_callback_add("$draw"));
    // Adding the same name again reports success and keeps one entry.
    EXPECT_TRUE(sprite_draw_callback_add("$draw"));  // replaces itself
    sprite_links().draw_callback = [&](std::string_view name, int32_t now) {
        calls.push_back(std::string(name) + " " + std::to_string(now));
        s.x = 20;
        // The callback moves the sprite and marks everything, so this update puts the sprite at
        // (20, 0) on page 0.
        sprite_compose(0, nullptr, true);  // marks the whole grid
    };
    update_at(2000);
    EXPECT_EQ(calls, std::vector<std::string>{"$draw 2000"});
    EXPECT_EQ(pixel(0, 21, 1), red);
    sprite_draw_callback_remove("$draw");
    update_at(3000);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SpriteUpdateTest, DrawCallbackSlotsRunOut)
{
    for (int i = 0; i < draw_callback_capacity; ++i) EXPECT_TRUE(sprite_draw_callback_add("$cb" + std::to_string(i)));
    EXPECT_FALSE(sprite_draw_callback_add("$one_more"));
    sprite_reset();
    // sprite_reset also frees every draw-callback slot.
    EXPECT_TRUE(sprite_draw_callback_add("$one_more"));
}

TEST_F(SpriteUpdateTest, NestedUpdateReturnsAtOnce)
{
    Sprite& s = add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    start_move(s, 10, 0, 10);
    s.callback = "$moved";
    int nested = 0;
    // The callback calls sprite_update from inside the outer update. It must run only once, which
    // the count checks.
    sprite_links().move_callback = [&](std::string_view, int32_t, int32_t, int32_t) {
        set_time(9000);
        sprite_update(true, nullptr);
        ++nested;
    };
    update_at(2000);
    update_at(2100);
    EXPECT_EQ(nested, 1);
}

TEST_F(SpriteUpdateTest, ForcedUpdateComposesTheGivenRectangle)
{
    add_sprite(7, 1000, {0, 0, 4, 4}, 0, 0);
    const Rect rect{0, 0, 4, 4};
    set_time(2000);
    // Passing a rectangle composes that area, which puts the sprite on page 0.
    sprite_update(true, &rect);
    EXPECT_EQ(pixel(0, 0, 0), red);
}

TEST(DirtyGridTest, MarksTheCellsARectangleTouches)
{
    DirtyGrid grid;
    // Case {39, 39, 2, 2} spans pixels 39 to 40, which touches columns and rows 0 and 1. Parts
    // past the right or bottom edge land in the last cell, 15 or 11. A rectangle starting at -30
    // that is 40 wide reaches only pixel 9, so it marks cell 0 alone.
    grid.resize(640, 480);  // cells of 40 x 40
    struct Case {
        Rect rect;
        int first_column, last_column, first_row, last_row;
    } cases[] = {
        {{0, 0, 1, 1}, 0, 0, 0, 0},
        {{39, 39, 2, 2}, 0, 1, 0, 1},
        {{600, 440, 100, 100}, 15, 15, 11, 11},
        {{-30, -30, 40, 40}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        grid.clear();
        grid.mark(c.rect);
        for (int row = 0; row < dirty_grid_rows; ++row)
            for (int column = 0; column < dirty_grid_columns; ++column)
                EXPECT_EQ(grid.marked(column, row), column >= c.first_column && column <= c.last_column &&
                                                        row >= c.first_row && row <= c.last_row)
                    << c.rect.x << "," << c.rect.y << " cell " << column << "," << row;
    }
    grid.clear();
    // A rectangle wholly off the grid, or one of zero width, marks nothing.
    grid.mark({-100, -100, 50, 50});
    grid.mark({10, 10, 0, 5});
    for (int row = 0; row < dirty_grid_rows; ++row)
        for (int column = 0; column < dirty_grid_columns; ++column) EXPECT_FALSE(grid.marked(column, row));
}

TEST(DirtyGridTest, BlocksCoverTheMarkedCellsOnceEach)
{
    // In the fourth case the first mark covers columns 1 to 3 of rows 1 and 2, and the second
    // covers columns 0 to 4 of row 2. The wider second row cannot join the first block, so there
    // are two blocks.
    const std::vector<std::vector<Rect>> marks = {
        {},
        {{0, 0, 640, 480}},
        {{0, 0, 1, 1}, {600, 440, 1, 1}},
        {{40, 40, 120, 80}, {0, 80, 200, 40}},  // a run that widens below: two blocks
        {{100, 50, 64, 64}, {130, 70, 64, 64}, {500, 300, 64, 64}, {300, 10, 300, 5}},
    };
    const size_t expected_blocks[] = {0, 1, 2, 2, 4};
    for (size_t m = 0; m < marks.size(); ++m) {
        DirtyGrid grid;
        grid.resize(640, 480);
        for (const Rect& r : marks[m]) grid.mark(r);
        std::array<int, dirty_grid_columns * dirty_grid_rows> covered{};
        size_t blocks = 0;
        grid.for_each_block([&](const Rect& block) {
            ++blocks;
            // Maps each block back to 40-pixel cells and counts its cells, so the check below
            // finds every marked cell covered exactly once and no unmarked cell covered.
            for (int row = block.y / 40; row < (block.y + block.h) / 40; ++row)
                for (int column = block.x / 40; column < (block.x + block.w) / 40; ++column)
                    ++covered[row * dirty_grid_columns + column];
        });
        EXPECT_EQ(blocks, expected_blocks[m]) << m;
        for (int row = 0; row < dirty_grid_rows; ++row)
            for (int column = 0; column < dirty_grid_columns; ++column)
                EXPECT_EQ(covered[row * dirty_grid_columns + column], grid.marked(column, row) ? 1 : 0)
                    << m << " cell " << column << "," << row;
    }
}

}  // namespace
}  // namespace r72::test
