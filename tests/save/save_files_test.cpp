// Save files in process: the file checks, the slot names, the write that
// fails part-way, the permission rule and the requests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "host/atomic_file.h"
#include "save/save_files.h"
#include "save/save_folder.h"
#include "save/system_config.h"
#include "tests/support/headless_host.h"
#include "tests/support/run_program.h"

using namespace r72;

namespace {

struct SaveFixture : ::testing::Test {
    // Fields are built in the order they are declared, and folder comes before host, so
    // options_for sees a folder that already exists.
    SaveFixture() : folder("save_files"), host(options_for(folder))
    {
        save_folder_forget();
        config_forget();
        save_settings() = SaveSettings{};
        save_settings().load_save = 1;
        save_flags() = SaveFlags{};
        interp.expression = 0;
        game_state_clear();
        // The snapshot taken here is what a refused save or load must leave as it is.
        state_snapshot_take();
    }
    ~SaveFixture() override
    {
        atomic_file_fail_after(-1);
        atomic_file_set_durability(true);
        save_folder_forget();
    }
    static Options options_for(const test::TempFolder& folder)
    {
        Options options;
        options.save_dir = folder.path().string();
        return options;
    }
    test::TempFolder folder;
    test::HeadlessHost host;
};

}  // namespace

TEST(SaveNames, FollowTheBaseNamesOfTheEnvironment)
{
    // The save base name keeps 7 characters; the config name drops any extension, keeps 8
    // characters and adds .SAW.
    EXPECT_EQ(save_base_name_from("ABCDEFGHIJ"), "ABCDEFG");
    EXPECT_EQ(config_file_name_from("MYGAME.CFG"), "MYGAME.SAW");
    EXPECT_EQ(config_file_name_from("LONGCONFIGNAME"), "LONGCONF.SAW");
    EXPECT_EQ(config_file_name_from("R72CFG"), "R72CFG.SAW");
    save_settings().save_name = "R72SYS";
    // Slot n gives the number n + 1 in two digits; the quick slot gives 99 and the read data gives
    // 98 with .SAW.
    EXPECT_EQ(slot_file_name(0), "R72SYS01.SAV");
    EXPECT_EQ(slot_file_name(9), "R72SYS10.SAV");
    EXPECT_EQ(slot_file_name(quick_slot), "R72SYS99.SAV");
    EXPECT_EQ(read_data_file_name(), "R72SYS98.SAW");
}

TEST_F(SaveFixture, SavePathDropsDriveAndFolders)
{
    // Only the part after the last backslash or colon is kept, inside the save folder.
    EXPECT_EQ(save_path("C:\\GAME\\here.sav"), folder.path() / "here.sav");
    EXPECT_EQ(save_path("a:b.sav"), folder.path() / "b.sav");
}

// Also when writes are not forced to the disk (a headless run).
TEST_F(SaveFixture, APartialWriteLeavesThePreviousFileIntact)
{
    for (bool durable : {true, false}) {
        atomic_file_set_durability(durable);
        atomic_file_fail_after(-1);
        std::strcpy(state_snapshot.title, durable ? "first" : "third");
        // Slot 0 is written to the file numbered 01, and 0 means success.
        ASSERT_EQ(save_slot(0), 0);
        const std::string before = test::read_file(folder / "R72SYS01.SAV");
        ASSERT_EQ(before.size(), sizeof(GameState));
        EXPECT_NE(before.find(durable ? "first" : "third"), std::string::npos);

        std::strcpy(state_snapshot.title, "second");
        // The write is made to fail, so save_slot returns 1, shows a box, and the old file keeps
        // its bytes.
        atomic_file_fail_after(1000);
        EXPECT_EQ(save_slot(0), 1);
        EXPECT_EQ(test::read_file(folder / "R72SYS01.SAV"), before);
        ASSERT_FALSE(host.boxes().empty());
        EXPECT_NE(host.boxes().back().find("データの書き込みに失敗しました"), std::string::npos);
        // Nothing half-written is left beside it.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            files += entry.path().filename().string().starts_with(".") ? 100 : 1;
        EXPECT_LT(files, 100);
    }
}

