// Pointer gestures end to end: a game compiled from the script language
// reports its $mc_on_ callbacks through debug-mode variable dumps, driven
// by a headless input file.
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
function $mc_on_lclickstart(_x, _y) { start_x = _x; var_dump("start_x"); }
function $mc_on_lsingleclicked(_x, _y) { single_x = _x; var_dump("single_x"); }
function $mc_on_ldoubleclicked(_x, _y) { double_x = _x; var_dump("double_x"); }
function $mc_on_ldragstart(_x, _y) { drag_x = _x; var_dump("drag_x"); }
function $mc_on_ldragged(_x, _y, _px, _py, _ms) { dragged_from = _px; var_dump("dragged_from"); }
function $mc_on_canceled() { canceled = 1; var_dump("canceled"); }
function $cb_rclick() { }
)";

// The info boxes of the variable dumps, in order.
std::vector<std::string> dumps(const GameRun& run)
{
    std::vector<std::string> found;
    const std::string mark = "info \"r72\" \"";
    for (const std::string& box : run.boxes())
        if (box.starts_with(mark))
            found.push_back(box.substr(mark.size(), box.find('"', mark.size()) - mark.size()));
    return found;
}

std::vector<std::string> run_gestures(const std::string& input)
{
    ScriptGame game("gestures");
    game.script("init", init_source).script("start", start_source).file("input.txt", input);
    const GameRun run = game.run("--debug --max-ms 3000 --input " + shell_quote((game.path() / "input.txt").string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    return dumps(run);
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
