// The start-up's settings and the window placement, then whole runs of a
// game through the engine binary: the screen size, the title, the main
// loop clearing the variables, and the script waits on the virtual clock.
#include <gtest/gtest.h>

#include "engine/engine_settings.h"
#include "host/window_placement.h"
#include "tests/support/script_game.h"

using namespace r72;
using namespace r72::test;

// The save name keeps the first 7 bytes; the config name drops any extension, keeps at most 8
// bytes of the base and appends ".SAW", so "LONGCONFIGNAME" gives "LONGCONF.SAW".
TEST(EngineSettings, NamesDerivedFromTheEnvironment)
{
    EXPECT_EQ(save_base_name("ABCDEFGHIJ"), "ABCDEFG");
    EXPECT_EQ(save_base_name("R72SYS"), "R72SYS");
    EXPECT_EQ(config_file_name("R72CFG"), "R72CFG.SAW");
    EXPECT_EQ(config_file_name("MYGAME.CFG"), "MYGAME.SAW");
    EXPECT_EQ(config_file_name("LONGCONFIGNAME"), "LONGCONF.SAW");
    EXPECT_EQ(config_file_name("ABCDEFG.XYZ"), "ABCDEFG.SAW");
}

// 640, 800 and 1024 give their 3:4 heights, while 720 gives 480.
TEST(EngineSettings, ScreenHeightFollowsTheWidth)
{
    EXPECT_EQ(screen_height_for(640), 480);
    EXPECT_EQ(screen_height_for(800), 600);
    EXPECT_EQ(screen_height_for(720), 480);
    EXPECT_EQ(screen_height_for(1024), 768);
}

// On a 1024 x 768 desktop, a 640-wide window keeps 128 pixels, a fifth of its width, visible: x =
// -512 shows 640 - 512 = 128 at the left edge, and x = 1024 - 128 shows 128 at the right edge; an
// in-range position is left as given.
TEST(WindowPlacement, AtLeastAFifthOfTheWindowStaysOnTheDesktop)
{
    const WindowBox single{0, 0, 1024, 768};
    EXPECT_EQ(window_placement_clamp(-5000, 10, 640, 480, single, 1024, 768).x, -512);
    EXPECT_EQ(window_placement_clamp(5000, 10, 640, 480, single, 1024, 768).x, 1024 - 128);
    EXPECT_EQ(window_placement_clamp(10, -100, 640, 480, single, 1024, 768).y, -4);
    EXPECT_EQ(window_placement_clamp(10, 5000, 640, 480, single, 1024, 768).y, 768 - 160);
    EXPECT_EQ(window_placement_clamp(100, 100, 640, 480, single, 1024, 768).x, 100);
}

namespace {

// Empty functions, so a run does only what the "start" script does.
const char* const quiet_init = "function $main() { }\nfunction $cb_init() { }\n";

// Width and height of the BMP written by --dump-screen.
std::pair<int, int> dump_size(const std::filesystem::path& path)
{
    const std::string bmp = read_file(path);
    // Below 26 bytes the width and height fields are absent, and {0, 0} matches no case.
    if (bmp.size() < 26)
        return {0, 0};
    // Reads a little-endian 32-bit value byte by byte.
    auto word = [&](size_t at) {
        return int(uint8_t(bmp[at])) | int(uint8_t(bmp[at + 1])) << 8 | int(uint8_t(bmp[at + 2])) << 16 |
               int(uint8_t(bmp[at + 3])) << 24;
    };
    // Offsets 18 and 22 hold the width and height in a BMP's info header.
    return {word(18), word(22)};
}

}  // namespace

TEST(StartupRun, TheScreenTakesItsSizeFromTheEnvironment)
{
    const struct {
        const char* environment;
        int width, height;
    } cases[] = {{"SCREEN_WIDTH 800\n", 800, 600}, {"SCREEN_WIDTH 720\n", 720, 480}, {"", 640, 480}};
    for (const auto& c : cases) {
        ScriptGame game("screen_size", c.environment);
        // The endless wait loop keeps the game running until --max-ms ends the run.
        game.script("init", quiet_init).script("start", "function $main() { while (1) { wait_ms(50); } }");
        const auto dump = game.path() / "screen.bmp";
        const GameRun run = game.run("--max-ms 200 --dump-screen " + shell_quote(dump.string()));
        // 124 is the exit code expected when the time limit ends the run.
        EXPECT_EQ(run.exit_code, 124) << run.output;
        EXPECT_EQ(dump_size(dump), std::make_pair(c.width, c.height)) << c.environment;
    }
}

