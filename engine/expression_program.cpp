/*
 * Turns the postfix items of one expression, at a given code offset, into a decoded program of
 * steps, and caches programs in a fixed table of slots keyed by address and code-area epoch.
 * expr_program_eval decodes a start only once it has been reached expr_decode_run times, and
 * returns false to leave the evaluation to the item reader when decoding is off, interp.unwind is
 * set, the pc is out of range or the slot's program cannot be replaced. An item the decoder cannot
 * take ends the program with a handover step, whose stack hand_over passes to expr_items_eval as
 * seeds.
 */
#include "engine/expression_program.h"
#include "engine/expression_steps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bytecode.h"
#include "engine/expression.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_call.h"
#include "engine/script_cache.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/statement_run.h"
#include "engine/variables.h"
#include "host/sjis.h"

namespace r72 {

void ExprProgramDelete::operator()(ExprProgram* program) const { delete program; }

using namespace decoded;

// Runs of one expression start needed before it is decoded: with 2 the first run counts runs to 1
// and is refused, the second reaches 2 and decodes; 0 turns decoding off.
int expr_decode_run = 2;

namespace {

// One slot per expression start, by its address; a program is replaced
// only when no run of it is in progress.
struct Slot {
    // The start this slot holds; it is compared in full because distinct addresses can share a
    // slot.
    const uint8_t* at = nullptr;
    // The code_area_epoch when the slot was taken; a different one means the bytes at the same
    // address may have changed.
    uint32_t epoch = 0;
    // Evaluations counted toward expr_decode_run while the slot has no program.
    int runs = 0;
    ExprProgramPtr program;
};

// A power of two, so a mask can pick the slot.
constexpr size_t slot_count = 1024;
std::array<Slot, slot_count> slots;

Slot& slot_for(const uint8_t* at)
{
    const auto key = reinterpret_cast<uintptr_t>(at);
    // Bits 10 and up of the address are folded into the low bits before masking to 10 bits: 0x1400
    // gives 0x1400 ^ 0x5 = 0x1405, masked to slot 0x005.
    return slots[(key ^ key >> 10) & (slot_count - 1)];
}

// ---- decoding ----

class Decoder {
public:
    Decoder(const uint8_t* code, int32_t size) : code_(code), size_(size) {}

    ExprProgramPtr decode(int32_t start);

private:
    // Written as n <= size_ - pos rather than pos + n <= size_, so a large n cannot overflow.
    bool has(int32_t pos, int32_t n) const { return pos >= 0 && n <= size_ - pos; }
    // Item codes are big-endian: the bytes 0x01 0x02 read as 0x0102.
    uint16_t code_at(int32_t pos) const { return uint16_t(code_[pos] << 8 | code_[pos + 1]); }
    // The length of the NUL-terminated name at pos, or -1 when it has no NUL.
    int32_t name_length(int32_t pos) const;
    // The offset after the expression whose items start at pos, or -1 when
    // it holds anything but plain items, calls and nested expressions.
    int32_t skip_expression(int32_t pos, int nesting) const;
    // The offset after the argument list at pos, or -1; `arguments` gets
    // where each argument's items start and end.
    int32_t skip_arguments(int32_t pos, int nesting, std::vector<std::pair<int32_t, int32_t>>* arguments = nullptr) const;
    int16_t var_index(Program& program, std::string_view raw);
    // The argument whose items (checked by skip_expression) run from start
    // to after, seen as one literal or one variable when it is that.
    ProgramArgument plain_argument(Program& program, int32_t start, int32_t after);

