/*
 * Exercises the sprite commands: timed moves, animation lists, priority reordering, show counts,
 * fades, move callbacks, move waits, draw callbacks and the value queries. Each test runs on a
 * hand-set clock. SetUp makes a one-colour 4 x 4 page 1000, which shows red, and a 12 x 8 page
 * 1001 of six distinct cells. It also pins the transition speed at 100 so that a command's time is
 * used as given. Tests create sprites with place(), step time with update_at(), and check the
 * sprite's fields, page 0 through pixel(), or the window through shown().
 */
#include "sprite/sprite_control.h"

#include <climits>

#include "sprite/sprite_commands.h"
#include "sprite_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class SpriteControl : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        // Sprites taken from page 1000 show red, which the reordering and show-count tests rely
        // on.
        make_page(1000, 4, 4, 0x0000FF);
        // Six 4 x 4 cells, three to a row: cell k is blue k * 10.
        CreateVIDPAGE(1001, 12, 8, true);
        page_select(1001);
        // Cell k sits at column k % 3 and row k / 3. For example, cell 5 is at (8, 4) and is
        // filled with 50 << 16, which reads back as Bgr{50, 0, 0}.
        for (int k = 0; k < 6; ++k) page_fill((k % 3) * 4, (k / 3) * 4, 4, 4, (k * 10) << 16);
        // The speed scales every duration as time * speed / 100, so 100 leaves it unchanged. For
        // example, a speed of 50 turns 200 ms into 100 ms.
        sprite_commands_set_transition_speed([] { return int32_t{100}; });
    }
    void TearDown() override
    {
        // Removes the hook again so that it does not outlive this fixture.
        sprite_commands_set_transition_speed(nullptr);
        SpriteTest::TearDown();
    }
    // An update at that time, however soon after the last one.
    void update_at(int64_t ms)
    {
        set_time(ms);
        // Passing true makes the update step even within 12 ms of the last one, a spacing it
        // otherwise keeps, as the update tests show.
        sprite_update(true, nullptr);
    }
    // A shown sprite on the screen at (x, y).
    Sprite& place(int32_t number, int32_t page, int32_t x, int32_t y)
    {
        // Source (0, 0, 4, 4) is the page's top-left 4 x 4 block, which is cell 0 of page 1001.
        // That block is also the sprite's base, which the animation tests fall back to.
        sprite_create(number, page, 0, 0, 4, 4);
        // A time of 0 puts the sprite at (x, y) with no running move.
        sprite_sprite_move(number, x, y, 0);
        // The reference points at the table entry. Releasing an earlier sprite shifts later
        // entries down, so after such a release it would name a different sprite.
        return *sprite_find(number);
    }
    static std::vector<int32_t> order()
    {
        std::vector<int32_t> numbers;
        // Lists the first sprite_count() entries in table order, which is the drawing order: later
        // entries are drawn on top.
        for (int i = 0; i < sprite_count(); ++i) numbers.push_back(sprite_table()[i].number);
        return numbers;
    }
};

