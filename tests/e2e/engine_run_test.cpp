// Runs the r72 and r72tool binaries as a player or a script would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/single_instance.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

// Builds a shell command line for the engine binary, with its path quoted.
std::string engine(const std::string& arguments) { return shell_quote(engine_path()) + " " + arguments; }

// A game folder of its own for each test (one engine runs per folder),
// whose game waits for ever.
struct MinimalGame {
    // The environment file sets only the width. idle_scripts gives the game scripts that wait for
    // ever.
    explicit MinimalGame(const std::string& name) : game(name, "SCREEN_WIDTH 640\n")
    {
        game.idle_scripts();
    }
    // The folder path quoted for a shell command line.
    std::string path() const { return shell_quote(game.path().string()); }
    ScriptGame game;
};

}  // namespace

TEST(EngineRun, HelpListsTheOptions)
{
    ProgramResult result = run_program(engine("--help"));
    EXPECT_EQ(result.exit_code, 0);
    // Each option must appear somewhere in the help output.
    for (const char* option : {"--headless", "--input", "--record", "--answer", "--save-dir", "--config-dir", "--debug",
                               "--dump-screen", "--dump-state", "--max-ms", "--trace", "--version"})
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
}

TEST(EngineRun, ToolHelpListsItsCommands)
{
    ProgramResult result = run_program(shell_quote(tool_path()) + " --help");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.output.find("usage: r72tool"), std::string::npos);
    // An unknown tool command exits with 2, the same code the engine uses for a bad command line.
    EXPECT_EQ(run_program(shell_quote(tool_path()) + " no-such-command").exit_code, 2);
}

TEST(EngineRun, ABadCommandLineExitsWith2)
{
    ProgramResult result = run_program(engine("--no-such-option"));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.output.find("unknown option"), std::string::npos);
}

TEST(EngineRun, AFolderWithoutEnvironmentFileShowsTheMessageAndExits1)
{
    TempFolder game("no_env");
    // There is no environment file in the folder, so the engine shows the error box and exits with
    // 1.
    ProgramResult result = run_program(engine("--headless " + shell_quote(game.path().string())));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("message box: error"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("環境設定ファイル[r72sys.env]が見つかりません！\\n製品CD-ROMから起動してください"),
              std::string::npos)
        << result.output;
}

TEST(EngineRun, AFolderWithoutInitScriptAsksToRetryAndCancelExits1)
{
    TempFolder game("no_init");
    write_file(game / "R72SYS.ENV", "SCREEN_WIDTH 640\n");
    // --answer cancel answers the confirm box, so the engine gives up on the folder.
    ProgramResult result = run_program(engine("--headless --answer cancel " + shell_quote(game.path().string())));
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("message box: confirm"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("init.hgo]が開けません"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("r72: " + game.path().string() + " is not a game folder"), std::string::npos)
        << result.output;

    // Answered OK, the prompt comes back until the time limit.
    result = run_program(engine("--headless --max-ms 3500 " + shell_quote(game.path().string())));
    EXPECT_EQ(result.exit_code, 124) << result.output;
    // Without --answer the box is answered OK and the prompt repeats, leaving at least three lines
    // of output before the 3500 ms limit ends the run with 124.
    EXPECT_GE(std::count(result.output.begin(), result.output.end(), '\n'), 3) << result.output;
}

TEST(EngineRun, TheTimeLimitEndsAHeadlessRunWith124AndDumpsTheScreen)
{
    TempFolder out("time_limit");
    MinimalGame game("time_limit_game");
    const auto dump = out / "screen.bmp";
    ProgramResult result =
        run_program(engine("--headless --max-ms 300 --dump-screen " + shell_quote(dump.string()) + " " + game.path()));
    EXPECT_EQ(result.exit_code, 124) << result.output;
    const std::string bmp = read_file(dump);
    // The BMP has a 54-byte header and 640 x 480 pixels at 3 bytes each. 1920-byte rows need no
    // padding.
    ASSERT_EQ(bmp.size(), 54u + 640 * 3 * 480);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
}

TEST(EngineRun, ClosingTheWindowFromTheInputFileEndsTheRun)
{
    TempFolder out("close");
    MinimalGame game("close_game");
    // Each input line is a time in ms followed by an event.
    write_file(out / "input.txt", "100 move 5 5\n200 close\n");
    ProgramResult result =
        run_program(engine("--headless --input " + shell_quote((out / "input.txt").string()) + " " + game.path()));
    EXPECT_EQ(result.exit_code, 0) << result.output;
}

TEST(EngineRun, CancelAtTheQuitQuestionKeepsTheGameRunning)
{
    TempFolder out("close_cancel");
    MinimalGame game("close_cancel_game");
    write_file(out / "input.txt", "100 close\n");
    ProgramResult result = run_program(engine("--headless --answer cancel --max-ms 1000 --input " +
                                              shell_quote((out / "input.txt").string()) + " " + game.path()));
    // Cancelling keeps the game running, so only the 1000 ms limit ends it.
    EXPECT_EQ(result.exit_code, 124) << result.output;
    EXPECT_NE(result.output.find("message box: confirm \"r72\" \"終了してよろしいですか？\" -> cancel"),
              std::string::npos)
        << result.output;
}

TEST(EngineRun, ABadInputFileIsReportedWithItsLine)
{
    TempFolder out("bad_input");
    MinimalGame game("bad_input_game");
    write_file(out / "input.txt", "100 move 5 5\n200 fly away\n");
    ProgramResult result =
        run_program(engine("--headless --input " + shell_quote((out / "input.txt").string()) + " " + game.path()));
    EXPECT_EQ(result.exit_code, 1);
    // "fly" is not an event, so the second line is reported and the run exits with 1.
    EXPECT_NE(result.output.find("input line 2"), std::string::npos) << result.output;
}

TEST(EngineRun, WithoutADisplayTheWindowedEngineSuggestsHeadless)
{
    MinimalGame game("no_display");
    // env -u removes both display variables for this run only.
    ProgramResult result = run_program("env -u DISPLAY -u WAYLAND_DISPLAY " + engine(game.path()));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("no display is available"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("--headless"), std::string::npos);
}

TEST(EngineRun, ASecondEngineOnTheSameGameExitsSilentlyWith0)
{
    MinimalGame game("second");
    // This test process plays the running engine.
    ASSERT_TRUE(r72::single_instance_acquire(game.game.path()));
    const auto before = std::distance(std::filesystem::directory_iterator(game.game.path()), {});
    ProgramResult result = run_program(engine("--headless " + game.path()));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, "");
    // The second engine exits quietly and creates no file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.game.path()), {}), before);
}
