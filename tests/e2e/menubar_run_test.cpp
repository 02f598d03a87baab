// The menu bar's commands and the dialogs end to end: games compiled from
// the script language run the real engine headless, and the input file
// chooses menu commands and answers the dialogs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

#include "engine/game_state.h"
#include "host/sjis.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

const char* const init_source = R"(
function $main() {
}
function $cb_init() {
}
)";

struct MenuGame {
    MenuGame(const std::string& name, const std::string& environment, const std::string& start)
        : game(name, environment)
    {
        game.script("init", init_source).script("start", start);
    }
    GameRun run(const std::string& input) const
    {
        write_file(game.path() / "input.txt", input);
        return game.run("--save-dir " + shell_quote((game.path() / "saves").string()) + " --input " +
                        shell_quote((game.path() / "input.txt").string()));
    }
    ScriptGame game;
};

std::string state_text(const GameRun& run, size_t offset)
{
    if (run.state.size() < offset)
        return {};
    return r72::sjis_to_utf8(std::string(run.state.c_str() + offset));
}

// Asks for the player's names once and keeps the answer.
const char* const name_entry_source = R"(
function $main() {
    result = name_entry();
    exit;
}
)";

}  // namespace

TEST(MenuBarRun, TheNameEntryTakesTwoTypedNames)
{
    MenuGame g("name_entry_run", "", name_entry_source);
    const GameRun run = g.run("100 text 山田\n+10 key tab\n+10 text 花子\n+10 key enter\n");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("result"), 1) << run.output;
    EXPECT_NE(run.output.find("dialog: 名前登録 -> ok \"山田\" \"花子\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[山田 花子]で登録します。よろしいですか？"), std::string::npos) << run.output;
    EXPECT_EQ(state_text(run, offsetof(r72::GameState, family_name)), "山田");
    EXPECT_EQ(state_text(run, offsetof(r72::GameState, given_name)), "花子");
}

TEST(MenuBarRun, ATooLongNameIsRefusedAndEscapeKeepsTheDefaults)
{
    MenuGame g("name_entry_refused", "", name_entry_source);
    const GameRun run = g.run("100 text あいうえお\n+10 key enter\n+100 key escape\n");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("result"), 0) << run.output;
    EXPECT_NE(run.output.find("指定された[あいうえお]は、文字数をオーバーしています。"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dialog: 名前登録 -> cancel"), std::string::npos) << run.output;
}

TEST(MenuBarRun, AMenuCommandChangesTheTextSpeedOfTheNextMessage)
{
    MenuGame g("menu_text_speed", "MOJI_ENABLE 1\nMOJI_SPEED 20\n", R"(
function $main() {
    "あいう";
    first = seen_speed;
    click_wait;
    "かきく";
    second = seen_speed;
    exit;
}
function $cb_moji_out(_x, _y, _w, _h, _time, _speed) {
    seen_speed = _speed;
    return 0;
}
)");
    // The detailed speed dialog: the third slider is the text speed, its
    // position 150 a speed of 50.
    const GameRun run = g.run("100 menu 40101\n+10 key tab\n+10 key tab\n+10 text 150\n+10 key enter\n"
                              "+100 click 10 10\n+100 click 10 10\n+100 click 10 10\n+100 click 10 10\n");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("dialog: 速度の詳細設定 -> ok 1009=50 1010=100 1011=150 1015=0"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.global("first"), 20) << run.output;
    EXPECT_EQ(run.global("second"), 50) << run.output;
}

TEST(MenuBarRun, ANamedSaveAndLoadRoundTrip)
{
    // The menu's commands ask for a named save or load; the game carries
    // the request out at its next quick-save or quick-load statement.
    MenuGame g("named_save_run", "LOADSAVE 1\n", R"(
function $main() {
    score = 5;
    save_point_title("named");
    @ext_loads = @ext_loads + 1;
    if (@ext_loads == 1) {
        score = 7;
        click_wait;
        quick_save_request;
        click_wait;
        quick_load_request;
        never = 1;
    }
    seen = score;
    exit;
}
)");
    const GameRun run = g.run("100 menu 40069\n+10 click 5 5\n+50 text my/save\n+10 key enter\n+50 text mysave\n"
                              "+10 key enter\n+300 menu 40070\n+10 click 5 5\n+50 text mysave\n+10 key enter\n");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // A name with a separator is refused inside the dialog.
    EXPECT_NE(run.output.find("ファイル名にフォルダの区切りや制御文字は使用できません"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(g.game.path() / "saves" / "mysave.SAV")) << run.output;
    EXPECT_NE(run.output.find("dialog: ゲームデータの名前を指定してロード -> ok \"mysave\""), std::string::npos)
        << run.output;
    EXPECT_EQ(run.global("seen"), 5) << run.output;
    EXPECT_EQ(run.global("never"), 0) << run.output;
}
