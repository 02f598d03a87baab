// The already-read data across engine runs: marks written at exit, read at
// the next start, and the read-skip mode passing what was read.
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

const char* const start_source = R"(
function $main() {
    read_skip_on();
    click_wait();
    passed = 1;
    exit;
}
// Without $cb_f5mode_enter the read-skip mode is announced as the skip mode.
function $cb_f9mode_enter() {
    entered = entered + 1;
}
)";

}  // namespace

TEST(ReadDataRun, MarksSurviveAcrossRunsAndDriveTheReadSkipMode)
{
    ScriptGame game("read_data_runs", "LOADSAVE 1\n");
    game.script("init", init_source).script("start", start_source).file("input.txt", "200 click 10 10\n");
    const std::string saves = " --save-dir " + shell_quote((game.path() / "saves").string());
    // First run: nothing is read yet, the wait needs the click.
    const GameRun first = game.run("--input " + shell_quote((game.path() / "input.txt").string()) + saves);
    EXPECT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(first.global("entered"), 1);
    ASSERT_TRUE(std::filesystem::exists(game.path() / "saves" / "R72SYS98.SAW"));
    // Second run: the position is read, the read-skip mode passes the wait
    // without any input.
    const GameRun second = game.run("--max-ms 2000" + saves);
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(second.global("passed"), 1);
}

TEST(ReadDataRun, AChangedScriptLosesItsMarks)
{
    ScriptGame game("read_data_changed", "LOADSAVE 1\n");
    game.script("init", init_source).script("start", start_source).file("input.txt", "200 click 10 10\n");
    const std::string saves = " --save-dir " + shell_quote((game.path() / "saves").string());
    ASSERT_EQ(game.run("--input " + shell_quote((game.path() / "input.txt").string()) + saves).exit_code, 0);
    game.script("start", std::string(start_source) + "function other() { x = 1; }\n");
    const GameRun second = game.run("--max-ms 2000" + saves);
    EXPECT_EQ(second.exit_code, 124) << second.output;
}

TEST(ReadDataRun, DisableF5KeepsNoReadData)
{
    ScriptGame game("read_data_disabled", "LOADSAVE 1\nDISABLE_F5 1\n");
    game.script("init", init_source).script("start", "function $main() { exit; }\n");
    const GameRun run = game.run("--save-dir " + shell_quote((game.path() / "saves").string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(game.path() / "saves" / "R72SYS98.SAW"));
    EXPECT_TRUE(std::filesystem::exists(game.path() / "saves" / "R72CFG.SAW"));
}
