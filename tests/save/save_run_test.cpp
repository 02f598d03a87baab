// Saves, the configuration file and the read data end to end: games
// compiled from the script language run the real engine headless, with
// the save folder inside the game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/game_state.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

// Empty $main and $cb_init. SaveGame installs this as the "init" script for every game, so each
// test only supplies its "start" script.
const char* const init_source = R"(
function $main() {
}
function $cb_init() {
}
)";

// $cb_message is looked up in the current file.
const char* const message_callback = R"(
function $cb_message(_text) {
    messages = messages + 1;
}
)";

// Wraps a ScriptGame whose environment defaults to LOADSAVE 1. The constructor installs the init
// script and start() adds the test's script with the message callback appended. run() always
// passes a saves folder inside the game folder, so later runs see the files earlier runs left and
// saves() can read them back.
struct SaveGame {
    explicit SaveGame(const std::string& name, const std::string& environment = "LOADSAVE 1\n")
        : game(name, environment)
    {
        game.script("init", init_source);
    }
    std::filesystem::path saves() const { return game.path() / "saves"; }
    // Puts --save-dir with the quoted saves path before any extra options, so every run of one
    // SaveGame shares the same save folder and configuration file.
    GameRun run(const std::string& options = "") const
    {
        return game.run("--save-dir " + shell_quote(saves().string()) + " " + options);
    }
    SaveGame& start(const std::string& source)
    {
        // The callback is appended so that $cb_message sits in the same file as $main; each call
        // adds one to the global messages, which tests read as a count of messages.
        game.script("start", source + message_callback);
        return *this;
    }
    ScriptGame game;
};

// A save file read as a dumped state.
GameRun save_file(const std::filesystem::path& path)
{
    // Only state is filled; exit code and output keep their defaults, so callers use the result
    // just for global() and state lookups on the file's bytes.
    GameRun run;
    run.state = read_file(path);
    return run;
}

}  // namespace

// @ext_loads counts passes. It must keep its value across the load, or the branch would repeat.
// The first pass sets score to 7, saves and loads. The load goes back to the save point, where
// score is 5, and the second pass skips the branch. So seen is 5, and never stays 0 because
// nothing after load_from_slot runs.
TEST(SaveRun, ASlotSaveAndLoadResumeAtTheSavePoint)
{
    SaveGame g("save_round_trip");
    g.start(R"(
function $main() {
    score = 5;
    save_point_title("first");
    @ext_loads = @ext_loads + 1;
    if (@ext_loads == 1) {
        score = 7;
        save_to_slot(0);
        load_from_slot(0);
        never = 1;
    }
    seen = score;
    exit;
}
)");
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("seen"), 5);
    EXPECT_EQ(run.global("never"), 0);
    // Slot 0 is the file R72SYS01.SAV, the state of the save point.
    const auto file = g.saves() / "R72SYS01.SAV";
    ASSERT_TRUE(std::filesystem::exists(file));
    // A slot file is exactly one GameState.
    EXPECT_EQ(std::filesystem::file_size(file), sizeof(r72::GameState));
    const GameRun saved = save_file(file);
    // The file holds the state taken at save_point_title (score 5), not the score of 7 set just
    // before save_to_slot.
    EXPECT_EQ(saved.global("score"), 5);
    EXPECT_EQ(saved.state.substr(0, 11), "R72_LOADCH5");
    // The saved title "first" sits at byte 30, after the magic at the start.
    EXPECT_EQ(saved.state.substr(30, 5), std::string("first"));
}

// save_to_slot inside $cb_message writes the last save point's state, score 1, not the current
// score 2; the expected score shows the empty save_point_title call in the callback does not move
// that point. Slot 3 is file R72SYS04.SAV, the slot number plus one.
TEST(SaveRun, ASaveInsideACallbackWritesTheLastSavePoint)
{
    SaveGame g("save_in_callback");
    g.game.script("start", R"(
function $main() {
    score = 1;
    save_point_title("point");
    score = 2;
    cb_message_text("x");
    exit;
}
function $cb_message(_text) {
    save_point_title("");
    save_to_slot(3);
}
)");
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(save_file(g.saves() / "R72SYS04.SAV").global("score"), 1);
}

