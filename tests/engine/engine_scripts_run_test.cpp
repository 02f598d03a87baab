// The engine binary running compiled scripts in a headless game folder.
#include <gtest/gtest.h>

#include <string>

#include "script_asm.h"
#include "tests/support/run_program.h"

using namespace r72::test;

namespace {

// Turns the assembled file image into a string for write_file.
std::string bytes_of(const ScriptAsm& a)
{
    const auto file = a.file();
    return std::string(file.begin(), file.end());
}

// A game whose init has $main and $cb_init, and whose start runs `start`.
void write_game(const TempFolder& game, const ScriptAsm& start)
{
    // An empty environment file sits alongside the scripts in the game folder.
    write_file(game / "R72SYS.ENV", "");
    ScriptAsm init;
    init.function("$main").code(0x0420);
    // The inited variable set here shows in the state dump, which proves $cb_init ran before
    // start.
    init.function("$cb_init").assign("inited", 1).code(0x0420);
    write_file(game / "init.hgo", bytes_of(init));
    write_file(game / "start.hgo", bytes_of(start));
}

// stderr is merged into the captured output. --max-ms 2000 caps how long a run that does not end
// can go on.
ProgramResult run_engine(const TempFolder& game, const std::string& options)
{
    return run_program(shell_quote(engine_path()) + " --headless --max-ms 2000 " + options + " " +
                       shell_quote(game.path().string()) + " 2>&1");
}

TEST(EngineScripts, StartRunsAfterInitAndTheExitCodeEndsWith0)
{
    TempFolder game("scripts_exit");
    ScriptAsm start;
    // Op 0x0240 on counter turns 41 into the 42 read back from the dump.
    start.function("$main").assign("counter", 41).begin().var("counter").op(0x0240).end().code(0x1104);
    write_game(game, start);
    const auto dump = game / "state.bin";
    ProgramResult result = run_engine(game, "--trace --dump-state " + shell_quote(dump.string()));
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("r72: trace start.hgo($main)"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(": 1104"), std::string::npos) << result.output;
    const std::string state = read_file(dump);
    // The dump has a fixed size and begins with an 11-byte tag.
    ASSERT_EQ(state.size(), 137324u);
    EXPECT_EQ(state.substr(0, 11), "R72_LOADCH5");
    // The global table at offset 2394: "inited" from $cb_init, then "counter" = 42.
    EXPECT_EQ(state.substr(2394, 7), std::string("inited\0", 7));
    EXPECT_EQ(state.substr(2394 + 32, 7), "counter");
    EXPECT_EQ(uint8_t(state[2394 + 32 + 28]), 42);
}

TEST(EngineScripts, CancelInAScriptErrorReportEndsWith1)
{
    TempFolder game("scripts_cancel");
    ScriptAsm start;
    // The expression raises a script error, so with --debug a confirm box shows the report.
    start.function("$main").begin().num(1).num(0).op(0x01C1).end().code(0x1104);
    write_game(game, start);
    // Cancel on the error box makes the engine exit with 1.
    ProgramResult result = run_engine(game, "--debug --answer cancel");
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("message box: confirm"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("エラー発生ソース : start.hgo($main)"), std::string::npos) << result.output;
}

TEST(EngineScripts, WithoutDebugModeErrorsAreSilentAndStartRunsAgain)
{
    TempFolder game("scripts_silent");
    ScriptAsm start;
    start.function("$main").begin().num(1).num(0).op(0x01C1).end().code(0x0420);
    write_game(game, start);
    // Without debug mode no box is shown and start keeps running, so only the 100 ms cap ends the
    // run, with code 124.
    ProgramResult result = run_engine(game, "--answer cancel --max-ms 100");
    EXPECT_EQ(result.exit_code, 124) << result.output;
    EXPECT_EQ(result.output.find("message box"), std::string::npos) << result.output;
}

}  // namespace
