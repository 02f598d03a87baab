/*
 * Checks the expression evaluator end to end. ScriptAsm writes a bracketed operand stream,
 * run_code loads it as the current code, and scr_get_value reads one value back. Each test then
 * inspects the result, the variable store, the program counter and the message boxes the engine
 * showed. Operator arithmetic is also checked directly through apply_operator, without any byte
 * stream. boxes->shown is cleared between checks so that reports() starts from the next message.
 */
#include "engine/expression.h"

#include <climits>
#include <functional>

#include "engine/random.h"
#include "engine/code_table.h"
#include "engine/value_functions.h"
#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class Expression : public EngineTest {
protected:
    // Evaluates one value operand made by `build`.
    template <typename Build>
    int32_t eval(Build build)
    {
        ScriptAsm a;
        // begin and end bracket the operand. An empty pair, a stream with no end, or too many
        // pushes are each reported instead of being accepted.
        a.begin();
        build(a);
        a.end();
        run_code(a);
        return scr_get_value();
    }
};

// Calls apply_operator directly with fixed operands, and results wrap in 32 bits. For example,
// INT_MAX * 2 through 0x01C0 gives -2, and INT_MAX + 1 through 0x01C3 gives INT_MIN. Through
// 0x01C1, -7 and 2 give -3, which shows truncation toward zero. A right operand of 0 gives 0
// instead of trapping, and INT_MIN with -1 stays INT_MIN.
TEST(Operators, TableOfResults)
{
    struct Case {
        uint16_t code;
        int32_t left, right, result;
    } cases[] = {
        {0x01C0, 6, -7, -42},   {0x01C0, INT_MAX, 2, -2},  {0x01C1, -7, 2, -3},   {0x01C2, -7, 2, -1},
        {0x01C2, 7, -2, 1},     {0x01C3, INT_MAX, 1, INT_MIN}, {0x01C4, 5, 3, 2}, {0x01C5, -16, 2, -4},
        {0x01C5, 16, 34, 4},    {0x01C6, 1, 33, 2},        {0x01C7, -1, 0, 1},    {0x01C8, 2, 2, 1},
        {0x01C9, 2, 3, 0},      {0x01CA, 2, 3, 1},         {0x01CB, 1, 2, 0},     {0x01CC, 3, -2, 1},
        {0x01CD, 2, 0, 0},      {0x01CE, 0, -5, 1},        {0x01CF, 6, 3, 2},     {0x01D0, 6, 3, 7},
        {0x01D1, 6, 3, 6},      {0x01EF, 6, 3, 6},         {0x01C1, 5, 0, 0},     {0x01C2, 5, 0, 0},
        {0x01C1, INT_MIN, -1, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply_operator(c.code, c.left, c.right), c.result) << std::hex << c.code;
}

TEST_F(Expression, LeftIsTheEarlierOperand)
{
    // 5 is pushed first and so is the left operand, matching the table row {0x01C4, 5, 3, 2}.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.num(5).num(3).op(0x01C4); }), 2);
    // (2 + 3) * 4 with a nested level
    EXPECT_EQ(eval([](ScriptAsm& a) { a.begin().num(2).num(3).op(0x01C3).end().num(4).op(0x01C0); }), 20);
}

TEST_F(Expression, PostIncrementYieldsTheOldValue)
{
    // x lives in scope 0. 0x0240 yields 4 and leaves 5, then 0x0241 yields 5 and leaves 4, so both
    // operators yield the value from before their change.
    var_set("x", 4, 0);
    EXPECT_EQ(eval([](ScriptAsm& a) { a.var("x").op(0x0240); }), 4);
    EXPECT_EQ(var_get("x", 0), 5);
    EXPECT_EQ(eval([](ScriptAsm& a) { a.var("x").op(0x0241); }), 5);
    EXPECT_EQ(var_get("x", 0), 4);
}

TEST_F(Expression, AssignmentsStoreAndYieldTheNewValue)
{
    var_set("_n", 10, 0);
    EXPECT_EQ(eval([](ScriptAsm& a) { a.var("_n").num(3).op(0x0212); }), 7);
    EXPECT_EQ(var_get("_n", 0), 7);
    // The inner 0x0215 combines _n (now 7) with 2 into 1. 0x0210 then stores that 1 into y, so an
    // assignment's result can be the right operand of another.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.var("y").var("_n").num(2).op(0x0215).op(0x0210); }), 1);
    EXPECT_EQ(var_get("y", 0), 1);
}

TEST_F(Expression, AssigningToALiteralIsReportedAndStoresNothing)
{
    // With a literal on the left, 0x0210 still yields the right operand 2. The first global slot's
    // name stays empty, which shows no variable was created.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.num(1).num(2).op(0x0210); }), 2);
    EXPECT_EQ(reports(), std::vector<std::string>{"変数以外に代入しようとしました"});
    EXPECT_EQ(game_state.globals[0].name[0], '\0');
}

TEST_F(Expression, DivisionByZeroYieldsZeroWithAReport)
{
    var_set("d", 9, 0);
    EXPECT_EQ(eval([](ScriptAsm& a) { a.num(5).num(0).op(0x01C1); }), 0);
    // The compound form also stores its zero result back, so d ends at 0. Each of the two zero
    // divisors shows one box.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.var("d").num(0).op(0x0215); }), 0);
    EXPECT_EQ(var_get("d", 0), 0);
    EXPECT_EQ(boxes->shown.size(), 2u);
}

TEST_F(Expression, MalformedExpressionsAreReportedNotOverrun)
{
    // 33 pushes: the 33rd is dropped with a report; the expression goes on.
    EXPECT_EQ(eval([](ScriptAsm& a) {
                  for (int i = 0; i < 33; ++i)
                      a.num(i + 1);
              }),
              1);
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports()[0], "式のスタックが溢れました");
    boxes->shown.clear();
    // A binary operator with a single operand is reported, and the lone 4 survives as the result.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.num(4).op(0x01C3); }), 4);
    EXPECT_EQ(reports()[0], "演算子の項が足りません");
    boxes->shown.clear();
    // An empty bracket pair yields 0 and gives the bracket-stack report.
    EXPECT_EQ(eval([](ScriptAsm&) {}), 0);
    EXPECT_EQ(reports(), std::vector<std::string>{"カッコスタック変"});
    boxes->shown.clear();
    // An unknown code is reported with its hex value and skipped, so the 3 already pushed is the
    // result.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.num(3).op(0x0300); }), 3);
    EXPECT_EQ(reports(), std::vector<std::string>{"式評価[0300]命令コードが不明です。"});
}