TEST_F(SpriteControl, MoveTimingAndEndPositions)
{
    struct Case {
        int32_t speed, time;
        int64_t after;  // ms after the update that starts the clock
        int32_t x, y, state;
    };
    // With speed 100 and time 200, the move from (0, 0) to (40, 20) after 50 ms is at 40 * 50 /
    // 200 = 10 and 20 * 50 / 200 = 5. At 199 ms the fractions truncate to (39, 19). At 200 ms the
    // sprite is in place but still running, and it ends only at 201 ms. Speed 200 doubles the time
    // to 400 ms, giving (10, 5) at 100 ms. A negative time lands the sprite at once.
    const Case cases[] = {
        {100, 200, 0, 0, 0, motion_running},     {100, 200, 50, 10, 5, motion_running},
        {100, 200, 199, 39, 19, motion_running}, {100, 200, 200, 40, 20, motion_running},
        {100, 200, 201, 40, 20, motion_none},    {50, 200, 50, 20, 10, motion_running},
        {200, 200, 100, 10, 5, motion_running},  {200, 200, 500, 40, 20, motion_none},
        {50, 1, 0, 40, 20, motion_none},  // 1 x 50 / 100 = 0 ms: at once
        {100, -50, 30, 40, 20, motion_none},
    };
    // Each case starts 1500 ms later than the last, so the clock never runs backwards across
    // cases.
    int64_t start = 2000;  // the clock only goes forward
    for (const Case& c : cases) {
        sprite_reset();
        // The variable is static so that the capture-less lambda below can read it.
        static int32_t speed;
        speed = c.speed;
        sprite_commands_set_transition_speed([] { return speed; });
        Sprite& s = place(3, 1000, 0, 0);
        start += 1000;
        set_time(start);
        sprite_sprite_move(3, 40, 20, c.time);
        update_at(start += 500);  // the clock starts here, not at the command
        // With after equal to 0, only the clock-starting update has run. A running move is still
        // at (0, 0), while a 0 ms move has already landed.
        if (c.after) update_at(start + c.after);
        EXPECT_EQ(s.x, c.x) << c.speed << " " << c.time << " " << c.after;
        EXPECT_EQ(s.y, c.y) << c.speed << " " << c.time << " " << c.after;
        EXPECT_EQ(s.move_state, c.state) << c.speed << " " << c.time << " " << c.after;
    }
}

TEST_F(SpriteControl, AnimationFrameSelectionOverTime)
{
    // Each entry is {cell, ms}. Entry 0 is cell 1 at (4, 0) for 100 ms, entry 1 is cell 5 at (8,
    // 4) for 0 ms, and entry 2 is the base (0, 0) for 50 ms. Cell 5 appears at 100, the base
    // follows at the next update (115), the base holds until 165, and entry 0 then lasts until
    // 265.
    const SpriteFrame frames[] = {{1, 100}, {5, 0}, {cell_base, 50}, {cell_list_end, 0}};
    // (ms after the definition, expected source): entry 0 shows at once.
    const std::pair<int64_t, Rect> steps[] = {
        {0, {4, 0}},     {99, {4, 0}},    {100, {8, 4}},  // cell 5
        {115, {0, 0}},                                    // a 0 ms frame lasts one update
        {150, {0, 0}},   {165, {4, 0}},                   // the base, then back to entry 0
        {264, {4, 0}},   {265, {8, 4}},
    };
    Sprite& s = place(3, 1001, 0, 0);
    // The definition's time, 2000, is where entry 0's 100 ms start counting.
    set_time(2000);
    sprite_animate_define(3, frames);
    EXPECT_TRUE(s.animated);
    for (const auto& [after, source] : steps) {
        // An offset of 0 checks the sprite straight after the definition, before any update.
        if (after) update_at(2000 + after);
        EXPECT_EQ(s.source_x, source.x) << after;
        EXPECT_EQ(s.source_y, source.y) << after;
    }
    // Page 0 at (1, 1) holds cell 5's colour, so the update that switched cells also composed it.
    EXPECT_EQ(pixel(0, 1, 1), (Bgr{50, 0, 0}));  // cell 5 is on the screen
}

