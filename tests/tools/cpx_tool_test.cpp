/*
 * Runs the tool's cpx subcommand as a separate process on files in a temporary folder and checks
 * exit codes, messages and output files. Packed containers are also inspected in memory with
 * cpx_detect and cpx_header, and each packed file is unpacked again and compared with the input.
 * In these cases exit code 0 means success, 1 a refused or damaged input, and 2 an unusable
 * option.
 */
#include <gtest/gtest.h>

#include <string>

#include "resource/cpx.h"
#include "tests/support/run_program.h"

using namespace r72::test;

namespace {

// Builds compressible text of exactly size bytes by repeating one line pattern with 50 distinct
// numbers, then cutting the last line short with resize.
std::string script_text(size_t size)
{
    std::string text;
    for (int n = 0; text.size() < size; ++n) text += "message \"line " + std::to_string(n % 50) + "\" pause\r\n";
    text.resize(size);
    return text;
}

ProgramResult cpx(const std::string& arguments)
{
    // Every call goes through the shell, so paths are passed through q.
    return run_program(shell_quote(tool_path()) + " cpx " + arguments);
}

std::string q(const std::filesystem::path& path)
{
    return shell_quote(path.string());
}

}  // namespace

TEST(CpxTool, PacksAndUnpacksEveryKind)
{
    TempFolder folder("cpx_tool_round_trip");
    const std::string text = script_text(20000);
    write_file(folder / "in.txt", text);
    const struct {
        const char* options;
        r72::CpxKind kind;
        bool stored;
    } cases[] = {
        {"--kind 32b", r72::cpx_32b, false},          {"--kind cx", r72::cpx_cx, false},
        {"--kind onepass", r72::cpx_one_pass, false}, {"--kind 32b --stored", r72::cpx_32b, true},
        {"--stored --kind cx", r72::cpx_cx, true},
    };
    for (const auto& c : cases) {
        const ProgramResult packed =
            cpx(std::string("pack ") + c.options + " " + q(folder / "in.txt") + " " + q(folder / "packed"));
        ASSERT_EQ(packed.exit_code, 0) << c.options << ": " << packed.output;
        const std::string container = read_file(folder / "packed");
        const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(container.data()), container.size());
        EXPECT_EQ(r72::cpx_detect(block), c.kind) << c.options;
        // Method 0 in the header marks a stored container, so the --stored runs must have it and
        // the others must not.
        EXPECT_EQ(r72::cpx_header(block).method == 0, c.stored) << c.options;
        if (!c.stored) {
            // Compressed output must be under half the input, which the repeated lines make
            // reachable.
            EXPECT_LT(container.size(), text.size() / 2) << c.options;
        }

        const ProgramResult unpacked = cpx("unpack " + q(folder / "packed") + " " + q(folder / "out.txt"));
        ASSERT_EQ(unpacked.exit_code, 0) << c.options << ": " << unpacked.output;
        EXPECT_EQ(read_file(folder / "out.txt"), text) << c.options;
    }
}

TEST(CpxTool, RefusesWhatDoesNotFit)
{
    TempFolder folder("cpx_tool_refusals");
    // 65536 bytes, one more than the cx kind accepts.
    write_file(folder / "big.txt", script_text(65536));
    write_file(folder / "plain.txt", "just text");

    const ProgramResult too_big = cpx("pack --kind cx " + q(folder / "big.txt") + " " + q(folder / "out"));
    EXPECT_EQ(too_big.exit_code, 1);
    EXPECT_NE(too_big.output.find("at most 65535 bytes"), std::string::npos) << too_big.output;
    // A refused pack must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    const ProgramResult not_container = cpx("unpack " + q(folder / "plain.txt") + " " + q(folder / "out"));
    EXPECT_EQ(not_container.exit_code, 1);
    EXPECT_NE(not_container.output.find("is not a compressed container"), std::string::npos) << not_container.output;

    // An unknown kind is a command-line error, exit code 2, not an input failure.
    EXPECT_EQ(cpx("pack --kind zip " + q(folder / "plain.txt") + " " + q(folder / "out")).exit_code, 2);
}

TEST(CpxTool, ReportsDamagedContainers)
{
    TempFolder folder("cpx_tool_damaged");
    // A CX chunk whose only token refers before the start of the output.
    write_file(folder / "bad.cx", std::string("CX\0\0\x08\0\x03\0\x01\xF0\xF0\x05\x05", 13));
    // Unpacking must reject the reference and fail with exit code 1 and a message.
    const ProgramResult result = cpx("unpack " + q(folder / "bad.cx") + " " + q(folder / "out"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("before the start"), std::string::npos) << result.output;
}