TEST(SaveRun, LoadsaveZeroIgnoresEverySaveAndLoad)
{
    // With LOADSAVE 0, neither the slot file nor the default configuration file R72CFG.SAW is
    // written, and the run still exits normally.
    SaveGame g("save_disabled", "LOADSAVE 0\n");
    g.start(R"(
function $main() {
    save_point_title("t");
    save_to_slot(0);
    @end_kept = 3;
    load_from_slot(0);
    exit;
}
)");
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(g.saves() / "R72SYS01.SAV"));
    EXPECT_FALSE(std::filesystem::exists(g.saves() / "R72CFG.SAW"));
}

// The first run saves slot 1 (R72SYS02.SAV) and exits. The file is then given the older magic and
// text in message_text. The second run, pass 2 through the persistent @ext_pass, loads it. The
// loaded state must carry the current magic and five zero bytes where the text was.
TEST(SaveRun, AnOldSaveFileLoadsWithAnEmptyMessageHistory)
{
    SaveGame g("save_old_magic");
    g.start(R"(
function $main() {
    save_point_title("old");
    @ext_pass = @ext_pass + 1;
    if (@ext_pass == 1) {
        save_to_slot(1);
        exit;
    }
    if (@ext_pass == 2) {
        load_from_slot(1);
    }
    exit;
}
)");
    ASSERT_EQ(g.run().exit_code, 0);
    // Make the file an old one with a message history.
    const auto file = g.saves() / "R72SYS02.SAV";
    std::string bytes = read_file(file);
    // Twelve bytes, trailing zero included, replace twelve, so the file keeps the size of one
    // GameState.
    bytes.replace(0, 12, std::string("R72_LOADCH3\0", 12));
    const size_t text = offsetof(r72::GameState, message_text);
    bytes.replace(text, 5, "hello");
    write_file(file, bytes);
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.state.substr(0, 11), "R72_LOADCH5");
    EXPECT_EQ(run.state.substr(text, 5), std::string(5, '\0'));
}

// @end_ and @ext_ variables come back in the next run through the file CONFIGNAME names, its
// extension turned to .SAW; the plain global other does not. Each run adds one to @end_one, so the
// second run sees 1 and the third 2.
TEST(SaveRun, PersistentVariablesAndNamesSurviveThroughTheConfigurationFile)
{
    SaveGame g("save_config", "LOADSAVE 1\nCONFIGNAME MYGAME.CFG\n");
    g.start(R"(
function $main() {
    seen_end = @end_one;
    seen_ext = @ext_two;
    plain = other;
    @end_one = @end_one + 1;
    @ext_two = 20;
    other = 5;
    exit;
}
)");
    EXPECT_EQ(g.run().exit_code, 0);
    EXPECT_TRUE(std::filesystem::exists(g.saves() / "MYGAME.SAW"));
    const GameRun second = g.run();
    EXPECT_EQ(second.global("seen_end"), 1);
    EXPECT_EQ(second.global("seen_ext"), 20);
    EXPECT_EQ(second.global("plain"), 0);
    const GameRun third = g.run();
    EXPECT_EQ(third.global("seen_end"), 2);
}

