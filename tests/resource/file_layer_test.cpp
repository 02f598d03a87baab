/*
 * Tests the file layer, which turns engine file names into streams. Each test runs in its own
 * temporary folder, made the current folder, with the layer reset and a headless platform whose
 * message boxes answer as install sets. Lookups go through a save-folder hook, then loose files,
 * then registered folders, then archive slots, matching names without case in Shift-JIS or UTF-8.
 * The tests build archives with archive_build and read them back through file_open,
 * file_read_whole and the stream calls. A failed open shows a retry prompt or calls a failure
 * hook, and ending the engine throws an EngineExit that exit_code_of turns into its code.
 */
#include "resource/file_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "host/engine_exit.h"
#include "host/headless/headless_platform.h"
#include "host/io_busy.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "resource/standard_archives.h"
#include "tests/support/run_program.h"

using namespace r72;
using r72::test::read_file;
using r72::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Files relative to the test's current folder.
void write_file(const fs::path& path, const std::string& text)
{
    // Making the path absolute ties a relative name to the folder SetUp made current, the same
    // folder the engine resolves names against.
    r72::test::write_file(fs::absolute(path), text);
}

// Gives the name of the running test, which folder_ uses so that each test gets a folder of its
// own.
std::string test_name()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

void write_archive(const fs::path& path, ArchiveLayout layout,
                   const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<ArchiveMember> members;
    // Each member's text is copied byte for byte, so a member's size is its string length, for
    // example 7 for "archive".
    for (const auto& [name, text] : files) members.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    std::vector<uint8_t> archive;
    std::string error;
    // A failing ASSERT here returns only from this helper, so no archive file is written and the
    // test's later lookups fail instead.
    ASSERT_TRUE(archive_build(layout, members, archive, error)) << error;
    write_file(path, std::string(archive.begin(), archive.end()));
}

// Runs `body` and gives the exit code it ended the engine with, or -1.
template <typename Body>
int exit_code_of(Body body)
{
    // If body returns normally the result is -1, which no expected exit code in these tests
    // equals.
    try {
        body();
    } catch (const EngineExit& exit) {
        return exit.code;
    }
    return -1;
}

// Each test works inside its own folder, the current folder of the engine,
// with a fresh file layer and a headless platform.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old current folder is kept so TearDown can leave the temporary folder before the
        // fixture goes away.
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        // The layer is reset after the change of folder, so nothing found under an earlier folder
        // or an earlier test is carried in.
        file_layer_reset();
        end_handlers_clear();
        // The default answer is cancel, so an unexpected retry prompt ends the engine at once
        // instead of looping.
        install(BoxAnswer::cancel);
    }

    void TearDown() override
    {
        // The current folder is restored first, while the file layer and platform are still
        // installed.
        fs::current_path(previous_);
        file_layer_reset();
        host_install(nullptr);
    }

    // max_ms sets the headless run's time limit, which the endless-retry test lowers to 10,000 ms.
    HeadlessBoxes& install(BoxAnswer answer, int64_t max_ms = 60'000)
    {
        Options options;
        options.headless = true;
        options.answer = answer;
        options.max_ms = max_ms;
        std::string error;
        std::unique_ptr<Platform> platform = headless_platform_create(options, error);
        // The box pointer is taken before the platform moves into the host; moving a unique_ptr
        // leaves its object in place, so the pointer stays good while the host owns it.
        boxes_ = static_cast<HeadlessBoxes*>(platform->boxes.get());
        host_install(std::move(platform));
        return *boxes_;
    }

    static std::string read(std::string_view name)
    {
        // Reads through the whole file layer: save folder, loose files, folder slots, then
        // archives.
        const std::vector<uint8_t> data = file_read_whole(name);
        return std::string(data.begin(), data.end());
    }

    // Gives an empty string when no box has been shown, so the find checks fail cleanly instead of
    // reading past an empty log.
    std::string last_box() const { return boxes_->log().empty() ? "" : boxes_->log().back(); }

    TempFolder folder_{"file_layer_" + test_name()};
    fs::path previous_;
    HeadlessBoxes* boxes_ = nullptr;
};

}  // namespace

