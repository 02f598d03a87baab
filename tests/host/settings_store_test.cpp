/*
 * Checks IniFile parsing and editing, and the settings store built on it. The store keeps settings
 * in an INI file in the host config folder, named together with a section by settings_use_key, by
 * default MORVELJP.INI and [R72SYS_SEC]. Names match in any letter case, missing or other-typed
 * values read as defaults, reads are cut to the output size, folder parts of a file name are
 * flattened, and debug flags use their own key. Each test makes a TestHost, whose config() folder
 * holds the files, and the store notices files changed behind its back.
 */
#include "host/settings_store.h"

#include <gtest/gtest.h>

#include "host/ini_file.h"
#include "host/debug_mode.h"
#include "tests/support/test_host.h"

using namespace r72;
using namespace r72::test;

TEST(IniFile, ASetKeepsCommentsAndOrderAndAddsToTheRightSection)
{
    // Setting "a" adds Z at the end of [A], before its blank line. Setting "Y" replaces y in [B]
    // under the new spelling. The new [C] goes last after a blank line. CRLF comes out as LF and
    // the comment stays.
    IniFile file("; the player's settings\r\n[A]\r\nx=\"1\"\r\n\r\n[B]\r\ny=\"2\"\r\n");
    file.set("a", "Z", "3");
    file.set("B", "Y", "4");
    file.set("C", "w", "5");
    EXPECT_EQ(file.text(), "; the player's settings\n[A]\nx=\"1\"\nZ=\"3\"\n\n[B]\nY=\"4\"\n\n[C]\nw=\"5\"\n");
}

TEST(IniFile, ValuesReadByTheirForm)
{
    IniFile file("[S]\nquoted = \"a \\\"b\\\" \\\\ \\x01\"\nplain =  hand written  \nnumber=dword:00000001\n"
                 "binary=hex(7):41,00\n;hidden=\"1\"\n");
    std::string value;
    EXPECT_EQ(file.get("s", "QUOTED", value), IniLookup::string);
    EXPECT_EQ(value, "a \"b\" \\ \x01");
    EXPECT_EQ(file.get("S", "plain", value), IniLookup::string);
    EXPECT_EQ(value, "hand written");
    EXPECT_EQ(file.get("S", "number", value), IniLookup::other_type);
    EXPECT_EQ(file.get("S", "binary", value), IniLookup::other_type);
    EXPECT_EQ(file.get("S", "hidden", value), IniLookup::missing);
    EXPECT_EQ(file.get("T", "plain", value), IniLookup::missing);
}

TEST(IniFile, EveryByteSurvivesAWriteAndARead)
{
    std::string all;
    // This covers every byte except 0, so the quoting must escape whatever it cannot hold
    // literally.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    all += "\x83\x5C";  // a Shift-JIS character whose second byte is "\"
    IniFile file;
    file.set("S", "v", all);
    std::string value;
    ASSERT_EQ(IniFile(file.text()).get("S", "v", value), IniLookup::string);
    EXPECT_EQ(value, all);
}

TEST(SettingsStore, MissingValuesReadAsTheDefaultAndNumbersAreText)
{
    TestHost host;
    std::string text;
    EXPECT_EQ(settings_get_string("WinShow", "Fault", text), -1);
    EXPECT_EQ(text, "Fault");
    EXPECT_EQ(settings_get_int("Music", 2), 2);

    // Numbers are stored as quoted text. " -500xyz" reads as -500, and "abc" reads as 0 rather
    // than the default.
    EXPECT_EQ(settings_set("Music", "7"), 0);
    EXPECT_EQ(settings_set_flush("VolumeBGM", " -500xyz"), 0);
    EXPECT_EQ(settings_set("Font", "abc"), 0);
    EXPECT_EQ(settings_get_int("music", 2), 7);
    EXPECT_EQ(settings_get_int("VolumeBGM", 0), -500);
    EXPECT_EQ(settings_get_int("Font", 3), 0);
    EXPECT_EQ(settings_get_string("Music", "", text), 0);
    EXPECT_EQ(text, "7");
    // With no key chosen, the file is MORVELJP.INI with section [R72SYS_SEC].
    EXPECT_NE(read_file(host.config() / "MORVELJP.INI").find("[R72SYS_SEC]\nMusic=\"7\"\n"), std::string::npos);
}

TEST(SettingsStore, AValueOfAnotherTypeReadsAsTheDefault)
{
    TestHost host;
    // A dword value is another type: the number read gives the default 1, and the text read
    // returns -1 with the default.
    write_file(host.config() / "MORVELJP.INI", "[R72SYS_SEC]\nUseDS=dword:00000000\n");
    EXPECT_EQ(settings_get_int("UseDS", 1), 1);
    std::string text;
    EXPECT_EQ(settings_get_string("UseDS", "1", text), -1);
}

TEST(SettingsStore, TheEnvironmentNamesTheFileAndTheSection)
{
    TestHost host;
    settings_use_key("GAME.INI", "SEC");
    settings_set("Voice", "3");
    EXPECT_EQ(read_file(host.config() / "GAME.INI"), "[SEC]\nVoice=\"3\"\n");
    // Any letter case finds the same file and section.
    settings_use_key("game.ini", "sec");
    EXPECT_EQ(settings_get_int("voice", 0), 3);
    // Empty names go back to the default key, which holds no Voice, so the default 0 is read.
    settings_use_key("", "");
    EXPECT_EQ(settings_get_int("Voice", 0), 0);
}

