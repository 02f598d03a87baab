// Menus in process: hit testing of areas, the selector's keyboard steps
// and direction links, the page menu's links, item ids, and the slot
// screen's layout, labels (from real slot files) and answers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "host/sjis.h"
#include "menu/area_group.h"
#include "menu/item_selector.h"
#include "menu/menu_list_codes.h"
#include "menu/page_menu.h"
#include "menu/slot_screen.h"
#include "save/save_files.h"
#include "save/save_folder.h"
#include "save/system_config.h"
#include "tests/support/headless_host.h"
#include "tests/support/run_program.h"

using namespace r72;

namespace {

AreaGroup group_of(std::initializer_list<std::array<int32_t, 4>> rects, int32_t x = 0, int32_t y = 0)
{
    AreaGroup group;
    group.x = x;
    group.y = y;
    for (const auto& r : rects) {
        Area area;
        area.x = r[0];
        area.y = r[1];
        area.width = r[2];
        area.height = r[3];
        area_add(group, area);
    }
    return group;
}

}  // namespace

TEST(AreaGroup, HitTestingTakesTheSmallestAreaUnderThePointer)
{
    // A large area (200 x 100), a small one inside it (40 x 20), one of
    // the small one's size beside it, and the origin at (10, 10).
    const AreaGroup group = group_of({{0, 0, 200, 100}, {20, 20, 40, 20}, {60, 20, 40, 20}}, 10, 10);
    struct Case {
        int32_t x, y;
        int expected;
    };
    const Case cases[] = {
        {5, 5, -1},     // outside everything (the origin moves the areas)
        {10, 10, 0},    // the large area's first pixel
        {209, 109, 0},  // its last pixel
        {210, 50, -1},  // one past its right edge
        {30, 30, 1},    // inside the small area: the smaller wins
        {69, 39, 1},    // the small area's last pixel
        {70, 30, 2},    // the next small area, which starts there
        {150, 90, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(area_under(group, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(AreaGroup, ALargeAreaIsLeftForASmallAreaInsideIt)
{
    // 200 x 100 is above the 4,000 square-pixel limit; 40 x 20 is not.
    const AreaGroup group = group_of({{0, 0, 200, 100}, {20, 20, 40, 20}, {0, 200, 50, 50}});
    EXPECT_FALSE(area_left(group, 0, 10, 10));
    EXPECT_TRUE(area_left(group, 0, 30, 30));   // inside the small one
    EXPECT_TRUE(area_left(group, 0, 300, 10));  // outside
    EXPECT_FALSE(area_left(group, 1, 30, 30));
    EXPECT_TRUE(area_left(group, 1, 10, 10));
    // 50 x 50 = 2,500: a small area is only left by leaving it.
    EXPECT_FALSE(area_left(group, 2, 10, 210));
}

TEST(AreaGroup, AStepLeavesEntersDecidesAndCancels)
{
    AreaGroup group = group_of({{0, 0, 50, 50}, {100, 0, 50, 50}});
    std::string log;
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        group.areas[i].enter = [&log, n](int32_t x, int32_t) { log += "enter" + n + "@" + std::to_string(x) + " "; };
        group.areas[i].leave = [&log, n](int32_t, int32_t) { log += "leave" + n + " "; };
        group.areas[i].decide = [&log, n](int32_t, int32_t) { log += "decide" + n + " "; };
    }
    group.cancel_outside = [&log](int32_t x, int32_t y) { log += "cancel@" + std::to_string(x) + " "; };
    area_group_step(group, {10, 10, false, false});
    area_group_step(group, {120, 10, false, false});
    area_group_step(group, {120, 10, true, false});
    area_group_step(group, {300, 10, false, true});
    EXPECT_EQ(log, "enter0@0 leave0 enter1@100 decide1 leave1 cancel@300 ");
}

namespace {

std::vector<SelectorItem> row_of(std::initializer_list<std::pair<int32_t, int32_t>> width_and_id)
{
    std::vector<SelectorItem> items;
    int32_t x = 0;
    for (const auto& [width, id] : width_and_id) {
        items.push_back({x, 0, width, 10, id});
        x += 100;
    }
    return items;
}

}  // namespace

TEST(ItemSelector, KeyboardStepsWrapAroundAndSkipDisabledItems)
{
    // Item 2 is disabled (width 0); items 3 and 4 share id 7.
    const auto items = row_of({{10, 0}, {10, 0}, {0, 0}, {10, 7}, {10, 7}});
    struct Case {
        int from, delta, expected;
    };
    const Case cases[] = {
        {0, 1, 1},  {1, 1, 3},  // over the disabled item
        {3, 1, 0},              // past 4, which shares 3's id, round to 0
        {0, -1, 4},             // back round the end
        {4, -1, 1},             // over 3 (same id) and 2 (disabled)
        {-1, 1, 0}, {-1, -1, 4},  // from no item
    };
    for (const Case& c : cases)
        EXPECT_EQ(selector_step(items, c.from, c.delta), c.expected) << c.from << " by " << c.delta;
    // A single enabled item has nowhere to go; nor has an empty menu.
    EXPECT_EQ(selector_step(row_of({{10, 0}, {0, 0}}), 0, 1), -1);
    EXPECT_EQ(selector_step({}, 0, 1), -1);
}

TEST(ItemSelector, DirectionLinksLeadByIdAndPassOverDisabledItems)
{
    // Ids 1, 2, 3, 4; item 2 (id 3) is disabled.
    const auto items = row_of({{10, 1}, {10, 2}, {0, 3}, {10, 4}});
    const std::vector<DirectionLink> links{
        {1, 0, 0, 4, 2},   // from id 1: left to 4, right to 2
        {2, 0, 0, 0, 3},   // right to 3 (disabled)...
        {3, 0, 0, 0, 4},   // ...whose own link goes on to 4
        {4, 0, 0, 0, 9},   // 9: no item has it, and no entry goes on
    };
    EXPECT_EQ(selector_link(items, links, 0, Direction::left), 3);
    EXPECT_EQ(selector_link(items, links, 0, Direction::right), 1);
    EXPECT_EQ(selector_link(items, links, 1, Direction::right), 3);
    EXPECT_EQ(selector_link(items, links, 0, Direction::up), -1);
    EXPECT_EQ(selector_link(items, links, 3, Direction::right), -1);
    // Without a link a move steps: down goes forward, up back.
    EXPECT_EQ(selector_move(items, links, 0, Direction::down), 1);
    EXPECT_EQ(selector_move(items, links, 0, Direction::up), 3);
}

TEST(ItemSelector, ACycleOfLinksThroughDisabledItemsEnds)
{
    const auto items = row_of({{10, 1}, {0, 2}, {0, 3}});
    const std::vector<DirectionLink> links{{1, 0, 0, 0, 2}, {2, 0, 0, 0, 3}, {3, 0, 0, 0, 2}};
    EXPECT_EQ(selector_link(items, links, 0, Direction::right), -1);
    // A chain through ids that no item carries, looping on itself.
    const std::vector<DirectionLink> ghosts{{1, 0, 0, 0, 8}, {8, 0, 0, 0, 9}, {9, 0, 0, 0, 8}};
    EXPECT_EQ(selector_link(items, ghosts, 0, Direction::right), -1);
}

TEST(MenuItems, TheIdIsTheTextsLeadingNumber)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"12 start", 12}, {"  -3 back", -3}, {"+7", 7}, {"start", 0}, {"", 0}, {"4x", 4}, {"99999999999", INT32_MAX},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(menu_item_id(text), id) << text;
}

TEST(PageMenu, KeyboardLinksPassOverDisabledIds)
{
    PageMenuTable table;
    table.items = {
        {1, 0, 0, 10, 10, 0, 0, 3, 2, 0},
        {2, 0, 20, 10, 10, 0, 0, 1, 3, 0},
        {3, 0, 40, 10, 10, 0, 0, 2, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // width 0 ends the list
        {4, 0, 60, 10, 10, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(page_menu_link(table, {}, 1, &PageMenuItem::down), 2);
    EXPECT_EQ(page_menu_link(table, {2}, 1, &PageMenuItem::down), 3);
    EXPECT_EQ(page_menu_link(table, {}, 1, &PageMenuItem::up), 3);
    // No item has the current id: the moves start from the item at index 1.
    EXPECT_EQ(page_menu_link(table, {}, page_menu_none, &PageMenuItem::down), 3);
    // Every id disabled: the search ends where it started.
    EXPECT_EQ(page_menu_link(table, {1, 2, 3}, 1, &PageMenuItem::down), 1);
}

TEST(SlotScreen, TheTableFollowsTheGeometry)
{
    SlotScreenLook look;
    const PageMenuTable standard = slot_screen_table(look);
    struct Expected {
        int32_t id, x, y, width;
    };
    // The standard layout: two columns of 305-pixel boxes 50 pixels apart,
    // the second column's last row halved.
    const Expected expected[] = {
        {0, 10, 23, 305},  {1, 10, 73, 305},   {2, 10, 123, 305},  {3, 10, 173, 305},  {4, 10, 223, 305},
        {10, 10, 273, 305}, {5, 325, 23, 305}, {6, 325, 73, 305},  {7, 325, 123, 305}, {8, 325, 173, 305},
        {9, 325, 223, 305}, {-99, 325, 273, 153}, {-1, 478, 273, 152},
    };
    ASSERT_EQ(standard.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PageMenuItem& item = standard.items[i];
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.x, expected[i].x) << item.id;
        EXPECT_EQ(item.y, expected[i].y) << item.id;
        EXPECT_EQ(item.width, expected[i].width) << item.id;
        EXPECT_EQ(item.height, 42);
    }
    EXPECT_TRUE(standard.cancel_enabled);
    EXPECT_EQ(standard.cancel_result, -1);
    EXPECT_EQ(standard.initial_id, -1);

    const int32_t geometry[6] = {0, 100, 300, 30, 320, 40};
    std::memcpy(look.geometry, geometry, sizeof geometry);
    const PageMenuTable moved = slot_screen_table(look);
    EXPECT_EQ(moved.items[5].y, 300);   // the quick slot, sixth of the first column
    EXPECT_EQ(moved.items[6].x, 320);   // slot 6 heads the second column
    EXPECT_EQ(moved.items[12].x, 470);  // cancel: the second half of the last row
    EXPECT_EQ(moved.items[12].width, 150);
}

TEST(SlotScreen, AnswersFollowTheModeAndTheWakeUpCodes)
{
    struct Case {
        uint32_t id;
        int load, save;
    };
    const Case cases[] = {
        {0, 0, 0},           {9, 9, 9},           {10, 98, 98},
        {uint32_t(-99), -99, -99}, {uint32_t(-1), -1, -1},
        {0x800000FB, -1, -99}, {0x800000FA, -99, -1}, {0x800000FC, 98, -1},
        {0x800000FD, -1, 98},  {0x800000FE, -1, -1},  {0x800000FF, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slot_screen_answer(SlotMode::load, int32_t(c.id)), c.load) << std::hex << c.id;
        EXPECT_EQ(slot_screen_answer(SlotMode::save, int32_t(c.id)), c.save) << std::hex << c.id;
    }
}

TEST(SlotScreen, FontsTakeTheirDefaults)
{
    const SlotFont fallback = slot_font({-1, -1, -1, -1});
    EXPECT_EQ(fallback.size, 16);
    EXPECT_EQ(fallback.line_height, 20);
    EXPECT_EQ(fallback.width, 8);
    EXPECT_EQ(fallback.font, -1);
    const SlotFont set = slot_font({24, -1, -1, 7});
    EXPECT_EQ(set.line_height, 30);
    EXPECT_EQ(set.width, 12);
    EXPECT_EQ(set.font, -1);  // above 5: the default font
    EXPECT_EQ(slot_font({20, 22, 11, 2}).font, 2);
}

namespace {

struct SlotFiles : ::testing::Test {
    SlotFiles() : folder("slot_files"), host(options_for(folder))
    {
        save_folder_forget();
        config_forget();
        save_settings() = SaveSettings{};
        save_settings().load_save = 1;
        save_flags() = SaveFlags{};
        interp.expression = 0;
        game_state_clear();
        state_snapshot_take();
    }
    ~SlotFiles() override { save_folder_forget(); }
    static Options options_for(const test::TempFolder& folder)
    {
        Options options;
        options.save_dir = folder.path().string();
        return options;
    }
    void write(int slot, const std::string& bytes)
    {
        std::ofstream(save_path(slot_file_name(slot)), std::ios::binary) << bytes;
    }
    test::TempFolder folder;
    test::HeadlessHost host;
};

}  // namespace

TEST_F(SlotFiles, LabelsComeFromTheSlotFiles)
{
    // Slot 0: a real save; 1: the previous version's magic; 2: foreign;
    // 3: truncated inside the header; 4: none.
    std::memcpy(state_snapshot.title, "\x91\xe6\x88\xea\x8f\xcd", 6);  // 第一章
    ASSERT_EQ(save_slot(0), 0);
    std::string old(sizeof(GameState), '\0');
    std::memcpy(old.data(), "R72_LOADCH3", 12);
    std::memcpy(old.data() + 12, "01/02/03", 8);
    std::memcpy(old.data() + 21, "04:05:06", 8);
    std::memcpy(old.data() + 30, "old", 3);
    write(1, old);
    write(2, std::string(sizeof(GameState), 'x'));
    write(3, old.substr(0, 40));

    const SlotInfo saved = slot_info(0);
    ASSERT_TRUE(saved.used);
    const SlotLabel first = slot_entry_label(SlotMode::load, 0, saved, false);
    EXPECT_EQ(first.line1, utf8_to_sjis("ロードゲーム１") + "     " + saved.date + " " + saved.time);
    EXPECT_EQ(first.line2, "\x91\xe6\x88\xea\x8f\xcd");
    EXPECT_EQ(saved.date.size(), 8u);

    struct Case {
        int slot;
        bool used;
        const char* line1;
        const char* line2;
    };
    const std::string empty_line2 = utf8_to_sjis("セーブされていません");
    const Case cases[] = {
        {1, true, "セーブゲーム２     01/02/03 04:05:06", "old"},
        {2, false, "セーブゲーム３     --/--/-- --:--:--", nullptr},
        {3, false, "セーブゲーム４     --/--/-- --:--:--", nullptr},
        {4, false, "セーブゲーム５     --/--/-- --:--:--", nullptr},
    };
    for (const Case& c : cases) {
        const SlotLabel label = slot_entry_label(SlotMode::save, c.slot, slot_info(c.slot), false);
        EXPECT_EQ(label.used, c.used) << c.slot;
        EXPECT_EQ(label.line1, utf8_to_sjis(c.line1)) << c.slot;
        EXPECT_EQ(label.line2, c.line2 ? std::string(c.line2) : empty_line2) << c.slot;
    }
    // The tenth slot's number is two full-width digits; the quick slot is
    // named by USEQUICKKEY.
    EXPECT_EQ(slot_entry_label(SlotMode::load, 9, {}, false).line1.substr(0, 16), utf8_to_sjis("ロードゲーム１０"));
    EXPECT_EQ(slot_entry_label(SlotMode::load, 10, {}, true).line1.substr(0, 14), utf8_to_sjis("クイックセーブ"));
    EXPECT_EQ(slot_entry_label(SlotMode::load, 10, {}, false).line1.substr(0, 10), utf8_to_sjis("最新データ"));
}

TEST(SlotScreen, HelpTextsFollowTheMode)
{
    EXPECT_EQ(slot_help_text(SlotMode::load, 0, false), "１番にセーブされたデータを読込みます");
    EXPECT_EQ(slot_help_text(SlotMode::save, 10, false), "１０番にデータを保存します");
    EXPECT_EQ(slot_help_text(SlotMode::load, 5, true), "クイックセーブされたデータを読込みます");
    EXPECT_EQ(slot_help_text(SlotMode::load, 5, false), "直前にオートセーブされたデータを読込みます");
    EXPECT_EQ(slot_help_text(SlotMode::save, 12, false), "セーブをキャンセルします");
    EXPECT_EQ(slot_help_text(SlotMode::save, 13, false), "");
}
