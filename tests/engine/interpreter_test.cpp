/*
 * Runs whole assembled scripts through the interpreter. add_file registers bytes under a name, and
 * script_run_file enters that file's $main. Tests then inspect variables, the game_state frames
 * and level, the files_read log and the reported boxes. Frames form a fixed array indexed by
 * game_state.level: calls push, returns pop, and every unwind after a file jump or a return to
 * title must bring the level back to 0. The Callbacks fixture preloads two files, and the
 * ErrorReport tests drive the frame trace and the exit path.
 */
#include "engine/interpreter.h"

#include "engine/script_callback.h"
#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class Interpreter : public EngineTest {};

// A SWITCH over `value` with cases 1 and 2 and, when asked, a default
// entry between them; each body sets r and jumps to the end, which sets
// after = 1.
ScriptAsm switch_program(int32_t value, bool with_default)
{
    ScriptAsm a;
    a.function("$main").begin().num(value).end();
    // 0x04E0 is followed by an offset patched to the first entry. Each 0x04E1 entry carries its
    // value and the offset of the next entry. Each body ends in 0x04FF with an offset patched to
    // the code after 0x04E3, which closes the chain.
    a.code(0x04E0);
    const size_t table = a.placeholder();
    std::vector<size_t> to_end;
    a.patch(table, a.pc());
    auto case_entry = [&](int32_t v, int32_t r) {
        a.code(0x04E1).literal(v);
        const size_t next = a.placeholder();
        a.assign("r", r).code(0x04FF);
        to_end.push_back(a.placeholder());
        a.patch(next, a.pc());
    };
    case_entry(1, 1);
    // The default sits between the two cases, so value 2 must pass it and still reach case 2. Only
    // an unmatched value may take the default.
    if (with_default) {
        a.code(0x04E2);
        const size_t next = a.placeholder();
        a.assign("r", 9).code(0x04FF);
        to_end.push_back(a.placeholder());
        a.patch(next, a.pc());
    }
    case_entry(2, 2);
    a.code(0x04E3);
    for (size_t at : to_end)
        a.patch(at, a.pc());
    a.assign("after", 1).code(0x0420);
    return a;
}

TEST_F(Interpreter, SwitchTakesTheMatchingCaseElseTheDefault)
{
    struct Case {
        int32_t value;
        bool with_default;
        int32_t r;
    } cases[] = {{1, true, 1}, {2, true, 2}, {5, true, 9}, {2, false, 2}, {5, false, 0}};
    for (const Case& c : cases) {
        // SetUp is rerun for each case so that variables, files and boxes from the previous case
        // do not carry over.
        SetUp();
        add_file("sw", switch_program(c.value, c.with_default));
        script_run_file("sw", 0);
        EXPECT_EQ(var_get("r", 0), c.r) << c.value << " " << c.with_default;
        EXPECT_EQ(var_get("after", 0), 1);
        EXPECT_TRUE(boxes->shown.empty());
    }
}

TEST_F(Interpreter, ConditionalJumpsFollowTheLastValue)
{
    ScriptAsm a;
    // value(0) before 0x04FD skips not_skipped, and value(3) before 0x04FE skips not_skipped2. So
    // one code branches on zero and the other on non-zero, each using the last value read.
    a.function("$main").value(0).code(0x04FD);
    const size_t skip = a.placeholder();
    a.assign("not_skipped", 1);
    a.patch(skip, a.pc());
    a.value(3).code(0x04FE);
    const size_t skip2 = a.placeholder();
    a.assign("not_skipped2", 1);
    a.patch(skip2, a.pc());
    a.assign("done", 1).code(0x0420);
    add_file("j", a);
    script_run_file("j", 0);
    EXPECT_EQ(var_get("not_skipped", 0), 0);
    EXPECT_EQ(var_get("not_skipped2", 0), 0);
    EXPECT_EQ(var_get("done", 0), 1);
}