    const uint8_t* code_;
    int32_t size_;
};

// Every argument list and every nested expression adds one level, so a call inside an expression
// costs two.
constexpr int skip_nesting_max = 64;

int32_t Decoder::name_length(int32_t pos) const
{
    if (!has(pos, 1))
        return -1;
    // memchr searches only up to the end of the code, so an unterminated name gives -1 rather than
    // a read past it.
    const void* nul = std::memchr(code_ + pos, 0, size_t(size_ - pos));
    return nul ? int32_t(static_cast<const uint8_t*>(nul) - (code_ + pos)) : -1;
}

int32_t Decoder::skip_arguments(int32_t pos, int nesting, std::vector<std::pair<int32_t, int32_t>>* arguments) const
{
    for (int count = 0;; ++count) {
        if (!has(pos, 2))
            return -1;
        const uint16_t code = code_at(pos);
        if (code == kArgumentsEnd)
            return pos + 2;
        // Each argument must be kArgument followed by kExpressionOpen, and the (kArgumentSlots +
        // 1)th argument is refused; any other shape makes the list undecodable.
        if (code != kArgument || count == kArgumentSlots || !has(pos + 2, 2) || code_at(pos + 2) != kExpressionOpen)
            return -1;
        const int32_t start = pos + 4;
        pos = skip_expression(start, nesting + 1);
        if (pos < 0)
            return -1;
        if (arguments)
            arguments->emplace_back(start, pos);
    }
}

int32_t Decoder::skip_expression(int32_t pos, int nesting) const
{
    if (nesting > skip_nesting_max)
        return -1;
    for (;;) {
        if (!has(pos, 2))
            return -1;
        const uint16_t code = code_at(pos);
        pos += 2;
        if (code == kExpressionClose)
            return pos;
        if (code == kItemLiteral) {
            if (!has(pos, 4))
                return -1;
            pos += 4;
        } else if (code == kItemVariable || code == kItemCall) {
            const int32_t length = name_length(pos);
            // A variable may have an empty name, but a call may not: the reader treats an empty
            // call name as a value function, which this decoder does not take.
            if (length < 0 || (code == kItemCall && length == 0))
                return -1;
            pos += length + 1;
            if (code == kItemCall && (pos = skip_arguments(pos, nesting + 1)) < 0)
                return -1;
        } else if (code == kExpressionOpen) {
            if ((pos = skip_expression(pos, nesting + 1)) < 0)
                return -1;
        } else if (!is_operator(code) && !is_assignment(code) && !is_increment(code)) {
            return -1;
        }
    }
}

int16_t Decoder::var_index(Program& program, std::string_view raw)
{
    // Each distinct name is stored once, and every use of it shares that index.
    const VarName name = var_name(raw);
    for (size_t i = 0; i < program.vars.size(); ++i)
        if (program.vars[i].name().text == name.text)
            return int16_t(i);
    ProgramVar var;
    std::memcpy(var.text.data(), name.text.data(), name.text.size());
    var.length = uint8_t(name.text.size());
    var.hash = name.hash;
    // A name starting with '_' gets every bit of level_mask set; any other name gets none.
    var.level_mask = var.text[0] == '_' ? ~0u : 0u;
    program.vars.push_back(var);
    return int16_t(program.vars.size() - 1);
}

ProgramArgument Decoder::plain_argument(Program& program, int32_t start, int32_t after)
{
    ProgramArgument argument{start, after};
    const uint16_t code = code_at(start);
    // A lone literal spans its 2-byte code, 4-byte value and 2-byte close, so after is exactly
    // start + 8; anything longer stays a general argument.
    if (code == kItemLiteral && after == start + 8) {
        argument.kind = ProgramArgument::Kind::literal;
        argument.value = decode_literal(code_ + start + 2);
    } else if (code == kItemVariable) {
        const int32_t length = name_length(start + 2);
        // A lone variable spans its code, name, NUL and close: a 3-byte name gives after == start
        // + 8.
        if (after == start + 2 + length + 1 + 2) {
            const std::string_view raw(reinterpret_cast<const char*>(code_ + start + 2), size_t(length));
            argument.kind = ProgramArgument::Kind::variable;
            argument.var = var_index(program, raw.substr(0, std::min(raw.size(), var_name_max)));
        }
    }
    return argument;
}

ExprProgramPtr Decoder::decode(int32_t pos)
{
    ExprProgramPtr program(new Program);
    program->code = code_;
    program->epoch = code_area_epoch;
    std::vector<Step>& steps = program->steps;
    // The shape of the operand stack: the variable each entry is (-1: a value).
    std::array<int16_t, kExpressionStackSize> shape{};
    // For each stack entry, the variable step that pushed it while nothing
    // has read its value yet (-1: none).
    std::array<int, kExpressionStackSize> unread_push{};
    // Entries the decoded steps leave on the operand stack at this point.
    int count = 0;
    // The last step's stack entry, and the shape a step that may hand over
    // leaves (the reader gets it as its stack).
    auto place = [&] {
        Step& step = steps.back();
        step.top = int8_t(count - 1);
        if (step.kind == StepKind::nested || step.kind == StepKind::call || step.kind == StepKind::handover) {
            // Such a step's value holds the offset of its shape copy in shapes, which hand_over
            // reads back at step.value + i.
            step.value = int32_t(program->shapes.size());
            program->shapes.insert(program->shapes.end(), shape.begin(), shape.begin() + count);
        }
    };
    auto hand_over = [&](int32_t at) {
        // The handover step starts and ends at the item not taken, so the reader resumes at that
        // item.
        steps.push_back({StepKind::handover, 0, -1, 0, at, at});
        place();
    };
    for (;;) {
        // Code that ends before a whole item code goes to the reader, which reports the
        // truncation.
        if (!has(pos, 2)) {
            hand_over(pos);
            break;
        }
        const uint16_t code = code_at(pos);
        const int32_t operands = pos + 2;
        if (code == kItemLiteral) {
            // A full stack is also handed over, so the reader meets and reports the overflow
            // itself.
            if (!has(operands, 4) || count == kExpressionStackSize) {
                hand_over(pos);
                break;
            }
            steps.push_back({StepKind::literal, code, -1, decode_literal(code_ + operands), operands, operands + 4});
            unread_push[size_t(count)] = -1;
            shape[size_t(count++)] = -1;
        } else if (code == kItemVariable) {
            const int32_t length = name_length(operands);
            if (length < 0 || count == kExpressionStackSize) {
                hand_over(pos);
                break;
            }
            const std::string_view raw(reinterpret_cast<const char*>(code_ + operands), size_t(length));
            // Names are cut to var_name_max, as the reader cuts them.
            const int16_t var = var_index(*program, raw.substr(0, std::min(raw.size(), var_name_max)));
            steps.push_back({StepKind::variable, code, var, 0, operands, operands + length + 1});
            unread_push[size_t(count)] = int(steps.size() - 1);
            shape[size_t(count++)] = var;
        } else if (is_operator(code)) {
            // With fewer than two entries the reader takes over and reports the shortfall.
            if (count < 2) {
                hand_over(pos);
                break;
            }
            // A literal right operand is taken with its operator: one step,
            // no push and pop (about 10 instructions, callgrind).
            // A literal that divides by zero or by -1 stays a step of its
            // own, so the fused steps never report (the binary step does)
            // and divide plainly.
            const size_t last = steps.size() - 1;
            const bool literal = steps[last].kind == StepKind::literal && literal_fusable(code, steps[last].value);
            // For x 3 + 2 *, the first operator makes variable_binary_literal from x and 3, and
            // the second folds 2 and * into the same step as variable_binary_literals.
            if (literal && last > 0 && steps[last - 1].kind == StepKind::variable) {
                const Step& left = steps[last - 1];
                steps[last - 1] = {StepKind::variable_binary_literal, code, left.var, steps[last].value, left.start, operands};
                steps.pop_back();
            } else if (literal && last > 0 && steps[last - 1].kind == StepKind::variable_binary_literal) {
                steps[last - 1].kind = StepKind::variable_binary_literals;
                steps[last - 1].code2 = code;
                steps[last - 1].value2 = steps[last].value;
                steps[last - 1].end = operands;
                steps.pop_back();
            } else if (literal)
                steps.back() = {StepKind::binary_literal, code, -1, steps.back().value, steps.back().start, operands};
            else
                steps.push_back({StepKind::binary, code, -1, 0, operands, operands});
            unread_push[size_t(count - 2)] = -1;
            // The result replaces the left entry as a plain value, and the right entry is dropped.
            shape[size_t(--count - 1)] = -1;
        } else if (is_assignment(code)) {
            // An assignment needs a variable entry as its target; one to a plain value goes to the
            // reader, which reports it.
            if (count < 2 || shape[size_t(count - 2)] < 0) {
                hand_over(pos);
                break;
            }
            const int16_t var = shape[size_t(count - 2)];
            // A plain assignment drops its target's value: the push need not
            // read it, when no step since may hand the stack to the reader.
            if (const int pushed = unread_push[size_t(count - 2)]; code == kAssign && pushed >= 0) {
                const auto hands_over = [](const Step& step) {
                    return step.kind == StepKind::nested || step.kind == StepKind::call ||
                           step.kind == StepKind::handover;
                };
                if (std::none_of(steps.begin() + pushed + 1, steps.end(), hands_over))
                    steps[size_t(pushed)].unread = true;
            }
            unread_push[size_t(count - 2)] = -1;
            if (steps.back().kind == StepKind::literal && literal_fusable(code, steps.back().value))
                steps.back() = {StepKind::assign_literal, code, var, steps.back().value, steps.back().start, operands};
            else
                steps.push_back({StepKind::assign, code, var, 0, operands, operands});
            shape[size_t(--count - 1)] = -1;
        } else if (is_increment(code)) {
            // Incrementing a plain value is handed over, so the reader reports the store to a
            // non-variable.
            if (count < 1 || ((code == kIncrement || code == kDecrement) && shape[size_t(count - 1)] < 0)) {
                hand_over(pos);
                break;
            }
            // 0x0242..0x024F change nothing and need no step.
            if (code != kIncrement && code != kDecrement) {
                pos = operands;
                continue;
            }
            steps.push_back({code == kIncrement ? StepKind::increment : StepKind::decrement, code,
                             shape[size_t(count - 1)], 0, operands, operands});
            // The shape is left as is: the entry stays the variable, so a later assignment can
            // still target it.
            unread_push[size_t(count - 1)] = -1;
        } else if (code == kExpressionOpen) {
            // The nested expression becomes one step spanning its items; here only its end is
            // found.
            const int32_t end = skip_expression(operands, 1);
            if (end < 0 || count == kExpressionStackSize) {
                hand_over(pos);
                break;
            }
            steps.push_back({StepKind::nested, code, -1, 0, operands, end});
            unread_push[size_t(count)] = -1;
            shape[size_t(count++)] = -1;
        } else if (code == kItemCall) {
            const int32_t length = name_length(operands);
            ProgramCall call;
            std::vector<std::pair<int32_t, int32_t>> arguments;
            // A call needs a nonempty name followed by a well-formed argument list.
            const int32_t end = length > 0 ? skip_arguments(operands + length + 1, 1, &arguments) : -1;
            if (end < 0 || count == kExpressionStackSize) {
                hand_over(pos);
                break;
            }
            // Each argument is recorded as a literal, a variable or just its span.
            for (const auto& [start, after] : arguments)
                call.arguments.push_back(plain_argument(*program, start, after));
            call.name.assign(reinterpret_cast<const char*>(code_ + operands), size_t(length));
            program->calls.push_back(std::move(call));
            steps.push_back({StepKind::call, code, int16_t(program->calls.size() - 1), 0, operands + length + 1, end});
            unread_push[size_t(count)] = -1;
            shape[size_t(count++)] = -1;
        } else if (code == kExpressionClose && count == 1) {
            steps.push_back({StepKind::close, code, -1, 0, operands, operands});
            place();
            break;
        } else {
            hand_over(pos);
            break;
        }
        place();
        // Fused steps have moved their end past the operator, so pos follows the last step's end,
        // not the item just read.
        pos = steps.back().end;
    }
    // Pointers into vars are set only after decoding, since push_back can move the vector's
    // elements.
    for (ProgramCall& call : program->calls)
        for (ProgramArgument& argument : call.arguments)
            if (argument.var >= 0)
                argument.variable = &program->vars[size_t(argument.var)];
    for (Step& step : steps) {
        // A call step's var holds its index into calls, so it gets no variable pointer.
        if (step.kind != StepKind::call && step.var >= 0)
            step.variable = &program->vars[size_t(step.var)];
        step.kind = operator_step_kind(step.kind, step.code);
    }
    return program;
}

}  // namespace

// ---- running ----

void decoded::VarSet::refresh(int now_level)
{
    // Every member is found again at the level, and the clocks and level are recorded for the
    // set's later current checks.
    for (ProgramVar& var : vars)
        var.refind(now_level);
    local_table_clock = local_vars_clock(now_level);
    global_clock = global_vars_clock;
    local_clock = *local_table_clock;
    level = now_level;
}

namespace {

// After the tables have been asked about a member: the whole set found
// again when they changed, else the member's own entry (its hint may have
// moved to it).
void var_set_asked(ProgramVar& var, int level)
{
    VarSet& set = *var.set;
    if (!set.current(level)) {
        set.refresh(level);
        return;
    }
    var.entry = var_hinted_entry(var.name(), level, var.hint);
}

}  // namespace

int32_t decoded::var_set_get_slow(ProgramVar& var, int level)
{
    const int32_t value = var_get(var.name(), level, var.hint);
    var_set_asked(var, level);
    return value;
}

void decoded::var_set_set_slow(ProgramVar& var, int32_t value, int level)
{
    var_set(var.name(), value, level, var.hint);
    var_set_asked(var, level);
}

void decoded::Runner::report_division(const Step& step)
{
    frame_->pc = step.end;
    script_error_report(utf8_to_sjis("０で割ろうとしました"));
}

// Runner::call and its arguments' reading sit in engine/script_call.cpp,
// beside the call they enter.

int32_t decoded::Runner::hand_over(const Step& step)
{
    // The decoded stack is rebuilt as seeds: each of the top + 1 entries takes its value, and an
    // entry its shape marks as a variable also its kind and name, so the reader can still assign
    // to it.
    std::array<ExprSeed, kExpressionStackSize> seeds;
    const int count = step.top + 1;
    for (int i = 0; i < count; ++i) {
        seeds[size_t(i)].value = values_[i];
        const int16_t var = program_.shapes[size_t(step.value + i)];
        if (var >= 0) {
            seeds[size_t(i)].kind = kItemVariable;
            seeds[size_t(i)].name = program_.vars[size_t(var)].name().text;
        }
    }
    return expr_items_eval({seeds.data(), size_t(count)});
}

bool expr_program_eval(int32_t& result)
{
    // Returning false sends expr_eval to the item reader.
    if (expr_decode_run == 0 || interp.unwind)
        return false;
    const int32_t pc = current_frame().pc;
    if (pc < 0 || pc >= current_code.size)
        return false;
    const uint8_t* at = current_code.bytes + pc;
    Slot& slot = slot_for(at);
    // A different start or epoch takes the slot over, unless its program is running; then this
    // evaluation uses the reader and the slot stays as it is.
    if (slot.at != at || slot.epoch != code_area_epoch) {
        if (slot.program && slot.program->running > 0)
            return false;
        slot.at = at;
        slot.epoch = code_area_epoch;
        slot.runs = 0;
        slot.program.reset();
    }
    if (!slot.program) {
        if (++slot.runs < expr_decode_run)
            return false;
        slot.program = Decoder(current_code.bytes, current_code.size).decode(pc);
    }
    Program& program = *slot.program;
    // Counts this run so the slot's program is neither replaced nor cleared while it runs, even
    // when a nested evaluation reaches the same slot.
    struct Running {
        Program& program;
        explicit Running(Program& p) : program(p) { ++program.running; }
        ~Running() { --program.running; }
    } running(program);
    Runner runner(program);
    result = runner.run();
    return true;
}

ExprProgramPtr expr_program_decode(const uint8_t* code, int32_t size, int32_t start)
{
    return Decoder(code, size).decode(start);
}

// fixed is false when any step is a nested, call or handover step, and a handover also gives -1;
// steps is never empty, since decoding always ends with a close or a handover step.
int32_t expr_program_end(const ExprProgram& program, bool& fixed)
{
    fixed = true;
    for (const Step& step : program.steps) {
        if (step.kind == StepKind::handover)
            return fixed = false, -1;
        if (step.kind == StepKind::nested || step.kind == StepKind::call)
            fixed = false;
    }
    return program.steps.back().end;
}

// A negative run count is clamped to 0, which turns decoding off.
void expr_programs_set_decode_run(int run) { expr_decode_run = run < 0 ? 0 : run; }

void expr_programs_clear()
{
    statement_runs_clear();
    // Slots whose program is running are kept, so those runs finish on a live program.
    for (Slot& slot : slots)
        if (!slot.program || slot.program->running == 0)
            slot = Slot{};
}

}  // namespace r72
