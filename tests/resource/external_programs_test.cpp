/*
 * Tests the launching of external programs from the game folder. It covers mapping game-style
 * paths to host paths, running shell scripts in a named folder and waiting, folders taken from the
 * settings, and failure reports through message boxes. InFolder switches the current folder for a
 * test's lifetime. write_script makes small sh scripts that record where they ran and with what
 * arguments.
 */
#include "resource/external_programs.h"

#include <gtest/gtest.h>

#include "host/settings_store.h"
#include "tests/support/test_host.h"

using namespace r72;
using namespace r72::test;

namespace {

// Runs the test with the current folder in `folder`, as the engine runs in
// the game folder.
struct InFolder {
    // Saves the current folder and restores it in the destructor, so a test's folder change does
    // not carry into later tests.
    explicit InFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous); }
    std::filesystem::path previous;
};

void write_script(const std::filesystem::path& path, const std::string& body)
{
    write_file(path, "#!/bin/sh\n" + body);
    // owner_all replaces the permission bits, so the owner can execute the script.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

TEST(ExternalPrograms, GamePathsFindFilesInAnyLetterCase)
{
    TempFolder game("programs");
    write_file(game / "Manual" / "Index.HTM", "x");
    InFolder inside(game.path());
    // Backslashes become separators, a drive prefix is dropped, and each part matches an existing
    // entry in any letter case.
    EXPECT_EQ(program_host_path("MANUAL\\index.htm"), std::filesystem::path("Manual/Index.HTM"));
    EXPECT_EQ(program_host_path("C:\\manual\\INDEX.HTM"), std::filesystem::path("Manual/Index.HTM"));
    EXPECT_FALSE(std::filesystem::exists(program_host_path("manual\\missing.txt")));
}

TEST(ExternalPrograms, ACommandRunsInItsFolderWithOrWithoutTrailingSeparator)
{
    TestHost host;
    TempFolder game("programs");
    write_script(game / "Tools" / "setup.sh", "pwd > where.txt\necho \"$@\" > args.txt\n");
    InFolder inside(game.path());
    for (const char* folder : {"TOOLS", "tools\\"}) {
        std::filesystem::remove(game / "Tools" / "where.txt");
        // Returns 1 on success. "TOOLS" and "tools\\" both run the script inside Tools, as its pwd
        // output confirms.
        EXPECT_EQ(exec_program_in_wait(folder, "SETUP.SH"), 1) << folder;
        EXPECT_EQ(read_file(game / "Tools" / "where.txt"),
                  std::filesystem::canonical(game / "Tools").string() + "\n");
    }
    // A quoted program name is split from its arguments, which reach the script as "-a b".
    EXPECT_EQ(exec_program_in_wait("tools", "\"setup.sh\" -a b"), 1);
    EXPECT_EQ(read_file(game / "Tools" / "args.txt"), "-a b\n");
    EXPECT_TRUE(host.boxes().empty());
}

TEST(ExternalPrograms, TheDiscAndSaveFoldersComeFromTheSettings)
{
    TestHost host;
    TempFolder game("programs");
    write_script(game / "disc" / "run.sh", "touch ran\n");
    InFolder inside(game.path());
    // Without a CDROM setting the disc folder is "C:\\". A set value gains a trailing backslash
    // and resolves to the disc folder inside the game folder.
    EXPECT_EQ(program_disc_folder(), "C:\\");
    settings_set("CDROM", "C:\\disc");
    EXPECT_EQ(program_disc_folder(), "C:\\disc\\");
    EXPECT_EQ(exec_program_cd_in_wait("", "run.sh"), 1);
    EXPECT_TRUE(std::filesystem::exists(game / "disc" / "ran"));
    settings_set("SaveDir", (game / "disc").string() + "/");
    EXPECT_EQ(program_save_folder(), (game / "disc").string() + "/");
}

TEST(ExternalPrograms, WhatCannotBeStartedIsReported)
{
    TestHost host;
    TempFolder game("programs");
    InFolder inside(game.path());
    EXPECT_EQ(exec_program("missing.txt"), 0);
    EXPECT_EQ(exec_program_in("no_such_folder", "run.sh"), 0);
    EXPECT_EQ(exec_program_in("", "no_such_program"), 0);
    // Three failed starts each return 0, yet only two message boxes are expected.
    ASSERT_EQ(host.boxes().size(), 2u);
    for (const std::string& box : host.boxes())
        EXPECT_EQ(box, "message box: error \"r72\" "
                       "\"外部プログラムの起動に失敗しました。\\n製品CDを正しくセットし、もう一度実行して下さい\" -> ok");
}

TEST(ExternalPrograms, HeadlessRunsOpenNoDocuments)
{
    TestHost host;
    TempFolder game("programs");
    write_file(game / "readme.txt", "x");
    InFolder inside(game.path());
    // In headless runs, exec_program_wait on a document still returns 1 and opens nothing.
    // help_open with a name that lacks an extension does nothing.
    EXPECT_EQ(exec_program_wait("README.TXT"), 1);
    help_open("readme");  // no extension: nothing
    EXPECT_TRUE(host.boxes().empty());
}
