// A game in the script language moves, fades and animates sprites over a
// known background; the frames the headless engine presents (--frames)
// show where the sprite stood at each update, and a draw callback stamps
// each update's time into a corner of the screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/screen_dump.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

// The first column of `row` in that colour, or -1.
int first(const ScreenDump& frame, int row, int colour)
{
    for (int x = 0; x < frame.width(); ++x)
        if (frame.at(x, row) == colour) return x;
    return -1;
}

std::vector<ScreenDump> frames_of(const std::filesystem::path& folder)
{
    std::vector<ScreenDump> frames;
    for (int i = 1;; ++i) {
        const std::string number = std::to_string(i);
        const auto path = folder / ("frame" + std::string(6 - number.size(), '0') + number + ".bmp");
        if (!std::filesystem::exists(path)) break;
        frames.emplace_back(path);
    }
    return frames;
}

constexpr int background = 0x102040;
constexpr int red = 0x0000FF;
constexpr int no_stamp = 0x000000;

// The background on the screen and on the background page, the draw
// callback that stamps the time of every update at (0, 0), and a red
// 40 x 30 sprite number 5 on page 1000.
const char* const game_start = R"(
function $main() {
    page_create(11, 640, 480, 1);
    grp_boxfill(11, 0, 0, 640, 480, 0x102040);
    grp_boxfill(0, 0, 0, 640, 480, 0x102040);
    page_create(1000, 40, 30, 1);
    grp_boxfill(1000, 0, 0, 40, 30, 0x0000FF);
    sprite_create(5, 1000, 0, 0, -1, -1);
    sprite_sprite_move(5, 0, 100, 0);
    wait_ms(100);
    play();
    while (1) { wait_ms(100); }
}

function stamp(_now) {
    grp_boxfill(0, 0, 0, 4, 4, _now);
}
)";

}  // namespace

