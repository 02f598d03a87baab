// Small games written in the script language, compiled with r72tool and run
// by the engine binary: the whole path from source to the dumped state,
// the message-box log, the trace and the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

// Array handles are at least this value. Subtracting it gives the block index that block_tag
// reads.
constexpr int32_t handle_base = 0x7FFF0000;

// init with an empty $main and $cb_init, as every game needs.
constexpr const char* kInit = R"(
function $main() { return; }
function $cb_init() { return; }
)";

// Runs a game whose start file is `start`; its $main should end with exit.
GameRun play(const std::string& name, const std::string& start, const std::string& options = "")
{
    // Every game gets the same init file, and the start file holds the script under test.
    ScriptGame g(name);
    g.script("init", kInit).script("start", start);
    return g.run(options);
}

bool contains(const std::vector<std::string>& lines, std::string_view text)
{
    // Matches substrings, so a line only has to contain the text.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
}

TEST(ScriptLanguage, LiteralsOperatorOrderSignedDivisionAndPostIncrement)
{
    const GameRun run = play("lang_expr", R"(
function $main() {
    thousand = 1000;  minus1 = -1;  b255 = 255;  minus2 = -2;
    top = 1073741823;  bottom = -1073741824;  pattern = 0xFFAF5CA6;
    sub = 5 - 3;                  // left is the earlier operand
    order = 2 + 3 * 4 - 6 / 2;    // 11
    shifts = (1 << 33) + (-16 >> 2);
    quotient = -7 / 2;  rest = -7 % 2;  rest2 = 7 % -2;
    x = 4;  old = x++;  y = 9;  y--;
    both = (x == 5) && (old == 4);
    compound = 10;  compound -= 3;  compound *= 4;  compound |= 1;
    exit;
}
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // Worked values: order = 2 + 12 - 3 = 11. For shifts, 1 << 33 is expected to give 2 and -16 >>
    // 2 to give -4, so the sum is -2. Division truncates toward zero (-7 / 2 = -3), and a
    // remainder takes the sign of the dividend (-7 % 2 = -1, 7 % -2 = 1). compound goes 10 → 7 →
    // 28 → 29. The post-increment stores 4 in old and leaves x at 5.
    const std::pair<const char*, int32_t> expected[] = {
        {"thousand", 1000}, {"minus1", -1},   {"b255", 255},     {"minus2", -2},  {"top", 1073741823},
        {"bottom", -1073741824}, {"pattern", int32_t(0xFFAF5CA6)}, {"sub", 2},   {"order", 11},
        {"shifts", 2 - 4},  {"quotient", -3}, {"rest", -1},      {"rest2", 1},    {"x", 5},
        {"old", 4},         {"y", 8},         {"both", 1},       {"compound", 29},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(run.global(name), value) << name;
}

TEST(ScriptLanguage, DivisionByZeroGivesZeroWithAReportAndGoesOn)
{
    const GameRun run = play("lang_div0", R"(
function $main() { z = 7; z = 5 / 0; w = 5 % 0; after = 1; exit; }
)", "--debug");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // z becomes 0 rather than keeping its earlier 7, and after = 1 shows that the script went on.
    EXPECT_EQ(run.global("z"), 0);
    EXPECT_EQ(run.global("after"), 1);
    const auto boxes = run.boxes();
    // With --debug on, two boxes are expected for the two statements with a zero divisor.
    ASSERT_EQ(boxes.size(), 2u) << run.output;
    EXPECT_TRUE(contains(boxes, "０で割ろうとしました"));
}

TEST(ScriptLanguage, SwitchWithAndWithoutDefault)
{
    const GameRun run = play("lang_switch", R"(
function classify(_v) {
    switch (_v) {
    case 1: r = 10; break;
    default: r = 99; break;
    case 7: r = 70; break;     // after the default, and still wins
    }
    return r;
}
function $main() {
    one = classify(1);  seven = classify(7);  other = classify(3);
    n = 5;
    switch (n) { case 1: n = 100; break; case 2: n = 200; }
    after = n + 1;
    fall = 0;
    switch (2) { case 2: fall += 1; case 3: fall += 10; break; case 4: fall += 100; }
    exit;
}
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // A case written after the default still matches: classify(7) gives 70, and only 3 falls to
    // the default.
    EXPECT_EQ(run.global("one"), 10);
    EXPECT_EQ(run.global("seven"), 70);
    EXPECT_EQ(run.global("other"), 99);
    // With no matching case and no default, n stays 5, so after is 6.
    EXPECT_EQ(run.global("after"), 6);
    // Case 2 adds 1, falls through into case 3 which adds 10, and the break stops there: 11.
    EXPECT_EQ(run.global("fall"), 11);
}

// A function of about `bytes` bytes of code that never runs.
std::string padding_function(const std::string& name, size_t bytes)
{
    std::string source = "function " + name + "() {\n";
    // Each statement is counted as about 20 bytes of code, so 300000 bytes gives 15000 statements.
    for (size_t n = 0; n < bytes / 20; ++n)
        source += "    pad = 12345678;\n";
    return source + "}\n";
}

TEST(ScriptLanguage, ACallIntoAResidentLibraryReturnsToItsEvictedCaller)
{
    ScriptGame g("lang_resident");
    g.script("init", kInit);
    g.script("lib", R"(
function $main() { loaded = 1; return; }
function work(_n) {
    file_call("big1");
    file_call("big2");
    return _n * 2;
}
)");
    // Two files of 300 KB: the second cannot join the first and the caller
    // in the 512 KiB budget, so the oldest (the caller) goes first.
    g.script("big1", "function $main() { big1 = 1; return; }\n" + padding_function("pad", 300000));
    g.script("big2", "function $main() { big2 = 1; return; }\n" + padding_function("pad", 300000));
    g.script("start", R"(
function $main() {
    file_call_resident("lib");
    result = work(21);
    back = 1;
    exit;
}
)");
    // work in the resident lib loads big1 and then big2, which evicts start. The return from work
    // must load start again and carry on with back = 1.
    const GameRun run = g.run("--debug --trace");
    ASSERT_EQ(run.exit_code, 0) << run.output.substr(0, 4000);
    EXPECT_EQ(run.global("loaded"), 1);
    EXPECT_EQ(run.global("big1"), 1);
    EXPECT_EQ(run.global("big2"), 1);
    EXPECT_EQ(run.global("result"), 42);
    EXPECT_EQ(run.global("back"), 1);
    EXPECT_TRUE(run.boxes().empty()) << run.output.substr(0, 4000);
    // The statements after the call ran in start again.
    EXPECT_TRUE(contains(run.trace(), "start.hgo($main)")) << run.output.substr(0, 4000);
    // The last traced statement belongs to start's $main, showing that the run ended there after
    // the reload.
    EXPECT_EQ(run.trace().back().substr(0, 16), "start.hgo($main)");
}

TEST(ScriptLanguage, RecursionPastTwentyFramesStopsWithTheOverflowReport)
{
    const GameRun run = play("lang_overflow", R"(
function down(_n) { depth = _n; down(_n + 1); return; }
function $main() { down(1); never = 1; exit; }
)");
    // Counting $main as one frame, down(19) is the twentieth. Its call to down(20) overflows
    // before depth can be set again, which leaves depth at 19. never stays 0.
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(contains(run.boxes(), "FatalError : Stack OverFlow(+1)")) << run.output;
    EXPECT_EQ(run.global("depth"), 19);
    EXPECT_EQ(run.global("never"), 0);
}

TEST(ScriptLanguage, EndFlagsNeverDecrease)
{
    const GameRun run = play("lang_end", R"(
function $main() {
    @end_seen = 3;  @end_seen = 1;  @end_seen = 0;  seen = @end_seen;
    @end_seen = 5;  later = @end_seen;
    exit;
}
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // Writes below the current value are ignored: 3 stays after 1 and 0 are written, while the
    // later 5 is taken.
    EXPECT_EQ(run.global("seen"), 3);
    EXPECT_EQ(run.global("later"), 5);
}

TEST(ScriptLanguage, TheCollectorFreesTextsHeldOnlyOutsideTheScannedTables)
{
    const GameRun run = play("lang_collect", R"(
function $main() {
    held = string_literal("held");
    @ext_kept = string_literal("kept only in @ext_");
    other = string_literal("other");
    reused = other == @ext_kept;
    distinct = other != held;
    joined = string_concat(*held, *other);
    exit;
}
)");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // @ext_kept is held only in the @ext_ table, so its text is freed. The next literal receives
    // the same handle, which makes reused 1.
    EXPECT_EQ(run.global("reused"), 1);
    EXPECT_EQ(run.global("distinct"), 1);
    EXPECT_EQ(run.text(run.global("held")), "held");
    EXPECT_EQ(run.text(run.global("other")), "other");
    EXPECT_EQ(run.text(run.global("joined")), "heldother");
}

TEST(ScriptLanguage, ArraysTakeTaggedBlocksAndRefuseBadIndexes)
{
    const GameRun run = play("lang_array", R"(
function $main() {
    arr = array_new(16);
    array_set(arr, 15, 77);
    array_set(arr, 0, 5);
    last = array_get(arr, 15);
    first = array_get(arr, 0);
    past = array_get(arr, 30);
    negative = array_get(arr, -1);
    small = array_new15();
    array_set_list(small, 1, 2, 3);
    third = array_get(small, 2);
    huge = array_new(466);
    exit;
}
)", "--debug");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const int32_t arr = run.global("arr");
    ASSERT_GE(arr, handle_base);
    // The array's block and the block after it carry these two tags.
    EXPECT_EQ(run.block_tag(arr - handle_base), std::string("DIM\0", 4));
    EXPECT_EQ(run.block_tag(arr - handle_base + 1), std::string("Ds0\0", 4));
    EXPECT_EQ(run.global("last"), 77);
    EXPECT_EQ(run.global("first"), 5);
    // Index 30 in a 16-element array and index -1 both read -1, and each files one of the two
    // bad-index reports.
    EXPECT_EQ(run.global("past"), -1);
    EXPECT_EQ(run.global("negative"), -1);
    EXPECT_EQ(run.global("third"), 3);
    const auto boxes = run.boxes();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const std::string& b) { return b.find("配列ＩＤの失格です！") != b.npos; }),
              2)
        << run.output;
    // array_new(466) cannot be registered and files its own report.
    EXPECT_TRUE(contains(boxes, "配列領域登録エラー : 32*15")) << run.output;
}

TEST(ScriptLanguage, TemporaryTextsReachTheCallbackAndAreFreedAfterIt)
{
    const GameRun run = play("lang_temp", R"(
function $cb_message(_text) {
    length = string_length(_text);
    copy = string_concat(*_text, "!");
    return 0;
}
function $main() {
    cb_message_text("hello");
    exit;
}
)", "--debug");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    // The callback sees the temporary text "hello" (5 characters) and can copy it into a global
    // text.
    EXPECT_EQ(run.global("length"), 5);
    EXPECT_EQ(run.text(run.global("copy")), "hello!");
    // No temporary variable may be left among the globals once the callback has returned.
    for (const std::string& name : run.global_names())
        EXPECT_FALSE(name.starts_with("@@@tmp@@@")) << name;
    EXPECT_TRUE(run.boxes().empty()) << run.output;
}

// Six nested calls, the innermost divides by zero.
constexpr const char* kNested = R"(
function f6() { x = 1 / 0; after = 1; return; }
function f5() { f6(); return; }
function f4() { f5(); return; }
function f3() { f4(); return; }
function f2() { f3(); return; }
function f1() { f2(); return; }
function $main() { f1(); done = 1; exit; }
)";

