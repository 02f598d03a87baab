// Menus end to end: compiled games whose IFMENU is answered with the keys
// and with the mouse, a GRAMENU answered by a click, and a quick save and
// quick load round trip, all driven by headless input files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

const char* const init_source = R"(
function $main() {
}
function $cb_init() {
}
)";

// Three items 40 pixels apart; the last one is hidden by its condition
// and does not count as shown.
const char* const ifmenu_source = R"(
function $main() {
    ask();
    after_menu = 1;
    exit;
}
function ask() {
    ifmenu {
        ifmenu_cancel(1);
        item "North" { choice = 0; return; }
        item "South" { choice = 1; return; }
        item "Hidden" if (0) { choice = 9; return; }
        item "West" { choice = 2; return; }
    }
    never = 1;
}
function $im_make_ifmenu_start(_longest, _count) {
    shown = _count;
    longest = _longest;
}
function $im_set_tagarea(_i, _t) {
    ifmenu_item_rect(100, 100 + _i * 40, 200, 30);
}
function $im_write_tag_on(_i, _t) {
    highlights += 1;
    last_on = _i;
    trail = trail * 10 + _i + 1;
}
function $im_break_ifmenu() {
    broken += 1;
}
)";

GameRun run_with_input(ScriptGame& game, const std::string& input)
{
    game.file("input.txt", input);
    return game.run("--max-ms 6000 --input " + shell_quote((game.path() / "input.txt").string()));
}

// A game of the plain init script and the given start script, played with
// the input.
GameRun play(const char* name, const char* start_source, const std::string& input)
{
    ScriptGame game(name);
    game.script("init", init_source).script("start", start_source);
    return run_with_input(game, input);
}

}  // namespace

TEST(MenuRun, SelectionMenuChosenWithTheKeys)
{
    // The first arrow only switches to the keyboard (highlighting item 0);
    // down twice reaches item 2 (West); up wraps nothing here; Enter decides.
    const GameRun run = play("ifmenu_keys", ifmenu_source, R"(
500 keydown down
600 keyup down
800 keydown down
900 keyup down
1100 keydown down
1200 keyup down
1400 key enter
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("shown"), 3);
    EXPECT_EQ(run.global("longest"), 5);
    EXPECT_EQ(run.global("choice"), 2);
    EXPECT_EQ(run.global("trail"), 123);
    EXPECT_EQ(run.global("broken"), 1);
    EXPECT_EQ(run.global("after_menu"), 1);
    EXPECT_EQ(run.global("never"), 0);
}

TEST(MenuRun, SelectionMenuKeysWrapAroundAndEscapeCancels)
{
    // Up from item 0 wraps to the last item; Escape then takes the cancel
    // item (South).
    const GameRun run = play("ifmenu_wrap", ifmenu_source, R"(
500 keydown up
600 keyup up
800 keydown up
900 keyup up
1100 key escape
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("choice"), 1);
    // Item 0 first, item 2 after the wrap, item 1 as the cancel target.
    EXPECT_EQ(run.global("trail"), 132);
    EXPECT_EQ(run.global("after_menu"), 1);
}

TEST(MenuRun, SelectionMenuChosenWithTheMouse)
{
    const GameRun run = play("ifmenu_mouse", ifmenu_source, R"(
500 move 150 110
700 move 150 150
900 click 150 150
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("choice"), 1);
    EXPECT_EQ(run.global("trail"), 12);
    EXPECT_EQ(run.global("after_menu"), 1);
}

// Items 1 to 3 in a row, 100 pixels apart, with the origin moved; the
// script records each state it is asked to draw.
const char* const gramenu_source = R"(
function $main() {
    pick();
    after_menu = 1;
    exit;
}
function pick() {
    gramenu {
        gramenu_origin(20, 10);
        gramenu_set_keymove(1, 0, 0, 3, 2);
        item "1 start" (0, 100, 80, 40) { choice = 1; return; }
        item "2 load" (100, 100, 80, 40) { choice = 2; return; }
        item "3 quit" (200, 100, 80, 40) { choice = 3; return; }
    }
}
function $gm_make_gramenu_start(_count) {
    count = _count;
}
function $gm_write_tag_on(_t, _x, _y, _w, _h, _px, _py) {
    on_x = _x;
    on_y = _y;
}
function $gm_write_tag_selecting(_t, _x, _y, _w, _h, _px, _py) {
    selecting_x = _x;
}
function $gm_break_gramenu() {
    broken += 1;
}
)";

