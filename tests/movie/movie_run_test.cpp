// Movies and the video capture end to end: games compiled from the script
// language play movies that r72tool made, headless, with their frames,
// state and capture files checked.
#include <gtest/gtest.h>

#include <cstdlib>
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

void make_movie(const std::filesystem::path& path, const std::string& options = "--size 160x120 --seconds 2")
{
    std::filesystem::create_directories(path.parent_path());
    const ProgramResult made =
        run_program(shell_quote(tool_path()) + " movie make " + shell_quote(path.string()) + " " + options);
    ASSERT_EQ(made.exit_code, 0) << made.output;
}

// A black screen, then the movie at (100, 50) in 200 x 150; the clock
// after it and a mark that the game went on.
std::string game_source(const std::string& play)
{
    return R"(
function $main() {
    grp_boxfill(0, 0, 0, 640, 480, 0);
    started = clock();
    )" + play + R"(;
    ended = clock();
    went_on = 1;
    exit;
}
)";
}

struct MovieGame {
    explicit MovieGame(const std::string& name, const std::string& play, const std::string& environment = "")
        : game(name, environment)
    {
        game.script("init", init_source);
        game.script("start", game_source(play));
        make_movie(game.path() / "movie" / "clip.mpg");
    }
    ScriptGame game;
};