TEST_F(FileLayer, ResolutionOrderIsSaveFolderLooseFoldersArchives)
{
    write_archive("game.pak", ArchiveLayout::ac, {{"a.txt", "archive"}});
    write_file("folder/a.txt", "folder");
    write_file("A.TXT", "loose");
    write_file("save/a.txt", "save");
    file_set_save_folder((folder_.path() / "save").string());
    file_set_path_override_hook(save_folder_override);
    pak_register_folder("folder");
    pak_register("game.pak");

    // All four copies exist, so the save folder wins; each removal below uncovers the next source
    // in the order.
    EXPECT_EQ(read("a.txt"), "save");
    fs::remove("save/a.txt");
    // The loose file is found although its name on disk is A.TXT and the query is a.txt.
    EXPECT_EQ(read("a.txt"), "loose");
    fs::remove("A.TXT");
    EXPECT_EQ(read("a.txt"), "folder");
    fs::remove("folder/a.txt");
    EXPECT_EQ(read("a.txt"), "archive");
    // file_size takes no stream and reports the file opened last, here the 7 bytes of the member
    // "archive".
    EXPECT_EQ(file_size(), 7);
    EXPECT_FALSE(io_busy_held());
}

TEST_F(FileLayer, AMemberOpensAtItsFirstByteAndSeeksAreAbsolute)
{
    write_archive("game.pak", ArchiveLayout::short_names, {{"first.txt", "0123456789"}, {"second.txt", "abcdef"}});
    pak_register("game.pak");
    FileStream* stream = file_open("second.txt");
    EXPECT_EQ(file_size(), 6);
    const long start = file_tell(stream);
    // The test's own arithmetic for this layout: 2 bytes, three 16-byte blocks, then the 10 bytes
    // of first.txt, so second.txt starts at offset 60 of the archive file.
    EXPECT_EQ(start, 2 + 3 * 16 + 10);
    char text[3] = {};
    EXPECT_EQ(file_read(text, 1, 2, stream), 2u);
    EXPECT_EQ(std::string(text, 2), "ab");
    // The tell value is an offset in the archive file, so a seek to start + 4 lands on the fifth
    // byte of the member, "e".
    file_seek(stream, start + 4, SEEK_SET);
    EXPECT_EQ(file_read(text, 1, 2, stream), 2u);
    EXPECT_EQ(std::string(text, 2), "ef");
    file_close(stream);
    // The query in upper case still finds game.pak, and a loose file's whole size comes back.
    EXPECT_EQ(read("GAME.PAK").size(), fs::file_size("game.pak")) << "a loose file's size is its length";
}

TEST_F(FileLayer, NamesMatchWithoutCaseAndInEitherEncoding)
{
    write_file("Data/Sub/File.txt", "mixed case");
    write_file("utf8/" + std::string("画像.txt"), "utf-8 name");
    // The file name on disk is made of Shift-JIS bytes, not UTF-8.
    write_file(utf8_to_sjis("音楽.txt"), "shift-jis name");
    // The second byte of 表 is a backslash in Shift-JIS.
    write_file("表/表.txt", "backslash trail byte");

    // Backslash and slash both separate folders, and each part matches without case.
    EXPECT_EQ(read("DATA\\sub\\FILE.TXT"), "mixed case");
    EXPECT_EQ(read("data/SUB/file.txt"), "mixed case");
    // A Shift-JIS query finds a file whose name on disk is UTF-8.
    EXPECT_EQ(read(utf8_to_sjis("UTF8\\画像.TXT")), "utf-8 name");
    EXPECT_EQ(read(utf8_to_sjis("音楽.TXT")), "shift-jis name");
    // The backslash inside the Shift-JIS character is not split as a separator, so the folder and
    // the file are both found.
    EXPECT_EQ(read(utf8_to_sjis("表\\表.txt")), "backslash trail byte");
    EXPECT_EQ(file_exists(utf8_to_sjis("表\\表.txt")), 1);
}

