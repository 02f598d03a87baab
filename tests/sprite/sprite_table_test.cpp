/*
 * Checks the fixed-size sprite table. Release shifts later entries down and blanks the freed last
 * slot, insertion takes a position, and a full table refuses more. Search stops at the list's end
 * mark, and cell numbers map to source positions row by row.
 */
#include "sprite/sprite_table.h"

#include "sprite_fixture.h"

namespace r72::test {
namespace {

using SpriteTableTest = SpriteTest;

Sprite numbered(int number)
{
    Sprite sprite;
    sprite.number = number;
    return sprite;
}

TEST_F(SpriteTableTest, ReleaseMovesTheRestDown)
{
    for (int n = 1; n <= 3; ++n) add_sprite(n, 1000, {0, 0, 1, 1}, 0, 0);
    EXPECT_EQ(sprite_count(), 3);
    EXPECT_EQ(sprite_index(3), 2);
    // Removing entry 0 shifts entries 2 and 3 down to indices 0 and 1.
    sprite_release_at(0);
    EXPECT_EQ(sprite_count(), 2);
    EXPECT_EQ(sprite_table()[0].number, 2);
    EXPECT_EQ(sprite_find(1), nullptr);
    EXPECT_EQ(sprite_table()[sprite_capacity - 1].number, no_sprite_number);
    ASSERT_TRUE(sprite_insert_at(0, numbered(9)));
    EXPECT_EQ(sprite_index(9), 0);
    EXPECT_EQ(sprite_index(3), 2);
}

TEST_F(SpriteTableTest, FullTableRefusesMore)
{
    for (int n = 1; n <= sprite_capacity; ++n) ASSERT_NE(sprite_add(), nullptr);
    // Numbering every slot leaves no end mark anywhere in the table.
    for (Sprite& s : sprite_table()) s.number = 5;
    EXPECT_EQ(sprite_add(), nullptr);
    EXPECT_FALSE(sprite_insert_at(0, numbered(1)));
    sprite_reset();
    EXPECT_EQ(sprite_count(), 0);
}

TEST_F(SpriteTableTest, FindStopsAtTheEndOfTheList)
{
    add_sprite(1, 1000, {0, 0, 1, 1}, 0, 0);
    // Entry 1 is the end mark because the count is 1, so entry 5 is never searched.
    sprite_table()[5].number = 42;  // beyond the end mark
    EXPECT_EQ(sprite_find(42), nullptr);
}

TEST_F(SpriteTableTest, CellsCountRowByRow)
{
    CreateVIDPAGE(1000, 100, 64, true);
    Sprite s;
    s.data_page = 1000;
    s.width = 30;
    s.height = 20;
    // A 100-wide page holds three 30-wide cells per row, so cell 4 is column 1, row 1, at (30,
    // 20).
    sprite_set_cell(s, 4);  // three per row
    EXPECT_EQ(s.source_x, 30);
    EXPECT_EQ(s.source_y, 20);
    s.width = 200;  // wider than the page: one per row
    // A cell wider than the page gets a row of its own, so cell 2 is at (0, 2 * 20).
    sprite_set_cell(s, 2);
    EXPECT_EQ(s.source_x, 0);
    EXPECT_EQ(s.source_y, 40);
}

}  // namespace
}  // namespace r72::test
