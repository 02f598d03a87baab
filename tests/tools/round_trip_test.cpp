// Every sample script compiles, and compiling its disassembly gives the same
// bytes; together the samples use every code of the tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/code_table.h"
#include "tests/support/run_program.h"
#include "tools/script_compiler.h"
#include "tools/script_disassembler.h"

namespace r72::script {
namespace {

const std::filesystem::path kCorpus = std::filesystem::path(R72_SOURCE_DIR) / "tests/tools/corpus";

TEST(RoundTrip, CorpusCompilesToTheSameBytesAfterDisassembly)
{
    CodeUse use;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        if (entry.path().extension() != ".r72")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const ScriptFile first = compile_script(test::read_file(entry.path()));
        const std::string text = disassemble_script(first, &use);
        ScriptFile second;
        ASSERT_NO_THROW(second = compile_script(text)) << text;
        EXPECT_EQ(script_file_write(first), script_file_write(second)) << text;
        EXPECT_EQ(disassemble_script(second), text);
    }
    EXPECT_GE(files, 4);
    for (const CodeInfo& row : statement_codes())
        EXPECT_TRUE(use.statements.count(row.code)) << "no sample uses statement " << row.name;
    for (const CodeInfo& row : value_codes())
        EXPECT_TRUE(use.values.count(row.code)) << "no sample uses value function " << row.name;
}

TEST(RoundTrip, UndecodableBytesStayAsRawBytes)
{
    ScriptFile file;
    file.functions = {{"$main", 0}};
    file.code = {0x77, 0x77, 0x01, 0x02, 0x04, 0x20};
    const std::string text = disassemble_script(file);
    EXPECT_NE(text.find("#bytes(\"77770102\");\n    return;"), std::string::npos) << text;
    EXPECT_EQ(compile_script(text).code, file.code);
}

TEST(RoundTrip, NamesAndTextsThatNeedQuoting)
{
    EXPECT_EQ(name_text("plain_name"), "plain_name");
    EXPECT_EQ(name_text("if"), "`if`");
    EXPECT_EQ(name_text("rand"), "`rand`");
    EXPECT_EQ(name_text("two words"), "`two words`");
    EXPECT_EQ(name_text("9lives"), "`9lives`");
    EXPECT_EQ(quote_text("\x82\xA0\x01\"\\"), "\"あ\\x01\\\"\\\\\"");
    EXPECT_EQ(quote_text("\x81"), "\"\\x81\"");
}

}  // namespace
}  // namespace r72::script