TEST_F(FileLayer, FoldersKeepTheDirectoryPartArchivesIgnoreIt)
{
    write_file("fold/data/abc.hgo", "deep");
    write_file("fold/abc.hgo", "shallow");
    // The registered name ends in two backslashes, yet unregistering by the plain name fold frees
    // its slot.
    pak_register_folder("fold\\\\");
    EXPECT_EQ(read("data\\abc.hgo"), "deep");
    pak_unregister("fold");
    EXPECT_EQ(pak_slots_used(), 0);

    write_archive("game.pak", ArchiveLayout::short_names, {{"abc.hgo", "member"}});
    pak_register("game.pak");
    // An archive is searched by the last part of the name only, so data\abc.hgo finds the member
    // abc.hgo.
    EXPECT_EQ(read("data\\abc.hgo"), "member");
}

TEST_F(FileLayer, ANamePrefixUpToTheLastColonIsDropped)
{
    write_file("a.txt", "plain");
    // Everything up to the last colon is dropped, leaving a.txt.
    EXPECT_EQ(read("@cd:x:a.txt"), "plain");
    EXPECT_EQ(file_exists("@a.txt"), 0) << "an @ without a colon stays part of the name";
}

TEST_F(FileLayer, CancelOnTheRetryPromptEndsTheEngine)
{
    // With cancel answered, the failed open ends the engine with code 1.
    EXPECT_EQ(exit_code_of([] { file_open("missing.txt"); }), 1);
    // The box log line holds the title, the message with the file name in brackets, and the answer
    // given.
    EXPECT_NE(last_box().find("confirm \"r72\" \"ファイル[missing.txt]が開けません\\nリトライしますか？\" -> cancel"),
              std::string::npos)
        << last_box();
}

TEST_F(FileLayer, OkOnTheRetryPromptTriesAgainUntilTheFileOpens)
{
    install(BoxAnswer::ok);
    // The file turns up while the prompt is shown (a disc put in).
    Clock& clock = *host().clock;
    // The timer runs every 5 ms of the headless clock and creates the file only at exactly 2500
    // ms, so the first prompts find nothing.
    clock.start_timer(5, [&] {
        if (clock.milliseconds() == 2500) write_file(folder_.path() / "late.txt", "here now");
    });
    EXPECT_EQ(read("late.txt"), "here now");
    // Three boxes show that the prompt was answered ok more than once before the open succeeded.
    EXPECT_EQ(boxes_->log().size(), 3u);
    EXPECT_NE(last_box().find("-> ok"), std::string::npos);
    // The timer callback refers to the clock and the fixture by reference, so it is stopped before
    // the test ends.
    clock.stop_timer();
}

