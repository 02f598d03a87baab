/*
 * Tests the environment settings. It covers EnvTable's line reader (comments, letter case, words,
 * 79-byte pieces, Ctrl-Z and a full table), the global table's typed queries, and env_load_from
 * and env_load, which read R72SYS.ENV and overlay R72PAT.ENV. Files supplies an in-memory game
 * folder through the EnvFiles callbacks. TestHost records message boxes, so the missing-file path
 * can be checked; that path ends by throwing EngineExit. The global env_table persists between
 * tests, so the tests that use it clear or reload it first.
 */
#include "resource/environment.h"

#include <gtest/gtest.h>

#include <map>

#include "host/engine_exit.h"
#include "resource/file_layer.h"
#include "tests/support/test_host.h"

using namespace r72;

namespace {

EnvTable read_table(std::string_view bytes)
{
    // Reads the bytes into a fresh table, so earlier tests leave no entries.
    EnvTable table;
    table.read(bytes);
    return table;
}

std::string value_of(const EnvTable& table, std::string_view key)
{
    std::string value;
    // "(missing)" stands for a failed lookup, so each expectation compares a single string.
    return table.find(key, value) ? value : "(missing)";
}

// Game folder files for env_load_from.
struct Files {
    std::map<std::string, std::string> files;
    EnvFiles seam()
    {
        // The first callback reports whether a name exists; the second copies its contents. Names
        // match exactly, letter case included.
        return {[this](std::string_view name) { return files.contains(std::string(name)); },
                [this](std::string_view name, std::string& bytes) {
                    bytes = files.at(std::string(name));
                    return true;
                }};
    }
};

std::string numbered_lines(const char* prefix, int count)
{
    // For example, numbered_lines("K", 2) gives "K1 1\nK2 2\n".
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + " " + std::to_string(i) + "\n";
    return text;
}

}  // namespace

TEST(EnvTable, CommentsCaseAndWords)
{
    const EnvTable table = read_table(
        "// comment\n"
        "/SCREEN_WIDTH 1024\n"
        " SCREEN_WIDTH 800\n"
        "\tSAVENAME X\n"
        "\n"
        "screen_width\t720 ignored words\r\n"
        "TITLEBAR A B\n"
        "SCREEN_WIDTH 640\n");
    // Only three lines enter the table. The lines starting with a slash, a space or a tab, and the
    // blank line, are skipped. The first matching key wins, whatever its letter case, and only the
    // first word of a value is kept.
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(value_of(table, "SCREEN_WIDTH"), "720");
    EXPECT_EQ(value_of(table, "TITLEBAR"), "A");
    EXPECT_EQ(value_of(table, "SAVENAME"), "(missing)");
    // Keys match whole, not by prefix.
    EXPECT_EQ(value_of(table, "SCREEN"), "(missing)");
}

TEST(EnvTable, AKeyWithoutValueReadsZeroAndNeverTheNextLine)
{
    const EnvTable table = read_table("VOICE\nSOUNDFX 1\n");
    EXPECT_EQ(value_of(table, "VOICE"), "0");
    EXPECT_EQ(value_of(table, "SOUNDFX"), "1");
}

TEST(EnvTable, LongLinesAreReadInPiecesOf79Bytes)
{
    // A 79-byte line and its line end: the line end alone is an empty line.
    const std::string exact = "KEY1 " + std::string(74, 'v');
    // 79 bytes, then the rest of the line read as a line of its own.
    const std::string longer = "KEY2 " + std::string(74, 'w') + "KEY3 tail";
    // "KEY1 " plus 74 bytes is 79 bytes, so its "\n" is read on its own as an empty line. KEY2's
    // line is 88 bytes, so its last 9, "KEY3 tail", form a fourth entry.
    const EnvTable table = read_table(exact + "\n" + longer + "\r\nKEY4 4\n");
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(value_of(table, "KEY1"), std::string(74, 'v'));
    EXPECT_EQ(value_of(table, "KEY2"), std::string(74, 'w'));
    EXPECT_EQ(value_of(table, "KEY3"), "tail");
    EXPECT_EQ(value_of(table, "KEY4"), "4");
}

