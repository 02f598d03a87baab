/*
 * Tests sprite_compose and its helpers on pages built by the fixture. pixel(0, ...) reads page 0,
 * and shown reads the window after screen output. Sprites later in the table lie over earlier
 * ones, and page 11 supplies the background through its offsets. Hidden or fully faded sprites
 * draw nothing, and keyed and anti pages follow their own rules. Page changes recompose only the
 * sprites that show the changed area.
 */
#include "sprite/sprite_compose.h"

#include "graphics/draw_commands.h"
#include "sprite/dirty_grid.h"
#include "sprite_fixture.h"

namespace r72::test {
namespace {

using SpriteComposeTest = SpriteTest;

TEST_F(SpriteComposeTest, LaterRecordsLieOverEarlierOnes)
{
    make_page(1000, 8, 8, 0x0000FF);
    make_page(1001, 8, 8, 0x00FF00);
    add_sprite(1, 1000, {0, 0, 8, 8}, 0, 0);
    add_sprite(2, 1001, {0, 0, 8, 8}, 4, 4);
    EXPECT_EQ(sprite_compose(0, nullptr, true), 1);
    EXPECT_EQ(pixel(0, 2, 2), red);
    // Sprite 2, added later, covers sprite 1 where they overlap, from (4, 4) to (7, 7).
    EXPECT_EQ(pixel(0, 5, 5), green);
    EXPECT_EQ(pixel(0, 20, 20), black);
    // Through the screen output to the window.
    EXPECT_EQ(shown(5, 5), green);
    EXPECT_EQ(shown(2, 2), red);
}

TEST_F(SpriteComposeTest, BackgroundComesFromPageElevenWithItsOffset)
{
    make_page(11, 64, 64, 0xFF0000);
    page_select(11);
    page_fill(10, 10, 4, 4, 0x00FF00);
    // With offset (10, 10), page 0 at (0, 0) shows page 11 at (10, 10), the green fill. Page 0 at
    // (4, 4) shows page 11 at (14, 14), just past the fill, so the page colour shows.
    vidpage_find(11)->back_offset_x = 10;
    vidpage_find(11)->back_offset_y = 10;
    EXPECT_EQ(sprite_compose(0, nullptr, true), 0);
    EXPECT_EQ(pixel(0, 0, 0), green);
    EXPECT_EQ(pixel(0, 4, 4), blue);
}

TEST_F(SpriteComposeTest, OnlyShownVisibleSpritesAreDrawn)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(1, 1000, {0, 0, 4, 4}, 0, 0).show_count = 2;
    add_sprite(2, 1000, {0, 0, 4, 4}, 8, 0).fade_level = 255;
    add_sprite(3, 1000, {0, 0, 4, 4}, 16, 0).show_count = 0;
    // Neither show_count 2 nor fade_level 255 draws anything; both pixels stay black.
    EXPECT_EQ(sprite_compose(0, nullptr, true), 0);
    EXPECT_EQ(pixel(0, 0, 0), black);
    EXPECT_EQ(pixel(0, 8, 0), black);
}

TEST_F(SpriteComposeTest, FadeLevelBlendsPlainPages)
{
    make_page(1000, 4, 4, 0x0000C8);
    add_sprite(1, 1000, {0, 0, 4, 4}, 0, 0).fade_level = 100;
    sprite_compose(0, nullptr, true);
    // Level 100 gives d = 25600 / 255 = 100, so the red of 200 becomes 200 * 156 >> 8 = 121.
    const int d = (100 * 256) / 255;
    EXPECT_EQ(pixel(0, 0, 0).r, (200 * (256 - d)) >> 8);
}

TEST_F(SpriteComposeTest, KeyedAndAntiPagesFollowTheirRules)
{
    CreateVIDPAGE(1000, 2, 1, false);
    index_at(1000, 1, 0) = 255;
    VIDPAGE& keyed = *vidpage_find(1000);
    keyed.transparency = 0x01000000;  // index 0 not drawn
    keyed.has_effects = true;
    make_page(1001, 2, 1, 0x0000FF);
    CreateVIDPAGE(1002, 2, 1, false);
    index_at(1002, 0, 0) = 255;  // destination only
    // Page 1001 is drawn through anti page 1002, and recompute_effects is called after setting it.
    vidpage_find(1001)->anti_page = 1002;
    vidpage_find(1001)->recompute_effects();
    make_page(11, 64, 48, 0x00FF00);
    add_sprite(1, 1000, {0, 0, 2, 1}, 0, 0).fade_level = 100;  // the level plays no part
    add_sprite(2, 1001, {0, 0, 2, 1}, 0, 2);
    sprite_compose(0, nullptr, true);
    // The keyed page skips index 0, so the green background shows there, and index 255 comes out
    // white; the fade level changes neither.
    EXPECT_EQ(pixel(0, 0, 0), green);
    EXPECT_EQ(pixel(0, 1, 0), (Bgr{255, 255, 255}));
    // Where the anti page holds 255, the background stays; where it holds 0, the red source is
    // drawn.
    EXPECT_EQ(pixel(0, 0, 2), green);
    EXPECT_EQ(pixel(0, 1, 2), red);
}

TEST_F(SpriteComposeTest, SpriteWithoutItsPageIsReportedAndDropped)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(1, 999, {0, 0, 4, 4}, 0, 0);
    add_sprite(2, 1000, {0, 0, 4, 4}, 0, 0);
    // Page 999 does not exist. Sprite 1 is reported and removed from the table, and sprite 2 still
    // draws.
    EXPECT_EQ(sprite_compose(0, nullptr, true), 1);
    EXPECT_EQ(reports, std::vector<std::string>{"SPRITE : ページ定義が間違っています"});
    EXPECT_EQ(sprite_count(), 1);
    EXPECT_EQ(sprite_table()[0].number, 2);
    EXPECT_EQ(pixel(0, 0, 0), red);
}