TEST(SpriteRun, AMoveShowsEachUpdatesPositionOnTheClockOfTheFirstUpdate)
{
    ScriptGame game("sprite_move_run");
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", std::string(game_start) + R"(
function play() {
    sprite_draw_callback("stamp");
    sprite_sprite_move(5, 400, 100, 1000);
    sprite_move_wait(5);
    sprite_draw_callback_remove("stamp");
    moved_x = sprite_get_pos_x(5);
    state = sprite_state(5);
}
)");
    const auto folder = game.path() / "frames";
    const GameRun run = game.run("--max-ms 2000 --frames " + shell_quote(folder.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    EXPECT_EQ(run.global("moved_x"), 400);
    EXPECT_EQ(run.global("state"), 1);

    const std::vector<ScreenDump> frames = frames_of(folder);
    ASSERT_GT(frames.size(), 20u);
    // The first stamped frame is the update that starts the move's clock.
    int start = -1, stamped = 0, arrived = 0, shown = 0;
    for (const ScreenDump& frame : frames) {
        ASSERT_TRUE(frame.ok());
        const int now = frame.at(1, 1);
        const int x = first(frame, 110, red);
        if (x < 0 && shown == 0) continue;  // the start, before the sprite shows
        ++shown;
        EXPECT_EQ(frame.at(x + 40, 110), background) << "nothing is left behind the sprite";
        if (now == no_stamp || now == background) {
            EXPECT_TRUE(x == 0 || x == 400) << x;
            continue;
        }
        if (start < 0) start = now;
        ++stamped;
        const int expected = now - start > 1000 ? 400 : 400 * (now - start) / 1000;
        EXPECT_EQ(x, expected) << "at " << now - start << " ms";
        arrived += x == 400;
    }
    // An update every 12 ms or so over one second.
    EXPECT_GT(stamped, 50);
    EXPECT_GE(arrived, 1);
}

TEST(SpriteRun, FadesAnimationsAndOrderReachTheScreen)
{
    ScriptGame game("sprite_fade_run");
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", std::string(game_start) + R"(
function play() {
    // A green sprite over the red one, then under it.
    page_create(1001, 80, 30, 1);
    grp_boxfill(1001, 0, 0, 40, 30, 0x00FF00);
    grp_boxfill(1001, 40, 0, 40, 30, 0xFF0000);
    sprite_create(6, 1001, 0, 0, 40, 30);
    sprite_sprite_move(6, 20, 100, 0);
    sprite_priority_set_before(6, 5);
    sprite_tl_set(5, 255, 200);
    wait_ms(300);
    faded = sprite_state(5);
    sprite_animate_define(6, 1, 100, 0, 100, -9999, 0);
    wait_ms(150);
    sprite_off(6);
    hidden = sprite_state(6);
    sprite_release(6);
    released = sprite_state(6);
}
)");
    const auto dump = game.path() / "screen.bmp";
    const GameRun run = game.run("--max-ms 1500 --dump-screen " + shell_quote(dump.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    EXPECT_EQ(run.global("faded"), 1);
    EXPECT_EQ(run.global("hidden"), 2);
    EXPECT_EQ(run.global("released"), 0);
    const ScreenDump screen(dump);
    ASSERT_TRUE(screen.ok());
    EXPECT_EQ(screen.at(10, 110), background);  // the red sprite faded out
    EXPECT_EQ(screen.at(30, 110), background);  // the animated one released
}

TEST(SpriteRun, BadInputIsReportedInDebugModeAndTheGameGoesOn)
{
    ScriptGame game("sprite_bad_run");
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", std::string(game_start) + R"(
function play() {
    sprite_on(-77);
    sprite_off(2147483647);
    sprite_animate_define(5, -9999, 0);
    sprite_animate_define(5, 0, 0, -9999, 0);
    sprite_set_callback(5, "no_such_function");
    sprite_set_callback(5, "release_myself");
    sprite_tl_set(99, 0, 0);
    sprite_priority_set(5, 99);
    sprite_get_pos_x(99);
    voice_kuchipaku("missing", 99, 0, 1, 2);
    survived = 1 + sprite_state(5);
}

function release_myself(_n, _x, _y) {
    sprite_release(_n);
}
)");
    const GameRun run = game.run("--debug --max-ms 600");
    EXPECT_EQ(run.exit_code, 124) << run.output;
    EXPECT_EQ(run.global("survived"), 1);  // sprite 5 released itself
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;  // sanitizer builds
    const std::vector<std::string> boxes = run.boxes();
    std::string all;
    for (const std::string& box : boxes) all += box + "\n";
    for (const char* message : {"sprite_on : 不正な番号", "sprite_off : 不正な番号", "[no_such_function]",
                                "sprite_tl_set : データのページが有りません", "sprite_priority_set: スプライトが有りません",
                                "sprite_get_pos: データのページが有りません"})
        EXPECT_NE(all.find(message), std::string::npos) << message << "\n" << all;
}

namespace {

// A mono 16-bit WAV at 22,050 Hz: 125 ms windows that are silent or loud
// in turn (mouth levels 0 and 2), `windows` of them.
std::string voice_wav(int windows)
{
    constexpr int rate = 22050, window = rate * 125 / 1000;
    std::string pcm;
    for (int w = 0; w < windows; ++w)
        for (int i = 0; i < window; ++i) {
            const int16_t sample = w % 2 ? static_cast<int16_t>(i % 20 < 10 ? 20000 : -20000) : int16_t{0};
            pcm.append(reinterpret_cast<const char*>(&sample), 2);
        }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(36 + pcm.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
           u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
}

}  // namespace

// A page of four mouth cells of 10 x 10, closed (blue), half (green),
// open (white) and rest (yellow), and sprite 6 showing the first at
// (200, 200).
const std::string mouth_cells = R"(
    page_create(1001, 40, 10, 1);
    grp_boxfill(1001, 0, 0, 10, 10, 0xFF0000);
    grp_boxfill(1001, 10, 0, 10, 10, 0x00FF00);
    grp_boxfill(1001, 20, 0, 10, 10, 0xFFFFFF);
    grp_boxfill(1001, 30, 0, 10, 10, 0x00FFFF);
    sprite_create(6, 1001, 0, 0, 10, 10);
    sprite_sprite_move(6, 200, 200, 0);
)";

TEST(SpriteRun, TheMouthMovesWhileTheVoicePlaysAndRestsAfter)
{
    ScriptGame game("sprite_lipsync_run", "VOICE 2\n");
    game.file("talk.wav", voice_wav(8));
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", std::string(game_start) + R"(
function play() {
)" + mouth_cells + R"(
    voice_lipsync_register("talk", 6, 0, 1, 2, 3);
}
)");
    const auto folder = game.path() / "frames";
    const GameRun run = game.run("--max-ms 2500 --frames " + shell_quote(folder.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    // The mouth's cells in the order the frames show them.
    std::vector<int> cells;
    for (const ScreenDump& frame : frames_of(folder)) {
        const int colour = frame.at(205, 205);
        const int cell = colour == 0xFF0000 ? 0 : colour == 0x00FF00 ? 1 : colour == 0xFFFFFF ? 2 : colour == 0x00FFFF ? 3 : -1;
        if (cell >= 0 && (cells.empty() || cells.back() != cell)) cells.push_back(cell);
    }
    // Levels 0 and 2 in turn for eight windows, the closed mouth for one
    // frame, then the rest.
    EXPECT_EQ(cells, (std::vector<int>{0, 2, 0, 2, 0, 2, 0, 2, 0, 3})) << run.output;
}

namespace {

struct UnseenCase {
    const char* name;
    const char* play;   // the body of play(), run over the moving, animated and talking sprites
    const char* input;  // the --input file ("" for none)
};

// Every file of a folder, by name.
std::map<std::string, std::string> files_of(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

}  // namespace

// A run nobody sees composes the sprites' changes once, when something
// could look; whatever looks in the middle of a move, an animation or a
// moving mouth (a pixel read, a page copy, a save, a capture, a
// transition, a callback, the end of the run) finds what a run that shows
// every frame holds.
TEST(SpriteRun, AnUnseenRunLooksAtTheSamePixelsAsASeenOne)
{
    const UnseenCase cases[] = {
        {"read_after_wait", "wait_ms(370); look();", ""},
        {"read_in_timer_callback", "timer_callback(clock(), 230, \"look\"); click_wait();", ""},
        {"read_in_draw_callback", "sprite_draw_callback(\"look_at\"); wait_ms(300); sprite_draw_callback_remove(\"look_at\");", ""},
        {"page_copy", "page_create(30, 640, 480, 1); wait_ms(410); grp_extcopy(0, 0, 0, 640, 480, 30, 0, 0); look_page(30);", ""},
        {"lock", "wait_ms(290); grp_update_lock(); sprite_sprite_move(6, 300, 300, 0); grp_update_unlock(); wait_ms(40); look();", ""},
        {"save", "wait_ms(330); save_to_slot(1); wait_ms(100); save_to_slot(2);", ""},
        {"capture", "click_wait();", "450 key f7\n+10 text mid\n+10 key enter\n"},
        {"transition", "wait_ms(260); grp_black_out(-5); look();", ""},
        {"end_mid_wait", "click_wait();", ""},
        {"move_wait", "sprite_move_wait(5); look();", ""},
        {"read_in_move_wait", "timer_callback(clock(), 270, \"look\"); sprite_move_wait(5);", ""},
        {"menu", "ifmenu { item \"Only\" { look(); return; } }", "380 click 150 110\n"},
        {"capture_in_menu", "ifmenu { item \"Only\" { return; } }", "300 key f7\n+10 text mid\n+10 key enter\n600 click 150 110\n"},
    };
    for (const UnseenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptGame game(std::string("sprite_unseen_") + c.name, "VOICE 2\nCAPTURE 1\n");
        game.file("talk.wav", voice_wav(8));
        game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
        game.script("start", std::string(game_start) + R"(
function play() {
)" + mouth_cells + R"(
    sprite_create(7, 1001, 0, 0, 10, 10);
    sprite_sprite_move(7, 230, 200, 0);
    sprite_animate_define(7, 0, 40, 1, 40, 2, 40, -9999, 0);
    voice_lipsync_register("talk", 6, 0, 1, 2, 3);
    sprite_sprite_move(5, 400, 100, 1000);
    )" + c.play + R"(
    exit;
}

function look() { look_page(0); }

function look_page(_page) {
    mouth = grp_point_get(_page, 205, 205);
    blink = grp_point_get(_page, 235, 205);
    moved = -1;
    _x = 0;
    while (moved < 0 && _x < 440) {
        if (grp_point_get(_page, _x, 110) == 0x0000FF) { moved = _x; }
        _x = _x + 1;
    }
}

function look_at(_now) { look(); seen_at = _now; }

function $im_set_tagarea(_i, _t) { ifmenu_item_rect(100, 100, 200, 30); }
)");
        const auto input = game.path() / "input.txt";
        write_file(input, c.input);
        auto run = [&](const std::string& saves, const std::string& extra) {
            std::filesystem::create_directories(game.path() / saves);
            return game.run("--max-ms 1500 --input " + shell_quote(input.string()) + " --save-dir " +
                            shell_quote((game.path() / saves).string()) + extra);
        };
        const GameRun unseen = run("unseen", "");
        const GameRun seen = run("seen", " --dump-screen " + shell_quote((game.path() / "screen.bmp").string()));
        EXPECT_EQ(unseen.exit_code, seen.exit_code);
        EXPECT_EQ(unseen.output, seen.output);
        EXPECT_TRUE(unseen.state == seen.state);
        EXPECT_EQ(unseen.global("moved"), seen.global("moved"));
        EXPECT_EQ(unseen.global("mouth"), seen.global("mouth"));
        EXPECT_TRUE(files_of(game.path() / "unseen") == files_of(game.path() / "seen"));
        if (std::string_view(c.input).find("f7") != std::string_view::npos)
            EXPECT_TRUE(std::filesystem::exists(game.path() / "seen" / "mid.bmp")) << seen.output;
    }
}
