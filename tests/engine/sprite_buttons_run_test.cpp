// Sprite buttons end to end: a game compiled from the script language
// waits for clicks, reads keys and reacts to a sprite button clicked with
// the mouse and pressed by its key, all driven by a headless input file.
#include <gtest/gtest.h>

#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

const char* const init_source = R"(
function $main() {
}
function $cb_init() {
}
)";

const char* const start_source = R"(
function $main() {
    page_create(1000, 40, 30, 1);
    sprite_create(5, 1000, 0, 0, -1, -1);
    sprite_sprite_move(5, 100, 100, 0);

    first = click_wait_result();
    first_from_key = key_input_used();
    second = click_wait_result();
    second_from_key = key_input_used();

    // The button answers the mouse over the sprite and the key A (65).
    sprite_button_set(5, 0, 0, 40, 30, 65, "on_click", "on_enter", "on_leave", "on_press");
    t = clock();
    while (clicks < 2) {
        frame_pacing("t", 16);
    }
    exit;
}
function $cb_rclick() {
    rclicks += 1;
}
function on_enter(_n, _x, _y, _w, _h) {
    entered += 1;
}
function on_leave(_n, _x, _y, _w, _h) {
    left += 1;
}
function on_press(_n, _x, _y, _w, _h) {
    pressed += 1;
}
function on_click(_n, _x, _y, _w, _h) {
    clicks += 1;
    click_sprite = _n;
    click_size = _w * 100 + _h;
}
)";

const char* const input = R"(
# a mouse click ends the first wait, Escape calls $cb_rclick during the
# second, which Enter ends
500 click 10 10
1000 key escape
1200 key enter
# over the button and away, a click on it, then its key
1600 move 120 110
1700 move 300 300
1800 click 139 129
2200 key a
)";

}  // namespace

TEST(SpriteButtonsRun, AScriptWaitsReadsKeysAndAnswersItsButton)
{
    ScriptGame game("buttons");
    game.script("init", init_source).script("start", start_source).file("input.txt", input);
    const GameRun run = game.run("--max-ms 4000 --input " + shell_quote((game.path() / "input.txt").string()));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("first"), 1);
    EXPECT_EQ(run.global("first_from_key"), 0);
    EXPECT_EQ(run.global("second"), 1);
    EXPECT_EQ(run.global("second_from_key"), 1);
    EXPECT_EQ(run.global("rclicks"), 1);
    // Entered at 1600, left at 1700, entered with the click (bounds
    // included), entered again after it; the key press needs no new hover.
    EXPECT_EQ(run.global("entered"), 3);
    EXPECT_EQ(run.global("left"), 1);
    EXPECT_EQ(run.global("pressed"), 2);
    EXPECT_EQ(run.global("clicks"), 2);
    EXPECT_EQ(run.global("click_sprite"), 5);
    EXPECT_EQ(run.global("click_size"), 4030);
}

TEST(SpriteButtonsRun, TheWheelClicksWhereTheEnvironmentAsksForIt)
{
    // At a wait, a turn up opens the game's right-click callback (its
    // backlog), where the next turn up answers 2 (page back) and a turn
    // down answers 1 (page on, then closed); one more turn down ends the
    // wait. Without the key the wheel only feeds the buttons' keys, here
    // Page Down (34).
    const char* const wheel_start = R"(
function $main() {
    page_create(1000, 40, 30, 1);
    sprite_create(5, 1000, 0, 0, -1, -1);
    sprite_button_set(5, 0, 0, 40, 30, 34, "on_page_down", "", "", "");
    waited = click_wait_result();
    t = clock();
    while (1) {
        frame_pacing("t", 16);
    }
}
function $cb_rclick() {
    opened += 1;
    inner_1 = click_wait_result();
    inner_2 = click_wait_result();
}
function on_page_down(_n, _x, _y, _w, _h) {
    page_downs += 1;
}
)";
    const char* const wheel_input = "300 wheel 120\n600 wheel 120\n900 wheel -120\n1200 wheel -120\n";
    struct Case {
        const char* environment;
        int opened, inner_1, inner_2, waited;
    };
    for (const Case& c : {Case{"WHEELCLICK 1\n", 1, 2, 1, 1}, Case{"", 0, 0, 0, 0}}) {
        ScriptGame game(std::string("wheel_click") + (c.environment[0] ? "_on" : "_off"), c.environment);
        game.script("init", init_source).script("start", wheel_start).file("input.txt", wheel_input);
        const GameRun run = game.run("--max-ms 2000 --input " + shell_quote((game.path() / "input.txt").string()));
        ASSERT_EQ(run.exit_code, 124) << run.output;
        EXPECT_EQ(run.global("opened"), c.opened) << c.environment;
        EXPECT_EQ(run.global("inner_1"), c.inner_1) << c.environment;
        EXPECT_EQ(run.global("inner_2"), c.inner_2) << c.environment;
        EXPECT_EQ(run.global("waited"), c.waited) << c.environment;
        EXPECT_EQ(run.global("page_downs"), 2) << "the buttons' key comes first: " << c.environment;
    }
}
