// The dispatcher over the code table: every statement code reaches a
// handler or its stand-in, and a stand-in reads exactly the operands the
// table gives, so that execution goes on with the next code.
#include <gtest/gtest.h>

#include "engine/code_table.h"
#include "engine/placeholders.h"
#include "engine/value_functions.h"
#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

// Fixture whose helpers write a minimal operand list for a table shape string, so each code can be
// followed by exactly the bytes its row promises.
class Dispatch : public EngineTest {
protected:
    // Operands of the given shape with small, well-formed values.
    void write_operands(ScriptAsm& a, std::string_view shape)
    {
        // Each character of the shape is one operand kind. The writer emits the smallest valid
        // instance of it, so a reader that takes exactly that shape leaves pc at the next code.
        for (char kind : shape) {
            switch (Operand(kind)) {
            case Operand::value: a.value(1); break;
            case Operand::string: a.text("x"); break;
            case Operand::integer:
            case Operand::target: a.literal(0); break;
            case Operand::byte: a.byte(1); break;
            case Operand::arguments: a.code(kArgument).value(5).code(kArgumentsEnd); break;
            case Operand::expression: a.num(1).end(); break;
            case Operand::message_control: a.byte(20).text("se").value(1); break;
            case Operand::values_to_999999: a.value(1).value(kValueListEnd); break;
            case Operand::values_to_9999:
            case Operand::values_to_9999_max12: a.value(1).value(kPairListEnd); break;
            case Operand::strings_to_systemofdown: a.text("a").text(kStringListEnd); break;
            case Operand::strings_to_none: a.text("a").text("b").text("w").text(kTagListEnd); break;
            // One pair (3, 4), the pair end mark, then one more value 0 that this shape reads
            // after the mark.
            case Operand::cell_pairs_to_9999: a.value(3).value(4).value(kPairListEnd).value(0); break;
            // The last pair is an empty string with the end mark as its value.
            case Operand::string_value_pairs_to_9999: a.text("a").value(1).text("").value(kPairListEnd); break;
            case Operand::selection_menu:
            case Operand::graphic_menu: write_menu(a, Operand(kind) == Operand::graphic_menu); break;
            }
        }
    }
    // The item list right after the position operand: one item, the end mark.
    void write_menu(ScriptAsm& a, bool graphic)
    {
        // The position operand is the current pc plus 4, i.e. four bytes past where it is written.
        a.literal(a.pc() + 4);
        const uint16_t item = graphic ? 0x0491 : 0x0481;
        a.code(item);
        // The item's operands follow its own table row, except the last one, which is written by
        // hand below as a placeholder for the next position.
        const std::string_view shape = find_statement(item)->shape;
        write_operands(a, shape.substr(0, shape.size() - 1));
        const size_t next = a.placeholder();
        a.assign("in_item", 1);
        a.patch(next, a.pc());
        a.code(graphic ? 0x0492 : 0x0482);
    }
};

TEST_F(Dispatch, EveryStatementCodeReadsItsOperandsAndExecutionGoesOn)
{
    // The comment names engine_reset (0x1001) as the reader of this file. $cb_init only returns.
    ScriptAsm init;  // for engine_reset (0x1001)
    init.function("$cb_init").code(0x0420);
    add_file("init", init);
    for (const CodeInfo& row : statement_codes()) {
        // Codes for which interpreter_statement is true are skipped, and so is 0x1104.
        if (interpreter_statement(row.code) || row.code == 0x1104)
            continue;
        SCOPED_TRACE(std::string(row.name));
        // Each row starts from cleared state with no recorded boxes, so the reports checked below
        // come from this row alone.
        game_state_clear();
        boxes->shown.clear();
        ScriptAsm a;
        a.code(row.code);
        // The menu item and end codes get no operands here; their layout is only written inside
        // write_menu.
        if (row.code != 0x0481 && row.code != 0x0482 && row.code != 0x0491 && row.code != 0x0492)
            write_operands(a, row.shape);
        a.assign("after", 7).code(0x0420);
        run_code(a);
        script_run_loop();
        EXPECT_EQ(var_get("after", 0), 7);
        EXPECT_EQ(var_get("in_item", 0), 0);
        for (const std::string& report : reports())
            EXPECT_EQ(report.find("命令コードが不明"), std::string::npos) << report;
        // A code with no handler must give exactly one report: the row's name, the not-available
        // text, then the code.
        if (!statement_handler(row.code)) {
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_EQ(reports()[0].rfind(std::string(row.name) + " : この機能はまだ使えません (0x", 0), 0u) << reports()[0];
        }
    }
}

TEST_F(Dispatch, EveryValueCodeReadsItsOperands)
{
    for (const CodeInfo& row : value_codes()) {
        // 0x1027 is skipped only when it has a real function, not a placeholder.
        if (row.code == 0x1027 && !value_function_is_placeholder(row.code))
            continue;  // waits for the mouse
        SCOPED_TRACE(std::string(row.name));
        boxes->shown.clear();
        ScriptAsm a;
        a.begin().value_call(row.code);
        write_operands(a, row.shape);
        // Multiplying by 0 and adding 9 makes the result 9 whatever the function returns. Only a
        // wrong operand count changes the value or leaves the reader short of the end.
        a.num(0).op(0x01C0).num(9).op(0x01C3).end();  // f * 0 + 9
        run_code(a);
        EXPECT_EQ(scr_get_value(), 9);
        EXPECT_TRUE(scr_at_end());
    }
}

TEST_F(Dispatch, HandlersAreSetPerRowAndTheStandInComesBack)
{
    static int seen = 0;
    // Setting a handler fails for 0x7777, which the last test shows is in no row, and also for
    // 0x04FF.
    EXPECT_FALSE(statement_handler_set(0x7777, [](uint16_t) {}));
    EXPECT_FALSE(statement_handler_set(0x04FF, [](uint16_t) {}));
    ASSERT_TRUE(statement_handler_set(0x1309, [](uint16_t code) { seen = code; }));
    ScriptAsm a;
    a.code(0x1309).code(0x0420);
    run_code(a);
    script_run_loop();
    EXPECT_EQ(seen, 0x1309);
    EXPECT_TRUE(reports().empty());

    statement_handler_set(0x1309, nullptr);
    run_code(a);
    script_run_loop();
    EXPECT_EQ(reports(), std::vector<std::string>{"se_stop : この機能はまだ使えません (0x1309, audio)"});
}

TEST_F(Dispatch, CodesAcceptedAndIgnoredSayNothing)
{
    ScriptAsm a;
    // These four codes run without any report, and execution reaches the assignment after them.
    for (uint16_t code : {0x130D, 0x1601, 0x1602, 0x200E})
        a.code(code);
    a.assign("after", 7).code(0x0420);
    run_code(a);
    script_run_loop();
    EXPECT_EQ(var_get("after", 0), 7);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Dispatch, ACodeInNoRowIsReportedAndTheBytesAfterItRun)
{
    ScriptAsm a;
    a.code(0x7777).assign("after", 1).code(0x0420);
    run_code(a);
    script_run_loop();
    EXPECT_EQ(var_get("after", 0), 1);
    // The unknown code gives a report, and then the bytes after it still run.
    EXPECT_EQ(reports(), std::vector<std::string>{"メイン[7777]命令コードが不明です。"});
}

}  // namespace