TEST(MenuRun, GraphicMenuChosenByClick)
{
    const GameRun run = play("gramenu_click", gramenu_source, R"(
500 move 150 130
700 click 150 130
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("count"), 3);
    EXPECT_EQ(run.global("choice"), 2);
    EXPECT_EQ(run.global("on_x"), 120);
    EXPECT_EQ(run.global("on_y"), 110);
    EXPECT_EQ(run.global("selecting_x"), 120);
    EXPECT_EQ(run.global("broken"), 1);
    EXPECT_EQ(run.global("after_menu"), 1);
}

TEST(MenuRun, GraphicMenuFollowsItsDirectionLinks)
{
    // Left from item 1 follows its link to item 3 (no wrap is needed).
    const GameRun run = play("gramenu_links", gramenu_source, R"(
500 keydown left
600 keyup left
800 keydown left
900 keyup left
1100 key enter
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("choice"), 3);
}

// F12 saves into the quick slot while the menu waits; Alt+F12 loads it
// back, which resumes at the save point with the variables it had there.
TEST(MenuRun, QuickSaveAndQuickLoadFromAWaitingMenu)
{
    ScriptGame game("quick_round_trip", "LOADSAVE 1\nUSEQUICKKEY 1\n");
    game.script("init", R"(
function $main() {
}
function $cb_init() {
}
function $cb_prepare_restore(_first) {
    @ext_restored = @ext_restored + 1;
    return 0;
}
)");
    game.script("start", R"(
function $main() {
    value = 11;
    name = string_literal("kept");
    save_point_title("round trip");
    if (@ext_restored > 0) {
        seen_value = value;
        seen_name = name;
        restored = @ext_restored;
        messages = @ext_messages;
        shown = @ext_shown;
        exit;
    }
    value = 22;
    ask();
    never = 1;
    exit;
}
function ask() {
    ifmenu {
        item "Stay" { return; }
    }
}
function $im_make_ifmenu_start(_longest, _count) {
    @ext_shown = @ext_shown + 1;
}
function $cb_message(_text) {
    @ext_messages = @ext_messages + 1;
}
)");
    const std::filesystem::path saves = game.path() / "saves";
    game.file("input.txt", R"(
500 key f12
1000 keydown alt
1050 key f12
1100 keyup alt
)");
    const GameRun run = game.run("--max-ms 6000 --save-dir " + shell_quote(saves.string()) + " --input " +
                                 shell_quote((game.path() / "input.txt").string()));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(saves / "R72SYS99.SAV"));
    EXPECT_EQ(run.global("restored"), 1);
    EXPECT_EQ(run.global("seen_value"), 11);
    EXPECT_EQ(run.text(run.global("seen_name")), "kept");
    EXPECT_EQ(run.global("never"), 0);
    // Saved, loaded; the menu was shown again after the save.
    EXPECT_EQ(run.global("messages"), 2);
    EXPECT_EQ(run.global("shown"), 2);
}

