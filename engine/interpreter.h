// The interpreter: the frame stack, the operand readers that every
// statement handler uses, the interpreter loop with the control-flow
// statements, the click targets polled by waiting commands, and the run of
// a script file's $main.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/bytecode.h"
#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "engine/script_cache.h"

namespace r72 {

// Statement codes run by the interpreter loop itself (the expression
// statement is kExpressionOpen of engine/bytecode.h).
namespace code {
constexpr uint16_t param_bind = 0x01E0;
constexpr uint16_t call = 0x0410;
constexpr uint16_t return_ = 0x0420;
constexpr uint16_t switch_ = 0x04E0;
constexpr uint16_t case_ = 0x04E1;
constexpr uint16_t default_ = 0x04E2;
constexpr uint16_t switch_end = 0x04E3;
constexpr uint16_t jump_if_zero = 0x04FD;
constexpr uint16_t jump_if_nonzero = 0x04FE;
constexpr uint16_t jump = 0x04FF;
constexpr uint16_t file_jump = 0x1101;
constexpr uint16_t file_jump_on_click = 0x1102;
constexpr uint16_t file_call = 0x1103;
constexpr uint16_t exit = 0x1104;
constexpr uint16_t file_call_resident = 0x1105;
constexpr uint16_t return_to_title = 0x1106;
constexpr uint16_t left_click_target = 0x111E;
constexpr uint16_t right_click_target = 0x111F;
constexpr uint16_t file_call_function = 0x1122;
}  // namespace code

// Operand readers: they read at the current frame's pc in the current
// file's code area and advance the pc. A read that would leave the code
// area is reported; it yields 0 (a code reads as a return) and leaves the
// pc at the end.
inline uint16_t scr_get_code();
inline int32_t scr_get_int();
uint8_t scr_get_byte();
// A string; "\x01\x20" + a variable name reads as the text of the string
// that variable holds.
std::string scr_get_string();
// The raw bytes of a string operand, without the variable substitution;
// valid until the current file changes.
std::string_view scr_get_name();
// The code 0x0101 and an expression.
int32_t scr_get_value();
// True when the pc is at or past the end of the code area.
inline bool scr_at_end();
// Reads an argument list (0x01F0 value ... 0x01F1) into the argument slots.
void read_arguments();
// The same from argument slot `slot` on, the arguments before it read.
void read_arguments_from(int slot);
// N value operands, read in order.
template <size_t N>
std::array<int32_t, N> scr_get_values()
{
    std::array<int32_t, N> v{};
    for (int32_t& value : v) value = scr_get_value();
    return v;
}

// Raises the level and clears the new frame, keeping the file of the frame
// below. A push past the last frame reports and ends the engine.
void frame_push();
// Lowers the level, passing click counts and targets on when asked.
void frame_pop(int pass_clicks);

// Runs statements to the innermost return; `last` is the value a return
// gives before any expression statement runs.
int32_t script_run_loop(int32_t last = 0);
int32_t script_run_file(std::string_view name, int resident);
// Called by waiting commands at each poll: 1 when the wait must end now.
int script_wait_poll(int allow_quick);
// What code 0x1106 does: the game unwinds back to the title.
void script_return_to_title();

// Resets the per-run state (flags, pending files, the current level's
// locals); part of every run and of engine_reset.
void script_run_state_reset();
// Calls a function found by script_find_function in a nested loop, as an
// expression call or a callback does; returns its last value.
int32_t script_call_nested(const ScriptFrame& record);
// The same for the function at `pc` of the current frame's file.
int32_t script_call_nested_here(std::string_view function, int32_t pc);

// Performs a return (code 0x0420): a called frame goes back to its
// caller's file, any other frame ends the innermost loop.
void script_return();

// Statement handlers of the other subsystems, one per row of the statement
// table (engine/code_table.h). A handler reads its own operands with the
// readers above. Until a handler is set, the code answers through its
// stand-in (engine/placeholders.h); setting null restores the stand-in.
// False for a code in no row and for the codes the loop runs itself.
using StatementHandler = void (*)(uint16_t code);
bool statement_handler_set(uint16_t code, StatementHandler handler);
StatementHandler statement_handler(uint16_t code);
bool interpreter_statement(uint16_t code);

// The readers' fast paths, inline since the interpreter reads a code or a
// literal for almost every item; the rest is in interpreter.cpp.
uint16_t scr_code_past_end();
int32_t scr_int_past_end();

inline uint16_t scr_get_code()
{
    ScriptFrame& frame = current_frame();
    const int32_t pc = frame.pc;
    if (pc >= 0 && pc <= current_code.size - 2) [[likely]] {
        frame.pc = pc + 2;
        return uint16_t(current_code.bytes[pc] << 8 | current_code.bytes[pc + 1]);
    }
    return scr_code_past_end();
}

inline int32_t scr_get_int()
{
    ScriptFrame& frame = current_frame();
    const int32_t pc = frame.pc;
    if (pc >= 0 && pc <= current_code.size - 4) [[likely]] {
        frame.pc = pc + 4;
        return decode_literal(current_code.bytes + pc);
    }
    return scr_int_past_end();
}

inline bool scr_at_end()
{
    const int32_t pc = current_frame().pc;
    return pc < 0 || pc >= current_code.size;
}

}  // namespace r72