TEST_F(FileLayer, AHeadlessRunRetryingForEverReachesItsTimeLimit)
{
    // With every prompt answered ok, the run ends only when its 10,000 ms limit is reached.
    install(BoxAnswer::ok, 10'000);
    EXPECT_EQ(exit_code_of([] { file_open("never.txt"); }), exit_code_time_limit);
    EXPECT_GE(boxes_->log().size(), 9u);
}

TEST_F(FileLayer, TheFailureHookDecidesInsteadOfThePrompt)
{
    // calls is static so that the lambda, which captures nothing, can reach it; it is set to zero
    // here because it keeps its value from any earlier run.
    static int calls;
    calls = 0;
    file_set_open_failure_hook([](std::string_view path) {
        EXPECT_EQ(path, "hooked.txt");
        EXPECT_FALSE(io_busy_held()) << "the prompt is not inside the busy bracket";
        // The first call makes nothing and the retry fails again; the second call creates the
        // file, so the third open succeeds and calls ends at 2.
        if (++calls == 2) write_file("hooked.txt", "made by the hook");
        // Returning 1 asks for a retry, and no box is shown at any point.
        return 1;
    });
    EXPECT_EQ(read("hooked.txt"), "made by the hook");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(boxes_->log().empty());
}

TEST_F(FileLayer, QuietOpensAndExistenceTestsNeverPrompt)
{
    write_archive("game.pak", ArchiveLayout::keyed, {{"in.dat", "x"}});
    pak_register("game.pak");
    // A quiet open of a missing name gives nullptr instead of prompting, and file_exists gives 0
    // or 1 without prompting either.
    EXPECT_EQ(file_open_quiet("out.dat"), nullptr);
    EXPECT_EQ(file_exists("out.dat"), 0);
    EXPECT_EQ(file_exists("IN.DAT"), 1);
    EXPECT_TRUE(boxes_->log().empty());
}

TEST_F(FileLayer, WritingNeverLandsInAnArchive)
{
    write_archive("game.pak", ArchiveLayout::ad, {{"save.dat", "old"}});
    pak_register("game.pak");
    const auto archive_size = fs::file_size("game.pak");
    // Opening for writing with a name that exists as a member makes a loose file, and the archive
    // keeps its size.
    FileStream* stream = file_open("save.dat", "wb");
    file_close(stream);
    EXPECT_EQ(fs::file_size("game.pak"), archive_size);
    EXPECT_TRUE(fs::exists("save.dat"));
}

TEST_F(FileLayer, RegistrationReplacesAndRunsOutAtEightSlots)
{
    write_archive("game.pak", ArchiveLayout::ac, {{"a.txt", "a"}});
    pak_register("game.pak");
    // Registering the same archive again replaces its slot, so only one slot is used.
    pak_register("game.pak");
    EXPECT_EQ(pak_slots_used(), 1);
    // The folders from 1 up to archive_slot_count − 1 fill the remaining slots, making 8 in all.
    for (int i = 1; i < archive_slot_count; ++i) pak_register_folder("folder" + std::to_string(i));
    EXPECT_EQ(pak_slots_used(), 8);
    // A ninth registration ends the engine with code 1 and a box about too many registered
    // archives.
    EXPECT_EQ(exit_code_of([] { pak_register_folder("ninth"); }), 1);
    EXPECT_NE(last_box().find("圧縮ファイルの登録数が多すぎます"), std::string::npos) << last_box();
}

TEST_F(FileLayer, ADamagedArchiveIsReportedAndTheOthersStillServe)
{
    // Nine bytes that do not form a valid archive.
    write_file("bad.pak", std::string("\x05\x00garbage", 9));
    write_archive("good.pak", ArchiveLayout::ac, {{"a.txt", "good"}});
    pak_register("bad.pak");
    // The failure is reported in a box that names the file, and the engine keeps running.
    EXPECT_NE(last_box().find("bad.pak"), std::string::npos) << last_box();
    pak_register("good.pak");
    // The damaged archive takes nothing away from the good one registered after it.
    EXPECT_EQ(read("a.txt"), "good");
}

TEST_F(FileLayer, NameWithExt)
{
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"@pic\\a.ed8", "JPG", "@pic\\a.JPG"},
        {"abc..txt", "wav", "abc.wav"},
        {"dir\\", "hgo", "dir\\"},
        {"start", "hgo", "start.hgo"},
        {"C:\\game\\bgm01.mid", "ogg", "C:\\game\\bgm01.ogg"},
        {"@\"voice\\v001.wav", "ogg", "@voice\\v001.ogg"},
        {"a.b\\c", "x", "a.b\\c.x"},
    };
    // From the table: only the last part of the path takes the extension, so a.b\c becomes
    // a.b\c.x; a name ending in a backslash is left as it is; abc..txt becomes abc.wav; and the
    // quote after @ is dropped.
    for (const auto& c : cases) EXPECT_EQ(name_with_ext(c.name, c.extension), c.expected) << c.name;
    // A backslash that is the second byte of 表 is no folder separator.
    EXPECT_EQ(name_with_ext(utf8_to_sjis("表.ed8"), "jpg"), utf8_to_sjis("表.jpg"));
}

