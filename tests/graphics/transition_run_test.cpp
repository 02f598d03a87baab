// A compiled game cross-fades between two pictures; the headless run's
// frames show the blend stepping from the old picture to the new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/ed8_encode.h"
#include "graphics/edt_encode.h"
#include "tests/support/screen_dump.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

std::string solid_edt(int width, int height, uint8_t blue, uint8_t green, uint8_t red)
{
    r72::PictureImage picture;
    picture.reset(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.row(y) + x * 3;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    std::vector<uint8_t> edt;
    std::string error;
    EXPECT_TRUE(r72::edt_encode(picture, edt, error)) << error;
    return std::string(edt.begin(), edt.end());
}

struct Colour {
    int blue, red;
};

Colour centre_of(const std::filesystem::path& path)
{
    const ScreenDump dump(path);
    if (!dump.ok()) return {-1, -1};
    const int colour = dump.at(dump.width() / 2, dump.height() / 2);
    return {colour >> 16, colour & 0xFF};
}

std::string frame_name(int i)
{
    const std::string number = std::to_string(i);
    return "frame" + std::string(6 - number.size(), '0') + number + ".bmp";
}

TEST(TransitionRun, ACrossFadeBetweenTwoPicturesShowsTheBlendAndEndsOnTheNewPicture)
{
    ScriptGame game("transition_run", "SCREEN_WIDTH 160\n");
    game.file("CG/RED.EDT", solid_edt(160, 120, 0, 0, 255));
    game.file("CG/BLUE.EDT", solid_edt(160, 120, 255, 0, 0));
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    grp_show_picture(0, "cg\\red", 0, 0);
    grp_show_picture(1, "cg\\blue", 0, 0);
    wait_ms(50);
    grp_transition(-25);    // rate 25 at speed 100: about 200 ms
    while (1) { wait_ms(100); }
}
)");
    const auto frames = game.path() / "frames";
    const GameRun run = game.run("--max-ms 600 --frames " + shell_quote(frames.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;

    std::vector<Colour> seen;
    for (int i = 1; std::filesystem::exists(frames / frame_name(i)); ++i)
        seen.push_back(centre_of(frames / frame_name(i)));
    ASSERT_FALSE(seen.empty());
    // Every frame is red, blue, or the table blend of the two for one
    // weight F; the weights never go back; the last frame is blue.
    int last_weight = -1;
    int blends = 0;
    for (const Colour& c : seen) {
        if (c.blue == 0 && c.red == 0 && last_weight < 0) continue;  // the black screen before the game draws
        int weight = -1;
        for (int f = 0; f < 256 && weight < 0; ++f)
            if (c.blue == ((127 + 255 * f) >> 8) + (127 >> 8) && c.red == (127 >> 8) + ((127 + 255 * (256 - f)) >> 8))
                weight = f;
        if (c.blue == 255 && c.red == 0) weight = 256;
        ASSERT_GE(weight, 0) << "blue " << c.blue << " red " << c.red;
        EXPECT_GE(weight, last_weight);
        if (weight > 0 && weight < 256) ++blends;
        last_weight = weight;
    }
    EXPECT_GE(blends, 20);  // 200 ms in 5 ms turns
    EXPECT_EQ(seen.back().blue, 255);
    EXPECT_EQ(seen.back().red, 0);
}

// A companion that keeps the page on the right (255), shows the picture
// on the left (0) and mixes the two in the middle (128).
std::string companion_ed8(int width, int height)
{
    r72::PictureImage weights;
    weights.reset(width, height, 8);
    weights.palette_count = 256;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) weights.row(y)[x] = x < width / 3 ? 0 : x < 2 * width / 3 ? 128 : 255;
    std::vector<uint8_t> ed8;
    std::string error;
    EXPECT_TRUE(r72::ed8_encode(weights, false, ed8, error)) << error;
    return std::string(ed8.begin(), ed8.end());
}