TEST(EnvTable, ReadingStopsAtCtrlZAndAtAFullTable)
{
    EXPECT_EQ(value_of(read_table("A 1\n\x1A" "B 2\n"), "B"), "(missing)");
    const EnvTable full = read_table(numbered_lines("K", 250));
    // 250 lines are offered, and the table stops at env_line_capacity, which the test expects to
    // be 200 entries.
    EXPECT_EQ(full.count, env_line_capacity);
    EXPECT_EQ(value_of(full, "K200"), "200");
    EXPECT_EQ(value_of(full, "K201"), "(missing)");
}

TEST(Environment, QueriesConvertNumbersAndBars)
{
    env_table().clear();
    env_table().read("TITLEBAR My|Game\nSCREEN_WIDTH  -800px\nSAVENAME x\nBIG 99999999999\nFONT abc\n");
    // A leading sign and digits are read and trailing text is ignored. 99999999999 clamps to
    // 2147483647, a non-number reads 0, and only a missing key gives the default.
    EXPECT_EQ(env_get_int("screen_width", 640), -800);
    EXPECT_EQ(env_get_int("BIG", 0), 2147483647);
    EXPECT_EQ(env_get_int("FONT", 5), 0);
    EXPECT_EQ(env_get_int("MISSING", 640), 640);
    std::string text = "untouched";
    // Returns 0 when the key is found, with '|' turned into a space. Returns -1 when the key is
    // missing, leaving the string as it was.
    EXPECT_EQ(env_get_string("TitleBar", text), 0);
    EXPECT_EQ(text, "My Game");
    text = "untouched";
    EXPECT_EQ(env_get_string("HELPNAME", text), -1);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(env_get_string_default("CONFIGNAME", "R72CFG"), "R72CFG");
    EXPECT_EQ(env_get_string_default("SAVENAME", "R72SYS"), "x");
}

TEST(Environment, ThePatchFileOverlaysTheFirstLinesOfTheEarlierReading)
{
    Files files;
    files.files["R72SYS.ENV"] = numbered_lines("SYS", 30);
    env_load_from(files.seam());
    EXPECT_EQ(env_table().count, 30);

    files.files["R72PAT.ENV"] = "// the patch\n" + numbered_lines("PAT", 10);
    env_load_from(files.seam());
    // The patch replaces the first 10 entries in place. The count stays 30, SYS1-SYS10 are gone
    // and SYS11-SYS30 remain; the patch's comment line takes no slot.
    EXPECT_EQ(env_table().count, 30);
    EXPECT_EQ(env_get_int("PAT10", 0), 10);
    EXPECT_EQ(env_get_int("SYS10", 0), 0);
    EXPECT_EQ(env_get_int("SYS11", 0), 11);
    EXPECT_EQ(env_get_int("SYS30", 0), 30);

    // Without the patch the system file is read into a cleared table.
    files.files.erase("R72PAT.ENV");
    files.files["R72SYS.ENV"] = "ONLY 1\n";
    env_load_from(files.seam());
    EXPECT_EQ(env_table().count, 1);
    EXPECT_EQ(env_get_int("SYS30", 0), 0);
}

TEST(Environment, WithoutEitherFileThePlayerIsToldAndTheEngineEnds)
{
    r72::test::TestHost host;
    Files files;
    try {
        env_load_from(files.seam());
        FAIL() << "env_load_from returned";
    } catch (const EngineExit& exit) {
        // With neither file present, the engine exits with code 1 after exactly one error message
        // box.
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0],
              "message box: error \"r72\" \"環境設定ファイル[r72sys.env]が見つかりません！\\n製品CD-ROMから起動してください\" -> ok");
}

TEST(Environment, LoadsThroughTheFileLayerWithThePatchOverlay)
{
    r72::test::TestHost host;
    r72::test::TempFolder game("env_game");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(game.path());
    // The file layer is reset after the current folder changes. The lower-case r72sys.env is still
    // found, and the previous folder is restored at the end.
    file_layer_reset();
    r72::test::write_file(game / "r72sys.env", numbered_lines("SYS", 30));
    env_load();
    EXPECT_EQ(env_get_int("SYS30", 0), 30);
    r72::test::write_file(game / "R72PAT.ENV", numbered_lines("PAT", 10));
    env_load();
    EXPECT_EQ(env_get_int("PAT1", 0), 1);
    EXPECT_EQ(env_get_int("SYS1", 0), 0);
    EXPECT_EQ(env_get_int("SYS11", 0), 11);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(host.boxes().empty());
}