TEST_F(FileLayer, StandardArchivesAndTheInstallLevel)
{
    write_archive("r72sys.pak", ArchiveLayout::ac, {{"sys.txt", "system"}});
    write_file("Voice/v.ogg", "voice folder");
    write_archive("save/STREAM.PAK", ArchiveLayout::ac, {{"s.ogg", "installed stream"}});
    write_archive("STREAM.PAK", ArchiveLayout::ac, {{"s.ogg", "disc stream"}});
    // The save folder is set, but no override hook is set in this test.
    file_set_save_folder((folder_.path() / "save").string());

    standard_archives_register();
    // Level 1 comes with the STREAM.PAK copy in the save folder, and that copy is served before
    // the one beside the game.
    EXPECT_EQ(install_level(), 1);
    EXPECT_EQ(read("sys.txt"), "system");
    // The Voice folder is registered as a folder slot, so its loose v.ogg is found.
    EXPECT_EQ(read("v.ogg"), "voice folder");
    EXPECT_EQ(read("s.ogg"), "installed stream");

    write_archive("save/VOICE2.PAK", ArchiveLayout::ac, {{"v2.ogg", "voice"}});
    // Registering again looks at the save folder anew, and the VOICE2.PAK added there raises the
    // level to 2.
    standard_archives_register();
    EXPECT_EQ(install_level(), 2);
}

TEST_F(FileLayer, StartupArchivesAskForTheDiscOnAFailedOpen)
{
    write_file("r72pat/patch.txt", "patched");
    write_archive("R72SYS.PAK", ArchiveLayout::keyed, {{"sys.txt", "system"}});
    // Static for the same reason as calls above: the cancel action captures nothing.
    static bool cancelled;
    cancelled = false;
    standard_archives_add_cancel_action([] { cancelled = true; });
    standard_archives_register_startup();
    // The r72pat folder and R72SYS.PAK take the two slots.
    EXPECT_EQ(pak_slots_used(), 2);
    EXPECT_EQ(read("patch.txt"), "patched");
    EXPECT_EQ(read("sys.txt"), "system");

    // After the startup registration, a failed open asks for the disc, runs the added cancel
    // action, and ends the engine with code 1.
    EXPECT_EQ(exit_code_of([] { file_open("gone.txt"); }), 1);
    EXPECT_NE(last_box().find("製品CD-ROMから起動してください"), std::string::npos) << last_box();
    EXPECT_TRUE(cancelled);
}