TEST(ScriptLanguage, AnErrorAtLevelSixTracesFiveFrames)
{
    const GameRun run = play("lang_trace6", kNested, "--debug --answer ok");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const auto boxes = run.boxes();
    ASSERT_EQ(boxes.size(), 1u) << run.output;
    // The report lists frames f6 down to f2, five in all; f1 and $main are not listed.
    EXPECT_NE(boxes[0].find("０で割ろうとしました\\nエラー発生ソース : \\nstart.hgo(f6)\\nstart.hgo(f5)\\n"
                            "start.hgo(f4)\\nstart.hgo(f3)\\nstart.hgo(f2)\" -> ok"),
              std::string::npos)
        << boxes[0];
    // Answering ok lets the run go on, so the statements after the division and after the call
    // both run.
    EXPECT_EQ(run.global("after"), 1);
    EXPECT_EQ(run.global("done"), 1);
}

TEST(ScriptLanguage, CancelInTheReportEndsTheEngineWithCode1)
{
    const GameRun run = play("lang_cancel", kNested, "--debug --answer cancel");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    ASSERT_EQ(run.boxes().size(), 1u) << run.output;
    EXPECT_NE(run.boxes()[0].find("-> cancel"), std::string::npos);
    // Cancel ends the run inside f6 before after is set, and the dumped level is 6.
    EXPECT_EQ(run.global("after"), 0);
    EXPECT_EQ(run.level(), 6);
}

TEST(ScriptLanguage, PackedScriptsRunAndTheTraceNamesEachStatement)
{
    ScriptGame g("lang_packed");
    g.script("init", kInit);
    g.packed_script("start", "function $main() { packed = 1; exit; }");
    const GameRun run = g.run("--trace");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.global("packed"), 1);
    const auto trace = run.trace();
    // Each trace line holds the file and function, the offset of the statement and its command
    // code in hex. The first statement, at offset 0, opens with 0101, the code ScriptAsm::begin
    // writes.
    EXPECT_TRUE(contains(trace, "start.hgo($main) 0: 0101")) << run.output;
    EXPECT_TRUE(contains(trace, ": 1104")) << run.output;
}

}  // namespace
