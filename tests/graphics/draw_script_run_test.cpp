// A game in the script language draws on the screen page; the screen dump
// at the end of the run shows it.
#include <gtest/gtest.h>

#include <string>

#include "host/bmp_file.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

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
    const int stride = (image.width * 3 + 3) & ~3;
    auto at = [&](int x, int y) {
        const uint8_t* p = image.pixels.data() + y * stride + x * 3;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(at(15, 15), 0x0000FF);
    EXPECT_EQ(at(55, 25), 0x0000FF);
    EXPECT_EQ(at(45, 15), 0xFF0000);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(101, 0), 0);
    EXPECT_EQ(at(101, 255), 0x00FE00);
}

}  // namespace
