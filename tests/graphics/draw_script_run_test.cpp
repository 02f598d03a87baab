// A game in the script language draws on the screen page; the screen dump
// at the end of the run shows it.
#include <gtest/gtest.h>

#include <string>

#include "graphics/edt_encode.h"
#include "host/bmp_file.h"
#include "tests/support/screen_dump.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

// Builds an 8 x 8 EDT picture in memory, stores it in the game as CG/PIC.EDT, and checks that the
// script's page_create_file and grpcopy place it at 20,30 on page 0 of the dumped screen.
TEST(DrawScriptRun, APictureLoadedIntoAPageIsCopiedToTheScreen)
{
    // An 8 x 8 EDT picture: the left half red, the right half green.
    r72::PictureImage picture;
    picture.reset(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.row(y)[x * 3 + (x < 4 ? 2 : 1)] = 0xFF;
    std::vector<uint8_t> edt;
    std::string error;
    ASSERT_TRUE(r72::edt_encode(picture, edt, error)) << error;

    ScriptGame game("picture_script_run");
    game.file("CG/PIC.EDT", std::string(edt.begin(), edt.end()));
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    page_create_file(100, "cg\\pic");
    grpcopy(100, 0, 0, 8, 8, 0, 20, 30);
    while (1) { wait_ms(100); }
}
)");
    const auto dump = game.path() / "screen.bmp";
    // The script loops forever, so the run only ends at the --max-ms limit; 124 is the exit code
    // expected for that end.
    const GameRun run = game.run("--debug --max-ms 300 --dump-screen " + shell_quote(dump.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    const ScreenDump screen(dump);
    ASSERT_TRUE(screen.ok());
    // Screen 21,31 is picture pixel 1,1 (red half) and 26,37 is pixel 6,7 (green half); 28,30 lies
    // just right of the copy, which spans x 20 to 27, so it stays 0.
    EXPECT_EQ(screen.at(21, 31), 0x0000FF);
    EXPECT_EQ(screen.at(26, 37), 0x00FF00);
    EXPECT_EQ(screen.at(28, 30), 0);
}

// Page 1000 is 40 x 30 and sprite 5 shows it at 100,100, so the sprite covers x 100 to 139 and y
// 100 to 129.
TEST(DrawScriptRun, ASpriteIsComposedOverTheScreenAndRedrawnWhenItsPageChanges)
{
    ScriptGame game("sprite_script_run");
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    grp_boxfill(0, 0, 0, 640, 480, 0x202020);
    page_create(1000, 40, 30, 1);
    grp_boxfill(1000, 0, 0, 40, 30, 0x0000FF);
    sprite_create(5, 1000, 0, 0, -1, -1);
    sprite_sprite_move(5, 100, 100, 0);
    wait_ms(100);
    grp_boxfill(1000, 0, 0, 20, 30, 0x00FF00);   // the sprite's page changes under it
    while (1) { wait_ms(100); }
}
)");
    const auto dump = game.path() / "screen.bmp";
    const GameRun run = game.run("--max-ms 500 --dump-screen " + shell_quote(dump.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    const ScreenDump screen(dump);
    ASSERT_TRUE(screen.ok());
    // Both halves must show their colours in the dump, so the green drawn into page 1000 after the
    // first wait reaches the screen.
    EXPECT_EQ(screen.at(105, 105), 0x00FF00);  // the changed half
    EXPECT_EQ(screen.at(130, 105), 0x0000FF);  // the unchanged half
    EXPECT_EQ(screen.at(90, 90), 0x202020);    // the screen page around it
    // x 145 is past the sprite's right edge at 139.
    EXPECT_EQ(screen.at(145, 105), 0x202020);
}

TEST(DrawScriptRun, BoxesCopiesAndTintsReachTheScreenDump)
{
    ScriptGame game("draw_script_run");
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    grp_boxfill(0, 10, 10, 20, 20, 0x0000FF);               // red box
    grpcopy(0, 10, 10, 20, 20, 0, 40, 10);                  // copied to the right
    grp_boxfill_tint(0, 40, 10, 10, 10, 0xFF0000, 0);       // its corner tinted blue
    grp_gradationV(0, 100, 0, 4, 256, 0x000000, 0x00FF00);  // black to green
    grp_boxfill(77, 0, 0, 1, 1, 0);                         // a missing page: silent
    while (1) { wait_ms(100); }
}
)");
    const auto dump = game.path() / "screen.bmp";
    const GameRun run = game.run("--max-ms 300 --dump-screen " + shell_quote(dump.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;
    const std::string bytes = read_file(dump);
    r72::BmpImage image;
    std::string error;
    ASSERT_TRUE(r72::bmp_read(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, error)) << error;
    // BMP rows are padded to a multiple of four bytes; width 101 gives 303 bytes, rounded up to
    // 304.
    const int stride = (image.width * 3 + 3) & ~3;
    auto at = [&](int x, int y) {
        const uint8_t* p = image.pixels.data() + y * stride + x * 3;
        // The first stored byte goes in the high bits, so 0x0000FF means only the third byte is
        // 255, matching the script's red.
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(at(15, 15), 0x0000FF);
    EXPECT_EQ(at(55, 25), 0x0000FF);
    // The blue tint covers 40..49 x 10..19, so 45,15 turns blue while 55,25 keeps the copied red.
    EXPECT_EQ(at(45, 15), 0xFF0000);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(101, 0), 0);
    // The expected last row of the 256-tall ramp is green 0xFE, one short of the end colour; the
    // run must also reach its time limit after the draw to the missing page 77.
    EXPECT_EQ(at(101, 255), 0x00FE00);
}

}  // namespace