TEST_F(SpriteComposeTest, NothingWhileTheScriptHoldsItsLock)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(1, 1000, {0, 0, 4, 4}, 0, 0);
    // While the lock is held, neither compose nor a page-change notice draws; the count is given
    // back with -1 at the end.
    script_update_lock_add(1);
    EXPECT_EQ(sprite_compose(0, nullptr, true), 0);
    page_notify_changed(1000, nullptr);
    EXPECT_EQ(pixel(0, 0, 0), black);
    script_update_lock_add(-1);
}

TEST_F(SpriteComposeTest, CollectModeOnlyMarksTheGrid)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(1, 1000, {0, 0, 4, 4}, 0, 0);
    DirtyGrid& grid = sprite_dirty_grid();
    grid.resize(64, 48);
    grid.clear();
    // In collect mode compose only marks the grid. The 4 x 4 rectangle marks cell (0, 0) but not
    // (1, 0), and a null rectangle reaches the last cell (15, 11); page 0 stays black.
    sprite_collect_mode_set(true);
    const Rect rect{0, 0, 4, 4};
    EXPECT_EQ(sprite_compose(0, &rect, true), 0);
    EXPECT_TRUE(grid.marked(0, 0));
    EXPECT_FALSE(grid.marked(1, 0));
    sprite_compose(0, nullptr, true);
    EXPECT_TRUE(grid.marked(15, 11));
    sprite_collect_mode_set(false);
    EXPECT_EQ(pixel(0, 0, 0), black);
}

TEST_F(SpriteComposeTest, PageChangeRecomposesTheSpritesShowingIt)
{
    make_page(1000, 16, 16, 0x0000FF);
    // Shows the page's lower-right quarter at (20, 20).
    add_sprite(1, 1000, {8, 8, 8, 8}, 20, 20);
    sprite_compose(0, nullptr, true);
    EXPECT_EQ(pixel(0, 21, 21), red);
    page_select(1000);
    page_fill(8, 8, 2, 2, 0x00FF00);
    // Page (8, 8) to (9, 9) lies in the source and maps to screen (20, 20) to (21, 21); (22, 22)
    // keeps red.
    page_notify_changed(1000, 8, 8, 2, 2);
    EXPECT_EQ(pixel(0, 20, 20), green);
    EXPECT_EQ(pixel(0, 22, 22), red);
    EXPECT_EQ(shown(21, 21), green);
    // A change outside what the sprite shows leaves the screen alone.
    page_select(1000);
    page_fill(0, 0, 8, 8, 0xFFFFFF);
    page_notify_changed(1000, 0, 0, 8, 8);
    EXPECT_EQ(pixel(0, 20, 20), green);
    // No rectangle: the sprite's whole area.
    page_select(1000);
    page_fill(0, 0, 16, 16, 0xFF0000);
    // With no rectangle, the whole 8 x 8 area up to (27, 27) is recomposed and shows the new fill.
    page_notify_changed(1000, nullptr);
    EXPECT_EQ(pixel(0, 27, 27), blue);
}

TEST_F(SpriteComposeTest, ScreenPageChangeRepaints)
{
    EXPECT_EQ(shown(0, 0), black);
    page_select(0);
    // Under update_lock the fill reaches page 0 but not the window; only the notice for page 0
    // repaints it.
    update_lock();
    page_fill(0, 0, 4, 4, 0x0000FF);
    update_unlock();
    EXPECT_EQ(shown(0, 0), black);
    page_notify_changed(0, 0, 0, 4, 4);
    EXPECT_EQ(shown(0, 0), red);
}

TEST_F(SpriteComposeTest, EraseAndDrawArea)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(5, 1000, {0, 0, 4, 4}, 2, 2);
    sprite_draw_area(5);
    EXPECT_EQ(pixel(0, 3, 3), red);
    // Erasing clears the area but leaves show_count at 1.
    sprite_erase_area(5);
    EXPECT_EQ(pixel(0, 3, 3), black);
    EXPECT_EQ(sprite_find(5)->show_count, 1);
}

TEST_F(SpriteComposeTest, RestoreAllRestoresUnderShownSprites)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(1, 1000, {0, 0, 4, 4}, 0, 0);
    add_sprite(2, 1000, {0, 0, 4, 4}, 8, 0).show_count = 0;
    page_select(0);
    page_fill(0, 0, 16, 4, 0x00FF00);
    // Only the shown sprite 1's area is restored, to black; hidden sprite 2's area keeps its
    // green.
    sprite_restore_all(0);
    EXPECT_EQ(pixel(0, 0, 0), black);
    EXPECT_EQ(pixel(0, 8, 0), green);
}

TEST_F(SpriteComposeTest, DrawingCommandsRecomposeSpritesOverTheirPages)
{
    make_page(1000, 4, 4, 0x0000FF);
    add_sprite(1, 1000, {0, 0, 4, 4}, 10, 10);
    sprite_compose(0, nullptr, true);
    // A box on the data page shows at once through the sprite.
    op_grp_boxfill(1000, 0, 0, 2, 2, 0x00FF00);
    EXPECT_EQ(shown(10, 10), green);
    EXPECT_EQ(shown(13, 13), red);
}

}  // namespace
}  // namespace r72::test