TEST(SaveRun, AForeignConfigurationFileGivesTheDefaultNames)
{
    SaveGame g("save_foreign_config", "LOADSAVE 1\nDEF_SEI ABC\nNAMECHG 1\n");
    // The file has the size of a configuration record, 65664 bytes, but it is all 'x', so its
    // magic does not match.
    write_file(g.saves() / "R72CFG.SAW", std::string(65664, 'x'));
    g.start(R"(
function $main() {
    changed = names_changed();
    names_set("XYZ", "vuza");
    changed_after = family_name_changed();
    exit;
}
)");
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The foreign file is not taken as names: names_changed starts at 0. After names_set,
    // family_name_changed gives 1, and both the state and the rewritten file, at byte 65544 after
    // the current magic, hold XYZ.
    EXPECT_EQ(run.global("changed"), 0);
    EXPECT_EQ(run.global("changed_after"), 1);
    EXPECT_EQ(run.state.substr(offsetof(r72::GameState, family_name), 4), std::string("XYZ\0", 4));
    // The configuration file now holds the names.
    const std::string config = read_file(g.saves() / "R72CFG.SAW");
    EXPECT_EQ(config.substr(0, 8), std::string(".R72CO3\0", 8));
    EXPECT_EQ(config.substr(65544, 4), std::string("XYZ\0", 4));
}

TEST(SaveRun, TheQuickKeysNeedUseQuickKey)
{
    const char* const start = R"(
function $main() {
    save_point_title("quick");
    click_wait();
    exit;
}
)";
    // Each pass builds its own game. F12 at 100 ms comes during click_wait and the click at 300 ms
    // ends it. With USEQUICKKEY 1 the quick save writes R72SYS99.SAV and one message is counted;
    // with 0, neither happens.
    for (int use : {0, 1}) {
        SaveGame g("save_quick_" + std::to_string(use), "LOADSAVE 1\nASAVE_DISABLE 1\nUSEQUICKKEY " + std::to_string(use) + "\n");
        g.start(start).game.file("input.txt", "100 key f12\n300 click 10 10\n");
        const GameRun run = g.run("--input " + shell_quote((g.game.path() / "input.txt").string()));
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_EQ(std::filesystem::exists(g.saves() / "R72SYS99.SAV"), use == 1) << use;
        EXPECT_EQ(run.global("messages"), use) << use;
    }
}