TEST(SettingsStore, ANameWithFoldersStaysInTheConfigFolder)
{
    TestHost host;
    // Both kinds of slash become "_", so "..\\../evil.ini" is stored as ".._.._evil.ini" directly
    // in the config folder.
    settings_use_key("..\\../evil.ini", "S");
    settings_set("x", "1");
    EXPECT_EQ(settings_file(settings_key()).parent_path(), host.config());
    EXPECT_TRUE(std::filesystem::exists(host.config() / ".._.._evil.ini"));
}

TEST(SettingsStore, ReadsAreCutToTheOutputSize)
{
    TestHost host;
    settings_set("Name", std::string(300, 'x'));
    std::string text;
    // The size counts a terminator: 5 yields 4 characters. Without a size, reads stop at 255, and
    // defaults are cut the same way.
    EXPECT_EQ(settings_get_string("Name", "", text, 5), 0);
    EXPECT_EQ(text, "xxxx");
    settings_get_string("Name", "", text);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(settings_get_string("Other", "defaults", text, 4), -1);
    EXPECT_EQ(text, "def");
}

TEST(SettingsStore, WithoutAWritableFolderWritesFailAndReadsGiveDefaults)
{
    TestHost host;
    write_file(host.config() / "blocker", "");
    // The config folder lies under a regular file, so it cannot be created.
    r72::host().paths.config_dir = host.config() / "blocker" / "inside";
    EXPECT_EQ(settings_set("Music", "5"), -1);
    EXPECT_EQ(settings_get_int("Music", 2), 2);
}

TEST(DebugMode, ComesFromTheFixedKeyOrTheCommandLine)
{
    {
        TestHost host;
        EXPECT_EQ(debug_mode(), 0);
    }
    {
        TestHost host;
        // The debug flags go under debug_settings_key, which still writes to MORVELJP.INI in
        // section [DEBUGMODE] after the game chose another key.
        settings_use_key("GAME.INI", "SEC");  // the debug key ignores the game's names
        settings_set(debug_settings_key, "DEBUG", "1");
        settings_set(debug_settings_key, "SWPCTRLSHIFT", "1");
        EXPECT_EQ(debug_mode(), 1);
        EXPECT_EQ(swap_ctrl_shift(), 1);
        EXPECT_NE(read_file(host.config() / "MORVELJP.INI").find("[DEBUGMODE]"), std::string::npos);
    }
    {
        // The second TestHost argument turns debug mode on from the command line.
        TestHost host(BoxAnswer::ok, true);
        EXPECT_EQ(debug_mode(), 1);
    }
}

// The settings file is kept in memory while its stamp stays; a change that
// another program makes to it is seen by the next read, however soon, and a
// write of the same value after it writes again.
TEST(SettingsStore, ChangesMadeByAnotherProgramAreSeenAtOnce)
{
    // Writes a temporary file and renames it over the settings file, so a new file takes its
    // place.
    const auto rewrite = [](const std::filesystem::path& path, const std::string& text) {
        write_file(path.parent_path() / "other.tmp", text);
        std::filesystem::rename(path.parent_path() / "other.tmp", path);
    };
    const struct {
        const char* what;
        // A plain function pointer that capture-less lambdas convert to, which is why rewrite is
        // passed in rather than captured.
        void (*change)(const std::filesystem::path& file, decltype(rewrite)& rewrite);
        int expected;
    } cases[] = {
        {"rewritten at its size", [](const auto& file, auto&) { write_file(file, "[R72SYS_SEC]\nMusic=\"8\"\n"); }, 8},
        {"replaced", [](const auto& file, auto& rewrite) { rewrite(file, "[R72SYS_SEC]\nMusic=\"12\"\n"); }, 12},
        {"removed", [](const auto& file, auto&) { std::filesystem::remove(file); }, 2},
        {"renamed to another case",
         [](const auto& file, auto&) { std::filesystem::rename(file, file.parent_path() / "morveljp.ini"); }, 7},
    };
    // Each case sets 7 so the store caches it, then changes the file: a same-size rewrite gives 8,
    // a replacement gives 12, removal gives the default 2, and a lowercase rename is still found,
    // giving 7. Setting 7 again must then reach the file even though 7 was cached before.
    for (const auto& c : cases) {
        TestHost host;
        const std::filesystem::path file = host.config() / "MORVELJP.INI";
        ASSERT_EQ(settings_set("Music", "7"), 0);
        ASSERT_EQ(settings_get_int("Music", 2), 7);
        c.change(file, rewrite);
        EXPECT_EQ(settings_get_int("Music", 2), c.expected) << c.what;
        ASSERT_EQ(settings_set("Music", "7"), 0);
        EXPECT_EQ(settings_get_int("Music", 2), 7) << c.what;
        EXPECT_NE(read_file(settings_file(settings_key())).find("Music=\"7\""), std::string::npos) << c.what;
    }
}
