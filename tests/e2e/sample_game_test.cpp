// The bundled sample game (games/sample, built into build/games/sample) played
// headless from the title through both routes to the ending, as a player
// would: with clicks, the save and load keys and the slot screens.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "tests/e2e/sample_play.h"
#include "tests/support/script_game.h"

using namespace r72::test;
namespace fs = std::filesystem;

namespace {

// A copy of the built game (one engine runs per game folder), with its
// own save and settings folders.
struct SampleCopy {
    explicit SampleCopy(const std::string& name) : folder(name)
    {
        fs::copy(fs::path(R72_BINARY_DIR) / "games/sample", folder / "game", fs::copy_options::recursive);
        write_file(folder / "play.txt", play_input());
    }
    // `environment`: variables set for the engine ("NAME=value ...").
    ProgramResult run(const std::string& options, const std::string& environment = "") const
    {
        return run_program(environment + " " + shell_quote(engine_path()) + " --headless --save-dir " +
                           shell_quote((folder / "save").string()) + " --config-dir " +
                           shell_quote((folder / "config").string()) + " --input " +
                           shell_quote((folder / "play.txt").string()) + " " + options + " " +
                           shell_quote((folder / "game").string()));
    }
    TempFolder folder;
};

// The "@end_" and "@ext_" variables of the system configuration file:
// 2048 entries of a 28-byte name and a 32-bit value from byte 8.
std::map<std::string, int32_t> config_variables(const std::string& file)
{
    std::map<std::string, int32_t> variables;
    for (size_t at = 8; at + 32 <= 8 + 2048 * 32 && at + 32 <= file.size(); at += 32) {
        const std::string name(file.c_str() + at, strnlen(file.c_str() + at, 28));
        int32_t value = 0;
        std::memcpy(&value, file.data() + at + 28, 4);
        if (!name.empty()) variables[name] = value;
    }
    return variables;
}

// A pixel of a 640 x 480 24-bit BMP as 0xRRGGBB.
uint32_t pixel(const std::string& bmp, int x, int y)
{
    const size_t at = 54 + size_t(479 - y) * 640 * 3 + size_t(x) * 3;
    return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

bool engine_dumps_audio()
{
    return run_program(shell_quote(engine_path()) + " --help").output.find("--dump-audio") != std::string::npos;
}

}  // namespace

TEST(SampleGame, PlaysBothRoutesToTheEndingAndKeepsThemInTheConfiguration)
{
    SampleCopy game("sample_play");
    const std::string audio = engine_dumps_audio() ? " --dump-audio " + shell_quote((game.folder / "audio.wav").string()) : "";
    const ProgramResult result = game.run("--dump-screen " + shell_quote((game.folder / "end.bmp").string()) +
                                          " --dump-state " + shell_quote((game.folder / "state").string()) + audio);
    // The game ended through おわる on the title, well before the input ran out.
    ASSERT_EQ(result.exit_code, 0) << result.output;

    const auto variables = config_variables(read_file(game.folder / "save/R72CFG.SAW"));
    auto value = [&](const std::string& name) { return variables.count(name) ? variables.at(name) : 0; };
    EXPECT_EQ(value("@end_cg_stars"), 1) << "the ending's picture is in the gallery";
    for (const char* scene : {"@end_cg_dawn", "@end_cg_hills", "@end_cg_night"})
        EXPECT_EQ(value(scene), 1) << scene;
    EXPECT_EQ(value("@end_route_seen"), 3) << "both routes of the first choice (1 | 2)";
    EXPECT_EQ(value("@end_wish_seen"), 3) << "both answers of the second choice (1 | 2)";
    EXPECT_EQ(value("@end_clear"), 1);
    EXPECT_EQ(value("@ext_read_mode"), 1) << "the read-skip mode chosen in the settings";

    EXPECT_TRUE(fs::exists(game.folder / "save/HOSHIOK01.SAV")) << "the slot screen's save";
    EXPECT_TRUE(fs::exists(game.folder / "save/HOSHIOK99.SAV")) << "the quick save";

    // The last screen is the title: its menu's plain button face.
    const std::string screen = read_file(game.folder / "end.bmp");
    ASSERT_EQ(screen.size(), 54u + 640 * 3 * 480);
    EXPECT_EQ(pixel(screen, 250, 186), 0x283050u) << "はじめから";
    EXPECT_EQ(pixel(screen, 250, 228), 0x283050u) << "つづきから";

    // The same input again: the same screen, the same sound.
    SampleCopy again("sample_play_again");
    const std::string audio_again =
        audio.empty() ? "" : " --dump-audio " + shell_quote((again.folder / "audio.wav").string());
    ASSERT_EQ(again.run("--dump-screen " + shell_quote((again.folder / "end.bmp").string()) + audio_again).exit_code, 0);
    EXPECT_TRUE(read_file(again.folder / "end.bmp") == screen);
    EXPECT_TRUE(read_file(again.folder / "save/R72CFG.SAW") == read_file(game.folder / "save/R72CFG.SAW"));
    if (!audio.empty()) {
        const std::string sound = read_file(game.folder / "audio.wav");
        EXPECT_GT(sound.size(), 44u);
        EXPECT_TRUE(read_file(again.folder / "audio.wav") == sound) << "the audio dumps of two runs differ";

        // Without the dump nobody hears the run, and sound and music only
        // keep their times: the game must not see the difference.
        SampleCopy unheard("sample_play_unheard");
        ASSERT_EQ(unheard.run("--dump-screen " + shell_quote((unheard.folder / "end.bmp").string()) +
                              " --dump-state " + shell_quote((unheard.folder / "state").string()))
                      .exit_code,
                  0);
        EXPECT_TRUE(read_file(unheard.folder / "state") == read_file(game.folder / "state"));
        EXPECT_TRUE(read_file(unheard.folder / "end.bmp") == screen);
        EXPECT_TRUE(read_file(unheard.folder / "save/R72CFG.SAW") == read_file(game.folder / "save/R72CFG.SAW"));
        EXPECT_TRUE(read_file(unheard.folder / "save/HOSHIOK99.SAV") == read_file(game.folder / "save/HOSHIOK99.SAV"));
    }

    // Without any dump nobody sees the run either, and the pictures only
    // the screen would show are left undone: the state and every file the
    // game wrote stay the same.
    SampleCopy unseen("sample_play_unseen");
    ASSERT_EQ(unseen.run("--dump-state " + shell_quote((unseen.folder / "state").string())).exit_code, 0);
    EXPECT_TRUE(read_file(unseen.folder / "state") == read_file(game.folder / "state"));
    for (const char* file : {"R72CFG.SAW", "HOSHIOK01.SAV", "HOSHIOK98.SAW", "HOSHIOK99.SAV"})
        EXPECT_TRUE(read_file(unseen.folder / "save" / file) == read_file(game.folder / "save" / file)) << file;
}

// Nobody hears a run without a sound dump: its MIDI music, the night's Ogg
// stream, the sounds and the voices only keep their times. Stopped at the
// same moment, a heard and an unheard run show the same screen and keep
// the same state: on the title and in the first scenes with their MIDI
// music and spoken lines, and under the night's Ogg stream.
TEST(SampleGame, HeardAndUnheardRunsShowAndKeepTheSameAtEveryMoment)
{
    if (!engine_dumps_audio())
        GTEST_SKIP() << "the engine cannot dump its sound";
    auto stopped_at = [](int ms, bool heard) {
        SampleCopy game(heard ? "sample_moment_heard" : "sample_moment_unheard");
        const auto screen = game.folder / "screen.bmp", state = game.folder / "state";
        const std::string audio = heard ? " --dump-audio " + shell_quote((game.folder / "audio.wav").string()) : "";
        EXPECT_EQ(game.run("--max-ms " + std::to_string(ms) + " --dump-screen " + shell_quote(screen.string()) +
                           " --dump-state " + shell_quote(state.string()) + audio)
                      .exit_code,
                  124);
        return read_file(screen) + read_file(state);
    };
    for (int ms : {2500, 5200, 8600, 12400}) {
        const std::string heard = stopped_at(ms, true);
        EXPECT_GT(heard.size(), 921654u) << ms;
        EXPECT_TRUE(stopped_at(ms, false) == heard) << "heard and unheard differ at " << ms << " ms";
    }
}

TEST(SampleGame, TheLoadGoesBackToTheSavedScene)
{
    // Just after slot 1 was loaded (F3 at 12.6 s): the game is back in scene 2,
    // on the hills under a day sky, where the night of scene 3 had begun.
    SampleCopy game("sample_load");
    const auto before = game.folder / "before.bmp";
    const auto after = game.folder / "after.bmp";
    EXPECT_EQ(game.run("--max-ms 12500 --dump-screen " + shell_quote(before.string())).exit_code, 124);
    fs::remove_all(game.folder / "save");
    EXPECT_EQ(game.run("--max-ms 14000 --dump-screen " + shell_quote(after.string())).exit_code, 124);
    const uint32_t night = pixel(read_file(before), 20, 20), day = pixel(read_file(after), 20, 20);
    EXPECT_LT(night & 0xFF, 0x60u) << "a dark sky before the load";
    EXPECT_GT(day & 0xFF, 0xA0u) << "a blue sky after it";
}

TEST(SampleGame, FramesOfTwoRunsAreTheSame)
{
    // The title, its transition and the first scene with the characters
    // sliding in, frame by frame.
    SampleCopy game("sample_frames");
    auto frames = [&](const std::string& name) {
        const auto folder = game.folder / name;
        EXPECT_EQ(game.run("--max-ms 4000 --frames " + shell_quote(folder.string())).exit_code, 124);
        fs::remove_all(game.folder / "save");
        std::vector<std::string> all;
        for (int i = 1;; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "frame%06d.bmp", i);
            if (!fs::exists(folder / file)) break;
            all.push_back(read_file(folder / file));
        }
        fs::remove_all(folder);
        return all;
    };
    const auto first = frames("a");
    const auto second = frames("b");
    ASSERT_GT(first.size(), 50u);
    EXPECT_NE(first.front(), first.back());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the frames of two runs differ";
}

// The sample's MIDI music all loops, so nothing is ever synthesised
// unheard: the whole play-through loads neither the synthesis module nor
// FluidSynth, which a heard run loads as its music starts (the dynamic
// loader names each library it loads).
TEST(SampleGame, UnheardLoopingMusicLoadsNoSynthesiser)
{
    struct Case {
        const char* what;
        std::string options;
        bool loads;
    };
    SampleCopy game("sample_no_synth");
    const Case cases[] = {
        {"unheard, to the end", "", false},
        {"heard, into the first scene", "--max-ms 3000 --dump-audio " + shell_quote((game.folder / "a.wav").string()), true},
    };
    for (const Case& c : cases) {
        if (c.loads && !engine_dumps_audio())
            continue;
        fs::remove_all(game.folder / "save");
        const ProgramResult run = game.run(c.options + " 2>&1", "LD_DEBUG=files");
        EXPECT_NE(run.output.find("file=libc.so.6"), std::string::npos) << c.what << ": no loader trace";
        for (const char* library : {"libfluidsynth", "r72-fluidsynth.so"})
            EXPECT_EQ(run.output.find(library) != std::string::npos, c.loads) << c.what << ": " << library;
    }
}
