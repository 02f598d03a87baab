// The player's settings across runs of the engine.
#include <gtest/gtest.h>

#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

const char* const question = "message box: question \"異常終了の検出\"";

// A game that waits for ever.
struct Game {
    ScriptGame game;
    TempFolder config{"settings_config"};

    explicit Game(const std::string& environment) : game("settings_game", environment)
    {
        game.idle_scripts();
    }

    ProgramResult run(const std::string& arguments)
    {
        write_file(config / "close.txt", "100 close\n");
        return run_program(shell_quote(engine_path()) + " --headless --config-dir " +
                           shell_quote(config.path().string()) + " " + arguments + " " +
                           shell_quote(game.path().string()));
    }
    // A run that ends when the player closes the window.
    ProgramResult closed(const std::string& arguments = "")
    {
        return run("--input " + shell_quote((config / "close.txt").string()) + " " + arguments);
    }
    // A run that never ends normally: cut off by the time limit.
    ProgramResult cut_off() { return run("--max-ms 200"); }

    std::string settings(const std::string& file = "MORVELJP.INI") { return read_file(config / file); }
};

}  // namespace

TEST(SettingsRun, ARunThatDidNotEndNormallyIsDetectedAtTheNextStart)
{
    Game game("SCREEN_WIDTH 640\n");
    ProgramResult first = game.cut_off();
    EXPECT_EQ(first.exit_code, 124) << first.output;
    EXPECT_EQ(first.output.find(question), std::string::npos) << first.output;
    EXPECT_NE(game.settings().find("AbnormalTermination=\"1\""), std::string::npos) << game.settings();

    // The next start asks; No keeps the devices off.
    ProgramResult second = game.run("--answer cancel --max-ms 200");
    EXPECT_EQ(second.exit_code, 124) << second.output;
    EXPECT_NE(second.output.find(std::string(question) + " \"前回起動時に正常に終了できませんでした。"),
              std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("-> no"), std::string::npos) << second.output;
    std::string after = game.settings();
    EXPECT_NE(after.find("ErrDetect=\"1\""), std::string::npos) << after;
    EXPECT_NE(after.find("UseDD=\"0\""), std::string::npos) << after;
    EXPECT_NE(after.find("UseDS=\"0\""), std::string::npos) << after;

    // That run did not end normally either; this one asks again and ends
    // normally, which clears the mark.
    ProgramResult closed = game.closed();
    EXPECT_EQ(closed.exit_code, 0) << closed.output;
    EXPECT_NE(closed.output.find(question), std::string::npos) << closed.output;
    EXPECT_NE(game.settings().find("AbnormalTermination=\"0\""), std::string::npos) << game.settings();

    ProgramResult third = game.closed();
    EXPECT_EQ(third.exit_code, 0) << third.output;
    EXPECT_EQ(third.output.find(question), std::string::npos) << third.output;
}

TEST(SettingsRun, TheEnvironmentFileNamesTheSettingsFileAndSection)
{
    Game game("INIFILE GAME.INI\nINISECTION SEC\n");
    ProgramResult run = game.closed();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(game.settings("GAME.INI").starts_with("[SEC]\n")) << game.settings("GAME.INI");
    EXPECT_FALSE(std::filesystem::exists(game.config / "MORVELJP.INI"));
}