TEST_F(Expression, TruncatedCodeIsReportedNotReadPast)
{
    ScriptAsm a;
    // No end() is written, and dropping the last byte cuts the literal short. The reader must stop
    // at current_code.size, yield 0 and name the loaded file.
    a.begin().num(1);
    a.bytes.pop_back();
    run_code(a);
    EXPECT_EQ(scr_get_value(), 0);
    EXPECT_EQ(+current_frame().pc, current_code.size);
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports()[0], "スクリプトファイル[t.hgo]のコードが途中で終わっています");
}

TEST_F(Expression, RandomGenerators)
{
    engine_random_seed(0);
    // With seed 0, asking with a range of 100 yields 0 and moves the state to 1. A range of 0
    // yields 0 with one report box.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.value_call(0x1011).value(100); }), 0);
    EXPECT_EQ(engine_random_state(), 1u);
    EXPECT_EQ(eval([](ScriptAsm& a) { a.value_call(0x1011).value(0); }), 0);
    EXPECT_EQ(boxes->shown.size(), 1u);
    engine_random_seed(1);
    // State 1 steps to 1 * 22695477 + 1, and the result is bits 16 to 30 of that new state.
    EXPECT_EQ(engine_random(), int32_t(((22695477u + 1u) >> 16) & 0x7FFF));
    library_random_seed(1);
    EXPECT_EQ(library_random(), 41);
}