TEST_F(Interpreter, CallsBindArgumentsAndFunctionsReturnTheirLastValue)
{
    ScriptAsm a;
    a.function("$main");
    // Called as a statement, $twice(21) runs, its result is dropped and control returns to set
    // after_call.
    a.code(0x0410).text("$twice").args({21});
    a.assign("after_call", 1);
    // r = $twice(3) + 1
    a.begin().var("r").code(0x0130).text("$twice").args({3}).num(1).op(0x01C3).op(0x0210).end();
    a.code(0x0420);
    // 0x01E0 binds argument 0 to _a. $twice's last value, _a * 2, is what a call returns, so
    // $twice(3) gives 6 and r becomes 7. $main's last value is that assignment, which is why
    // script_run_file returns 7.
    a.function("$twice").code(0x01E0).literal(0).text("_a");
    a.begin().var("_a").num(2).op(0x01C0).end().code(0x0420);
    add_file("c", a);
    EXPECT_EQ(script_run_file("c", 0), 7);
    EXPECT_EQ(var_get("after_call", 0), 1);
    EXPECT_EQ(var_get("r", 0), 7);
    EXPECT_EQ(+game_state.level, 0);
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Interpreter, AResidentLibraryReturnsToItsEvictedCaller)
{
    ScriptAsm lib;
    lib.function("$main").code(0x0420);
    // $f loads big through 0x1103 and must then carry on to set in_f.
    lib.function("$f").code(0x1103).text("big").args({}).assign("in_f", 1).code(0x0420);
    add_file("lib", lib);
    ScriptAsm big;
    big.function("$main").code(0x0420);
    // Padding with 0x01 bytes makes big nearly fill script_cache_budget, so main is evicted while
    // lib stays. Returning from $f must reread main.hgo, which is the fourth entry in files_read.
    big.bytes.resize(size_t(script_cache_budget) - 50, 0x01);
    add_file("big", big);
    ScriptAsm main;
    main.function("$main").code(0x1105).text("lib").args({});
    main.code(0x0410).text("$f").args({});
    main.assign("back", 1).code(0x0420);
    add_file("main", main);

    script_run_file("main", 0);
    EXPECT_EQ(var_get("in_f", 0), 1);
    EXPECT_EQ(var_get("back", 0), 1);
    EXPECT_EQ(files_read, (std::vector<std::string>{"main.hgo", "lib.hgo", "big.hgo", "main.hgo"}));
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Interpreter, MissingFunctionsAndFilesAreReported)
{
    ScriptAsm a;
    // A missing function in the current file is reported, and execution goes on to the next
    // statement. There, a function missing from another existing file gives a second report.
    a.function("$main").code(0x0410).text("$nope").args({});
    a.code(0x1122).text("other").text("$g").args({});
    a.code(0x0420);
    add_file("m", a);
    ScriptAsm other;
    other.function("$main").code(0x0420);
    add_file("other", other);
    script_run_file("m", 0);
    EXPECT_EQ(reports(), (std::vector<std::string>{"関数[$nope]が見つかりませんでした。",
                                                   "ファイル[other.hgo]に関数[$g]が見当たりません"}));
}

TEST_F(Interpreter, AnUnknownStatementIsReportedAndSkipped)
{
    ScriptAsm a;
    // The unknown code is skipped on its own, so the assignment right after it still runs.
    a.function("$main").code(0x7E7E).assign("x", 1).code(0x0420);
    add_file("u", a);
    script_run_file("u", 0);
    EXPECT_EQ(var_get("x", 0), 1);
    EXPECT_EQ(reports(), std::vector<std::string>{"メイン[7E7E]命令コードが不明です。"});
}

TEST_F(Interpreter, HandlersOfOtherSubsystemsReadTheirOwnOperands)
{
    static int32_t seen = 0;
    // The handler registered for 0x1501 reads its own two operands with scr_get_value. The
    // following 0x0420 is reached only if those operands were consumed.
    statement_handler_set(0x1501, [](uint16_t) { seen = scr_get_value() + scr_get_value(); });
    ScriptAsm a;
    a.function("$main").code(0x1501).value(4).value(5).code(0x0420);
    add_file("h", a);
    script_run_file("h", 0);
    EXPECT_EQ(seen, 9);
    // The handler is cleared so later tests do not run it.
    statement_handler_set(0x1501, nullptr);
}

