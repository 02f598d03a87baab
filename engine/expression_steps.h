// The decoded form of an expression (engine/expression_program.h) and the
// runner of its steps, shared by the expression slots and the decoded
// statement runs (engine/statement_run.h), which run the steps inline.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/bytecode.h"
#include "engine/expression.h"
#include "engine/expression_program.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_call.h"
#include "engine/script_services.h"
#include "engine/variables.h"

namespace r72 {

namespace decoded {

// The two-operand operators that get step kinds of their own.
#define R72_STEP_OPERATORS(X)                                                                                         \
    X(multiply, kOpMultiply) X(divide, kOpDivide) X(remainder, kOpRemainder) X(add, kOpAdd) X(subtract, kOpSubtract) \
    X(shift_right, kOpShiftRight) X(shift_left, kOpShiftLeft) X(less, kOpLess) X(less_equal, kOpLessEqual)             \
    X(equal, kOpEqual) X(not_equal, kOpNotEqual) X(greater_equal, kOpGreaterEqual) X(greater, kOpGreater)             \
    X(logical_and, kOpLogicalAnd) X(logical_or, kOpLogicalOr) X(bit_and, kOpBitAnd) X(bit_or, kOpBitOr)

// The operators that decide a condition, which get fused tests of their
// own in a statement run's chained steps.
#define R72_TEST_OPERATORS(X)                                                                                         \
    X(less, kOpLess) X(less_equal, kOpLessEqual) X(equal, kOpEqual) X(not_equal, kOpNotEqual)                          \
    X(greater_equal, kOpGreaterEqual) X(greater, kOpGreater) X(logical_and, kOpLogicalAnd) X(logical_or, kOpLogicalOr)

// The comparisons, which get tests joined to a logical operator.
#define R72_COMPARE_OPERATORS(X)                                                                                      \
    X(less, kOpLess) X(less_equal, kOpLessEqual) X(equal, kOpEqual) X(not_equal, kOpNotEqual)                          \
    X(greater_equal, kOpGreaterEqual) X(greater, kOpGreater)

enum class StepKind : uint8_t {
    literal,    // pushes value
    variable,   // pushes the variable `var`
    binary,     // an operator item `code`
    binary_literal,  // a literal `value` and the operator item `code` after it
    variable_binary_literal,  // the variable `var`, a literal `value` and the operator `code`
    // That, then a literal `value2` and the operator `code2` (`v * 3 + 1`):
    // one step for two, and no division test in the steps with a literal
    // (script_bench 265.4M -> 260.3M instructions, callgrind).
    variable_binary_literals,
    assign,     // an assignment item `code` to the variable `var` below the top
    assign_literal,  // a literal `value` and the assignment item `code` after it
    increment,  // 0x0240 / 0x0241 of the variable `var` on top
    decrement,
    nested,     // a nested expression whose items start at `start`
    call,       // a function call whose argument list starts at `start`
    close,      // the closing 0x0102
    handover,   // the item at `start` is read by the item reader
    // A decoded statement run's chained steps (Runner::run_chain): the
    // close of a statement followed by a jump to the step at `value`,
    // taken always, when the statement's value is zero or when it is not;
    // and the way out to the run's statement `value`.
    close_jump,
    close_jump_if_zero,
    close_jump_if_nonzero,
    leave,
    // A statement `v = f(...)`: the program `parts[value]` run (its pc at
    // `start` before it), then the chain goes on while the frame, its code
    // area and its pc are where the bytes leave them (at `end`) and the
    // statement loop would see nothing before its next statement (no step
    // limit); else the run goes on after statement `value2` (script_bench
    // 149.9M -> 138.8M instructions, callgrind).
    assign_call,
    // Chained only as well: statements ending in one step, their close
    // and the jump after them in it, going on to the step at `value2`:
    // `v op= literal`, `v++` / `v--` (`value` +1 or -1) and
    // `v op= expression`, which read the variable `var` when they write it
    // (the expression before reads and writes nothing else, so it is the
    // value the variable step at the statement's start would have pushed);
    // and conditions ending in a test (`v < literal`, `a || b`), jumping
    // to the step at `value2` when it fails (script_bench 165.0M -> 149.9M
    // instructions, callgrind).
    assign_literal_to_then,
    variable_step_then,
    // `v = literal` and `v += literal` / `v -= literal` (`value` the
    // literal or its negation) without the assignment switch
    // (script_bench 128.1M -> 126.1M instructions, callgrind).
    set_literal_then,
    add_literal_then,
    // `v = expression`, `v += expression` and `v -= expression` likewise
    // (script_bench 126.1M -> 124.9M instructions, callgrind).
    set_to_then,
    add_to_then,
    subtract_to_then,
    assign_to_then,
#define R72_TEST_KINDS(name, op) variable_literal_unless_##name, binary_unless_##name,
    R72_TEST_OPERATORS(R72_TEST_KINDS)
#undef R72_TEST_KINDS
    // A condition `a || v < literal` (or `&&`, any comparison): the last
    // comparison, the logical operator and the test in one step
    // (script_bench 134.3M -> 132.3M instructions, callgrind).
#define R72_JOINED_TEST_KINDS(name, op) or_variable_literal_unless_##name, and_variable_literal_unless_##name,
    R72_COMPARE_OPERATORS(R72_JOINED_TEST_KINDS)
#undef R72_JOINED_TEST_KINDS
    // The four operator kinds above (binary, binary_literal,
    // variable_binary_literal, variable_binary_literals), one per operator
    // `code` from kOpMultiply to kOpBitOr, in that order: the runner applies
    // the operator without the operator switch (script_bench 249.1M ->
    // 237.3M instructions, callgrind; with apply_operator, program_var_get
    // and the body's expression run forced inline, which the grown runner
    // would otherwise leave as calls).
#define R72_OPERATOR_KINDS(name, op) \
    binary_##name, binary_literal_##name, variable_binary_literal_##name, variable_binary_literals_##name,
    R72_STEP_OPERATORS(R72_OPERATOR_KINDS)
#undef R72_OPERATOR_KINDS
};

constexpr int operator_kind_families = 4;

// The kind of its own for an operator step with `code`, or `kind` itself.
constexpr StepKind operator_step_kind(StepKind kind, uint16_t code)
{
    int family = 0;
    switch (kind) {
    case StepKind::binary: family = 0; break;
    case StepKind::binary_literal: family = 1; break;
    case StepKind::variable_binary_literal: family = 2; break;
    case StepKind::variable_binary_literals: family = 3; break;
    default: return kind;
    }
    if (code < kOpMultiply || code > kOpBitOr)
        return kind;
    return StepKind(int(StepKind::binary_multiply) + (code - kOpMultiply) * operator_kind_families + family);
}

// The operator kind a step of a kind of its own stands for.
constexpr StepKind generic_step_kind(StepKind kind)
{
    if (kind < StepKind::binary_multiply)
        return kind;
    constexpr StepKind families[] = {StepKind::binary, StepKind::binary_literal, StepKind::variable_binary_literal,
                                     StepKind::variable_binary_literals};
    return families[(int(kind) - int(StepKind::binary_multiply)) % operator_kind_families];
}

#define R72_CHECK_OPERATOR_KINDS(name, op)                                                                          \
    static_assert(operator_step_kind(StepKind::binary, op) == StepKind::binary_##name);                            \
    static_assert(generic_step_kind(StepKind::variable_binary_literals_##name) == StepKind::variable_binary_literals);
R72_STEP_OPERATORS(R72_CHECK_OPERATOR_KINDS)
#undef R72_CHECK_OPERATOR_KINDS

struct ProgramVar;
struct VarSet;

struct Step {
    StepKind kind;
    uint16_t code = 0;
    int16_t var = -1;
    int32_t value = 0;
    int32_t start = 0;  // byte offset where the step's operands start
    int32_t end = 0;    // byte offset after the item
    // The operand stack entry the step leaves its value in (the stack's
    // shape is fixed where the expression is decoded): the steps need no
    // stack depth at run time (script_bench 399.9M -> 386.4M instructions, callgrind).
    int8_t top = 0;
    // A variable step whose value only a plain assignment takes, with no
    // step between that may hand over: run on its own, the step pushes 0
    // and leaves the tables unasked (the assignment drops the value).
    bool unread = false;
    // The variable `var` of a step that reads or writes one, set once the
    // program is decoded: no index arithmetic per access (script_bench
    // 333.4M -> 321.1M instructions, callgrind; with the runner no longer counting runs).
    ProgramVar* variable = nullptr;
    uint16_t code2 = 0;
    int32_t value2 = 0;
};

// A variable named in the expression: its name as the tables keep it, the
// position it was last found at, and the entry var_hinted_entry last gave
// for it. That entry stays the variable's as long as the clock of its
// table stays and (for a local) the level is the same: every removal,
// emptying or rebuild of a table restamps the table's clock, every
// replacement of the state block restamps them all, and entries move only
// through those. An entry added moves none, and a null entry is never
// taken for a name that is absent: the tables are asked. A callee's locals
// coming and going leave the caller's variables cached. Checking that
// costs a few instructions where a lookup costs about seventy (callgrind,
// script_bench).
struct ProgramVar {
    std::array<char, var_name_size> text{};  // NUL-padded
    uint8_t length = 0;
    uint32_t hash = 0;
    int hint = -1;
    VarEntry* entry = nullptr;
    uint32_t clock = 0;  // the clock of its table when `entry` was found
    const uint32_t* table_clock = &global_vars_clock;  // that table's clock
    int level = 0;
    uint32_t level_mask = 0;  // all ones for a local: its level must match
    VarSet* set = nullptr;    // the set that checks it with its fellows (see VarSet)
    VarName name() const { return {{text.data(), length}, hash}; }
    [[gnu::always_inline]] VarEntry* cached(int now_level) const
    {
        // One clock per table, restamped with the state block: two compares
        // instead of the table's own counter, the state block's generation
        // and a null test (script_bench 232.5M -> 224.5M instructions, callgrind).
        const uint32_t stale = (clock ^ *table_clock) | (uint32_t(level ^ now_level) & level_mask);
        return stale == 0 ? entry : nullptr;
    }
    // Inline at every use, as cached() is: a call costs more than the
    // cached case itself (script_bench 186.5M -> 182.9M instructions, callgrind).
    [[gnu::always_inline]] VarEntry* find(int now_level)
    {
        if (VarEntry* found = cached(now_level))
            return found;
        refind(now_level);
        return entry;
    }
    // `entry` found again at `now_level`, with the clock it holds under.
    // A name that is not a local is a global or a persistent one, which
    // var_hinted_entry never gives an entry for: the global clock serves
    // (script_bench callee-local loop 387.5M -> 373.1M instructions, callgrind).
    void refind(int now_level)
    {
        entry = var_hinted_entry(name(), now_level, hint);
        table_clock = level_mask != 0 ? local_vars_clock(now_level) : &global_vars_clock;
        clock = *table_clock;
        level = now_level;
    }
};

// The variables of a decoded statement run, checked all at once: while
// the global table's clock, the level and its local table's clock stay
// what they were when the set was last refreshed, every member's `entry`
// is its own (null: not known, then the tables decide), so the run reads
// and writes through it with no check per access (script_bench 174.9M -> 168.5M instructions, callgrind). The
// run validates the set when it starts and after anything that may have
// changed the tables (a call, a slow write or read).
struct VarSet {
    std::vector<ProgramVar> vars;  // never resized once the run is decoded
    uint32_t global_clock = 0;
    uint32_t local_clock = 0;
    const uint32_t* local_table_clock = &global_vars_clock;  // of the level refreshed at
    int level = 0;
    // `local_clock` is the clock of the level refreshed at: the level is
    // compared too.
    [[gnu::always_inline]] bool current(int now_level) const
    {
        return ((global_clock ^ global_vars_clock) | (local_clock ^ *local_table_clock) |
                uint32_t(level ^ now_level)) == 0;
    }
    [[gnu::always_inline]] void validate(int now_level)
    {
        if (!current(now_level)) [[unlikely]]
            refresh(now_level);
    }
    void refresh(int now_level);
};

// A member's value and its change through its entry, the set valid at
// `level`; the tables decide when the entry is not known, and the set is
// brought up to date after them.
int32_t var_set_get_slow(ProgramVar& var, int level);
void var_set_set_slow(ProgramVar& var, int32_t value, int level);

[[gnu::always_inline]] inline int32_t var_set_get(ProgramVar& var, int level)
{
    if (const VarEntry* entry = var.entry) [[likely]]
        return entry->value;
    return var_set_get_slow(var, level);
}

[[gnu::always_inline]] inline void var_set_set(ProgramVar& var, int32_t value, int level)
{
    VarEntry* entry = var.entry;
    if (entry && value != 0) [[likely]]
        entry->value = value;
    else
        var_set_set_slow(var, value, level);
}

// An argument of a call: where its items start (after its 0x01F0 0x0101)
// and end; an argument that is one literal or one variable is taken
// without running an expression for it.
struct ProgramArgument {
    enum class Kind : uint8_t { expression, literal, variable };
    int32_t start = 0;
    int32_t end = 0;
    Kind kind = Kind::expression;
    int16_t var = -1;
    int32_t value = 0;
    ProgramVar* variable = nullptr;  // `var`, set once the program is decoded
};

// A called function: its name and, once found in the expression's own
// file, its entry offset there.
struct ProgramCall {
    std::string name;
    int32_t entry = -1;
    CalleeEntry callee;  // read when the entry is found
    std::vector<ProgramArgument> arguments;
};

}  // namespace decoded

struct ExprProgram {
    const uint8_t* code = nullptr;  // the code area
    uint32_t epoch = 0;
    std::vector<decoded::Step> steps;
    std::vector<decoded::ProgramVar> vars;
    std::vector<decoded::ProgramCall> calls;
    // For the steps that may hand over (nested, call, handover): from
    // their `value` on, the variable of each stack entry up to their `top`
    // (-1: a value).
    std::vector<int16_t> shapes;
    // A statement run's chained steps: the programs of the statements
    // `v = f(...)` among them, each run by a runner of its own.
    std::vector<ExprProgram*> parts;
    int running = 0;  // runs in progress (nested through calls)
};

namespace decoded {

using Program = ExprProgram;

// A decoded variable's value and its change, through its cached entry
// when that is still its own.
[[gnu::always_inline]] inline int32_t program_var_get(ProgramVar& var, int level)
{
    if (const VarEntry* entry = var.find(level))
        return entry->value;
    return var_get(var.name(), level, var.hint);
}

[[gnu::always_inline]] inline void program_var_set(ProgramVar& var, int32_t value, int level)
{
    VarEntry* entry = value != 0 ? var.find(level) : nullptr;
    if (entry)
        entry->value = value;
    else
        var_set(var.name(), value, level, var.hint);
}

// A decoded variable read and then written with change(its value), through
// one look-up of its entry: what program_var_get and then program_var_set
// do when nothing runs between them (script_bench 196.8M -> 195.1M
// instructions, callgrind).
template <typename Change>
[[gnu::always_inline]] inline int32_t program_var_update(ProgramVar& var, int level, Change change)
{
    VarEntry* entry = var.find(level);
    const int32_t value = change(entry ? entry->value : var_get(var.name(), level, var.hint));
    if (entry && value != 0)
        entry->value = value;
    else
        var_set(var.name(), value, level, var.hint);
    return value;
}

class Runner {
public:
    // The caller keeps the program from being replaced while it runs
    // (its `running` count, or that of the statement run that owns it).
    explicit Runner(Program& program) : program_(program) {}
    Runner(Program& program, ScriptFrame& frame, int level) : program_(program), frame_(&frame), level_(level) {}
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    [[gnu::always_inline]] inline int32_t run() { return run_steps<Mode::plain>(program_.steps.data()); }
    // run() for a program of a statement run whose variables are all
    // members of a valid VarSet, and with no call, nested expression or
    // hand-over (nothing that may change the tables but its own writes).
    [[gnu::always_inline]] inline int32_t run_in_set() { return run_steps<Mode::in_set>(program_.steps.data()); }
    // The chained steps of a decoded statement run (its statements' steps
    // one after another, each close going on to the next statement or
    // jumping, as the program's steps) from the step at `at` to a leave
    // step: returns the value of the last statement run (`value` when
    // none ran) and sets `resume` to the leave step's statement (-1 - n:
    // statement n ran, and what follows a statement that may call is left
    // to the statement loop). The pc is written only where something may
    // read it (a report, a call); the run writes it where it goes on from
    // a leave step.
    [[gnu::always_inline]] inline int32_t run_chain(int32_t at, int32_t value, int32_t& resume,
                                                    const ScriptServices& services)
    {
        chain_value_ = value;
        services_ = &services;
        run_steps<Mode::chained>(program_.steps.data() + at);
        resume = resume_;
        return chain_value_;
    }
    // What run() does for the steps of `v = f(...)` (a variable, a call, a
    // plain assignment to that variable and the close), without their
    // dispatch.
    // With `in_set`, the variable is a member of a VarSet, valid when the
    // steps start: the set is validated again after the call. `through`,
    // when given, is set when the steps ran to the close (the frame, its
    // code area and its pc where the bytes leave them).
    template <bool in_set = false>
    inline int32_t run_assign_call(bool* through = nullptr);

private:
    enum class Mode { plain, in_set, chained };
    template <Mode mode>
    [[gnu::always_inline]] inline int32_t run_steps(const Step* step);
    template <Mode mode = Mode::plain>
    [[gnu::always_inline]] static int32_t get(ProgramVar& var, int level)
    {
        if constexpr (mode != Mode::plain)
            return var_set_get(var, level);
        else
            return program_var_get(var, level);
    }
    // The write of a step's variable; chained, the pc its statement's
    // run would have (kept in the step's `start`) set first for the tables'
    // reports.
    template <Mode mode>
    [[gnu::always_inline]] void set(const Step& step, int32_t value, int level)
    {
        ProgramVar& var = *step.variable;
        if constexpr (mode == Mode::plain) {
            program_var_set(var, value, level);
        } else {
            VarEntry* entry = var.entry;
            if (entry && value != 0) [[likely]] {
                entry->value = value;
            } else {
                if constexpr (mode == Mode::chained)
                    frame_->pc = step.start;
                var_set_set_slow(var, value, level);
            }
        }
    }
    // A chained step's variable read and written with change(its value),
    // which gives the new value and the step's own: the entry loaded once
    // (script_bench 135.2M -> 134.3M instructions, callgrind).
    template <typename Change>
    [[gnu::always_inline]] int32_t update(const Step& step, int level, Change change)
    {
        ProgramVar& var = *step.variable;
        VarEntry* entry = var.entry;
        const auto [value, result] = change(entry ? int32_t{entry->value} : var_set_get_slow(var, level));
        if (entry && value != 0) [[likely]] {
            entry->value = value;
        } else {
            frame_->pc = step.start;
            var_set_set_slow(var, value, level);
        }
        return result;
    }
    template <Mode mode = Mode::plain>
    [[gnu::always_inline]] static void set(ProgramVar& var, int32_t value, int level)
    {
        if constexpr (mode != Mode::plain)
            var_set_set(var, value, level);
        else
            program_var_set(var, value, level);
    }
    void report_division(const Step& step);
    // False when an argument left the pc elsewhere and the list was read on
    // from there by the item reader.
    bool read_call_arguments(const ProgramCall& site, const Step& step);
    // The arguments from `first` on, which begins with one that needs a
    // nested run; false when an argument left the pc elsewhere and the list
    // was read on from there.
    [[gnu::noinline]] bool read_call_arguments_from(const ProgramCall& site, size_t first);
    // A call's value, and whether the call is known to have left all that
    // the caller checks after one as it was (no unwind, the same file,
    // frame, level and pc): a leaf call whose arguments were read in place.
    struct Called {
        int32_t value;
        bool settled;
    };
    Called call(const Step& step);
    // After a nested expression or a call: true when the frame, its code
    // area and its pc are where the bytes would have left them.
    bool still_at(int32_t pc) const
    {
        return code_area_epoch == program_.epoch && current_code.bytes == program_.code &&
               &current_frame() == frame_ && frame_->pc == pc;
    }
    // The items from `step` on read by the item reader, on the stack the
    // steps have built up to it.
    int32_t hand_over(const Step& step);

    Program& program_;
    ScriptFrame* frame_ = &current_frame();
    int level_ = game_state.level;
    // Set by run_chain, and read only under it: left unset by the
    // constructors, which every expression's run goes through.
    int32_t chain_value_;
    int32_t resume_;
    const ScriptServices* services_;
    int32_t values_[kExpressionStackSize];
};

template <Runner::Mode mode>
[[gnu::always_inline]] inline int32_t Runner::run_steps(const Step* step)
{
    int level = level_;
    int32_t* values = values_;
    const Step* const base = program_.steps.data();
    for (;; ++step) {
        const int top = step->top;
        switch (step->kind) {
        case StepKind::literal: values[top] = step->value; break;
        case StepKind::variable:
            // A local made by its assignment is not looked up first
            // (script_bench callee-local loop 361.5M -> 328.5M instructions, callgrind).
            if constexpr (mode == Mode::plain) {
                if (step->unread) {
                    values[top] = 0;
                    break;
                }
            }
            values[top] = get<mode>(*step->variable, level);
            break;
        case StepKind::binary: {
            const int32_t right = values[top + 1];
            if (divides_by_zero(step->code, right)) [[unlikely]]
                report_division(*step);
            values[top] = apply_operator(step->code, values[top], right);
            break;
        }
        // The steps with a literal operand never divide by 0 or -1: such a
        // literal is not fused. They divide plainly.
        case StepKind::binary_literal: values[top] = apply_operator<true>(step->code, values[top], step->value); break;
        case StepKind::variable_binary_literal:
            values[top] = apply_operator<true>(step->code, get<mode>(*step->variable, level), step->value);
            break;
        case StepKind::variable_binary_literals: {
            const int32_t left = apply_operator<true>(step->code, get<mode>(*step->variable, level), step->value);
            values[top] = apply_operator<true>(step->code2, left, step->value2);
            break;
        }
        case StepKind::assign_literal: {
            const int32_t value = apply_assignment<true>(step->code, values[top], step->value);
            set<mode>(*step, value, level);
            values[top] = value;
            break;
        }
        case StepKind::assign: {
            const int32_t right = values[top + 1];
            if (divides_by_zero(step->code, right)) [[unlikely]]
                report_division(*step);
            const int32_t value = apply_assignment(step->code, values[top], right);
            set<mode>(*step, value, level);
            values[top] = value;
            break;
        }
        case StepKind::increment:
            set<mode>(*step, int32_t(uint32_t(values[top]) + 1), level);
            break;
        case StepKind::decrement:
            set<mode>(*step, int32_t(uint32_t(values[top]) - 1), level);
            break;
        case StepKind::nested:
        case StepKind::call:
            if constexpr (mode == Mode::chained)
                __builtin_unreachable();  // chained steps hold neither
            if (step->kind == StepKind::nested) {
                frame_->pc = step->start;
                values[top] = expr_eval();
            } else {
                const Called called = call(*step);
                values[top] = called.value;
                if (called.settled)
                    break;
            }
            // The bytes end the expression here when the run unwinds.
            if (interp.unwind)
                return values[0];
            if (!still_at(step->end)) {
                frame_ = &current_frame();
                return hand_over(*step);
            }
            level = game_state.level;
            break;
#define R72_OPERATOR_CASES(name, op)                                                                                 \
    case StepKind::binary_##name: {                                                                                  \
        const int32_t right = values[top + 1];                                                                       \
        if (divides_by_zero(op, right)) [[unlikely]]                                                                 \
            report_division(*step);                                                                                  \
        values[top] = apply_operator(op, values[top], right);                                                        \
        break;                                                                                                       \
    }                                                                                                                \
    case StepKind::binary_literal_##name: values[top] = apply_operator<true>(op, values[top], step->value); break;          \
    case StepKind::variable_binary_literal_##name:                                                                   \
        values[top] = apply_operator<true>(op, get<mode>(*step->variable, level), step->value);                                  \
        break;                                                                                                       \
    case StepKind::variable_binary_literals_##name:                                                                  \
        values[top] = apply_operator<true>(step->code2, apply_operator<true>(op, get<mode>(*step->variable, level), step->value),       \
                                     step->value2);                                                                  \
        break;
            R72_STEP_OPERATORS(R72_OPERATOR_CASES)
#undef R72_OPERATOR_CASES
        case StepKind::close:
            if constexpr (mode == Mode::chained) {
                chain_value_ = values[0];
                break;
            }
            frame_->pc = step->end;
            return values[0];
        // Chained only: the step after a jump not taken is the one past the
        // jump's own (leave) step.
        case StepKind::close_jump:
            chain_value_ = values[0];
            step = base + step->value - 1;
            break;
        case StepKind::close_jump_if_zero:
            chain_value_ = values[0];
            step = values[0] == 0 ? base + step->value - 1 : step + 1;
            break;
        case StepKind::close_jump_if_nonzero:
            chain_value_ = values[0];
            step = values[0] != 0 ? base + step->value - 1 : step + 1;
            break;
        case StepKind::leave:
            resume_ = step->value;
            return chain_value_;
        case StepKind::assign_call:
            if constexpr (mode == Mode::chained) {
                frame_->pc = step->start;
                Runner statement(*program_.parts[size_t(step->value)], *frame_, level);
                bool through = false;
                chain_value_ = statement.run_assign_call<true>(&through);
                if (!through || interp.return_count != 0 || interp.steps_left >= 0 || *services_->moji_out_pending)
                    [[unlikely]] {
                    resume_ = -1 - step->value2;
                    return chain_value_;
                }
            }
            break;
        case StepKind::assign_literal_to_then:
            if constexpr (mode == Mode::chained) {
                chain_value_ = update(*step, level, [&](int32_t old) {
                    const int32_t value = apply_assignment<true>(step->code, old, step->value);
                    return std::pair{value, value};
                });
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::set_literal_then:
            if constexpr (mode == Mode::chained) {
                set<mode>(*step, step->value, level);
                chain_value_ = step->value;
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::add_literal_then:
            if constexpr (mode == Mode::chained) {
                chain_value_ = update(*step, level, [&](int32_t old) {
                    const int32_t value = int32_t(uint32_t(old) + uint32_t(step->value));
                    return std::pair{value, value};
                });
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::variable_step_then:
            if constexpr (mode == Mode::chained) {
                chain_value_ = update(*step, level, [&](int32_t old) {
                    return std::pair{int32_t(uint32_t(old) + uint32_t(step->value)), old};
                });
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::set_to_then:
            if constexpr (mode == Mode::chained) {
                const int32_t value = values[top + 1];
                set<mode>(*step, value, level);
                chain_value_ = value;
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::add_to_then:
            if constexpr (mode == Mode::chained) {
                const uint32_t right = uint32_t(values[top + 1]);
                chain_value_ = update(*step, level, [&](int32_t old) {
                    const int32_t value = int32_t(uint32_t(old) + right);
                    return std::pair{value, value};
                });
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::subtract_to_then:
            if constexpr (mode == Mode::chained) {
                const uint32_t right = uint32_t(values[top + 1]);
                chain_value_ = update(*step, level, [&](int32_t old) {
                    const int32_t value = int32_t(uint32_t(old) - right);
                    return std::pair{value, value};
                });
                step = base + step->value2 - 1;
            }
            break;
        case StepKind::assign_to_then: {
            const int32_t right = values[top + 1];
            if (divides_by_zero(step->code, right)) [[unlikely]]
                report_division(*step);
            const int32_t value = apply_assignment(step->code, get<mode>(*step->variable, level), right);
            set<mode>(*step, value, level);
            chain_value_ = value;
            step = base + step->value2 - 1;
            break;
        }
#define R72_TEST_CASES(name, op)                                                                                     \
    case StepKind::variable_literal_unless_##name: {                                                                 \
        const int32_t value = apply_operator(op, get<mode>(*step->variable, level), step->value);                    \
        chain_value_ = value;                                                                                        \
        step = value == 0 ? base + step->value2 - 1 : step + 1;                                                      \
        break;                                                                                                       \
    }                                                                                                                \
    case StepKind::binary_unless_##name: {                                                                           \
        const int32_t value = apply_operator(op, values[top], values[top + 1]);                                      \
        chain_value_ = value;                                                                                        \
        step = value == 0 ? base + step->value2 - 1 : step + 1;                                                      \
        break;                                                                                                       \
    }
            R72_TEST_OPERATORS(R72_TEST_CASES)
#undef R72_TEST_CASES
#define R72_JOINED_TEST_CASE(joined, logical, op)                                                                    \
    case StepKind::joined: {                                                                                         \
        const int32_t right = apply_operator(op, get<mode>(*step->variable, level), step->value);                    \
        const int32_t value = apply_operator(logical, values[top], right);                                           \
        chain_value_ = value;                                                                                        \
        step = value == 0 ? base + step->value2 - 1 : step + 1;                                                      \
        break;                                                                                                       \
    }
#define R72_JOINED_TEST_CASES(name, op)                                                                              \
    R72_JOINED_TEST_CASE(or_variable_literal_unless_##name, kOpLogicalOr, op)                                        \
    R72_JOINED_TEST_CASE(and_variable_literal_unless_##name, kOpLogicalAnd, op)
            R72_COMPARE_OPERATORS(R72_JOINED_TEST_CASES)
#undef R72_JOINED_TEST_CASES
#undef R72_JOINED_TEST_CASE
        case StepKind::handover:
            frame_->pc = step->start;
            return hand_over(*step);
        default:
            // Every step has one of the kinds above: the dispatch needs no
            // range test (script_bench 321.1M -> 313.3M instructions, callgrind).
            __builtin_unreachable();
        }
    }
}

template <bool in_set>
[[gnu::always_inline]] inline int32_t Runner::run_assign_call(bool* through)
{
    const Step* steps = program_.steps.data();
    ProgramVar& var = *steps[0].variable;
    values_[0] = get<in_set ? Mode::in_set : Mode::plain>(var, level_);
    const Called called = call(steps[1]);
    values_[1] = called.value;
    if (!called.settled) {
        if (interp.unwind)
            return values_[0];
        if (!still_at(steps[1].end)) {
            frame_ = &current_frame();
            return hand_over(steps[1]);
        }
    }
    if constexpr (in_set) {
        var.set->validate(game_state.level);
        var_set_set(var, values_[1], game_state.level);
    } else {
        set(var, values_[1], game_state.level);
    }
    frame_->pc = steps[3].end;
    if (through)
        *through = true;
    return values_[1];
}

}  // namespace decoded

}  // namespace r72