TEST_F(SpriteControl, AnimationListsThatAreTooLongOrEmpty)
{
    Sprite& s = place(3, 1001, 0, 0);
    std::vector<SpriteFrame> frames(300, SpriteFrame{2, 10});
    frames.push_back({cell_list_end, 0});
    sprite_animate_define(3, frames);
    // The 300 frames are cut to sprite_frame_capacity - 1, and the last slot becomes the end mark.
    EXPECT_EQ(s.frames[sprite_frame_capacity - 1].cell, cell_list_end);
    EXPECT_EQ(s.frame_index, 0);
    // Entry 0 is cell 2, so the source moves to (8, 0) with no update needed.
    EXPECT_EQ(s.source_x, 8);

    const SpriteFrame none[] = {{cell_list_end, 100}};
    // A list that begins with the end mark turns animation off and restores the base source, (0,
    // 0).
    sprite_animate_define(3, none);
    EXPECT_FALSE(s.animated);
    EXPECT_EQ(s.source_x, 0);

    const SpriteFrame unclosed[] = {{1, 0}, {2, -5}};
    sprite_animate_define(3, unclosed);
    // This loop asserts nothing. It drives forced updates over a two-entry list that has a
    // negative time and no end mark.
    for (int t = 2000; t < 2100; t += 12) update_at(t);  // one frame per update, no end mark given
    sprite_animate_define(99, unclosed);
    // Only the missing sprite 99 is reported, so the cut list, the empty list and the unclosed
    // list raised no report.
    EXPECT_EQ(reports, std::vector<std::string>{"sprite_animate_define : データのページが有りません"});
}