// The pixel (x, y) of a 640 x 480 BMP file as blue, green, red.
uint32_t pixel(const std::string& bmp, int x, int y)
{
    const size_t at = 54 + static_cast<size_t>(479 - y) * 640 * 3 + static_cast<size_t>(x) * 3;
    return static_cast<uint8_t>(bmp[at]) | static_cast<uint8_t>(bmp[at + 1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16;
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == extension)
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MovieRun, PlaysAtTheRequestedRectangleToItsEnd)
{
    MovieGame m("movie_rect", R"(movie_play_ex("clip.mpg", 100, 50, 200, 150, 1, 1))");
    const auto frames = m.game.path() / "frames";
    const GameRun run = m.game.run("--frames " + shell_quote(frames.string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("went_on"), 1);
    // The whole movie of 2 s played (the game's clock moved at least that).
    const int32_t played = run.global("ended") - run.global("started");
    EXPECT_GE(played, 1900);
    EXPECT_LE(played, 2500);
    // A frame in the middle shows the movie inside the rectangle only.
    const auto all = files_in(frames, ".bmp");
    ASSERT_GT(all.size(), 30u);
    const std::string middle = read_file(all[all.size() / 2]);
    EXPECT_NE(pixel(middle, 110, 60), 0u);
    EXPECT_NE(pixel(middle, 290, 190), 0u);
    EXPECT_EQ(pixel(middle, 98, 60), 0u);
    EXPECT_EQ(pixel(middle, 110, 48), 0u);
    EXPECT_EQ(pixel(middle, 302, 190), 0u);
    EXPECT_EQ(pixel(middle, 290, 202), 0u);
    // Once the movie is over the screen is the game's again.
    EXPECT_EQ(pixel(read_file(all.back()), 200, 100), 0u);
}

// Unseen and unheard, a movie of the engine's encoder plays to the same
// moment without the media libraries (the dynamic loader names each library
// it loads); heard, it loads them.
TEST(MovieRun, AnUnseenUnheardMovieLoadsNoMediaLibraries)
{
    MovieGame m("movie_libraries", R"(movie_play_ex("clip.mpg", 100, 50, 200, 150, 1, 1))");
    setenv("LD_DEBUG", "files", 1);
    const GameRun unheard = m.game.run();
    const GameRun heard = m.game.run("--dump-audio " + shell_quote((m.game.path() / "sound.wav").string()));
    unsetenv("LD_DEBUG");
    for (const GameRun* run : {&unheard, &heard}) {
        EXPECT_EQ(run->exit_code, 0) << run->output;
        EXPECT_EQ(run->global("went_on"), 1);
        EXPECT_NE(run->output.find("file=libc.so.6"), std::string::npos) << "no loader trace";
    }
    EXPECT_EQ(unheard.global("ended") - unheard.global("started"), heard.global("ended") - heard.global("started"));
    for (const char* library : {"libavcodec", "libavformat", "r72-ffmpeg.so"}) {
        EXPECT_EQ(unheard.output.find(library), std::string::npos) << "unheard, loads " << library;
        EXPECT_NE(heard.output.find(library), std::string::npos) << "heard, does not load " << library;
    }
}

TEST(MovieRun, ASkipKeyEndsItEarlyAndUnskippableMoviesPlayOn)
{
    MovieGame skippable("movie_skip", R"(movie_play("clip.mpg", 0, 0, -1, -1))");
    skippable.game.file("input.txt", "500 key enter\n");
    const std::string input = "--input " + shell_quote((skippable.game.path() / "input.txt").string());
    const GameRun skipped = skippable.game.run(input);
    EXPECT_EQ(skipped.global("went_on"), 1) << skipped.output;
    EXPECT_LT(skipped.global("ended") - skipped.global("started"), 800);

    MovieGame fixed("movie_fixed", R"(movie_play_ex("clip.mpg", 0, 0, -1, -1, 1, 0))");
    fixed.game.file("input.txt", "500 key enter\n700 click 10 10\n");
    const GameRun played =
        fixed.game.run("--input " + shell_quote((fixed.game.path() / "input.txt").string()));
    EXPECT_GE(played.global("ended") - played.global("started"), 1900) << played.output;
}

TEST(MovieRun, PreparedMoviesPlayOnTheWait)
{
    MovieGame m("movie_prepared", R"(movie_prepare("clip.mpg", 0, 0, 320, 240, 1, 1);
    prepared = clock();
    movie_wait)");
    const GameRun run = m.game.run();
    EXPECT_EQ(run.global("went_on"), 1) << run.output;
    EXPECT_LT(run.global("prepared") - run.global("started"), 500);
    EXPECT_GE(run.global("ended") - run.global("prepared"), 1900);
}

TEST(MovieRun, BadMoviesLetTheGameGoOnWithALineInDebugMode)
{
    struct Case {
        const char* play;
        const char* file_bytes;  // written as movie/bad.mpg when set
        const char* expected;
    };
    const Case cases[] = {
        {R"(movie_play("none.mpg", 0, 0, -1, -1))", nullptr, "movie_play([none.mpg])"},
        {R"(movie_play("bad.mpg", 0, 0, -1, -1))", "not a movie at all, only words", "movie_play([bad.mpg])"},
        {R"(movie_play("clip.mpg", 0, 0, 0, 0))", nullptr, "size 0x0"},
    };
    for (const Case& c : cases) {
        MovieGame m("movie_bad", c.play);
        if (c.file_bytes)
            m.game.file("movie/bad.mpg", c.file_bytes);
        const GameRun run = m.game.run("--debug");
        EXPECT_EQ(run.global("went_on"), 1) << c.play << run.output;
        EXPECT_LT(run.global("ended") - run.global("started"), 500) << c.play;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.play << run.output;
    }
}

TEST(MovieRun, ACaptureWritesItsFramesAndSound)
{
    ScriptGame game("capture_game", "VIDEO_CAPUTRE captures\\\n");
    game.script("init", init_source);
    game.script("start", R"(
function $main() {
    video_capture_on;
    save_title("run");
    grp_boxfill(0, 0, 0, 640, 480, 0x204080);
    wait_ms(1000);
    video_capture_off;
    exit;
}
)");
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(std::filesystem::exists(game.path() / "captures"));
    const auto pictures = files_in(game.path() / "captures", ".bmp");
    const auto sounds = files_in(game.path() / "captures", ".raw");
    // One second of 29.97 frames a second.
    ASSERT_GE(pictures.size(), 30u);
    ASSERT_LE(pictures.size(), 31u);
    EXPECT_EQ(pictures.back().filename().string(), "capture0000" + std::to_string(pictures.size()) + ".bmp");
    ASSERT_EQ(sounds.size(), 1u);
    const size_t frames = pictures.size() * 4'410'000 / 2997;
    EXPECT_EQ(std::filesystem::file_size(sounds[0]), frames * 4);
    // The fill colour 0x204080 is blue 0x20, green 0x40, red 0x80.
    EXPECT_EQ(pixel(read_file(pictures.back()), 320, 240), 0x804020u);
}

// A capture the game starts while a movie is prepared records the same
// pictures whether or not anybody saw the run before it started.
TEST(MovieRun, ACaptureStartedOnAPreparedMovieIsTheSameUnseenAndSeen)
{
    auto captured = [](bool seen) {
        MovieGame m(seen ? "capture_prepared_seen" : "capture_prepared_unseen", R"(movie_prepare("clip.mpg", 0, 0, 320, 240, 1, 1);
    wait_ms(300);
    video_capture_on;
    save_title("run");
    movie_wait;
    video_capture_off)",
                    "VIDEO_CAPUTRE captures\\\n");
        const auto frames = m.game.path() / "frames";
        const GameRun run = m.game.run(seen ? "--frames " + shell_quote(frames.string()) : std::string());
        EXPECT_EQ(run.global("went_on"), 1) << run.output;
        std::vector<std::string> pictures;
        for (const auto& file : files_in(m.game.path() / "captures", ".bmp"))
            pictures.push_back(read_file(file));
        return pictures;
    };
    const std::vector<std::string> unseen = captured(false);
    ASSERT_GT(unseen.size(), 30u);
    // The movie shows in the captured pictures.
    EXPECT_NE(pixel(unseen[unseen.size() / 2], 100, 100), 0u);
    EXPECT_TRUE(unseen == captured(true));
}

TEST(MovieRun, TheCommandLineCapturesARunIntoOneMovie)
{
    MovieGame m("capture_movie", R"(movie_play("clip.mpg", 0, 0, -1, -1))");
    const auto file = m.game.path() / "run.mkv";
    const GameRun run = m.game.run("--capture " + shell_quote(file.string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const ProgramResult info = run_program(shell_quote(tool_path()) + " movie info " + shell_quote(file.string()));
    ASSERT_EQ(info.exit_code, 0) << info.output;
    EXPECT_NE(info.output.find("size 640x480"), std::string::npos) << info.output;
    // Two seconds of movie at 29.97 pictures a second, and more.
    const size_t at = info.output.find("pictures ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(std::stoi(info.output.substr(at + 9)), 55) << info.output;
}

}  // namespace

namespace {

TEST(MovieRun, AWallpaperSetTwiceLeavesOneCopyAndAMissingPictureSaysSo)
{
    ScriptGame game("wallpaper_game", "WALLPAPER paper\n");
    game.script("init", init_source);
    game.script("start", R"(
function $main() {
    wallpaper_set("pic.bmp", 0);
    wallpaper_set("pic.bmp", 1);
    wallpaper_set("none.bmp", 0);
    went_on = 1;
    exit;
}
)");
    game.file("pic.bmp", "BM not really a picture, but copied as it is");
    const auto data = game.path() / "data";
    const GameRun run = game.run("--data-dir " + shell_quote(data.string()));
    EXPECT_EQ(run.global("went_on"), 1) << run.output;
    const auto copies = files_in(data / "wallpaper", ".bmp");
    ASSERT_EQ(copies.size(), 1u) << run.output;
    const std::string name = copies[0].filename().string();
    EXPECT_EQ(name.size(), std::string("paper0000.bmp").size());
    EXPECT_EQ(name.substr(0, 5), "paper");
    EXPECT_EQ(read_file(copies[0]), "BM not really a picture, but copied as it is");
    EXPECT_NE(run.output.find("壁紙のコピーに失敗しました"), std::string::npos) << run.output;
    // Headless runs never touch the desktop, and say so once.
    const size_t said = run.output.find("could not be set");
    ASSERT_NE(said, std::string::npos);
    EXPECT_EQ(run.output.find("could not be set", said + 1), std::string::npos);
}

}  // namespace