TEST_F(Expression, ValueFunctionsTable)
{
    // Pins the count of entries in value_codes(), so adding or removing one means updating this
    // number.
    EXPECT_EQ(value_codes().size(), 73u);
    struct Case {
        const char* what;
        std::function<void(ScriptAsm&)> build;
        int32_t result;
    } cases[] = {
        {"int_tbl 1", [](ScriptAsm& a) { a.value_call(0x101A).value(1).value(10).value(20).value(-999999); }, 20},
        {"max", [](ScriptAsm& a) { a.value_call(0x1012).value(-3).value(-9); }, -3},
        {"min", [](ScriptAsm& a) { a.value_call(0x1013).value(-3).value(-9); }, -9},
        {"abs", [](ScriptAsm& a) { a.value_call(0x101C).value(-12); }, 12},
        {"rgb", [](ScriptAsm& a) { a.value_call(0x2001).value(0x101).value(2).value(3); }, 0x030201},
        {"palette", [](ScriptAsm& a) { a.value_call(0x2029).value(7); }, 0x1000007},
        {"sin 90", [](ScriptAsm& a) { a.value_call(0x1025).value(900); }, 10000},
        {"cos 60", [](ScriptAsm& a) { a.value_call(0x1026).value(600); }, 5000},
        {"to_int", [](ScriptAsm& a) { a.value_call(0x101B).text("  -42abc"); }, -42},
        {"compare", [](ScriptAsm& a) { a.value_call(0x101E).text("abc").text("abd"); }, -1},
        {"compare nocase", [](ScriptAsm& a) { a.value_call(0x1024).text("ABC").text("abc"); }, 0},
        {"length", [](ScriptAsm& a) { a.value_call(0x1010).begin().value_call(0x1014).text("four").end(); }, 4},
        {"length of 0", [](ScriptAsm& a) { a.value_call(0x1010).value(0); }, 0},
        {"then", [](ScriptAsm& a) { a.num(1).num(2).op(0x01C3); }, 3},
    };
    // Each case also checks that pc reached the end of the code, so a function that reads too few
    // or too many operands fails even when its value is right. Sample cases: the tables end at
    // -999999, and index 1 of {10, 20} picks 20. rgb keeps only the low byte of 0x101. sin and cos
    // take tenths of a degree and scale the result by 10000.
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.build), c.result) << c.what;
        EXPECT_EQ(+current_frame().pc, current_code.size) << c.what;
    }
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Expression, TableLookupsOutOfRange)
{
    EXPECT_EQ(eval([](ScriptAsm& a) { a.value_call(0x101A).value(2).value(10).value(20).value(-999999); }), 0);
    // Index 2 of a two-entry int table yields 0. Index 1 of a one-entry string table yields
    // string_handle_base. Each gives its own report.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.value_call(0x1015).value(1).text("a").text("SYSTEMOFDOWN"); }),
              string_handle_base);
    EXPECT_EQ(reports(), (std::vector<std::string>{"int_tbl : テーブル範囲外！", "str_tbl : テーブル範囲外！"}));
    // With two string entries, index 1 picks the second, so table indices start at 0.
    const int32_t second = eval([](ScriptAsm& a) { a.value_call(0x1015).value(1).text("a").text("b").text("SYSTEMOFDOWN"); });
    EXPECT_EQ(string_text(second), "b");
}

TEST_F(Expression, StringFunctions)
{
    // Results are string handles; string_text gives Shift JIS bytes, which are converted to UTF-8
    // for comparison.
    auto text_of = [&](std::function<void(ScriptAsm&)> build) { return sjis_to_utf8(string_text(eval(build))); };
    // 0x1017 gives full-width sign and digits, while 0x1016 gives plain ASCII.
    EXPECT_EQ(text_of([](ScriptAsm& a) { a.value_call(0x1017).value(-120); }), "－１２０");
    EXPECT_EQ(text_of([](ScriptAsm& a) { a.value_call(0x1016).value(-120); }), "-120");
    EXPECT_EQ(text_of([](ScriptAsm& a) { a.value_call(0x1019).text("ab").text("cd"); }), "abcd");
    const std::string mixed = utf8_to_sjis("あいxう");
    // Operands 1 and 2 select いx from あいxう, so positions count each double-byte character as one.
    // A start past the end gives an empty string.
    EXPECT_EQ(text_of([&](ScriptAsm& a) { a.value_call(0x101D).text(mixed).value(1).value(2); }), "いx");
    EXPECT_EQ(text_of([&](ScriptAsm& a) { a.value_call(0x101D).text(mixed).value(9).value(2); }), "");
}

TEST_F(Expression, PlaceholdersReadTheirOperandsAndSaySo)
{
    EXPECT_TRUE(value_function_is_placeholder(0x2006));
    // The total 5 shows the placeholder yielded 0 and consumed all three of its operands before 5
    // was pushed.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.value_call(0x2006).value(1).value(2).value(3).num(5).op(0x01C3); }), 5);
    EXPECT_EQ(reports(), std::vector<std::string>{"grp_point_get : この機能はまだ使えません (0x2006, graphics)"});
    boxes->shown.clear();
    // An undefined function code yields the code itself, shown in a single error-kind box.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.value_call(0x7777); }), 0x7777);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, BoxKind::error);
    EXPECT_EQ(boxes->shown[0].text, "未定義の内部関数");
}

TEST_F(Expression, ReportsAreSilentOutsideDebugMode)
{
    script_set_debug_mode(false);
    // With debug mode off, a zero divisor still yields 0, but no box appears.
    EXPECT_EQ(eval([](ScriptAsm& a) { a.num(5).num(0).op(0x01C1); }), 0);
    EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace
