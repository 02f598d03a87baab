// Pointer gestures end to end: a game compiled from the script language
// records its $mc_on_ callbacks in variables, read from the state at the
// end, driven by a headless input file.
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
    mc_start();
    t = clock();
    while (1) {
        mc_dispatch();
        frame_pacing("t", 16);
    }
}
function $mc_on_lclickstart(_x, _y) { start_x = _x; seq = seq * 10 + 1; }
function $mc_on_lsingleclicked(_x, _y) { single_x = _x; seq = seq * 10 + 2; }
function $mc_on_ldoubleclicked(_x, _y) { double_x = _x; seq = seq * 10 + 3; }
function $mc_on_ldragstart(_x, _y) { drag_x = _x; seq = seq * 10 + 4; }
function $mc_on_ldragged(_x, _y, _px, _py, _ms) { dragged_from = _px; seq = seq * 10 + 5; }
function $mc_on_canceled() { canceled = 1; seq = seq * 10 + 6; }
function $cb_rclick() { }
)";

// The callbacks in the order they came, each as NAME=VALUE from the state
// at the end (each one comes at most once per run). The callbacks record
// into variables rather than message boxes, since a box ends the held
// buttons.
std::vector<std::string> reported(const GameRun& run)
{
    static const char* const names[] = {"", "start_x", "single_x", "double_x", "drag_x", "dragged_from", "canceled"};
    std::vector<std::string> found;
    for (int32_t seq = run.global("seq"); seq != 0; seq /= 10) {
        const char* name = names[seq % 10];
        found.insert(found.begin(), std::string(name) + "=" + std::to_string(run.global(name)));
    }
    return found;
}

std::vector<std::string> run_gestures(const std::string& input)
{
    ScriptGame game("gestures");
    game.script("init", init_source).script("start", start_source).file("input.txt", input);
    const GameRun run = game.run("--max-ms 3000 --input " + shell_quote((game.path() / "input.txt").string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    return reported(run);
}

}  // namespace

TEST(Gestures, AClickWithoutMovementIsASingleClick)
{
    EXPECT_EQ(run_gestures("100 move 100 100\n200 ldown 100 100\n+50 lup 100 100\n"),
              (std::vector<std::string>{"start_x=100", "single_x=100"}));
}

TEST(Gestures, NinePixelsWhileHeldStartADrag)
{
    EXPECT_EQ(run_gestures("1000 ldown 200 200\n+100 move 209 200\n+100 move 220 200\n+100 lup 220 200\n"),
              (std::vector<std::string>{"start_x=200", "drag_x=209", "dragged_from=200"}));
}

TEST(Gestures, TwoQuickClicksAreADoubleClick)
{
    // Each press is released at once, so no dispatch sees the button held.
    EXPECT_EQ(run_gestures("200 click 50 60\n+100 click 50 60\n"),
              (std::vector<std::string>{"single_x=50", "double_x=50"}));
}

TEST(Gestures, TheRightButtonDuringALeftPressCancelsAndEndsTheDrag)
{
    EXPECT_EQ(run_gestures("1000 ldown 200 200\n+100 move 220 200\n+100 rdown 220 200\n+50 rup 220 200\n"
                           "+10 lup 220 200\n"),
              (std::vector<std::string>{"start_x=200", "drag_x=220", "canceled=1", "dragged_from=200"}));
}