TEST_F(Interpreter, AFileJumpReplacesTheRunningGame)
{
    ScriptAsm start;
    start.function("$main").code(0x0410).text("$sub").args({}).code(0x0420);
    // 0x1101 jumps to next with argument 8. The frames of start are unwound rather than returned
    // to, so not_here is never set.
    start.function("$sub").code(0x1101).text("next").args({8}).assign("not_here", 1).code(0x0420);
    add_file("start", start);
    ScriptAsm next;
    next.function("$main").code(0x01E0).literal(0).text("_arg");
    next.begin().var("got").var("_arg").op(0x0210).end().code(0x0420);
    add_file("next", next);
    script_run_file("start", 0);
    EXPECT_EQ(var_get("got", 0), 8);
    EXPECT_EQ(var_get("not_here", 0), 0);
    // Level 0 and run_depth 0 show that nothing of start is left on the frame stack.
    EXPECT_EQ(+game_state.level, 0);
    EXPECT_EQ(interp.run_depth, 0);
}

TEST_F(Interpreter, ReturnToTitleInsideACallbackInsideAnExpressionUnwindsEverything)
{
    ScriptAsm a;
    // 0x1106, reached from a callback that runs in the middle of this expression, abandons every
    // level. The assignment to x never completes, and after is never set.
    a.function("$main").begin().var("x").code(0x0130).text("$cb").args({}).num(100).op(0x01C3).op(0x0210).end();
    a.assign("after", 1).code(0x0420);
    a.function("$cb").code(0x0410).text("$deeper").args({}).code(0x0420);
    a.function("$deeper").code(0x1106).assign("not_here", 1).code(0x0420);
    add_file("t", a);
    script_run_file("t", 0);
    EXPECT_EQ(var_get("x", 0), 0);
    EXPECT_EQ(var_get("after", 0), 0);
    EXPECT_EQ(var_get("not_here", 0), 0);
    EXPECT_EQ(+game_state.level, 0);
}

TEST_F(Interpreter, ALeftClickTargetJumpsAtOnceWhileSkipping)
{
    // While skipping, 0x111E counts the click and jumps to its target at once instead of storing
    // it, so left_target stays 0.
    script_services().skip_mode_on = [] { return 1; };
    ScriptAsm a;
    a.function("$main").code(0x111E);
    const size_t target = a.placeholder();
    a.assign("not_skipped", 1);
    a.patch(target, a.pc());
    a.code(0x0420);
    add_file("k", a);
    script_run_file("k", 0);
    EXPECT_EQ(var_get("not_skipped", 0), 0);
    EXPECT_EQ(+game_state.frames[0].left_clicks, 1);
    EXPECT_EQ(+game_state.frames[0].left_target, 0);
}

TEST_F(Interpreter, WaitPollFollowsClickTargetsAndPendingJumps)
{
    static bool left = false, right = false;
    left = right = false;
    script_services().click_present = [](Click c) { return (c == Click::left && left) || (c == Click::right && right); };
    ScriptAsm a;
    a.code(0x0420);
    run_code(a);
    current_frame().left_target = 40;
    current_frame().right_target = 50;
    // Without a click, the poll returns 0 and pc is unchanged. When a click is present, its target
    // is taken, cleared and counted.
    EXPECT_EQ(script_wait_poll(0), 0);
    left = right = true;
    EXPECT_EQ(script_wait_poll(0), 1);  // the right click wins
    EXPECT_EQ(+current_frame().pc, 50);
    EXPECT_EQ(+current_frame().right_target, 0);
    EXPECT_EQ(+current_frame().right_clicks, 1);
    EXPECT_EQ(+current_frame().left_clicks, 0);
    right = false;
    EXPECT_EQ(script_wait_poll(0), 1);
    EXPECT_EQ(+current_frame().pc, 40);
    // A pending file makes the poll request an unwind through interp.unwind and conditional_jump.
    interp.pending_file = "next";
    EXPECT_EQ(script_wait_poll(0), 1);
    EXPECT_EQ(interp.unwind, 1);
    EXPECT_EQ(interp.conditional_jump, 1);
}