TEST(SaveRun, TheCallbackMarkCodesWithdrawAndGrantTheQuickSave)
{
    // F12 while the mark is raised is refused; after the mark is cleared
    // (or reset with the wait counter) it saves.
    for (const char* clear : {"callback_mark_off", "callback_mark_reset"}) {
        SaveGame g(std::string("save_mark_") + clear, "LOADSAVE 1\nASAVE_DISABLE 1\nUSEQUICKKEY 1\n");
        g.start(std::string(R"(
function $main() {
    save_point_title("quick");
    callback_mark_on();
    click_wait();
    )") + clear + R"(();
    click_wait();
    exit;
}
)");
        // The first F12 arrives while the mark is raised. The click at 200 ms ends the first wait,
        // after which the script clears or resets the mark. The F12 at 400 ms then saves, and the
        // click at 600 ms ends the second wait.
        g.game.file("input.txt", "100 key f12\n200 click 10 10\n400 key f12\n600 click 10 10\n");
        const GameRun run = g.run("--input " + shell_quote((g.game.path() / "input.txt").string()));
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_EQ(run.global("messages"), 1) << clear;
        EXPECT_TRUE(std::filesystem::exists(g.saves() / "R72SYS99.SAV")) << clear;
    }
}

// Runs killed in the middle of saving leave temporary files beside the
// slots; the next start removes them (and only them), and every slot is
// whole.
TEST(SaveRun, TemporaryFilesOfKilledRunsAreRemovedAtTheNextStart)
{
    SaveGame g("save_killed", "LOADSAVE 1\nASAVE_DISABLE 1\n");
    g.start(R"(
function $main() {
    save_point_title("busy");
    while (1) {
        save_to_slot(0);
        save_to_slot(1);
    }
}
)");
    const std::filesystem::path saves = g.saves();
    // The folder must exist before the leftovers below can be written into it.
    std::filesystem::create_directories(saves);
    // What a kill leaves, whatever the moment the kills below hit; and files
    // of other programs that look alike.
    write_file(saves / ".R72SYS02.SAV.a1B2c3", "torn");
    write_file(saves / ".R72CFG.SAW.Zz9Yy8", "torn");
    write_file(saves / ".notes.txt.a1B2c3", "not ours");
    // The last two must stay: one does not name a save file, the other has a suffix unlike the
    // six-character ones above.
    write_file(saves / ".R72SYS02.SAV.toolong", "not ours");
    // The engine is started directly, headless, on the same save folder. Each of the three runs is
    // killed after 0.3 s while the loop keeps saving slots 0 and 1, so a kill may land in the
    // middle of a write.
    const std::string command = shell_quote(engine_path()) + " --headless --save-dir " + shell_quote(saves.string()) +
                                " " + shell_quote(g.game.path().string());
    for (int kill = 0; kill < 3; ++kill)
        run_program("timeout -s KILL 0.3 " + command + " > /dev/null 2>&1");

    // A run that ends at once, after the start-up.
    g.game.script("start", "function $main() {\n    exit;\n}\n");
    // Only this start-up removes the leftovers; its script does nothing else.
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    for (const std::string& name : left) {
        SCOPED_TRACE(name);
        // Any name starting with a dot other than the two foreign files means a leftover was not
        // removed.
        EXPECT_TRUE(name == ".notes.txt.a1B2c3" || name == ".R72SYS02.SAV.toolong" || name[0] != '.');
        // Every slot file left must be a whole GameState that starts with the magic, whatever
        // moment the kill hit.
        if (name.ends_with(".SAV")) {
            const std::string bytes = read_file(saves / name);
            EXPECT_EQ(bytes.size(), sizeof(r72::GameState));
            EXPECT_EQ(bytes.substr(0, sizeof r72::game_state_magic), std::string(r72::game_state_magic, sizeof r72::game_state_magic));
        }
    }
    // The foreign file must really remain, not just be allowed.
    EXPECT_TRUE(std::count(left.begin(), left.end(), ".notes.txt.a1B2c3"));
}

TEST(SaveRun, AltF12AsksBeforeTheQuickLoad)
{
    // F12 at 100 ms saves at the save point. Alt held around the second F12 prints the quick-load
    // question to the output, and the load returns to the save point, where @ext_pass rises to 2
    // before pass_copy is read.
    SaveGame g("save_quick_load", "LOADSAVE 1\nUSEQUICKKEY 1\n");
    g.start(R"(
function $main() {
    save_point_title("quick");
    @ext_pass = @ext_pass + 1;
    click_wait();
    pass_copy = @ext_pass;
    exit;
}
)");
    // The click comes after the restore's transition (at most about 0.7 s),
    // which a click would stop and consume.
    g.game.file("input.txt", "100 key f12\n200 keydown alt\n210 key f12\n220 keyup alt\n1500 click 10 10\n");
    const GameRun run = g.run("--input " + shell_quote((g.game.path() / "input.txt").string()));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("クイックロードを行います。よろしいですか？"), std::string::npos) << run.output;
    // Loaded: the game went through the save point a second time.
    EXPECT_EQ(run.global("pass_copy"), 2);
}

TEST(SaveRun, AFailedWriteKeepsThePreviousFileAndTellsThePlayer)
{
    // A folder in the slot file's place: the write cannot replace it.
    SaveGame g("save_write_fails");
    // A folder with a file in it takes the slot file's path. The run must still exit normally,
    // print the write-failure text and leave the folder in place.
    std::filesystem::create_directories(g.saves() / "R72SYS01.SAV" / "x");
    g.start(R"(
function $main() {
    save_point_title("t");
    save_to_slot(0);
    exit;
}
)");
    const GameRun run = g.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("データの書き込みに失敗しました"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(g.saves() / "R72SYS01.SAV" / "x"));
}
