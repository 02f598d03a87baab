// A play recorded in a window under X, driven by synthetic events, then
// replayed headless: both runs end in the same state and on the same screen.
#include <gtest/gtest.h>

#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

// Clicks count and take the clock; a bar slides with the 20 ms timer, so
// the final screen shows the clock too. Right clicks count through the
// callback; the third click (or Enter or space, which count as clicks) ends
// the game.
constexpr const char* start_script = R"(
function $main() {
    grp_boxfill(0, 0, 0, 640, 480, 0x203040);
    clicks = 0;
    bar_x = 0;
    hour = date_hour();
    timer_callback(clock(), 20, "slide");
    while (clicks < 3) {
        click_wait;
        clicks = clicks + 1;
        last = clock();
        total = total + last;
        grp_boxfill(0, (clicks % 10) * 60, 100, 40, 40, 0x10101 * (clicks * 20 % 256));
    }
    exit;
}

function slide(_due) {
    bar_x = (bar_x + 3) % 600;
    grp_boxfill(0, 0, 400, 640, 20, 0);
    grp_boxfill(0, bar_x, 400, 40, 20, 0xF0F0F0);
    timer_callback(_due, 20, "slide");
}

function $cb_rclick() {
    rclicks = rclicks + 1;
}
)";

bool present(const char* program) { return run_program(std::string("command -v ") + program).exit_code == 0; }

std::string run_options(const TempFolder& out, const std::string& run)
{
    auto path = [&](const std::string& name) { return shell_quote((out / (run + name)).string()); };
    return " --save-dir " + path("_saves") + " --config-dir " + path("_config") + " --data-dir " + path("_data") +
           " --dump-state " + path("_state") + " --dump-screen " + path("_screen.bmp");
}

}  // namespace

TEST(RecordRun, APlayRecordedInTheWindowReplaysHeadlessToTheSameStateAndScreen)
{
    if (!present("Xvfb") || !present("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";

    ScriptGame game("record", "SCREEN_WIDTH 640\n");
    game.script("init", "function $main() {\n}\nfunction $cb_init() {\n}\n").script("start", start_script);
    TempFolder out("record_out");
    const std::string record = (out / "play.txt").string();
    const std::string folder = shell_quote(game.path().string());

    // The run has a display of its own, so that no other window takes the
    // events; the server picks a free number and says which. The engine
    // runs in the background with a time limit; once its window shows,
    // xdotool sends rounds of events until the game has ended: a click
    // that comes while the engine still starts is not one the game waits
    // for, and the record says when each event was taken.
    const std::string script =
        "mkfifo display\n"
        "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>display 2>/dev/null & server=$!\n"
        "trap 'kill $server' EXIT\n"
        "read number < display || exit 4\n"
        "export DISPLAY=:$number\n"
        "timeout 60 " + shell_quote(engine_path()) + " --record " + shell_quote(record) +
        run_options(out, "window") + " " + folder + " & pid=$!\n"
        "for i in $(seq 1000); do engine=$(pgrep -P $pid) && break; done\n"
        "w=$(timeout 30 xdotool search --sync --onlyvisible --pid \"$engine\" | head -n 1)\n"
        "[ -n \"$w\" ] || { echo 'no window'; kill $pid; exit 3; }\n"
        "for round in $(seq 200); do\n"
        "  kill -0 $engine 2>/dev/null || break\n"
        "  xdotool mousemove --window $w 100 120 click 1 mousemove --window $w 300 200 click 2 click 3 "
        "click 4 click 5 key Return type 'a b' mousemove --window $w 320 240 click 1 2>/dev/null\n"
        "done\n"
        "wait $pid\n";
    write_file(out / "drive.sh", script);
    ProgramResult recorded =
        run_program("cd " + shell_quote(out.path().string()) + " && bash drive.sh 2>&1");
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;

    const std::string play = read_file(record);
    for (const char* kind : {" move ", " ldown 100 120", " lup ", " mdown 300 200", " rdown ", " keydown enter",
                             " text a", " wheel 120", " wheel -120"})
        EXPECT_NE(play.find(kind), std::string::npos) << kind << " missing from\n" << play;

    ProgramResult replayed = run_program(shell_quote(engine_path()) + " --headless --max-ms 600000 --input " +
                                         shell_quote(record) + run_options(out, "replay") + " " + folder + " 2>&1");
    ASSERT_EQ(replayed.exit_code, 0) << replayed.output;

    GameRun window;
    window.state = read_file(out / "window_state");
    const std::string& state = window.state;
    ASSERT_FALSE(state.empty());
    // The clicks reached the game, and it took the clock at each.
    EXPECT_GE(window.global("clicks"), 3) << play;
    EXPECT_GT(window.global("last"), 0) << play;
    EXPECT_TRUE(state == read_file(out / "replay_state")) << "the state dumps differ; the record:\n" << play;
    const std::string screen = read_file(out / "window_screen.bmp");
    ASSERT_EQ(screen.size(), 54u + 640 * 3 * 480);
    EXPECT_TRUE(screen == read_file(out / "replay_screen.bmp")) << "the screens differ; the record:\n" << play;
}

// The display going away under a running game ends it with a plain
// message and the engine's failure code (Xlib's own handler made it crash
// in a timer thread).
TEST(RecordRun, ALostDisplayEndsTheGameWithAMessage)
{
    if (!present("Xvfb") || !present("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";

    ScriptGame game("display_lost", "SCREEN_WIDTH 640\n");
    game.script("init", "function $main() {\n}\nfunction $cb_init() {\n}\n")
        .script("start", "function $main() {\n    timer_callback(clock(), 20, \"tick\");\n    click_wait;\n}\n"
                         "function tick(_due) {\n    timer_callback(_due, 20, \"tick\");\n}\n");
    TempFolder out("display_lost_out");
    const std::string script =
        "mkfifo display\n"
        "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>display 2>/dev/null & server=$!\n"
        "read number < display || exit 4\n"
        "export DISPLAY=:$number\n"
        "timeout 60 " + shell_quote(engine_path()) + run_options(out, "window") + " " +
        shell_quote(game.path().string()) + " & pid=$!\n"
        "for i in $(seq 1000); do engine=$(pgrep -P $pid) && break; done\n"
        "w=$(timeout 30 xdotool search --sync --onlyvisible --pid \"$engine\" | head -n 1)\n"
        "[ -n \"$w\" ] || { echo 'no window'; kill $pid $server; exit 3; }\n"
        "kill $server\n"
        "wait $pid\n"
        "echo \"engine exit $?\"\n";
    write_file(out / "drive.sh", script);
    const ProgramResult run = run_program("cd " + shell_quote(out.path().string()) + " && bash drive.sh 2>&1");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("r72: the connection to the display was lost; the game ends"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("engine exit 1"), std::string::npos) << run.output;
}
