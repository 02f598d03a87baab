// A compiled game prints two pages of Japanese text with a speaker's name
// and a pause in a message window; clicks go through them. The screen
// shows text only inside the window, and the saved state holds the
// backlog byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/bmp_file.h"
#include "host/sjis.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

constexpr int state_console = 109076;  // console x, y, w, h, then the backlog
constexpr int state_backlog = state_console + 16;
constexpr int state_console_tail = state_backlog + 20000;

int32_t state_int(const std::string& state, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, state.data() + offset, 4);
    return value;
}

const char* const init_script = R"(
function $main() { }
function $cb_init() {
    console_font(16, -1, -1, 4);
}
)";

// The window is the rectangle (80, 280, 480, 160); the text area inside
// it starts at (100, 320); the name goes at (100, 296).
const char* const start_script = R"(
function $main() {
    page_create(10, 640, 480, 1);
    grp_boxfill(10, 0, 0, 640, 480, 0);
    console_rect(100, 320, 440, 100);
    console_color(0xFFFFFF, -1);
    message_control(18);
    "美咲「一ページ目の文章です。禁則処理を確かめるために、少し長めの文章を書いています。」";
    message_control(17);
    message_control(18);
    "二ページ目。";
    message_control(17);
    wait_ms(100);
    exit;
}

function $cb_moji_out(_x, _y, _w, _h, _t, _s) {
    grp_extcopy(10, _x, _y, _w, _h, 0, _x, _y);
    return 0;
}

function $cb_console_cls() {
    grp_boxfill(10, 100, 320, 440, 100, 0);
    grp_boxfill(0, 80, 280, 480, 160, 0);
}

function $cb_name_disp(_name) {
    text_font(16, -1, 4);
    text_color(0x80FFFF, -1);
    text_pos(0, 100, 296);
    text_draw(*_name);
    name_shown = name_shown + 1;
}

function $cb_pause(_x, _y) {
    pauses = pauses + 1;
    click_wait;
}
)";

TEST(MessageRun, TwoPagesWithANameAndPausesShowInTheWindowAndFillTheBacklog)
{
    ScriptGame game("message_run", "NAMEPOP 1\nSPACEINDENT 1\n");
    game.script("init", init_script);
    game.script("start", start_script);
    game.file("input.txt", "500 click 10 10\n1000 click 10 10\n");
    const auto screen_path = game.path() / "screen.bmp";
    const GameRun run = game.run("--input " + shell_quote((game.path() / "input.txt").string()) +
                                 " --dump-screen " + shell_quote(screen_path.string()));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(run.boxes().empty()) << run.output;
    EXPECT_EQ(run.global("pauses"), 2);
    EXPECT_EQ(run.global("name_shown"), 1);

    // Text pixels inside the window only.
    const std::string bytes = read_file(screen_path);
    r72::BmpImage image;
    std::string error;
    ASSERT_TRUE(r72::bmp_read(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, error)) << error;
    const int stride = (image.width * 3 + 3) & ~3;
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.pixels.data() + y * stride + x * 3;
            if (p[0] | p[1] | p[2])
                (x >= 80 && x < 560 && y >= 280 && y < 440 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);

    // The console record and the backlog in the state: the newest page is
    // the page clear, the second text and the pause, back to back.
    const std::string& state = run.state;
    ASSERT_GE(state.size(), size_t(state_console_tail + 40));
    EXPECT_EQ(state_int(state, state_console), 100);
    EXPECT_EQ(state_int(state, state_console + 4), 320);
    EXPECT_EQ(state_int(state, state_console + 8), 440);
    EXPECT_EQ(state_int(state, state_console + 12), 100);
    EXPECT_EQ(state_int(state, state_console_tail + 4), 16);   // font height
    EXPECT_EQ(state_int(state, state_console_tail + 8), 9);    // width: advance + 1
    EXPECT_EQ(state_int(state, state_console_tail + 12), 20);  // line height 16 * 5 / 4
    EXPECT_EQ(state_int(state, state_console_tail + 16), 8);   // advance 16 / 2
    EXPECT_EQ(state_int(state, state_console_tail + 20), 0xFFFFFF);
    EXPECT_EQ(state_int(state, state_console_tail + 24), -1);
    EXPECT_EQ(state_int(state, state_console_tail + 28), 10);

    const std::string second = r72::utf8_to_sjis("二ページ目。");
    std::string tail;
    for (const std::string& entry : {std::string("\x5C\x12"), second, std::string("\x5C\x11")}) {
        tail += entry;
        tail += '\0';
        tail += char(entry.size());
        tail += '\0';
    }
    tail += '\0';  // the place after the newest entry
    EXPECT_EQ(state.substr(size_t(state_backlog + 20000) - tail.size(), tail.size()), tail);
    const std::string first = r72::utf8_to_sjis("美咲「一ページ目の文章です。");
    EXPECT_NE(state.substr(size_t(state_backlog), 20000).find(first), std::string::npos);
}

}  // namespace