TEST_F(Interpreter, PoppingAFramePassesClicksOn)
{
    ScriptAsm a;
    a.code(0x0420);
    run_code(a);
    current_frame().left_target = 30;
    current_frame().right_target = 60;
    frame_push();
    current_frame().left_clicks = 2;
    current_frame().right_clicks = 1;
    // Popping hands the pushed frame's click counts down to the frame below. The right target is
    // taken, making pc 60, while left_target 30 is kept.
    frame_pop(1);
    EXPECT_EQ(+game_state.level, 0);
    EXPECT_EQ(+current_frame().left_clicks, 2);
    EXPECT_EQ(+current_frame().right_clicks, 1);
    EXPECT_EQ(+current_frame().pc, 60);
    EXPECT_EQ(+current_frame().left_target, 30);
}

TEST_F(Interpreter, APushPastTheLastFrameStopsTheEngine)
{
    ScriptAsm a;
    // $main calls itself until the fixed frame array is full. The push past frame_count - 1
    // reports a fatal overflow and throws EngineExit with code 1, leaving level at the last frame.
    a.function("$main").code(0x0410).text("$main").args({}).code(0x0420);
    add_file("rec", a);
    try {
        script_run_file("rec", 0);
        FAIL() << "no overflow";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(+game_state.level, frame_count - 1);
    ASSERT_EQ(reports(), std::vector<std::string>{"FatalError : Stack OverFlow(+1)"});
}

TEST_F(Interpreter, MoreThan64ArgumentsAreReportedAndDropped)
{
    ScriptAsm a;
    // Each argument is preceded by 0x01F0, and 0x01F1 closes the list.
    for (int i = 0; i < 66; ++i)
        a.code(0x01F0).value(i + 1);
    a.code(0x01F1);
    run_code(a);
    read_arguments();
    // Only the first 64 are kept, so arguments[63] is 64. The extra two are still read, which
    // leaves pc at the end of the code.
    EXPECT_EQ(interp.arguments[63], 64);
    EXPECT_EQ(reports(), std::vector<std::string>{"関数の引数が多すぎます"});
    EXPECT_EQ(+current_frame().pc, current_code.size);
}

TEST_F(Interpreter, StringOperandsCanNameAVariable)
{
    var_set("title", string_new("hello"), 0);
    ScriptAsm a;
    // A text operand that begins with \x01 and a space names a variable whose string is returned.
    // An unset variable gives an empty string without a box. Any other text is returned as
    // written.
    a.text("\x01 title").text("\x01 empty").text("plain");
    run_code(a);
    EXPECT_EQ(scr_get_string(), "hello");
    EXPECT_EQ(scr_get_string(), "");
    EXPECT_EQ(scr_get_string(), "plain");
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Interpreter, ATruncatedFileEndsItsFunction)
{
    ScriptAsm a;
    // No closing 0x0420 is written. The assignment still runs, then the end of the bytes ends
    // $main with a report naming cut.hgo.
    a.function("$main").assign("x", 1);
    add_file("cut", a);
    script_run_file("cut", 0);
    EXPECT_EQ(var_get("x", 0), 1);
    EXPECT_EQ(reports(), std::vector<std::string>{"スクリプトファイル[cut.hgo]のコードが途中で終わっています"});
}

class Callbacks : public EngineTest {
protected:
    // Loads lib with flag 1 and own with flag 0 before each test. own is loaded last, so own.hgo
    // is the current frame's file that the tests expect to see again afterwards.
    void SetUp() override
    {
        EngineTest::SetUp();
        ScriptAsm lib;
        lib.function("$main").code(0x0420);
        lib.function("$cb_lib").begin().num(5).end().code(0x0420);
        add_file("lib", lib);
        ScriptAsm own;
        own.function("$main").code(0x0420);
        own.function("$cb_seven").code(0x01E0).literal(1).text("_b");
        own.begin().var("_b").num(7).op(0x01C3).end().code(0x0420);
        add_file("own", own);
        script_load("lib", 1);
        script_load("own", 0);
    }
};

TEST_F(Callbacks, ReturnTheLastValueOfTheirLoop)
{
    // The second argument selects the search mode, and the list supplies the arguments. $cb_seven
    // binds argument 1, which is 3, to _b and returns 3 + 7 = 10. $cb_lib returns its last value,
    // 5.
    EXPECT_EQ(script_callback("$cb_seven", 1, {0, 3}), 10);
    EXPECT_EQ(script_callback("$cb_lib", 0), 5);
    EXPECT_EQ(+game_state.level, 0);
    EXPECT_STREQ(current_frame().file, "own.hgo");
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Callbacks, ModeZeroSearchesOnlyResidentFilesAndNothingFromAResidentFrame)
{
    // Under mode 0, $cb_seven in own is not found and is reported. After lib is reloaded with flag
    // 0, $cb_lib fails too but adds no box, so shown still holds one.
    EXPECT_EQ(script_callback("$cb_seven", 0), 0);
    EXPECT_EQ(reports(), std::vector<std::string>{"[$cb_seven]コールバック関数が発見できませんでした"});
    script_load("lib", 0);
    EXPECT_EQ(script_callback("$cb_lib", 0), 0);
    EXPECT_EQ(boxes->shown.size(), 1u);
}

TEST_F(Callbacks, OptionalCallbacksAnswerMinusOneWhenMissing)
{
    // Optional callbacks give -1 when the function is absent. When it is present they run
    // normally, so argument 1 set to 1 gives 8. With debug mode off, a missing required callback
    // yields 0 without a box.
    EXPECT_EQ(script_callback_optional("$mc_on_nothing"), -1);
    EXPECT_EQ(script_callback_optional("$cb_seven", {0, 1}), 8);
    script_set_debug_mode(false);
    EXPECT_EQ(script_callback("$missing", 1), 0);
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(Callbacks, TheCallbackMessageCarriesATemporaryText)
{
    ScriptAsm own;
    // 0x1007 passes the text saved to $cb_message, whose argument 0 is copied into seen.
    own.function("$main").code(0x1007).text("saved").code(0x0420);
    own.function("$cb_message").code(0x01E0).literal(0).text("_t");
    own.begin().var("seen").var("_t").op(0x0210).end().code(0x0420);
    add_file("msg", own);
    script_run_file("msg", 0);
    EXPECT_EQ(string_text(var_get("seen", 0)), "saved");
    // No global name may start with @@@tmp@@@ afterwards, so any temporary used to carry the text
    // has been removed.
    for (const VarEntry& entry : game_state.globals)
        EXPECT_NE(std::string(entry.name).rfind("@@@tmp@@@", 0), 0u);
}

class ErrorReport : public EngineTest {};

TEST_F(ErrorReport, TheTraceNamesTheCurrentFrameAndFourBelow)
{
    // Frames 0 to 6 get distinct file and function names. At level 0 the trace is one inline
    // entry. At higher levels it lists the current frame and up to four below it, so level 6 stops
    // at f2.
    for (int i = 0; i <= 6; ++i) {
        std::snprintf(game_state.frames[i].file, sizeof game_state.frames[i].file, "f%d.hgo", i);
        std::snprintf(game_state.frames[i].function, sizeof game_state.frames[i].function, "$g%d", i);
    }
    struct Case {
        int level;
        const char* text;
    } cases[] = {
        {0, "oops\nエラー発生ソース : f0.hgo($g0)"},
        {1, "oops\nエラー発生ソース : \nf1.hgo($g1)\nf0.hgo($g0)"},
        {6, "oops\nエラー発生ソース : \nf6.hgo($g6)\nf5.hgo($g5)\nf4.hgo($g4)\nf3.hgo($g3)\nf2.hgo($g2)"},
    };
    for (const Case& c : cases) {
        game_state.level = c.level;
        EXPECT_EQ(sjis_to_utf8(script_error_text("oops")), c.text);
    }
}

TEST_F(ErrorReport, CancelSavesTheSettingsAndEndsWithCode1)
{
    static int saved = 0;
    saved = 0;
    script_services().settings_save = [] { ++saved; };
    // A cancelled confirm box saves the settings once and then throws EngineExit with code 1
    // instead of returning.
    boxes->answer = BoxAnswer::cancel;
    try {
        script_error_report("x");
        FAIL() << "went on";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(boxes->shown[0].kind, BoxKind::confirm);
}

}  // namespace