// A change made on disk between two lookups is seen by the second one, however
// soon it follows: the folder listings and the open archives that are kept
// are checked against the stamps of their folders and files.
TEST_F(FileLayer, ChangesOnDiskAreSeenByTheNextLookup)
{
    const auto archive = [](const char* path, const char* text) {
        write_archive(path, ArchiveLayout::ac, {{"m.txt", text}});
    };
    // A new file is written beside the target and renamed over it, so the path names a new file,
    // not the old one rewritten.
    const auto replace = [](const fs::path& path, auto make) {
        make("new.tmp");
        fs::rename("new.tmp", path);
    };
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<void()> change;
        const char* name;
        const char* expected;  // null: not found
    } cases[] = {
        {"the folder gains the file", [] {}, [] { write_file("gained.txt", "new"); }, "gained.txt", "new"},
        {"the folder gains it under another case", [] {}, [] { write_file("OTHER.TXT", "new"); }, "other.txt", "new"},
        {"a subfolder gains it", [] { write_file("sub/x.txt", "x"); }, [] { write_file("sub/Deep.txt", "new"); },
         "SUB\\deep.txt", "new"},
        {"the save folder gains it",
         [] {
             // x.txt makes sure the save folder exists before it is set, and the loose saved.txt
             // is what the lookup finds before the change.
             write_file("save/x.txt", "x");
             // The save folder is given as a relative name here, against the test's current
             // folder.
             file_set_save_folder("save");
             file_set_path_override_hook(save_folder_override);
             write_file("saved.txt", "loose");
         },
         [] { write_file("save/SAVED.TXT", "new"); }, "saved.txt", "new"},
        {"the file is removed", [] { write_file("gone.txt", "old"); }, [] { fs::remove("gone.txt"); }, "gone.txt",
         nullptr},
        {"the file is rewritten at its size", [] { write_file("same.txt", "old"); },
         [] { write_file("same.txt", "new"); }, "same.txt", "new"},
        {"a folder slot gains it", [] { write_file("slot/x.txt", "x"); pak_register_folder("slot"); },
         [] { write_file("slot/In.txt", "new"); }, "in.txt", "new"},
        {"the archive is replaced", [&] { archive("a.pak", "old"); pak_register("a.pak"); },
         [&] { replace("a.pak", [&](const char* path) { archive(path, "newer"); }); }, "m.txt", "newer"},
        {"the archive is rewritten at its size", [&] { archive("b.pak", "old"); pak_register("b.pak"); },
         [&] { archive("b.pak", "new"); }, "m.txt", "new"},
        {"the archive is removed", [&] { archive("c.pak", "old"); pak_register("c.pak"); },
         [] { fs::remove("c.pak"); }, "m.txt", nullptr},
        {"the archive comes back", [&] { archive("d.pak", "old"); pak_register("d.pak"); fs::remove("d.pak"); },
         [&] { archive("d.pak", "back"); }, "m.txt", "back"},
    };
    for (const auto& c : cases) {
        // Each case starts from a reset layer, so nothing kept by an earlier case decides the
        // result.
        file_layer_reset();
        c.before();
        // Each lookup form once before the change, so that all is kept.
        file_exists(c.name);
        // A stream that opens is closed at once; this open is only there so the layer keeps what
        // it found.
        if (FileStream* stream = file_open_quiet(c.name)) file_close(stream);
        c.change();
        EXPECT_EQ(file_exists(c.name), c.expected ? 1 : 0) << c.what;
        FileStream* stream = file_open_quiet(c.name);
        EXPECT_EQ(stream != nullptr, c.expected != nullptr) << c.what;
        if (!stream || !c.expected) {
            if (stream) file_close(stream);
            continue;
        }
        // The buffer is sized from file_size, which reports the stream just opened.
        std::string text(static_cast<size_t>(file_size()), '\0');
        // The text is cut to the bytes actually read, so a short read makes the compare fail
        // instead of leaving zero bytes at the end.
        text.resize(file_read(text.data(), 1, text.size(), stream));
        file_close(stream);
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

// A stream reads at its own position whatever other streams of the same
// archive do, and small reads, seeks back and reads past the end behave as
// stdio's would.
TEST_F(FileLayer, StreamsOfOneArchiveReadIndependently)
{
    std::string big(10000, '\0');
    // Byte i is the letter 'a' + i % 26, so byte 27 is 'b' and byte 28 is 'c'.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    write_archive("game.pak", ArchiveLayout::ac, {{"big.txt", big}, {"small.txt", "small"}});
    pak_register("game.pak");
    FileStream* first = file_open("big.txt");
    const long start = file_tell(first);
    FileStream* second = file_open("small.txt");
    char text[6] = {};
    EXPECT_EQ(file_read(text, 1, 3, first), 3u);
    // The second stream's read does not move the first one: each keeps its own position in the
    // archive.
    EXPECT_EQ(file_read(text + 3, 1, 2, second), 2u);
    EXPECT_EQ(std::string(text, 5), "abcsm");
    std::string rest(big.size() - 3, '\0');
    EXPECT_EQ(file_read(rest.data(), 1, rest.size(), first), rest.size());
    EXPECT_EQ(rest, big.substr(3));
    // A seek to start + 27 puts the first stream on byte 27 of big.txt, a 'b', so one 2-byte item
    // reads "bc".
    EXPECT_EQ(file_seek(first, start + 27, SEEK_SET), 0);
    EXPECT_EQ(file_read(text, 2, 1, first), 1u);
    EXPECT_EQ(std::string(text, 2), "bc");
    // Going back one byte from 29 puts the stream on byte 28, the 'c'.
    EXPECT_EQ(file_seek(first, -1, SEEK_CUR), 0);
    EXPECT_EQ(file_read(text, 1, 1, first), 1u);
    EXPECT_EQ(text[0], 'c');
    // SEEK_END is measured from the end of the member, so 2 bytes are left to read.
    EXPECT_EQ(file_seek(first, -2, SEEK_END), 0);
    EXPECT_EQ(file_read(text, 4, 1, first), 0u) << "two bytes are left: no whole item of four";
    // The test expects the position after the short read to equal the size of game.pak.
    EXPECT_EQ(file_tell(first), static_cast<long>(fs::file_size("game.pak")));
    // A seek to before the start fails with a nonzero result.
    EXPECT_NE(file_seek(first, -1, SEEK_SET), 0);
    file_close(first);
    file_close(second);
}
