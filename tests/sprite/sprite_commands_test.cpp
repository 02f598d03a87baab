/*
 * Tests the sprite commands on a 16 x 8 page 1000 filled with 0x0000FF, which the tests see as
 * red, checking the sprite table and the window pixels. The commands covered are creation,
 * re-creation, refused creations, timed moves and release. TearDown clears the transition speed
 * hook so a speed set in one test does not carry into the next.
 */
#include "sprite/sprite_commands.h"
#include "sprite_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class SpriteCommands : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        make_page(1000, 16, 8, 0x0000FF);
    }
    void TearDown() override
    {
        sprite_commands_set_transition_speed(nullptr);
        SpriteTest::TearDown();
    }
};

}  // namespace

TEST_F(SpriteCommands, ANewSpriteWaitsOffScreenUntilMoved)
{
    // Width and height of -1 take the rest of the page from the source corner: 16 - 4 = 12 and 8 -
    // 2 = 6. The sprite waits at screen_width, screen_height, so nothing shows yet.
    sprite_create(5, 1000, 4, 2, -1, -1);
    const Sprite* s = sprite_find(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 12);
    EXPECT_EQ(s->height, 6);
    EXPECT_EQ(s->x, screen_width);
    EXPECT_EQ(s->y, screen_height);
    EXPECT_EQ(s->show_count, 1);
    EXPECT_EQ(shown(0, 0), black);

    sprite_sprite_move(5, 10, 10, 0);
    EXPECT_EQ(shown(10, 10), red);
    EXPECT_EQ(shown(21, 15), red);
    // At (10, 10) the 12 x 6 sprite covers x 10 to 21 and y 10 to 15, so x 22 is just outside.
    EXPECT_EQ(shown(22, 10), black);
}

TEST_F(SpriteCommands, CreatingAgainKeepsThePositionAndChangesTheSource)
{
    sprite_create(5, 1000, 0, 0, 4, 4);
    sprite_sprite_move(5, 10, 10, 0);
    // The second creation keeps one table entry and its position but takes the new source corner
    // and size.
    sprite_create(5, 1000, 8, 4, 8, 4);
    const Sprite* s = sprite_find(5);
    EXPECT_EQ(sprite_count(), 1);
    EXPECT_EQ(s->x, 10);
    EXPECT_EQ(s->base_x, 8);
    EXPECT_EQ(s->width, 8);
}

TEST_F(SpriteCommands, RefusedCreationsLeaveTheTableAlone)
{
    sprite_create(0, 1000, 0, 0, 4, 4);    // number 0
    sprite_create(5, 1000, 0, 0, 0, 4);    // no width
    sprite_create(6, 1000, 16, 0, -1, 4);  // nothing left of the page
    sprite_create(7, 4242, 0, 0, 4, 4);    // no such page
    EXPECT_EQ(sprite_count(), 0);
}

TEST_F(SpriteCommands, AMoveWithATimeWaitsForTheUpdateScaledByTheSpeed)
{
    // The speed hook returns 50, so a 100 ms move ends at 50. It is left running, with x still 0
    // until an update, and any callback set before is cleared.
    sprite_commands_set_transition_speed([] { return int32_t{50}; });
    sprite_create(5, 1000, 0, 0, 4, 4);
    sprite_sprite_move(5, 0, 0, 0);
    Sprite* s = sprite_find(5);
    s->callback = "arrived";
    sprite_sprite_move(5, 20, 0, 100);
    EXPECT_EQ(s->move_state, motion_running);
    EXPECT_EQ(s->move_end, 50u);
    EXPECT_EQ(s->x, 0);
    EXPECT_TRUE(s->callback.empty());
    sprite_sprite_move(5, 30, 0, 1);  // 1 x 50 / 100 = 0: at once
    EXPECT_EQ(s->move_state, motion_none);
    EXPECT_EQ(s->x, 30);
}

TEST_F(SpriteCommands, ReleasingErasesTheSprite)
{
    sprite_create(5, 1000, 0, 0, 4, 4);
    sprite_sprite_move(5, 0, 0, 0);
    EXPECT_EQ(shown(1, 1), red);
    sprite_release(5);
    sprite_release(6);  // missing: nothing
    EXPECT_EQ(sprite_count(), 0);
    EXPECT_EQ(shown(1, 1), black);
}