TEST_F(SpriteControl, PriorityOrderAfterReordering)
{
    struct Case {
        int32_t number, other;
        bool after;
        std::vector<int32_t> expected;
    };
    // Each case reads number, other, after, expected. For example, {1, 3, true} moves 1 behind 3,
    // giving 2 3 1 4. An other of -1 sends the sprite to the end when after is true and to the
    // front when it is false. Naming the sprite itself, or a place it already holds, changes
    // nothing. A missing 9 on either side leaves the order unchanged.
    const Case cases[] = {
        {1, 3, true, {2, 3, 1, 4}},   {4, 2, false, {1, 4, 2, 3}},  {1, -1, true, {2, 3, 4, 1}},
        {4, -1, false, {4, 1, 2, 3}}, {3, 3, true, {1, 2, 3, 4}},   {2, 1, false, {2, 1, 3, 4}},
        {4, 3, true, {1, 2, 3, 4}},   {9, 1, true, {1, 2, 3, 4}},   {1, 9, false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        sprite_reset();
        // The table is rebuilt for each case so that every case starts from 1 2 3 4.
        for (int32_t n = 1; n <= 4; ++n) place(n, 1000, 0, 0);
        sprite_priority_set(c.number, c.other, c.after);
        EXPECT_EQ(order(), c.expected) << c.number << " " << c.other << " " << c.after;
    }
    EXPECT_EQ(reports.size(), 2u);  // the two with a missing sprite
}

TEST_F(SpriteControl, ReorderingRedrawsWhatLiesOnTop)
{
    place(1, 1000, 0, 0);  // red
    place(2, 1001, 0, 0);  // cell 0 of 1001: black
    EXPECT_EQ(shown(1, 1), black);
    // Moving the red sprite behind the black one puts it later in the table, so it is drawn over
    // the black one. The window changes without an explicit composition.
    sprite_priority_set(1, 2, true);
    EXPECT_EQ(shown(1, 1), red);
    sprite_priority_set(1, -1, false);
    EXPECT_EQ(shown(1, 1), black);
}

TEST_F(SpriteControl, ShowCountsOnAndOff)
{
    Sprite& s = place(3, 1000, 8, 8);
    // Counting starts at 1 from place(). Each on adds one and each off removes one, and only a
    // count of 1 is drawn.
    sprite_on(3);  // 2: not drawn again, gone at the next composition
    EXPECT_EQ(s.show_count, 2);
    EXPECT_EQ(sprite_state(3), 2);
    // The old image stays on screen until the next composition.
    EXPECT_EQ(shown(9, 9), red);
    sprite_compose(0, nullptr, true);
    EXPECT_EQ(shown(9, 9), black);
    sprite_off(3);  // 1 again: drawn at the next composition
    EXPECT_EQ(s.show_count, 1);
    sprite_compose(0, nullptr, true);
    EXPECT_EQ(shown(9, 9), red);
    // An argument of -1 applies to every sprite and redraws at once: the sprite is gone with no
    // call to sprite_compose.
    sprite_off(-1);
    EXPECT_EQ(s.show_count, 0);
    EXPECT_EQ(shown(9, 9), black);
    sprite_on(-1);
    EXPECT_EQ(shown(9, 9), red);
    sprite_on(7);
    sprite_off(INT32_MIN);
    EXPECT_EQ(reports, (std::vector<std::string>{"sprite_on : 不正な番号", "sprite_off : 不正な番号"}));
    // A sprite that does not exist reports state 0.
    EXPECT_EQ(sprite_state(7), 0);
}

TEST_F(SpriteControl, FadesOverTimeOrAtOnce)
{
    Sprite& s = place(3, 1000, 0, 0);
    set_time(2000);
    // Requests level 200 over 100 ms. The update at 3000 starts the clock, so at 3050 the level is
    // half way, 100.
    sprite_tl_set(3, 200, 100);
    EXPECT_EQ(s.fade_state, motion_running);
    update_at(3000);
    update_at(3050);
    EXPECT_EQ(s.fade_level, 100);
    // At level 100 the red is scaled toward the black page to 255 - 100 = 155.
    EXPECT_EQ(pixel(0, 1, 1), (Bgr{0, 0, 155}));
    // Level 255 with time 0 finishes at once, and a sprite at 255 is not drawn.
    sprite_tl_set(3, 255, 0);  // vanishes
    EXPECT_EQ(s.fade_state, motion_none);
    EXPECT_EQ(pixel(0, 1, 1), black);

    // A keyed page without anti data cannot fade.
    CreateVIDPAGE(1002, 4, 4, false);
    // Gives the page a transparency key and flags effects, on a page created without anti data.
    vidpage_find(1002)->transparency = 0x01000000;
    vidpage_find(1002)->has_effects = true;
    place(4, 1002, 8, 0);
    sprite_tl_set(4, 100, 0);
    sprite_tl_set(5, 100, 0);
    // The refused fade leaves the level at 0.
    EXPECT_EQ(sprite_find(4)->fade_level, 0);
    EXPECT_EQ(reports, (std::vector<std::string>{"sprite_tl_set : AntiPage付きか、透明色無しのページしか指定出来ません",
                                                 "sprite_tl_set : データのページが有りません"}));
}

TEST_F(SpriteControl, CallbackOfAStillSpriteRunsAtOnce)
{
    place(3, 1000, 5, 6);
    sprite_set_callback(3, "$here");
    // A still sprite's callback runs straight away with its number and position, and the name
    // stays stored.
    EXPECT_EQ(calls, std::vector<std::string>{"$here 3 5 6"});
    EXPECT_EQ(sprite_find(3)->callback, "$here");
    // While the sprite is moving, setting a callback only stores it, to be called on arrival.
    sprite_sprite_move(3, 20, 0, 100);
    sprite_set_callback(3, "$there");
    EXPECT_EQ(calls.size(), 1u);
    sprite_set_callback(-5, "$x");
    EXPECT_EQ(reports, std::vector<std::string>{"sprite_set_callback(-5):スプライトが有りません"});
}

TEST_F(SpriteControl, ReleasingASpriteInsideItsOwnCallback)
{
    place(2, 1000, 0, 0);
    place(3, 1000, 8, 0);
    place(4, 1000, 16, 0);
    // The callback releases its own sprite and also sprite 2. The second time it runs, sprite 2 is
    // already gone.
    sprite_links().move_callback = [&](std::string_view name, int32_t number, int32_t, int32_t) {
        calls.push_back(std::string(name));
        sprite_release(number);
        sprite_release(2);
    };
    // Sprite 3 is still, so the callback runs inside this call, removing 3 and 2 and leaving only
    // 4.
    sprite_set_callback(3, "$gone");  // still: called at once
    EXPECT_EQ(order(), std::vector<int32_t>{4});
    sprite_sprite_move(4, 40, 0, 50);
    sprite_set_callback(4, "$arrived");
    update_at(2000);
    // The clock started at 2000 and the 50 ms move ends at 2050, so this update finds sprite 4
    // arrived and calls $arrived, which releases it.
    update_at(2100);
    EXPECT_EQ(sprite_count(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"$gone", "$arrived"}));
    // Nothing of sprite 4 is left on screen at its starting spot.
    EXPECT_EQ(shown(17, 1), black);
}

