/*
 * Checks the statement and value code tables. Each table is a list of CodeInfo rows sorted by
 * code, with an index function that maps a code back to its row position or -1, and a shape string
 * of operand-kind letters for each row. Lookups by code and by name must return the same row, a
 * number may name different things in the two tables, and message controls have their own shape
 * lookup that returns null for controls it does not know.
 */
#include "engine/code_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace r72 {
namespace {

// Shared check for either table: rows[i] must sit at index_of(row.code) == i, so the index
// function and the row order agree.
void expect_well_formed(std::span<const CodeInfo> rows, int (*index_of)(uint16_t))
{
    std::set<std::string_view> names;
    uint16_t previous = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CodeInfo& row = rows[i];
        // With previous starting at 0, a row with code 0 fails, and strict growth rules out
        // duplicate codes as well as disorder.
        EXPECT_GT(row.code, previous) << row.name << ": rows are sorted by code, each code once";
        previous = row.code;
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " names two codes";
        EXPECT_EQ(index_of(row.code), static_cast<int>(i));
        for (char kind : row.shape)
            EXPECT_NE(std::string_view("vsitbLEMTSNPQUWFG").find(kind), std::string_view::npos)
                << row.name << " has operand kind " << kind;
    }
}

TEST(CodeTable, RowsAreSortedUniqueAndIndexed)
{
    expect_well_formed(statement_codes(), statement_index);
    expect_well_formed(value_codes(), value_index);
    // 0x0101 is a statement (expr_statement below) but no value, so each index misses codes of the
    // other table.
    EXPECT_EQ(statement_index(0x0000), -1);
    EXPECT_EQ(value_index(0x0101), -1);
}

TEST(CodeTable, SeventyThreeValueFunctions) { EXPECT_EQ(value_codes().size(), 73u); }

TEST(CodeTable, SameNumberMeansDifferentThingsAsStatementAndValue)
{
    for (uint16_t code : {0x110A, 0x1120, 0x160F, 0x1610}) {
        ASSERT_NE(find_statement(code), nullptr);
        ASSERT_NE(find_value(code), nullptr);
        EXPECT_NE(find_statement(code)->name, find_value(code)->name);
    }
}

TEST(CodeTable, ShapesOfControlFlowAndLists)
{
    struct Case {
        uint16_t code;
        std::string_view name, shape;
    };
    const Case cases[] = {
        {0x0101, "expr_statement", "E"}, {0x01E0, "param_bind", "is"},   {0x0410, "call", "sL"},
        {0x04E0, "switch", "t"},         {0x04E1, "case", "it"},          {0x04E2, "default", "t"},
        {0x1122, "file_call_function", "ssL"}, {0x1023, "array_set_list", "vT"}, {0x1120, "cg_mode", "S"},
        {0x1029, "text_tags_set", "N"},  {0x0480, "ifmenu", "F"},         {0x0490, "gramenu", "G"},
    };
    for (const auto& c : cases) {
        const CodeInfo* row = find_statement(c.code);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->name, c.name);
        EXPECT_EQ(row->shape, c.shape);
        // The lookup by name must return the very row the lookup by code found, not an equal copy.
        EXPECT_EQ(find_statement(c.name), row);
    }
    EXPECT_EQ(find_value("int_tbl")->shape, "vT");
    EXPECT_EQ(find_value("str_tbl")->shape, "vS");
}

TEST(CodeTable, MessageControlOperands)
{
    // An empty shape means a known control without operands; null means the control number is
    // unknown.
    EXPECT_STREQ(message_control_shape(16), "");
    EXPECT_STREQ(message_control_shape(20), "sv");
    EXPECT_STREQ(message_control_shape(27), "vvvv");
    EXPECT_EQ(message_control_shape(15), nullptr);
    EXPECT_EQ(message_control_shape(25), nullptr);
}

}  // namespace
}  // namespace r72
