// Every sample script compiles, and compiling its disassembly gives the same
// bytes; together the samples use every code of the tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/bytecode.h"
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

// Hand-built files whose functions end without a return of their own: the
// disassembly compiles back to the same bytes, and only a body that
// control can run off is marked.
TEST(RoundTrip, FunctionsWithoutAClosingReturnKeepTheirBytes)
{
    struct Ending {
        const char* name;
        void (*write)(CodeWriter& out);
        bool marked;  // the disassembly says control runs on
    };
    const Ending endings[] = {
        {"exit", [](CodeWriter& out) { out.code(0x1104); }, false},
        {"return_to_title", [](CodeWriter& out) { out.code(0x1106); }, false},
        {"file_jump", [](CodeWriter& out) { out.code(0x1101); out.string("next"); out.code(kArgumentsEnd); }, false},
        {"jump back", [](CodeWriter& out) { out.code(0x04FF); out.integer(0); }, false},
        {"jump elsewhere", [](CodeWriter& out) { out.code(0x04FF); out.integer(12345); }, false},
        {"undecodable bytes", [](CodeWriter& out) { out.code(0x7777); }, false},
        {"a statement that runs on", [](CodeWriter& out) { out.code(0x1302); }, true},
        {"an empty body", [](CodeWriter&) {}, true},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // The ending closes $main, a function that holds nothing else and
        // the last function of the file.
        CodeWriter out;
        out.code(0x1302);
        ending.write(out);
        const uint32_t second = uint32_t(out.size());
        ending.write(out);
        const uint32_t third = uint32_t(out.size());
        out.code(0x1302);
        ending.write(out);
        ScriptFile file;
        file.functions = {{"$main", 0}, {"alone", second}, {"last", third}};
        file.code = out.data();

        const std::string text = disassemble_script(file);
        ScriptFile again;
        ASSERT_NO_THROW(again = compile_script(text)) << text;
        EXPECT_EQ(script_file_write(again), script_file_write(file)) << text;
        EXPECT_EQ(text.find("control runs on") != std::string::npos, ending.marked) << text;
    }
}

// Hand-built files that the functions alone would not give back: bytes
// before the first function, a function table in another order than the
// code, or both.
TEST(RoundTrip, LeadingBytesAndTheTableOrderKeepTheirBytes)
{
    // Three functions of one statement each, at 0, 4 and 8 past the lead.
    const auto code_after = [](std::vector<uint8_t> lead) {
        for (int i = 0; i < 3; ++i)
            lead.insert(lead.end(), {0x13, 0x02, 0x04, 0x20});
        return lead;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> lead;
        std::vector<ScriptFunction> table;  // entries counted after the lead
        const char* expected;               // a piece of the disassembly
    };
    const Case cases[] = {
        {"bytes before the first function", {0x77, 0x00, 0x01}, {{"$main", 0}, {"b", 4}, {"c", 8}}, "#bytes(\"770001\");\n\nfunction $main"},
        {"a lead that decodes as code", {0x04, 0x20}, {{"$main", 0}, {"b", 4}, {"c", 8}}, "#bytes(\"0420\");"},
        {"table in reverse", {}, {{"c", 8}, {"b", 4}, {"$main", 0}}, "#function_table(c, b, $main);\n\nfunction $main"},
        {"both, names that need quoting", {0x01}, {{"if", 4}, {"$main", 0}, {"two words", 8}},
         "#function_table(`if`, $main, `two words`);\n#bytes(\"01\");"},
        {"two names for one entry", {}, {{"c", 8}, {"b", 0}, {"$main", 0}}, "#function_table(c, b, $main);"},
        {"no functions at all", {0x12, 0x34}, {}, "#bytes(\"12341302042013020420"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptFile file;
        file.code = code_after(c.lead);
        for (ScriptFunction function : c.table) {
            function.entry += uint32_t(c.lead.size());
            file.functions.push_back(function);
        }
        const std::string text = disassemble_script(file);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        ScriptFile again;
        ASSERT_NO_THROW(again = compile_script(text)) << text;
        EXPECT_EQ(script_file_write(again), script_file_write(file)) << text;
        EXPECT_EQ(disassemble_script(again), text);
    }
}

// Written by hand, a function that ends in a statement that never returns
// gets no return added; one that control can run off gets one.
TEST(RoundTrip, TheCompilerAddsAReturnOnlyWhereControlRunsOff)
{
    const auto size_of = [](const std::string& body) {
        return compile_script("function $main() {\n" + body + "\n}\n").code.size();
    };
    EXPECT_EQ(size_of("exit;"), 2u);
    EXPECT_EQ(size_of("return_to_title;"), 2u);
    EXPECT_EQ(size_of("top: goto top;"), 6u);
    EXPECT_EQ(size_of("click_wait;"), 4u);
    EXPECT_EQ(size_of("if (x) { exit; }"), size_of("if (x) { click_wait; }"));  // the return after the if stays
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