// Writes not forced to the disk leave a file that would not change as it
// is (the same file, not a new one renamed over it).
TEST_F(SaveFixture, AnUnforcedWriteOfTheSameBytesLeavesTheFile)
{
    atomic_file_set_durability(false);
    const auto path = folder / "same.ini";
    ASSERT_TRUE(atomic_file_write(path, "a=1\n", true));
    const auto inode = [&] {
        struct stat info {};
        // An inode of 0 stands for a file that stat cannot find.
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto first = inode();
    ASSERT_TRUE(atomic_file_write(path, "a=1\n", true));
    // The same inode shows the file was not replaced; a different one, after a2, shows it was.
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(atomic_file_write(path, "a=2\n", false));
    EXPECT_EQ(test::read_file(path), "a=2\n");
    EXPECT_NE(inode(), first);
}

// A write that would leave the file as it is is not made, also where writes
// are forced to the disk; but a file changed by another program since it
// was read is written again, and so is one written before without being
// forced to the disk when a forced write comes.
TEST_F(SaveFixture, AWriteOfTheSameBytesIsMadeOnlyWhenTheFileDiffers)
{
    const auto path = folder / "same.ini";
    const auto inode = [&] {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    atomic_file_set_durability(true);
    ASSERT_TRUE(atomic_file_write(path, "a=1\n", true));
    auto before = inode();
    ASSERT_TRUE(atomic_file_write(path, "a=1\n", true));
    EXPECT_EQ(inode(), before) << "the same bytes";

    test::write_file(path, "a=2\n");
    // The content on disk no longer matches what was last written, so the same bytes are written
    // again.
    ASSERT_TRUE(atomic_file_write(path, "a=1\n", true));
    EXPECT_EQ(test::read_file(path), "a=1\n") << "changed by another program";

    atomic_file_set_durability(false);
    ASSERT_TRUE(atomic_file_write(path, "a=3\n", true));
    atomic_file_set_durability(true);
    before = inode();
    ASSERT_TRUE(atomic_file_write(path, "a=3\n", true));
    // The earlier write was not forced to the disk, so a forced write of the same bytes still
    // replaces the file.
    EXPECT_NE(inode(), before) << "written before without being forced to the disk";
    before = inode();
    ASSERT_TRUE(atomic_file_write(path, "a=3\n", true));
    EXPECT_EQ(inode(), before) << "forced to the disk since";
}

TEST_F(SaveFixture, AFileOfTheWrongSizeOrMagicIsRefusedWithoutTouchingTheSnapshot)
{
    std::strcpy(state_snapshot.title, "kept");
    auto other = std::make_unique<GameState>();
    // The magic spans 12 bytes, its terminating zero included; the file has the right size but the
    // wrong magic.
    std::memcpy(other->magic, "R72_LOADCH4", 12);
    const std::string bytes(reinterpret_cast<const char*>(other.get()), sizeof(GameState));
    test::write_file(folder / "bad_magic.sav", bytes);
    test::write_file(folder / "short.sav", std::string("R72_LOADCH5\0", 12) + std::string(100, 'x'));
    test::write_file(folder / "long.sav", std::string("R72_LOADCH5\0", 12) + std::string(sizeof(GameState), 'x'));
    for (const char* name : {"bad_magic.sav", "short.sav", "long.sav", "missing.sav"}) {
        // Wrong magic, too short, too long and missing all give 1, with no box shown and the
        // snapshot kept.
        EXPECT_EQ(load_read(folder / name), 1) << name;
        EXPECT_STREQ(state_snapshot.title, "kept") << name;
    }
    EXPECT_TRUE(host.boxes().empty());
}

TEST_F(SaveFixture, ASavePointIsRefusedUnderTheLockAndInsideCallbacks)
{
    game_state.title[0] = 'a';
    // The first save point, allowed, takes the snapshot with 'a'; the ones refused below keep it.
    EXPECT_EQ(save_point(), 1);
    game_state.title[0] = 'b';
    save_flags().save_lock = 1;
    EXPECT_EQ(save_point(), 0);
    save_flags().save_lock = 0;
    interp.expression = 1;
    EXPECT_EQ(save_point(), 0);
    interp.expression = 0;
    EXPECT_EQ(state_snapshot.title[0], 'a');
}

TEST_F(SaveFixture, AutoSaveFollowsTheLockAndAsaveDisable)
{
    save_flags().save_lock = 1;
    // With the lock on, no quick-slot file is written.
    EXPECT_EQ(auto_save(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "R72SYS99.SAV"));
    save_flags().save_lock = 0;
    save_settings().asave_disable = 1;
    EXPECT_EQ(auto_save(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "R72SYS99.SAV"));
    save_settings().asave_disable = 0;
    EXPECT_EQ(auto_save(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "R72SYS99.SAV"));
}

TEST_F(SaveFixture, CommandsNeedThePermissionsAndUseQuickKey)
{
    struct Case {
        int command, save_permission, load_permission, use_quick_key;
        uint32_t wake;
    };
    const Case cases[] = {
        {40046, 1, 0, 0, 0x800000FF}, {40046, 0, 1, 1, 0},          {40045, 0, 1, 0, 0x800000FE},
        {40067, 1, 1, 0, 0},          {40067, 1, 1, 1, 0x800000FD}, {40068, 1, 1, 1, 0x800000FC},
        {40069, 1, 0, 0, 0x800000FB}, {40070, 0, 1, 0, 0x800000FA}, {40070, 1, 0, 1, 0},
    };
    // From the table: each accepted command gives its own wake value, each with the high bit set,
    // and a refused one gives 0; 40067 gives 0 with both permissions until use_quick_key is 1.
    for (const Case& c : cases) {
        save_flags() = SaveFlags{};
        save_flags().quick_save_permission = c.save_permission;
        save_flags().quick_load_permission = c.load_permission;
        save_settings().use_quick_key = c.use_quick_key;
        EXPECT_EQ(save_command(c.command), c.wake) << c.command;
    }
    save_settings().load_save = 0;
    save_flags().quick_save_permission = 1;
    // With load_save off, the command is refused even with the permission, and it is reported as
    // not enabled.
    EXPECT_EQ(save_command(40046), 0u);
    EXPECT_FALSE(save_command_enabled(40046));
}

TEST_F(SaveFixture, ThePermissionRuleWithdrawsTheSavePermissionUnderTheLock)
{
    // Without the lock, both quick permissions are granted.
    permissions_apply();
    EXPECT_EQ(save_flags().quick_save_permission, 1);
    EXPECT_EQ(save_flags().quick_load_permission, 1);
    save_flags().save_lock = 1;
    permissions_apply();
    EXPECT_EQ(save_flags().quick_save_permission, 0);
    EXPECT_EQ(save_flags().quick_load_permission, 1);
}

TEST_F(SaveFixture, NamedSaveProposalReplacesForbiddenCharacters)
{
    const std::string name = named_save_proposal("a/b:c");
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(':'), std::string::npos);
    // Each forbidden character is replaced by a 2-byte character, and the letters around it stay.
    EXPECT_TRUE(name.ends_with("a\x81\x5E" "b\x81\x46" "c")) << name;
}
