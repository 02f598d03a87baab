/*
 * Runs the tool's pak subcommand on archives built in each of four layouts from the loose files of
 * a Fixture, and checks listing, lookup by name, extraction, and the errors for names a layout
 * cannot hold and for a damaged directory. The listing is read as name, offset and size per line,
 * and the sizes are checked against the bytes the Fixture wrote.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/run_program.h"

using namespace r72::test;

namespace {

ProgramResult pak(const std::string& arguments)
{
    return run_program(shell_quote(tool_path()) + " pak " + arguments);
}

std::string q(const std::filesystem::path& path)
{
    return shell_quote(path.string());
}

// The members of the fixture archives, written as loose files.
struct Fixture {
    // Writes the four files under an "in" subfolder with sizes 15, 300, 12 and 14 bytes; one name
    // has no extension and one is not ASCII.
    explicit Fixture(const std::string& name) : folder(name)
    {
        write_file(folder / "in" / "start.hgo", "compiled script");
        write_file(folder / "in" / "bg01.ed8", std::string(300, 'p'));
        write_file(folder / "in" / "readme", "no extension");
        write_file(folder / "in" / "表示.txt", "shift-jis name");
    }
    std::string inputs() const
    {
        std::string list;
        // Each path is quoted and preceded by a space, in the order the files were written.
        for (const char* name : {"start.hgo", "bg01.ed8", "readme", "表示.txt"}) list += " " + q(folder / "in" / name);
        return list;
    }
    TempFolder folder;
};

}  // namespace

TEST(PakTool, EveryLayoutListsCatsAndExtracts)
{
    Fixture fixture("pak_tool_layouts");
    const auto& folder = fixture.folder;
    for (const char* layout : {"83", "keyed", "ac", "ad"}) {
        SCOPED_TRACE(layout);
        const auto archive = folder / (std::string(layout) + ".pak");
        const ProgramResult created =
            pak(std::string("create --layout ") + layout + " " + q(archive) + fixture.inputs());
        ASSERT_EQ(created.exit_code, 0) << created.output;

        const ProgramResult listed = pak("list " + q(archive));
        ASSERT_EQ(listed.exit_code, 0) << listed.output;
        std::istringstream lines(listed.output);
        std::string name;
        uint64_t offset = 0, size = 0, total = 0;
        int count = 0;
        // Reads triples until the stream fails; offset and size then keep the values of the last
        // line.
        while (lines >> name >> offset >> size) {
            total += size;
            ++count;
        }
        EXPECT_EQ(count, 4);
        // 15 + 300 + 12 + 14 = 341, the sizes of the four fixture files.
        EXPECT_EQ(total, 15u + 300 + 12 + 14);
        // The last listed member is taken to be the one stored last.
        EXPECT_EQ(offset + size, std::filesystem::file_size(archive)) << "the last member ends the file";

        // The engine's lookup: any case, any directory part.
        const ProgramResult cat = pak("cat " + q(archive) + " 'data\\START.hgo'");
        EXPECT_EQ(cat.exit_code, 0);
        EXPECT_EQ(cat.output, "compiled script");
        EXPECT_EQ(pak("cat " + q(archive) + " 表示.TXT").output, "shift-jis name");
        EXPECT_EQ(pak("cat " + q(archive) + " README").output, "no extension");

        const ProgramResult missing = pak("cat " + q(archive) + " nothing.hgo");
        EXPECT_EQ(missing.exit_code, 1);
        EXPECT_NE(missing.output.find("not in"), std::string::npos) << missing.output;

        const auto out = folder / (std::string("out_") + layout);
        ASSERT_EQ(pak("extract " + q(archive) + " " + q(out)).exit_code, 0);
        size_t extracted = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            extracted += std::filesystem::file_size(entry.path());
        // Extraction must write every member's full bytes.
        EXPECT_EQ(extracted, total);
        if (std::string(layout) == "ac") {
            // Only the ac layout is checked for the original non-ASCII name after extraction.
            EXPECT_EQ(read_file(out / "表示.txt"), "shift-jis name");
        }
        if (std::string(layout) == "83") {
            // The 83 layout gives back an upper-case name.
            EXPECT_EQ(read_file(out / "BG01.ED8"), std::string(300, 'p'));
        }
    }
}

TEST(PakTool, RefusesNamesTheLayoutCannotHold)
{
    TempFolder folder("pak_tool_refusals");
    write_file(folder / "ninechars.txt", "x");
    write_file(folder / "A.B", "one");
    write_file(folder / "X.@", "two");
    // ninechars has nine characters before the dot, one more than an 8.3 name allows; A.B and X.@
    // differ but are expected to collide in the keyed layout.
    const struct {
        const char* layout;
        std::string files;
        const char* message;
    } cases[] = {
        {"83", q(folder / "ninechars.txt"), "does not fit an 8.3 name"},
        {"keyed", q(folder / "A.B") + " " + q(folder / "X.@"), "have the same key"},
    };
    for (const auto& c : cases) {
        const ProgramResult result =
            pak(std::string("create --layout ") + c.layout + " " + q(folder / "o.pak") + " " + c.files);
        EXPECT_EQ(result.exit_code, 1) << c.layout;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    // The ac layout accepts the same long name.
    EXPECT_EQ(pak("create --layout ac " + q(folder / "o.pak") + " " + q(folder / "ninechars.txt")).exit_code, 0);
}

TEST(PakTool, ADamagedArchiveIsAClearError)
{
    TempFolder folder("pak_tool_damaged");
    // A 16-byte archive whose directory cannot fit in it; both list and extract must name the file
    // in the message and exit with code 1.
    write_file(folder / "bad.pak", std::string("AC\0\0\0\0\0\0\0\0\0\0\x40\x00\0\0", 16));
    for (const std::string command : {"list", "extract"}) {
        const ProgramResult result =
            pak(command + " " + q(folder / "bad.pak") + (command == "extract" ? " " + q(folder / "x") : ""));
        EXPECT_EQ(result.exit_code, 1) << command;
        EXPECT_NE(result.output.find("bad.pak: the directory of 64 entries does not fit"), std::string::npos)
            << result.output;
    }
}