TEST(TransitionRun, APictureWithACompanionIsBlendedOverThePage)
{
    ScriptGame game("blended_show", "SCREEN_WIDTH 160\n");
    game.file("CG/PIC.EDT", solid_edt(30, 10, 0, 0, 255));  // red
    game.file("CG/PIC_.ED8", companion_ed8(30, 10));
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    grp_boxfill(0, 0, 0, 160, 120, 0xFF0000);   // blue
    grp_show_picture(0, "cg\\pic", 50, 50);
    while (1) { wait_ms(100); }
}
)");
    const auto dump = game.path() / "screen.bmp";
    const GameRun run = game.run("--max-ms 300 --dump-screen " + shell_quote(dump.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    const ScreenDump screen(dump);
    ASSERT_TRUE(screen.ok());
    auto blue_red = [&](int x, int y) {
        const int colour = screen.at(x, y);
        return std::pair<int, int>(colour >> 16, colour & 0xFF);
    };
    EXPECT_EQ(blue_red(52, 55), std::make_pair(0, 255));    // the picture
    EXPECT_EQ(blue_red(65, 55), std::make_pair(127, 127));  // (0 * 128 + 255 * 128) >> 8, both ways
    EXPECT_EQ(blue_red(75, 55), std::make_pair(255, 0));    // the page
    EXPECT_EQ(blue_red(45, 55), std::make_pair(255, 0));    // outside the picture
}

// The hook commands leave the work to the game's callbacks, telling them
// the speed; in the skip mode or at transition speed 0 the speed is -255.
TEST(TransitionRun, TheHookCommandsCallTheGamesCallbacks)
{
    ScriptGame game("transition_hooks");
    game.file("CG/PIC.EDT", solid_edt(8, 8, 0, 0, 255));
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    transition(100);
    pic_wipe(7);
    black_out(5);
    white_out(6);
    pic_top("cg\\pic", 1, 2);
    grp_show_picture(99, "cg\\pic", 0, 0);
    exit;
}
function $cb_trans(_s) { trans_speed = _s; }
function $cb_pic_wipe(_v) { wipe_value = _v; }
function $cb_black_out(_s) { black_speed = _s; }
function $cb_white_out(_s) { white_speed = _s; }
function $cb_pic_top(_name, _a, _b) { top_sum = _a + _b; }
)");
    const GameRun run = game.run("--debug");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("trans_speed"), 100);
    EXPECT_EQ(run.global("wipe_value"), 7);
    EXPECT_EQ(run.global("black_speed"), 5);
    EXPECT_EQ(run.global("white_speed"), 6);
    EXPECT_EQ(run.global("top_sum"), 3);
    bool page_reported = false;
    for (const std::string& box : run.boxes())
        page_reported = page_reported || box.find("Page[99]が存在しません") != std::string::npos;
    EXPECT_TRUE(page_reported) << run.output;
}

}  // namespace

namespace {

// An 8-bit mask whose values fall from left to right.
std::string sweep_ed8(int width, int height)
{
    r72::PictureImage mask;
    mask.reset(width, height, 8);
    mask.palette_count = 256;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask.row(y)[x] = static_cast<uint8_t>(255 - x * 255 / (width - 1));
    std::vector<uint8_t> ed8;
    std::string error;
    EXPECT_TRUE(r72::ed8_encode(mask, false, ed8, error)) << error;
    return std::string(ed8.begin(), ed8.end());
}

struct MidTransitionCase {
    const char* name;
    const char* transition;  // from the red screen to blue (or black)
    int f7_at;               // virtual ms of the capture key
};

}  // namespace

// A run nobody sees (no frame or screen dump) leaves the steps of a
// transition undrawn until something looks at the pages: the screen
// capture (F7) taken in the middle of each kind of timed transition holds
// the same blend as in a run that shows every frame, and the runs end in
// the same state.
TEST(TransitionRun, ACaptureInTheMiddleOfAnUnseenTransitionHoldsTheStepShown)
{
    const MidTransitionCase cases[] = {
        {"cross_fade", "grp_transition(-5);", 600},       // about a second
        {"fade_to_black", "grp_black_out(-5);", 600},     // the same pace
        {"mask_wipe", "grp_mask_wipe(1100, 1, 8);", 3000},  // about six seconds
    };
    for (const MidTransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptGame game(std::string("unseen_") + c.name, "SCREEN_WIDTH 160\nCAPTURE 1\n");
        game.file("CG/RED.EDT", solid_edt(160, 120, 0, 0, 255));
        game.file("CG/BLUE.EDT", solid_edt(160, 120, 255, 0, 0));
        game.file("MASK.ED8", sweep_ed8(160, 120));
        game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
        game.script("start", std::string(R"(
function $main() {
    grp_show_picture(0, "cg\\red", 0, 0);
    grp_show_picture(1, "cg\\blue", 0, 0);
    page_create_file(1100, "mask");
    wait_ms(50);
    )") + c.transition + R"(
    done = 1;
    exit;
}
)");
        write_file(game.path() / "input.txt",
                   std::to_string(c.f7_at) + " key f7\n+10 text mid\n+10 key enter\n");
        auto run = [&](const std::string& saves, const std::string& extra) {
            std::filesystem::create_directories(game.path() / saves);
            return game.run("--max-ms 20000 --input " + shell_quote((game.path() / "input.txt").string()) +
                            " --save-dir " + shell_quote((game.path() / saves).string()) + extra);
        };
        const GameRun unseen = run("unseen", "");
        const GameRun seen = run("seen", " --dump-screen " + shell_quote((game.path() / "screen.bmp").string()));
        ASSERT_EQ(unseen.exit_code, 0) << unseen.output;
        ASSERT_EQ(seen.exit_code, 0) << seen.output;
        EXPECT_EQ(unseen.global("done"), 1);
        EXPECT_EQ(unseen.state, seen.state);

        const std::string shown = read_file(game.path() / "seen" / "mid.bmp");
        ASSERT_FALSE(shown.empty()) << seen.output;
        EXPECT_EQ(read_file(game.path() / "unseen" / "mid.bmp"), shown);
        // The capture holds a step between the two pictures.
        const ScreenDump capture(game.path() / "seen" / "mid.bmp");
        ASSERT_TRUE(capture.ok());
        const int centre = capture.at(80, 60);
        EXPECT_NE(centre, 0x0000FF);
        EXPECT_NE(centre, 0xFF0000);
        EXPECT_NE(centre, 0);
    }
}
