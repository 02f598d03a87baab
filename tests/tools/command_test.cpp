/*
 * Runs the command-line tool as a child process on files in temporary folders. Compiling,
 * disassembling and compiling again must give identical bytes, both through files and through a
 * pipe with "-" as input. Packed output must differ from the plain file, yet unpack to it and
 * disassemble the same way. Compile and disassembly errors exit with 1, and a compile error gives
 * a located message and leaves no output behind; the unknown pack kind "cx" exits with 2.
 */
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace r72::test {
namespace {

TEST(ToolCommands, CompileThenDisasmThenCompileAgain)
{
    TempFolder folder("compile_command");
    write_file(folder / "a.r72", "function $main() {\n    \"hello\";\n    x = 5 - 3;\n}\n");
    // Without -o the output goes beside the source as a.hgo, which the next assertion checks.
    auto result = run_program(shell_quote(tool_path()) + " compile " + shell_quote((folder / "a.r72").string()));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    ASSERT_TRUE(std::filesystem::exists(folder / "a.hgo"));
    result = run_program(shell_quote(tool_path()) + " disasm " + shell_quote((folder / "a.hgo").string()) + " -o " +
                         shell_quote((folder / "b.r72").string()));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    result = run_program(shell_quote(tool_path()) + " compile " + shell_quote((folder / "b.r72").string()) + " -o " +
                         shell_quote((folder / "b.hgo").string()));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    // Identical bytes show that the disassembly holds everything the compiler needs to rebuild the
    // file.
    EXPECT_EQ(read_file(folder / "a.hgo"), read_file(folder / "b.hgo"));
}

TEST(ToolCommands, DisasmPipedIntoCompileGivesBackTheBytes)
{
    TempFolder folder("compile_pipe");
    write_file(folder / "a.r72", "function $main() {\n    click_wait;\n    exit;\n}\nfunction next() {\n    file_jump(\"a\");\n}\n");
    const std::string tool = shell_quote(tool_path());
    ASSERT_EQ(run_program(tool + " compile " + shell_quote((folder / "a.r72").string())).exit_code, 0);
    const auto result = run_program(tool + " disasm " + shell_quote((folder / "a.hgo").string()) + " | " + tool +
                                    " compile - > " + shell_quote((folder / "b.hgo").string()));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read_file(folder / "a.hgo"), read_file(folder / "b.hgo"));
}

TEST(ToolCommands, PackedOutputUnpacksToTheSameFileAndDisassembles)
{
    TempFolder folder("compile_pack");
    write_file(folder / "a.r72", "function $main() {\n    \"hello\";\n    \"hello\";\n    x = 5 - 3;\n}\n");
    const std::string tool = shell_quote(tool_path()) + " ";
    const std::string source = shell_quote((folder / "a.r72").string());
    ASSERT_EQ(run_program(tool + "compile " + source).exit_code, 0);
    for (const char* kind : {"32b", "onepass"}) {
        const auto packed = folder / (std::string(kind) + ".hgo");
        auto result = run_program(tool + "compile " + source + " --pack " + kind + " -o " + shell_quote(packed.string()));
        ASSERT_EQ(result.exit_code, 0) << result.output;
        // Each pack kind must change the bytes, or the unpack check below would prove nothing.
        EXPECT_NE(read_file(packed), read_file(folder / "a.hgo")) << kind;
        result = run_program(tool + "cpx unpack " + shell_quote(packed.string()) + " " +
                             shell_quote((folder / "unpacked.hgo").string()));
        ASSERT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(read_file(folder / "unpacked.hgo"), read_file(folder / "a.hgo")) << kind;
        const auto plain = run_program(tool + "disasm " + shell_quote((folder / "a.hgo").string()));
        // The packed file is given to disasm directly and must print the same listing as the plain
        // file.
        const auto from_packed = run_program(tool + "disasm " + shell_quote(packed.string()));
        EXPECT_EQ(from_packed.exit_code, 0) << from_packed.output;
        EXPECT_EQ(from_packed.output, plain.output) << kind;
    }
    // An unsupported pack kind exits with 2, which sets it apart from the 1 of a compile error.
    EXPECT_EQ(run_program(tool + "compile " + source + " --pack cx").exit_code, 2);
}

TEST(ToolCommands, CompileErrorNamesFileLineColumnAndLeavesNothing)
{
    TempFolder folder("compile_error");
    write_file(folder / "bad.r72", "function $main() {\n    x = (1 + ;\n}\n");
    const auto result = run_program(shell_quote(tool_path()) + " compile " + shell_quote((folder / "bad.r72").string()));
    EXPECT_EQ(result.exit_code, 1);
    // Column 14 of "    x = (1 + ;" is the semicolon, counting the four leading spaces from column
    // 1.
    EXPECT_NE(result.output.find("bad.r72:2:14: error:"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.hgo"));
    // Neither the output nor its .tmp file may remain after a failed compile.
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.hgo.tmp"));
}

TEST(ToolCommands, DisasmRefusesAMalformedFile)
{
    TempFolder folder("disasm_error");
    // Seven bytes that the tool must refuse with a "do not fit" message.
    write_file(folder / "bad.hgo", std::string("\x05\0\0\0abc", 7));
    const auto result = run_program(shell_quote(tool_path()) + " disasm " + shell_quote((folder / "bad.hgo").string()));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("do not fit"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace r72::test
