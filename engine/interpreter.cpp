/*
 * Runs script bytecode. script_run_loop reads one code at a time at the current frame's pc,
 * handles expressions, jumps and control statements itself, and hands every other code to the
 * handler registered for it. Frames live in game_state.frames; frame_push and frame_pop move
 * game_state.level, and script_load changes the code area read through current_code. Returns, file
 * jumps and the return to title travel through interp: return_count ends the innermost loop, and
 * unwind forces returns until loops end. script_run_file then enters the next file's $main or
 * restores a loaded snapshot.
 */
#include "engine/interpreter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/bytecode.h"
#include "engine/code_table.h"
#include "engine/engine_reset.h"
#include "engine/expression.h"
#include "engine/name_site.h"
#include "engine/placeholders.h"
#include "engine/random.h"
#include "engine/script_cache.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/statement_run.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/sjis.h"

namespace r72 {

InterpreterState interp;

namespace {

// One handler per row of the statement table (null: the stand-in of a
// subsystem that is not built yet).
std::vector<StatementHandler> handlers(statement_codes().size());

constexpr char main_function[] = "$main";

void report_truncated()
{
    script_error_reportf("スクリプトファイル[%s]のコードが途中で終わっています", current_frame().file);
}

// The bytes [pc, pc + n) of the code area, or null (reported) when they
// leave it; the pc then stays at the end.
const uint8_t* take(int32_t n)
{
    ScriptFrame& frame = current_frame();
    const int32_t pc = frame.pc;
    // Written as pc <= size - n so that pc + n cannot overflow. For example, with size 100 and n
    // 4, pc 96 passes and moves to 100, while pc 97 fails.
    if (pc >= 0 && pc <= current_code.size - n) {
        frame.pc = pc + n;
        return current_code.bytes + pc;
    }
    report_truncated();
    // Parked at the end, every later read fails too, and a code read then yields a return.
    frame.pc = current_code.size;
    return nullptr;
}

// The text a string operand stands for: its bytes, or the text of the
// string the variable named after "\x01\x20" holds.
std::string string_operand_text(std::string_view text)
{
    // The name starts two bytes in, past the prefix, and is cut to var_name_max bytes; it is
    // looked up at the current level.
    if (text.starts_with(kStringVariablePrefix))
        return string_text(var_get(text.substr(2, std::min<size_t>(text.size() - 2, var_name_max)), game_state.level));
    return std::string(text);
}

void copy_text(char* to, size_t size, std::string_view from)
{
    // Keeps room for the NUL: with size 28, at most 27 bytes are copied and the rest of the field
    // is zeroed.
    from = from.substr(0, std::min(from.size(), size - 1));
    std::memset(to, 0, size);
    if (!from.empty())
        std::memcpy(to, from.data(), from.size());
}

bool trace_on() { return host_installed() && host().options.trace; }

void trace(uint16_t code)
{
    const ScriptFrame& frame = current_frame();
    // frame.pc - 2 is the offset of the two-byte code just read.
    std::fprintf(stderr, "r72: trace %s(%s) %d: %04X\n", sjis_to_utf8(frame.file).c_str(),
                 sjis_to_utf8(frame.function).c_str(), frame.pc - 2, code);
}

void report_missing_main(std::string_view file)
{
    script_error_reportf("ファイル[%s]に$main関数が見当たりません", std::string(file).c_str());
}

// Return: a called frame goes back to its caller's file in the same loop;
// any other frame ends the innermost loop, whose caller pops it.
void perform_return()
{
    // A frame entered by a call statement or file call above level 0 is popped without passing
    // clicks, and its caller's file is reloaded so this loop continues there. Otherwise the return
    // is counted, and the innermost run loop returns.
    if (current_frame().file_call && game_state.level > 0) {
        frame_pop(1);
        script_load(current_frame().file, 0);
    } else {
        ++interp.return_count;
    }
    script_services().mark_read();
}

// A new frame where the record says: its file, function, resident flag
// and pc.
ScriptFrame& push_frame_from(const ScriptFrame& record)
{
    // frame_push zeroes the fields after the file name, so only these four come from the record;
    // file_call, targets and clicks start at zero.
    frame_push();
    ScriptFrame& frame = current_frame();
    std::memcpy(frame.file, record.file, sizeof frame.file);
    std::memcpy(frame.function, record.function, sizeof frame.function);
    frame.resident = record.resident;
    frame.pc = record.pc;
    return frame;
}

void enter_called_frame(const ScriptFrame& record)
{
    ScriptFrame& frame = push_frame_from(record);
    // Marks the frame so its return goes back to the caller's file in the same loop instead of
    // ending it.
    frame.file_call = 1;
    locals_clear(game_state.level);
    script_load(record.file, 0);
}

void call_statement()
{
    const std::string name = scr_get_string();
    // Arguments are read before the lookup, so the pc is past them even when the function is
    // missing.
    read_arguments();
    ScriptFrame record;
    if (script_find_function(name, 1, record) != 0) {
        script_error_reportf("関数[%s]が見つかりませんでした。", name.c_str());
        return;
    }
    enter_called_frame(record);
}

// Codes 0x1103, 0x1105 and 0x1122: enter a function of a named file.
void file_call(uint16_t code)
{
    const std::string file = scr_get_string();
    // Only code::file_call_function carries a function name; the other two codes enter $main.
    const std::string function = code == code::file_call_function ? scr_get_string() : main_function;
    read_arguments();
    // Pushed before script_load, so the caller's frame below keeps its file and pc for the return.
    frame_push();
    current_frame().file_call = 1;
    locals_clear(game_state.level);
    script_load(file, code == code::file_call_resident ? 1 : 0);
    const int32_t pc = script_lookup(function);
    if (pc < 0) {
        if (code == code::file_call_function)
            script_error_reportf("ファイル[%s]に関数[%s]が見当たりません", current_frame().file, function.c_str());
        else
            report_missing_main(current_frame().file);
        return;
    }
    current_frame().pc = pc;
    copy_text(current_frame().function, sizeof current_frame().function, function);
}

void switch_statement(int32_t value)
{
    // The operand is the offset of the first entry. A case entry holds a value and the offset of
    // the next entry, and its body follows the entry. A match returns with the pc at that body. A
    // default's body start is remembered and taken only when switch_end is reached unmatched. For
    // example, with value 3 and entries case 1, default, case 3: case 1 fails, default is
    // remembered, and case 3 matches.
    current_frame().pc = scr_get_int();
    int32_t default_body = -1;
    for (;;) {
        const uint16_t entry = scr_get_code();
        if (entry == code::case_) {
            const int32_t case_value = scr_get_int();
            const int32_t next = scr_get_int();
            if (case_value == value)
                return;
            current_frame().pc = next;
        } else if (entry == code::default_) {
            const int32_t next = scr_get_int();
            default_body = current_frame().pc;
            current_frame().pc = next;
        } else if (entry == code::switch_end) {
            if (default_body >= 0)
                current_frame().pc = default_body;
            return;
        } else {
            script_error_report(utf8_to_sjis("SWITCH文で不正なコード"));
            return;
        }
    }
}

void left_click_target_statement()
{
    const int32_t target = scr_get_int();
    ScriptFrame& frame = current_frame();
    // -1 clears the target; 0 is the stored "none".
    if (target == -1) {
        frame.left_target = 0;
        return;
    }
    ScriptServices& services = script_services();
    // When skipping, the click is taken at once, as script_wait_poll would: pc to the target and
    // one left click counted. mark_read comes after the skip test, so read_skip_hit sees this
    // point unmarked.
    const bool skipping = services.skip_mode_on() || services.read_skip_hit();
    services.mark_read();
    if (skipping) {
        current_frame().pc = target;
        ++current_frame().left_clicks;
    } else {
        current_frame().left_target = target;
    }
}

// The parameter's name at the pc through its site (see name_site.h; about
// 80 of the 1,200 instructions of a call, callgrind, script_bench), the pc
// moved past it; null, the pc left alone, for a string-variable name or
// one without its NUL, which are read the plain way.
NameSite* param_site()
{
    ScriptFrame& frame = current_frame();
    const int32_t pc = frame.pc;
    NameSite* site = read_name_site(frame, current_code.bytes, current_code.size);
    // code_length counts the NUL, so the compared name is code_length - 1 bytes.
    if (site && std::string_view(reinterpret_cast<const char*>(site->code), size_t(site->code_length - 1))
                    .starts_with(kStringVariablePrefix)) {
        // The pc is put back so scr_get_string reads the name again and resolves the variable's
        // text.
        frame.pc = pc;
        return nullptr;
    }
    return site;
}

void param_bind_statement()
{
    const int32_t index = scr_get_int();
    if (NameSite* site = param_site()) {
        // Both paths reject slots outside [0, kArgumentSlots) after the name is consumed, so the
        // pc stays in step either way.
        if (index < 0 || index >= kArgumentSlots) {
            script_error_report(utf8_to_sjis("関数のパラメータ定義でコードミス"));
            return;
        }
        var_set(site->name, interp.arguments[index], game_state.level, site->hint);
        return;
    }
    const std::string name = scr_get_string();
    if (index < 0 || index >= kArgumentSlots) {
        script_error_report(utf8_to_sjis("関数のパラメータ定義でコードミス"));
        return;
    }
    var_set(name, interp.arguments[index], game_state.level);
}

void exit_statement()
{
    ScriptServices& services = script_services();
    services.exit_writes();
    services.settings_save();
    engine_exit(0);
}

void return_to_title_statement()
{
    ScriptServices& services = script_services();
    services.console_break_finish();
    services.modes_end();
    services.modes_announce();
    // unwind stays set as each loop returns, so every enclosing run loop unwinds in turn.
    interp.unwind = 1;
}

void dispatch(uint16_t code)
{
    const int index = statement_index(code);
    // Codes outside the statement table are reported as bad; those with a null handler are
    // reported as not available.
    if (index < 0)
        script_bad_code(code, "メイン");
    else if (StatementHandler handler = handlers[size_t(index)])
        handler(code);
    else
        statement_not_available(code);
}

// Makes `file` current and enters its $main; false (reported) when it has none.
bool enter_main(std::string_view file, int resident)
{
    script_load(file, resident);
    const int32_t pc = script_lookup(main_function);
    if (pc < 0) {
        report_missing_main(file);
        return false;
    }
    current_frame().pc = pc;
    copy_text(current_frame().function, sizeof current_frame().function, main_function);
    return true;
}

// The restore after a load: the snapshot replaces the state and the game
// continues in the restored frames (or in init's $hook_restore).
void restore_from_snapshot()
{
    ScriptServices& services = script_services();
    engine_reset();
    state_snapshot_restore();
    // A level out of range in the snapshot is reset to 0, keeping current_frame() inside frames.
    if (game_state.level < 0 || game_state.level >= frame_count)
        game_state.level = 0;
    // Terminates every frame's names inside their fields so later copies and prints stop there.
    for (ScriptFrame& frame : game_state.frames) {
        frame.file[sizeof frame.file - 1] = '\0';
        frame.function[sizeof frame.function - 1] = '\0';
    }

    // A temporary frame above the restored ones runs init's $cb_prepare_restore; it is popped
    // before the game continues.
    frame_push();
    script_load("init", 0);
    int32_t prepared = 0;
    if (script_function_exists("$cb_prepare_restore", 1))
        prepared = script_callback("$cb_prepare_restore", 1, {1});
    services.restore_transition(library_random() % 12);
    services.music_reset();
    int32_t hook_pc = -1;
    if (prepared) {
        // init is loaded again before the lookup so the pc found belongs to init's code.
        script_load("init", 0);
        hook_pc = script_lookup("$hook_restore");
    }
    // Passes no clicks down to the restored frame.
    frame_pop(0);

    // With a hook, the run state is reset, @music_fn gets a new string with the saved music name,
    // and the current frame restarts at init's $hook_restore; music and console are left to the
    // hook.
    if (hook_pc >= 0) {
        script_run_state_reset();
        // strnlen bounds the name by its 66-byte field, which need not end in NUL.
        const std::string music(game_state.music_name, strnlen(game_state.music_name, sizeof game_state.music_name));
        var_set("@music_fn", string_new(music), game_state.level);
        script_load("init", 0);
        current_frame().pc = hook_pc;
        copy_text(current_frame().function, sizeof current_frame().function, "$hook_restore");
        return;
    }
    if (game_state.music_name[0] != '\0')
        services.music_start(game_state.music_name);
    if (var_get("@_@_IsConsoleOn", game_state.level))
        services.console_on();
    const ScriptFrame& frame = current_frame();
    // Without a hook, the restored frame's file is loaded, and the loop resumes at its saved pc.
    script_load(frame.file, frame.resident);
}

}  // namespace

bool statement_handler_set(uint16_t code, StatementHandler handler)
{
    const int index = statement_index(code);
    // Interpreter codes are run by script_run_loop itself and cannot be overridden; both they and
    // unknown codes give false.
    if (index < 0 || interpreter_statement(code))
        return false;
    handlers[size_t(index)] = handler;
    return true;
}

StatementHandler statement_handler(uint16_t code)
{
    const int index = statement_index(code);
    return index < 0 ? nullptr : handlers[size_t(index)];
}

bool interpreter_statement(uint16_t code)
{
    switch (code) {
    case kExpressionOpen:
    case code::param_bind:
    case code::call:
    case code::return_:
    case code::switch_:
    case code::case_:
    case code::default_:
    case code::switch_end:
    case code::jump_if_zero:
    case code::jump_if_nonzero:
    case code::jump:
    case code::file_jump:
    case code::file_jump_on_click:
    case code::file_call:
    case code::file_call_resident:
    case code::file_call_function:
    case code::exit:
    case code::return_to_title:
    case code::left_click_target:
    case code::right_click_target: return true;
    default: return false;
    }
}

void script_return() { perform_return(); }

uint16_t scr_code_past_end()
{
    const uint8_t* p = take(2);
    // Codes are stored big-endian: bytes 0x11 0x03 give 0x1103. A read past the code area yields a
    // return, so running off the end ends the frame.
    return p ? uint16_t(p[0] << 8 | p[1]) : code::return_;
}

int32_t scr_int_past_end()
{
    const uint8_t* p = take(4);
    return p ? decode_literal(p) : 0;
}

uint8_t scr_get_byte()
{
    const uint8_t* p = take(1);
    return p ? *p : 0;
}

std::string_view scr_get_name()
{
    ScriptFrame& frame = current_frame();
    const int32_t pc = frame.pc;
    // A pc outside the area is reported through take(1) and yields an empty name.
    if (pc < 0 || pc >= current_code.size) {
        take(1);
        return {};
    }
    const char* start = reinterpret_cast<const char*>(current_code.bytes + pc);
    const size_t room = size_t(current_code.size - pc);
    const size_t length = strnlen(start, room);
    // With no NUL before the end, take(room + 1) reports it and parks the pc at the end, yet the
    // bytes up to the end are still returned.
    if (length == room) {
        take(int32_t(room) + 1);
        return {start, length};
    }
    frame.pc = pc + int32_t(length) + 1;
    return {start, length};
}

std::string scr_get_string() { return string_operand_text(scr_get_name()); }

int32_t scr_get_value()
{
    // A missing expression-open code is reported, and evaluation still starts at the current pc.
    if (scr_get_code() != kExpressionOpen) {
        script_error_report(utf8_to_sjis("式が有りませんでした"));
    }
    return expr_eval();
}

void read_arguments() { read_arguments_from(0); }

void read_arguments_from(int slot)
{
    interp.reading_arguments = 1;
    for (;;) {
        const uint16_t code = scr_get_code();
        if (code == kArgument) {
            const int32_t value = scr_get_value();
            // Extra arguments are still evaluated so the pc reaches the list's end, but they are
            // dropped with a single report at the first one past kArgumentSlots.
            if (slot < kArgumentSlots)
                interp.arguments[slot] = value;
            else if (slot == kArgumentSlots)
                script_error_report(utf8_to_sjis("関数の引数が多すぎます"));
            ++slot;
        } else {
            // Any code but kArgumentsEnd ends the list with a report; that code stays consumed.
            if (code != kArgumentsEnd)
                script_error_report(utf8_to_sjis("関数のパラメータ定義でコードミス"));
            break;
        }
    }
    interp.reading_arguments = 0;
}

void frame_push()
{
    const int32_t level = game_state.level + 1;
    // Level frame_count - 1 is the top. For example, a push from level 19 gives 20 and "+1", shows
    // a fatal box, saves settings and exits with 1.
    if (level >= frame_count) {
        char text[64];
        std::snprintf(text, sizeof text, "FatalError : Stack OverFlow(+%d)", level - (frame_count - 1));
        error_box(script_error_text(text));
        script_services().settings_save();
        engine_exit(1);
    }
    ScriptFrame& below = current_frame();
    ScriptFrame& frame = game_state.frames[level];
    // The file name is copied whole, so only the fields after it are
    // zeroed (about 20 instructions a call, callgrind).
    std::memcpy(frame.file, below.file, sizeof frame.file);
    std::memset(frame.function, 0, sizeof frame - offsetof(ScriptFrame, function));
    // The new frame starts in the caller's file, with its resident flag and pc 0.
    frame.resident = below.resident;
    game_state.level = level;
}

void frame_pop(int pass_clicks)
{
    // Level 0 is never popped.
    if (game_state.level <= 0)
        return;
    const ScriptFrame& from = current_frame();
    ScriptFrame& to = game_state.frames[game_state.level - 1];
    // With pass_clicks, clicks counted in the popped frame are added to the caller's, and a caller
    // with a matching target has its pc moved there; the targets stay set.
    if (pass_clicks) {
        if (from.left_clicks) {
            to.left_clicks += from.left_clicks;
            if (to.left_target)
                to.pc = to.left_target;
        }
        if (from.right_clicks) {
            to.right_clicks += from.right_clicks;
            if (to.right_target)
                to.pc = to.right_target;
        }
    }
    --game_state.level;
}

int32_t script_run_loop(int32_t last)
{
    const bool tracing = trace_on();
    ScriptServices& services = script_services();
    for (;;) {
        // No unwind, no return waiting and no step limit, the usual case,
        // tested at once (about 2 instructions a statement, callgrind).
        if ((uint32_t(interp.unwind) | uint32_t(interp.return_count) | (uint64_t(interp.steps_left) + 1u)) != 0)
            [[unlikely]] {
            // Under unwind, each pass performs a return: a called frame pops and this loop goes
            // on, while any other ends this loop. A waiting return_count is spent one per loop
            // exit.
            for (;;) {
                if (interp.unwind)
                    perform_return();
                if (interp.return_count > 0) {
                    --interp.return_count;
                    return last;
                }
                if (!interp.unwind)
                    break;
            }
            // When the limit reaches zero, unwind is set and the loop goes round again to unwind;
            // otherwise one step is counted.
            if (interp.steps_left >= 0) {
                if (interp.steps_left == 0) {
                    interp.unwind = 1;
                    continue;
                }
                --interp.steps_left;
            }
        }
        const uint16_t code = scr_get_code();
        if (tracing)
            trace(code);
        // Pending text output is flushed before any code outside 0x0301..0x0303, which leave it
        // pending.
        if (*services.moji_out_pending && (code < 0x0301 || code > 0x0303))
            services.moji_out_flush();
        // Most statements are expressions: taken before the switch searches
        // its sparse codes (about 10 instructions a statement, callgrind).
        if (code == kExpressionOpen) [[likely]] {
            // A decoded run of expressions and jumps from here (script_bench
            // 503.7M -> 426.9M instructions, callgrind).
            if (!tracing && statement_run_eval(last))
                continue;
            last = expr_eval();
            continue;
        }
        // Jumps come next (loops and branches): one range test instead of
        // the switch's search (about 3 instructions a jump, callgrind).
        if (code >= code::jump_if_zero && code <= code::jump) {
            // One frame lookup, and the target decoded only when taken
            // (script_bench 513.7M -> 504.9M instructions, callgrind).
            ScriptFrame& frame = current_frame();
            const int32_t pc = frame.pc;
            // Near the end of the area, scr_get_int takes the operand and reports the truncation.
            if (pc < 0 || pc > current_code.size - 4) [[unlikely]] {
                const int32_t target = scr_get_int();
                // jump is always taken, jump_if_zero when last is 0, and jump_if_nonzero
                // otherwise; last is the value of the latest expression.
                if (code == code::jump || (code == code::jump_if_zero) == (last == 0))
                    current_frame().pc = target;
                continue;
            }
            const bool taken = code == code::jump || (code == code::jump_if_zero) == (last == 0);
            // When not taken, the pc only skips the 4-byte target.
            frame.pc = taken ? decode_literal(current_code.bytes + pc) : pc + 4;
            continue;
        }
        switch (code) {
        case kExpressionOpen: last = expr_eval(); break;
        case code::param_bind: param_bind_statement(); break;
        case code::call: call_statement(); break;
        case code::return_: perform_return(); break;
        case code::switch_: switch_statement(last); break;
        // Met while running a body, a case or default entry is skipped with its operands, so a
        // body runs on into the next.
        case code::case_: scr_get_int(); scr_get_int(); break;
        case code::default_: scr_get_int(); break;
        case code::switch_end: break;
        case code::jump_if_zero: {
            const int32_t target = scr_get_int();
            if (last == 0)
                current_frame().pc = target;
            break;
        }
        case code::jump_if_nonzero: {
            const int32_t target = scr_get_int();
            if (last != 0)
                current_frame().pc = target;
            break;
        }
        case code::jump: current_frame().pc = scr_get_int(); break;
        case code::file_jump:
            // The file and its arguments are kept, then the loops unwind; script_run_file enters
            // that file's $main.
            interp.next_file = scr_get_string();
            read_arguments();
            interp.unwind = 1;
            break;
        case code::file_jump_on_click:
            // The file waits in pending_file: it is taken at once when skipping, otherwise on a
            // click seen by script_wait_poll.
            interp.pending_file = scr_get_string();
            if (services.skip_mode_on() || services.read_skip_hit()) {
                interp.unwind = 1;
                interp.conditional_jump = 1;
            }
            services.mark_read();
            break;
        case code::file_call:
        case code::file_call_resident:
        case code::file_call_function: file_call(code); break;
        case code::exit: exit_statement(); break;
        case code::return_to_title: return_to_title_statement(); break;
        case code::left_click_target: left_click_target_statement(); break;
        case code::right_click_target: {
            const int32_t target = scr_get_int();
            current_frame().right_target = target == -1 ? 0 : target;
            break;
        }
        default: dispatch(code); break;
        }
    }
}

namespace {

// Makes the pushed frame's file current: its own file again, when it is
// current already, without script_load's name checks.
void load_frame_file()
{
    if (!script_reload_current())
        script_load(current_frame().file, 0);
}

// Runs the frame just pushed to its return and pops it.
int32_t run_nested_frame()
{
    // interp.expression is saved and restored around the nested loop. After the pop, the caller's
    // file is made current again for the code area.
    locals_clear(game_state.level);
    load_frame_file();
    const int32_t saved = interp.expression;
    interp.expression = 1;
    const int32_t result = script_run_loop();
    interp.expression = saved;
    frame_pop(0);
    load_frame_file();
    return result;
}

}  // namespace

int32_t script_call_nested(const ScriptFrame& record)
{
    push_frame_from(record);
    return run_nested_frame();
}

// The frame push already gives the caller's file and resident flag: no
// record is built and copied (about 60 instructions a call, callgrind).
int32_t script_call_nested_here(std::string_view function, int32_t pc)
{
    frame_push();
    ScriptFrame& frame = current_frame();
    // The copy has no NUL, but frame_push zeroed the field, so a name cut at 27 bytes still ends
    // in NUL.
    std::memcpy(frame.function, function.data(), std::min(function.size(), sizeof frame.function - 1));
    frame.pc = pc;
    return run_nested_frame();
}

void script_run_state_reset()
{
    interp.callback_depth = 0;
    interp.expression = 0;
    interp.return_count = 0;
    interp.unwind = 0;
    interp.load_request = 0;
    interp.conditional_jump = 0;
    interp.next_file.clear();
    interp.pending_file.clear();
    locals_clear(game_state.level);
}

int32_t script_run_file(std::string_view name, int resident)
{
    // run_depth counts nested runs and drops on every return path.
    ++interp.run_depth;
    std::string file(name);
    bool entered = enter_main(file, resident);
    for (;;) {
        if (!entered) {
            --interp.run_depth;
            return 0;
        }
        script_run_state_reset();
        int32_t last = script_run_loop();
        // Each load request restores the snapshot and reruns the loop until none is left.
        while (interp.load_request) {
            restore_from_snapshot();
            last = script_run_loop();
        }
        // A conditional jump turns the pending file into the next file and clears the unwind it
        // raised, so that file's $main is entered.
        if (interp.conditional_jump) {
            interp.next_file = interp.pending_file;
            interp.unwind = 0;
            interp.conditional_jump = 0;
        }
        if (interp.next_file.empty()) {
            --interp.run_depth;
            return last;
        }
        file = interp.next_file;
        // Files after the first are entered with resident 0.
        entered = enter_main(file, 0);
    }
}

// Returns 1 when the wait should end. A pending file jump wins over click targets; then right
// before left, each click counted and jumping once to its target, which is cleared. For example,
// with both clicks and both targets set, the right click counts and the pc moves to the right
// target, while the left goes uncounted.
int script_wait_poll(int allow_quick)
{
    ScriptServices& services = script_services();
    const bool left = services.click_present(Click::left);
    const bool right = services.click_present(Click::right);
    const bool middle = services.click_present(Click::middle);
    if (!interp.pending_file.empty() && (left || right || middle)) {
        interp.unwind = 1;
        interp.conditional_jump = 1;
        return 1;
    }
    ScriptFrame& frame = current_frame();
    if (right) {
        ++frame.right_clicks;
        if (frame.right_target) {
            frame.pc = frame.right_target;
            frame.right_target = 0;
            return 1;
        }
    }
    if (left) {
        ++frame.left_clicks;
        if (frame.left_target) {
            frame.pc = frame.left_target;
            frame.left_target = 0;
            return 1;
        }
    }
    // With allow_quick, any click ends the wait, ending modes and clearing clicks; without one,
    // quick requests are served and the wait goes on.
    if (allow_quick) {
        if (left || right || middle) {
            services.modes_end();
            services.clicks_clear();
            return 1;
        }
        services.quick_requests_serve();
    }
    return 0;
}

void script_return_to_title() { return_to_title_statement(); }

}  // namespace r72
