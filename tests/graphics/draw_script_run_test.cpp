// The engine binary running a compiled script that draws on the screen
// page, with the screen dumped at the end of the run.
#include <gtest/gtest.h>

#include <string>

#include "host/bmp_file.h"
#include "tests/engine/script_asm.h"
#include "tests/support/run_program.h"

using namespace r72::test;

namespace {

std::string bytes_of(const ScriptAsm& a)
{
    const auto file = a.file();
    return std::string(file.begin(), file.end());
}

ScriptAsm& statement(ScriptAsm& a, uint16_t code, std::initializer_list<int32_t> operands)
{
    a.code(code);
    for (int32_t v : operands) a.value(v);
    return a;
}

TEST(DrawScriptRun, BoxesCopiesAndTintsReachTheScreenDump)
{
    TempFolder game("draw_script_run");
    write_file(game / "R72SYS.ENV", "");
    ScriptAsm init;
    init.function("$main").code(0x0420);
    write_file(game / "init.hgo", bytes_of(init));
    ScriptAsm start;
    start.function("$main");
    statement(start, 0x200B, {0, 10, 10, 20, 20, 0x0000FF});            // red box
    statement(start, 0x2008, {0, 10, 10, 20, 20, 0, 40, 10});           // copied to the right
    statement(start, 0x200C, {0, 40, 10, 10, 10, 0xFF0000, 0});         // its corner tinted blue
    statement(start, 0x2034, {0, 100, 0, 4, 256, 0x000000, 0x00FF00});  // black to green
    statement(start, 0x200B, {77, 0, 0, 1, 1, 0});                      // a missing page: silent
    start.code(0x0420);
    write_file(game / "start.hgo", bytes_of(start));
    const auto dump = game / "screen.bmp";
    ProgramResult result = run_program(shell_quote(engine_path()) + " --headless --max-ms 300 --dump-screen " +
                                       shell_quote(dump.string()) + " " + shell_quote(game.path().string()) + " 2>&1");
    EXPECT_EQ(result.exit_code, 124) << result.output;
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
