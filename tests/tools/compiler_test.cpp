/*
 * Checks the script compiler's output byte for byte. code_of wraps a few statements in a function,
 * and the expected code is built from fixed byte lists and literal_bytes pieces joined by concat.
 * Where positions are computed, as in switch tables and loops, the tests walk the code with
 * CodeReader instead, and switch_lands follows the case chain. Other tests pin the line and column
 * of each compile error and the limit on expression stack depth.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/bytecode.h"
#include "engine/code_table.h"
#include "tools/script_compiler.h"

namespace r72::script {
namespace {

// Wraps body in a function named f, so the result also holds that function's closing code; this is
// why the expected lists all end with the same bytes.
std::vector<uint8_t> code_of(const std::string& body)
{
    return compile_script("function f() {\n" + body + "\n}\n").code;
}

// Copies the encoding of value into a vector so it can be joined with other byte lists; in the
// pinned cases below every literal takes four bytes.
std::vector<uint8_t> literal_bytes(int32_t value)
{
    const auto bytes = encode_literal(value);
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(Compiler, ExpressionItemsComeOutLeftOperandFirst)
{
    // The bytes of 5 come before those of 3, and the operator's bytes follow both, so operands
    // appear in reading order.
    EXPECT_EQ(code_of("5 - 3;"), concat({{0x01, 0x01, 0x01, 0x10}, literal_bytes(5), {0x01, 0x10}, literal_bytes(3),
                                          {0x01, 0xC4, 0x01, 0x02, 0x04, 0x20}}));
}

TEST(Compiler, PinnedLiteralBytesInTheCode)
{
    // Each case is a jump statement whose operand must appear as exactly these four bytes after
    // the statement code; streaming c.text names the failing literal.
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0", {0x01, 0x01, 0x01, 0x01}},   {"1", {0x03, 0x01, 0x01, 0x01}},   {"-1", {0x02, 0x01, 0x01, 0x01}},
        {"255", {0x01, 0x03, 0x01, 0x01}}, {"1000", {0xD8, 0x08, 0x01, 0x01}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code_of(std::string("jump(") + c.text + ");"), concat({{0x04, 0xFF}, c.bytes}))
            << c.text;
}

TEST(Compiler, PrecedenceAssignmentsAndIncrements)
{
    // a = b + c * d--  ->  a b c d -- * + =
    const auto code = code_of("a = b + c * d--;");
    // Each name appears as its bytes plus a zero terminator, and the operators follow the four
    // operands in the order of the comment above, with the decrement bound tightest.
    const std::vector<uint8_t> expected = {0x01, 0x01, 0x01, 0x20, 'a', 0,    0x01, 0x20, 'b',  0,    0x01, 0x20,
                                           'c',  0,    0x01, 0x20, 'd', 0,    0x02, 0x41, 0x01, 0xC0, 0x01, 0xC3,
                                           0x02, 0x10, 0x01, 0x02, 0x04, 0x20};
    EXPECT_EQ(code, expected);
}

// Runs the SWITCH chain as the interpreter does and returns the position
// where execution continues.
size_t switch_lands(const std::vector<uint8_t>& code, size_t table, int32_t value)
{
    // default_body stays empty until a default entry is seen. Every entry is visited before the
    // end code, so a later matching case still beats an earlier default.
    CodeReader reader(code, table);
    std::optional<size_t> default_body;
    for (;;) {
        const uint16_t entry = reader.code();
        if (entry == 0x04E1) {
            const int32_t case_value = reader.integer();
            const size_t next = static_cast<size_t>(reader.integer());
            // On a match, the position just past the case's two integers is where its body starts.
            if (case_value == value)
                return reader.position();
            // Otherwise follow the entry's link to the next entry.
            reader.seek(next);
        } else if (entry == 0x04E2) {
            const size_t next = static_cast<size_t>(reader.integer());
            // Records where the default body starts but keeps looking for a matching case.
            default_body = reader.position();
            reader.seek(next);
        } else {
            // Any other code must end the chain; with no default, execution goes on right after
            // it.
            EXPECT_EQ(entry, 0x04E3);
            return default_body.value_or(reader.position());
        }
    }
}

// The literal assigned by the statement "a = N;" at position.
int32_t assigned_at(const std::vector<uint8_t>& code, size_t position)
{
    // Reads the fixed shape of an assignment of a literal to a, failing the test on any
    // difference, and returns the literal; for the start of "a = 10;" it returns 10.
    CodeReader reader(code, position);
    EXPECT_EQ(reader.code(), 0x0101);
    EXPECT_EQ(reader.code(), 0x0120);
    EXPECT_EQ(reader.string(), "a");
    EXPECT_EQ(reader.code(), 0x0110);
    return reader.integer();
}

TEST(Compiler, SwitchWithDefaultInTheMiddle)
{
    const auto code = code_of("x;\nswitch (v) {\ncase 1: a = 10; break;\ndefault: a = 20;\ncase 2: a = 30;\n}\n");
    CodeReader reader(code, 0);
    // The comma expressions read and discard four items, the shape of an expression statement that
    // names one variable.
    reader.code(), reader.code(), reader.string(), reader.code();  // x;
    reader.code(), reader.code(), reader.string(), reader.code();  // v as the switch value
    ASSERT_EQ(reader.code(), 0x04E0);
    // The switch code carries the table's position, which must equal the position right after that
    // operand, so the table follows it directly.
    const size_t table = static_cast<size_t>(reader.integer());
    EXPECT_EQ(table, reader.position());
    EXPECT_EQ(assigned_at(code, switch_lands(code, table, 1)), 10);
    // Cases are chosen by value, not by where they stand, so 2 reaches its own body although the
    // default comes first.
    EXPECT_EQ(assigned_at(code, switch_lands(code, table, 2)), 30);  // after the default, still wins
    // 7 matches no case and lands on the default body.
    EXPECT_EQ(assigned_at(code, switch_lands(code, table, 7)), 20);
}

TEST(Compiler, IfElseAndWhileUseTheJumpCodes)
{
    const auto code = code_of("while (i < 3) { i++; }");
    CodeReader reader(code, 0);
    ASSERT_EQ(reader.code(), 0x0101);
    // Steps over the condition code by code until the code that closes it.
    while (reader.code() != 0x0102) {
    }
    // Condition, jump out when zero, body, jump back to the condition.
    EXPECT_EQ(reader.code(), 0x04FD);
    // Target of the jump out of the loop.
    const int32_t out = reader.integer();
    // Six bytes before that target is the backward jump: its two-byte code and four-byte integer
    // end exactly where the loop ends.
    reader.seek(static_cast<size_t>(out) - 6);
    EXPECT_EQ(reader.code(), 0x04FF);
    // The backward jump goes to position 0, where the condition starts, since the loop is all of
    // f's body.
    EXPECT_EQ(reader.integer(), 0);
    EXPECT_EQ(reader.code(), 0x0420);  // the function's own return, where the loop ends
}

TEST(Compiler, FunctionsBindParametersAndEndWithOneReturn)
{
    // $main ends in an explicit return that must not be doubled, which makes its code two bytes
    // long and g's entry 2.
    const ScriptFile file = compile_script("function $main() { return; }\nfunction g(_a, _b) { }\n");
    ASSERT_EQ(file.functions.size(), 2u);
    EXPECT_EQ(file.functions[1].name, "g");
    EXPECT_EQ(file.functions[1].entry, 2u);
    // After g's entry, each parameter is bound in order with the indices 0 and 1, and a single
    // return follows.
    const std::vector<uint8_t> tail(file.code.begin() + 2, file.code.end());
    EXPECT_EQ(tail, concat({{0x01, 0xE0}, literal_bytes(0), {'_', 'a', 0, 0x01, 0xE0}, literal_bytes(1),
                            {'_', 'b', 0, 0x04, 0x20}}));
}

TEST(Compiler, CallsArgumentListsAndValueFunctions)
{
    const auto code = code_of("g(1);\nx = rand(6);");
    // A statement call and a value-function call inside an assignment are checked in one body,
    // each with its literal argument encoded by literal_bytes.
    const auto expected = concat({{0x04, 0x10, 'g', 0, 0x01, 0xF0, 0x01, 0x01, 0x01, 0x10}, literal_bytes(1),
                                  {0x01, 0x02, 0x01, 0xF1},
                                  {0x01, 0x01, 0x01, 0x20, 'x', 0, 0x01, 0x30, 0, 0x10, 0x11, 0x01, 0x01, 0x01, 0x10},
                                  literal_bytes(6), {0x01, 0x02, 0x02, 0x10, 0x01, 0x02, 0x04, 0x20}});
    EXPECT_EQ(code, expected);
}

TEST(Compiler, ListsGetTheirMarkerOnce)
{
    const auto with = code_of("cg_mode(\"a\", \"SYSTEMOFDOWN\");");
    const auto without = code_of("cg_mode(\"a\");");
    // Writing the list's closing marker and leaving it out give the same bytes, so the compiler
    // adds the marker itself and never twice.
    EXPECT_EQ(with, without);
    const std::string text(without.begin(), without.end());
    // 15 bytes: "a", its zero, the twelve letters of the marker and their zero, so the marker is
    // present in its terminated form.
    EXPECT_NE(text.find(std::string("a\0SYSTEMOFDOWN\0", 15)), std::string::npos);
    // The same holds for the other list kinds: a written-out -999999, -9999 or "" with -9999
    // ending is dropped and added back once.
    EXPECT_EQ(code_of("array_set_list(h, 1, -999999);"), code_of("array_set_list(h, 1);"));
    EXPECT_EQ(code_of("music_table(\"a\", 1, \"\", -9999);"), code_of("music_table(\"a\", 1);"));
    EXPECT_EQ(code_of("sprite_animate_define(1, 0, 5, -9999, 0);"), code_of("sprite_animate_define(1, 0, 5);"));
}

TEST(Compiler, StringsAreShiftJisAndVariableStringsUseTheMarker)
{
    // The literal is stored as its two Shift JIS bytes 0x82 0xA0 with a zero terminator; *msg
    // passes the string held in a variable.
    const auto code = code_of("\"あ\";\nmessage_box(*msg);");
    const std::vector<uint8_t> expected = {0x03, 0x01, 0x82, 0xA0, 0, 0x10, 0x06, 0x01, 0x20, 'm', 's', 'g', 0, 0x04, 0x20};
    EXPECT_EQ(code, expected);
}

TEST(Compiler, LiteralsBeyondFourBytesBecomeASum)
{
    const auto code = code_of("2000000000;");
    // A value too large for one literal is split into kLiteralMax plus the remainder, 2000000000 -
    // kLiteralMax here, and the two are added.
    const auto expected = concat({{0x01, 0x01, 0x01, 0x10}, literal_bytes(kLiteralMax), {0x01, 0x10},
                                  literal_bytes(2000000000 - kLiteralMax), {0x01, 0xC3, 0x01, 0x02, 0x04, 0x20}});
    EXPECT_EQ(code, expected);
}

TEST(Compiler, ErrorsNameLineAndColumn)
{
    // Lines and columns count from 1: in "  x = ;" the ';' is the seventh character, so column 7.
    const struct {
        const char* source;
        int line, column;
        const char* message;
    } cases[] = {
        {"function f() {\n  x = ;\n}", 2, 7, "expected a value"},
        {"function f() {\n  goto nowhere;\n}", 2, 8, "label 'nowhere' is not defined"},
        {"function f() {\n  page_create(1, 2);\n}", 2, 19, "expected ','"},
        {"function f() {\n  \"open", 2, 3, "string is not closed"},
        {"function f() {}\nfunction f() {}", 2, 10, "defined twice"},
        {"function f() {\n  cg_mode(\"SYSTEMOFDOWN\", \"b\");\n}", 2, 27, "nothing may follow"},
        {"function f() {\n  x = clock;\n}", 2, 7, "is a value function"},
        {"function f() {\n  jump(2000000000);\n}", 2, 8, "out of range"},
        {"function f() {\n  break;\n}", 2, 3, "outside a loop"},
        {"function f() {\n  abcdefghijabcdefghijabcdefgh = 1;\n}", 2, 3, "longer than 27 bytes"},
        {"function f() {\n  switch (x) { y; }\n}", 2, 16, "before the first case"},
        {"#function_table(f, g);\nfunction f() {}", 1, 20, "'g', which is not defined"},
        {"#function_table(f, f);\nfunction f() {}", 1, 20, "'f' twice"},
        {"#function_table(f);\nfunction f() {}\nfunction g() {}", 1, 2, "leaves out function 'g'"},
        {"#function_table(f);\n#function_table(f);\nfunction f() {}", 2, 2, "given twice"},
        {"#page_create(1, 2, 3);\nfunction f() {}", 1, 2, "bytes or function_table"},
        {"function f() {\n  #function_table(f);\n}", 2, 4, "'#' must be followed by"},
    };
    // Each source must throw CompileError; reaching ADD_FAILURE means it compiled.
    for (const auto& c : cases) {
        try {
            compile_script(c.source);
            ADD_FAILURE() << c.source;
        } catch (const CompileError& error) {
            EXPECT_EQ(error.position().line, c.line) << c.source;
            EXPECT_EQ(error.position().column, c.column) << c.source;
            // Only a fragment of the message is required, so the wording around it may change.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(Compiler, ExpressionStackStaysWithinThirtyTwoEntries)
{
    // "x = 0" alone takes two stack entries and each of the 30 wrappings adds one, giving 32, the
    // most that still compiles.
    std::string deep = "x = 0";
    for (int i = 0; i < 30; ++i)  // 2 entries for the assignment, one more per "1 +"
        deep = "1 + (" + deep + ")";
    EXPECT_NO_THROW(code_of(deep + ";"));
    // One more wrapping needs a 33rd entry and must fail.
    EXPECT_THROW(code_of("1 + (" + deep + ");"), CompileError);
}

}  // namespace
}  // namespace r72::script