TEST_F(SpriteControl, MoveWaitTurnsUntilTheSpriteArrives)
{
    Sprite& s = place(3, 1000, 0, 0);
    int turns = 0;
    int64_t now = 2000;
    // Each turn forces an update 16 ms later and asks the wait to go on. The first turn, at 2016,
    // starts the 100 ms clock, which ends at 2116. The move is over only once the time is past
    // 2116, which first happens at turn 8, time 2128.
    sprite_links().wait_turn = [&] {
        ++turns;
        update_at(now += 16);
        return false;
    };
    sprite_sprite_move(3, 40, 0, 100);
    sprite_move_wait(3);
    EXPECT_EQ(s.x, 40);
    EXPECT_EQ(s.move_state, motion_none);
    EXPECT_EQ(turns, 8);
    // A sprite that has stopped, or one that does not exist, costs no turns.
    sprite_move_wait(3);
    sprite_move_wait(99);  // missing: no wait
    EXPECT_EQ(turns, 8);
    sprite_sprite_move(3, 0, 0, 100);
    // A number of -1 also waits out sprite 3's move.
    sprite_move_wait(-1);
    EXPECT_EQ(s.x, 0);
    // A turn that ends the wait (a click, the unwind) ends it.
    sprite_sprite_move(3, 40, 0, 100);
    // A turn that returns true ends the wait before any update runs, so the move is left running.
    sprite_links().wait_turn = [&] { return ++turns > 0; };
    sprite_move_wait(3);
    EXPECT_EQ(s.move_state, motion_running);
}

TEST_F(SpriteControl, DrawCallbacksRegisterOnceAndRunOut)
{
    sprite_draw_callback("$a");
    // Registering the same name twice keeps a single entry, so there is one call per update.
    sprite_draw_callback("$a");
    update_at(2000);
    EXPECT_EQ(calls, std::vector<std::string>{"$a 2000"});
    // The duplicate used one slot, so the remaining capacity - 1 names all fit without a report.
    for (int i = 1; i < draw_callback_capacity; ++i) sprite_draw_callback("$cb" + std::to_string(i));
    EXPECT_TRUE(reports.empty());
    sprite_draw_callback("$more");
    EXPECT_EQ(reports, std::vector<std::string>{"sprite_draw_callback : コールバックの使用数が多すぎます。"});
}

TEST_F(SpriteControl, ValuesOfSprites)
{
    place(3, 1000, 7, 9);
    EXPECT_EQ(sprite_get_pos_x(3), 7);
    EXPECT_EQ(sprite_get_pos_y(3), 9);
    // A missing sprite gives 0 and the one report checked below.
    EXPECT_EQ(sprite_get_pos_x(4), 0);
    EXPECT_EQ(sprite_state(3), 1);
    const int32_t free = sprite_get_free_number();
    EXPECT_EQ(free % 16, 0);
    // The free number is a multiple of 16 inside the range checked here, so it starts a block of
    // 16 numbers.
    EXPECT_GE(free, 0x780000 * 16);
    EXPECT_LT(free, (0x780000 + 10000) * 16);
    // Taking free + 15 uses the last number of that block, which marks the whole block as taken.
    place(free + 15, 1000, 0, 0);
    graphics_random_reset();
    EXPECT_NE(sprite_get_free_number(), free);  // that block is taken now
    EXPECT_EQ(reports, std::vector<std::string>{"sprite_get_pos: データのページが有りません"});
}

}  // namespace
