// The language reference lists every code of the tables with its name and
// operands, exactly as the tables hold them, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/code_table.h"
#include "tests/support/run_program.h"

namespace r72 {
namespace {

// Turns a code's shape, one Operand per character, into the comma-separated words the reference
// uses; a character that matches no case gives "?", and an empty shape gives "—".
std::string operand_words(std::string_view shape)
{
    std::string out;
    for (char kind : shape) {
        const char* word = "?";
        switch (static_cast<Operand>(kind)) {
        case Operand::value: word = "value"; break;
        case Operand::string: word = "string"; break;
        case Operand::integer: word = "int"; break;
        case Operand::target: word = "target"; break;
        case Operand::byte: word = "byte"; break;
        case Operand::arguments: word = "arguments…"; break;
        case Operand::expression: word = "expression"; break;
        case Operand::message_control: word = "control, its operands"; break;
        case Operand::values_to_999999: word = "values… −999999"; break;
        case Operand::strings_to_systemofdown: word = "strings… \"SYSTEMOFDOWN\""; break;
        case Operand::strings_to_none: word = "strings… \"[!none!]\""; break;
        case Operand::cell_pairs_to_9999: word = "(cell, time)… (−9999, time)"; break;
        case Operand::string_value_pairs_to_9999: word = "(string, value)… (string, −9999)"; break;
        case Operand::values_to_9999: word = "values… −9999"; break;
        case Operand::values_to_9999_max12: word = "up to 12 values… −9999"; break;
        case Operand::selection_menu: word = "menu (see ifmenu)"; break;
        case Operand::graphic_menu: word = "menu (see gramenu)"; break;
        }
        out += (out.empty() ? "" : ", ") + std::string(word);
    }
    return out.empty() ? "—" : out;
}

std::string row_line(const CodeInfo& row)
{
    char code[8];
    // Four upper-case hex digits with leading zeros, so code 255 prints as 0x00FF.
    std::snprintf(code, sizeof code, "0x%04X", row.code);
    // One row exactly as the reference must write it: code, name in backticks, operand words.
    return "| " + std::string(code) + " | `" + std::string(row.name) + "` | " + operand_words(row.shape) + " |";
}

size_t count_rows(const std::string& section)
{
    size_t count = 0;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);)
        count += line.starts_with("| 0x");
    return count;
}

TEST(LanguageDoc, ReferenceTablesMatchTheCodeTables)
{
    const std::string doc = test::read_file(std::filesystem::path(R72_SOURCE_DIR) / "docs/script-language.md");
    const size_t statements_at = doc.find("## Statement codes");
    const size_t values_at = doc.find("## Value functions");
    ASSERT_NE(statements_at, std::string::npos);
    ASSERT_NE(values_at, std::string::npos);
    ASSERT_LT(statements_at, values_at);
    // The statement section runs up to the value heading, the value section to the end of the
    // document.
    const std::string statements = doc.substr(statements_at, values_at - statements_at);
    const std::string values = doc.substr(values_at);
    for (const CodeInfo& row : statement_codes())
        EXPECT_NE(statements.find(row_line(row) + "\n"), std::string::npos) << "missing or different: " << row_line(row);
    for (const CodeInfo& row : value_codes())
        EXPECT_NE(values.find(row_line(row) + "\n"), std::string::npos) << "missing or different: " << row_line(row);
    // With every table row found, equal counts mean a section holds no row beyond the table's.
    EXPECT_EQ(count_rows(statements), statement_codes().size());
    EXPECT_EQ(count_rows(values), value_codes().size());
}

}  // namespace
}  // namespace r72