TEST(StartupRun, TheTitleBarNamesTheBoxes)
{
    // The '|' in the TITLEBAR value must appear as a space in the first box printed under --debug.
    ScriptGame game("title", "TITLEBAR My|Game\n");
    game.script("init", quiet_init).script("start", "function $main() { page_create(0, 1, 1, 1); exit; }");
    const GameRun run = game.run("--debug");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_FALSE(run.boxes().empty()) << run.output;
    EXPECT_NE(run.boxes()[0].find(" \"My Game\" "), std::string::npos) << run.boxes()[0];
}

// $main runs repeatedly: the ordinary global `runs` is cleared before each pass and is 1 again on
// the third, while @ext_runs keeps counting up to 3.
TEST(StartupRun, EachGameStartsWithClearedVariablesButKeepsPersistentOnes)
{
    ScriptGame game("main_loop");
    game.script("init", quiet_init);
    game.script("start", R"(
function $main() {
    runs = runs + 1;
    @ext_runs = @ext_runs + 1;
    if (@ext_runs == 3) {
        seen = runs;
        exit;
    }
}
)");
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("seen"), 1);
}

// click_wait_limit(3000) makes the wait give up after 3000 ms of virtual clock and return to the
// title, so `never` stays 0 and the second pass ends at a clock time of at least 3000 and below
// 3100.
TEST(StartupRun, AClickWaitWithATimeLimitReturnsToTheTitle)
{
    ScriptGame game("click_limit");
    game.script("init", quiet_init);
    game.script("start", R"(
function $main() {
    @ext_tries = @ext_tries + 1;
    if (@ext_tries == 2) {
        ended_at = clock();
        exit;
    }
    click_wait_limit(3000);
    click_wait;
    never = 1;
}
)");
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("never"), 0);
    EXPECT_GE(run.global("ended_at"), 3000);
    EXPECT_LT(run.global("ended_at"), 3100);
}

TEST(StartupRun, ClickWaitsAnswerLeftAndRightClicks)
{
    ScriptGame game("click_wait");
    game.script("init", quiet_init);
    game.script("start", R"(
function $main() {
    first = click_wait_result();
    callback_mark_on;
    second = click_wait_result();
    callback_mark_off;
    exit;
}
)");
    // Each input line is a time in milliseconds, a kind of click and a position: a left click at
    // 500 answers the first wait with 1, a right click at 1000 the second with 2.
    game.file("input.txt", "500 click 10 10\n1000 rclick 10 10\n");
    const GameRun run = game.run("--input " + shell_quote((game.path() / "input.txt").string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("first"), 1);
    EXPECT_EQ(run.global("second"), 2);
}

TEST(StartupRun, ARightClickOutsideACallbackCallsTheRightClickCallback)
{
    ScriptGame game("rclick");
    game.script("init", quiet_init);
    game.script("start", R"(
function $main() {
    click_wait;
    exit;
}
function $cb_rclick() {
    rclicks = rclicks + 1;
    return 0;
}
)");
    // The right click at 300 comes while click_wait runs outside any callback, so $cb_rclick runs
    // once; the left click at 900 ends the wait.
    game.file("input.txt", "300 rclick 10 10\n900 click 10 10\n");
    const GameRun run = game.run("--input " + shell_quote((game.path() / "input.txt").string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("rclicks"), 1);
}

// "tick" renews itself from its own due time with step 100 until it has run 5 times within the
// 1050 ms wait; "early", due 30 ms in the past with 0, fires once; "late", due 80 ms in the past
// with 1000000, never fires.
TEST(StartupRun, TimerCallbacksFireOnceAndKeepAStepWhenRenewed)
{
    ScriptGame game("timer_callbacks");
    game.script("init", quiet_init);
    game.script("start", R"(
function $main() {
    timer_callback(clock(), 100, "tick");
    timer_callback(clock() - 30, 0, "early");
    timer_callback(clock() - 80, 1000000, "late");
    wait_ms(1050);
    exit;
}
function tick(_due) {
    ticks = ticks + 1;
    if (ticks < 5) {
        timer_callback(_due, 100, "tick");
    }
}
function early(_due) { early_fired = 1; }
function late(_due) { late_fired = 1; }
)");
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("ticks"), 5);
    EXPECT_EQ(run.global("early_fired"), 1);
    EXPECT_EQ(run.global("late_fired"), 0);
}
