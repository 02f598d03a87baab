// The start-up order seen from a game folder: what the save folder holds
// is found before the standard archives and the patch environment file
// are looked up; and what a start costs in libraries.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace fs = std::filesystem;

TEST(StartupRun, TheSaveFolderHoldsThePatchEnvironmentAndTheInstalledArchives)
{
    // The patch file's lines replace the first lines of the base file.
    ScriptGame game("startup_save_folder", "SAVENAME BASE\nLOADSAVE 1\n");
    game.script("init", "function $main() {\n}\nfunction $cb_init() {\n}\n");
    game.script("start", R"(
function $main() {
    level = install_level();
    file_call("extra");
    save_point_title("installed");
    save_to_slot(0);
    exit;
}
)");
    // The script the game calls lives only in the save folder's STREAM.PAK.
    game.script("extra", "function $main() {\n    extra_ran = 1;\n}\n");
    const fs::path saves = game.path() / "saves";
    fs::create_directories(saves);
    const ProgramResult packed =
        run_program(shell_quote(tool_path()) + " pak create --layout ac " + shell_quote((saves / "STREAM.PAK").string()) +
                    " " + shell_quote((game.path() / "extra.hgo").string()) + " 2>&1");
    ASSERT_EQ(packed.exit_code, 0) << packed.output;
    fs::remove(game.path() / "extra.hgo");
    write_file(saves / "R72PAT.ENV", "SAVENAME PATCHED\n");

    const GameRun run = game.run("--save-dir " + shell_quote(saves.string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("extra_ran"), 1);
    EXPECT_EQ(run.global("level"), 1);  // STREAM.PAK is an archive of level 1
    EXPECT_TRUE(fs::exists(saves / "PATCHED01.SAV"));
    EXPECT_FALSE(fs::exists(saves / "BASE01.SAV"));
    EXPECT_TRUE(run.boxes().empty()) << run.output;
}

// The movie, MIDI and window libraries come with their modules only when
// used: neither a version query nor a headless run that plays no movie and
// no MIDI music loads them (the dynamic loader names each library it loads).
TEST(StartupRun, RunsWithoutMoviesMidiOrWindowLoadNoneOfTheirLibraries)
{
    ScriptGame game("startup_libraries");
    game.script("init", "function $main() {\n}\nfunction $cb_init() {\n}\n");
    game.script("start", "function $main() {\n    exit;\n}\n");
    const std::string engine = "LD_DEBUG=files " + shell_quote(engine_path());
    for (const std::string& arguments :
         {std::string("--version"), "--headless --max-ms 5000 " + shell_quote(game.path().string())}) {
        const ProgramResult run = run_program(engine + " " + arguments + " 2>&1");
        EXPECT_EQ(run.exit_code, 0) << arguments << "\n" << run.output;
        EXPECT_NE(run.output.find("file=libc.so.6"), std::string::npos) << arguments << ": no loader trace";
        for (const char* library : {"libavcodec", "libavformat", "libfluidsynth", "libSDL2", "r72-ffmpeg.so", "r72-fluidsynth.so", "r72-sdl.so"})
            EXPECT_EQ(run.output.find(library), std::string::npos) << arguments << " loads " << library;
    }
}