// F2 opens the slot screen from a waiting menu; a click on the first
// entry saves there. F3 then opens the load screen, where the same entry
// now shows the save, and a click loads it.
TEST(MenuRun, SlotScreenSavesAndLoadsAChosenSlot)
{
    ScriptGame game("slot_screen", "LOADSAVE 1\n");
    game.script("init", R"(
function $main() {
}
function $cb_init() {
}
function $cb_prepare_restore(_first) {
    @ext_restored = @ext_restored + 1;
    return 0;
}
)");
    game.script("start", R"(
function $main() {
    value = 11;
    save_point_title("slot test");
    if (@ext_restored > 0) {
        seen_value = value;
        restored = @ext_restored;
        exit;
    }
    value = 22;
    ask();
    exit;
}
function ask() {
    ifmenu {
        item "Stay" { return; }
    }
}
)");
    // Something foreign sits in the first slot: it shows as empty, and
    // saving over it asks first.
    const std::filesystem::path saves = game.path() / "saves";
    std::filesystem::create_directories(saves);
    game.file("saves/R72SYS01.SAV", "not a save file");
    game.file("input.txt", R"(
300 key f2
600 move 100 40
800 click 100 40
1200 key f3
1500 move 100 45
1700 click 100 45
)");
    const GameRun run = game.run("--max-ms 6000 --save-dir " + shell_quote(saves.string()) + " --input " +
                                 shell_quote((game.path() / "input.txt").string()));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(std::filesystem::file_size(saves / "R72SYS01.SAV"), 137324u);
    EXPECT_EQ(run.global("restored"), 1);
    EXPECT_EQ(run.global("seen_value"), 11);
    int questions = 0;
    for (const std::string& box : run.boxes())
        questions += box.find("上書き") != std::string::npos;
    EXPECT_EQ(questions, 1) << run.output;
}

// Without a cancel item a right click calls $cb_rclick and the menu shows
// again; a menu left alone past its time-out ends the game, which starts
// again from the title.
TEST(MenuRun, RightClickCallsTheCallbackAndTheTimeOutEndsTheGame)
{
    ScriptGame game("ifmenu_rclick");
    game.script("init", init_source).script("start", R"(
function $main() {
    @ext_runs = @ext_runs + 1;
    if (@ext_runs == 2) {
        runs = @ext_runs;
        rclicks = @ext_rclicks;
        shown = @ext_shown;
        exit;
    }
    ask();
    never = 1;
}
function ask() {
    ifmenu {
        ifmenu_timeout(1000);
        item "Only" { return; }
    }
}
function $im_make_ifmenu_start(_longest, _count) {
    @ext_shown = @ext_shown + 1;
}
function $im_set_tagarea(_i, _t) {
    ifmenu_item_rect(100, 100, 200, 30);
}
function $cb_rclick() {
    @ext_rclicks = @ext_rclicks + 1;
}
)");
    const GameRun run = run_with_input(game, R"(
400 rclick 10 10
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("runs"), 2);
    EXPECT_EQ(run.global("rclicks"), 1);
    EXPECT_EQ(run.global("shown"), 2);
    EXPECT_EQ(run.global("never"), 0);
}

// A menu whose items are all hidden draws nothing and is passed over: the
// function goes on after it. An item block may hold another menu; the
// inner menu's return ends the outer block too.
TEST(MenuRun, AHiddenMenuIsPassedOverAndMenusNest)
{
    ScriptGame game("ifmenu_nested");
    game.script("init", init_source).script("start", R"(
function $main() {
    hidden();
    outer();
    exit;
}
function hidden() {
    ifmenu {
        item "Never" if (0) { never = 1; return; }
    }
    after_hidden = 1;
}
function outer() {
    ifmenu {
        item "Outer" { inner_from_outer = 1; ifmenu { item "Inner" { inner = 1; return; } } outer_after_inner = 1; }
    }
    after_outer = 1;
}
function $im_make_ifmenu_start(_longest, _count) {
    starts += 1;
}
function $im_set_tagarea(_i, _t) {
    ifmenu_item_rect(100, 100, 200, 30);
}
)");
    const GameRun run = run_with_input(game, R"(
500 click 150 110
900 click 150 110
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("after_hidden"), 1);
    EXPECT_EQ(run.global("never"), 0);
    EXPECT_EQ(run.global("starts"), 2);
    EXPECT_EQ(run.global("inner"), 1);
    EXPECT_EQ(run.global("outer_after_inner"), 0);
    EXPECT_EQ(run.global("after_outer"), 0);
}
