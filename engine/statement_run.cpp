#include "engine/statement_run.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/bytecode.h"
#include "engine/expression.h"
#include "engine/expression_program.h"
#include "engine/expression_steps.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_services.h"

namespace r72 {

namespace {

enum class RunKind : uint8_t {
    expression,
    // Expression statements of the commonest shapes, run without the
    // steps' runner while steps are counted: `v op literal` (a loop or
    // branch condition), `v++` / `v--`, and `v = literal` / `v op= literal`
    // (script_bench 313.3M -> 302.8M instructions, callgrind, before the
    // chained steps). `var`, `op` and `literal` hold them.
    variable_operator_literal,
    variable_step,
    variable_assign_literal,
    // `v = f(...)`: the steps run without their dispatch.
    variable_assign_call,
    jump_if_zero,
    jump_if_nonzero,
    jump,
    exit,
};

struct RunStep {
    RunKind kind = RunKind::exit;
    // An expression whose run may leave the frame or the pc elsewhere than
    // its close: a call, a nested expression, an item read by the reader.
    bool checked = false;
    int32_t start = 0;  // byte offset of the statement's code
    int32_t end = 0;    // an expression: the pc after its close (-1: unknown); a jump: its target
    int32_t next = -1;  // a jump: the step at its target (-1: outside the run)
    // An expression that cannot call, or `v = f(...)`: its first step in
    // the run's chained steps (0: none).
    int32_t chained = 0;
    ExprProgramPtr program;
    decoded::ProgramVar* var = nullptr;
    uint16_t op = 0;
    int32_t literal = 0;
};

// Gives an expression statement one of the shapes run without the runner
// when its steps have it.
void classify(RunStep& statement)
{
    const std::vector<decoded::Step>& steps = statement.program->steps;
    using decoded::StepKind;
    if (steps.size() == 4 && steps[0].kind == StepKind::variable && steps[1].kind == StepKind::call &&
        steps[2].kind == StepKind::assign && steps[2].code == kAssign && steps[2].var == steps[0].var &&
        steps[3].kind == StepKind::close && steps[0].top == 0 && steps[1].top == 1) {
        statement.kind = RunKind::variable_assign_call;
        return;
    }
    if (statement.checked)
        return;
    if (steps.size() == 2 && decoded::generic_step_kind(steps[0].kind) == StepKind::variable_binary_literal &&
        steps[1].kind == StepKind::close) {
        statement.kind = RunKind::variable_operator_literal;
        statement.var = steps[0].variable;
        statement.op = steps[0].code;
        statement.literal = steps[0].value;
    } else if (steps.size() == 3 && steps[0].kind == StepKind::variable && steps[2].kind == StepKind::close &&
               steps[1].var == steps[0].var) {
        if (steps[1].kind == StepKind::increment || steps[1].kind == StepKind::decrement) {
            statement.kind = RunKind::variable_step;
            statement.literal = steps[1].kind == StepKind::increment ? 1 : -1;
        } else if (steps[1].kind == StepKind::assign_literal) {
            statement.kind = RunKind::variable_assign_literal;
            statement.op = steps[1].code;
            statement.literal = steps[1].value;
        } else {
            return;
        }
        statement.var = steps[0].variable;
    }
}

struct Run {
    const uint8_t* code = nullptr;  // the code area
    uint32_t epoch = 0;
    std::vector<RunStep> steps;  // ends with an exit step
    // Every variable the steps read or write (a call's arguments keep
    // their own), one member per name.
    decoded::VarSet vars;
    // The steps of the expressions that cannot call, one statement after
    // another, each close followed by the jump after it; a step for each
    // `v = f(...)` and a leave step for each other statement. Run while
    // steps are not counted: one dispatch per step, no pc written per
    // statement (script_bench 168.5M -> 165.0M instructions, callgrind).
    ExprProgramPtr chain;
    int running = 0;             // runs in progress (nested through calls)
};

// One slot per run start, by its address; a run is replaced only when no
// run of it is in progress.
struct RunSlot {
    const uint8_t* at = nullptr;
    uint32_t epoch = 0;
    int runs = 0;
    std::unique_ptr<Run> run;
};

constexpr size_t run_slot_count = 512;
std::array<RunSlot, run_slot_count> run_slots;
// Statements decoded into one run at most.
constexpr size_t run_steps_max = 256;

RunSlot& run_slot_for(const uint8_t* at)
{
    const auto key = reinterpret_cast<uintptr_t>(at);
    return run_slots[(key ^ key >> 9) & (run_slot_count - 1)];
}

// Makes the run's steps read and write their variables through the
// run's set, and finds the set's entries.
void gather_vars(Run& run)
{
    std::vector<decoded::ProgramVar>& vars = run.vars.vars;
    const auto member = [&](const decoded::ProgramVar& var) {
        for (size_t i = 0; i < vars.size(); ++i)
            if (vars[i].name().text == var.name().text)
                return i;
        vars.push_back(var);
        vars.back().hint = -1;
        vars.back().entry = nullptr;
        return vars.size() - 1;
    };
    std::vector<std::pair<decoded::Step*, size_t>> uses;
    for (RunStep& step : run.steps) {
        if (!step.program)
            continue;
        for (decoded::Step& s : step.program->steps)
            if (s.kind != decoded::StepKind::call && s.variable)
                uses.emplace_back(&s, member(*s.variable));
    }
    // The members stay where they are from here on.
    for (decoded::ProgramVar& var : vars)
        var.set = &run.vars;
    for (const auto& [s, index] : uses)
        s->variable = &vars[index];
    for (RunStep& step : run.steps)
        if (step.var)
            step.var = step.program->steps[0].variable;
    run.vars.refresh(game_state.level);
}

// The test step a condition's last step becomes when a jump on zero
// follows it, if it has one.
std::optional<decoded::StepKind> test_kind(decoded::StepKind kind)
{
    using decoded::StepKind;
    switch (kind) {
#define R72_TEST_KIND_OF(name, op)                                                                                   \
    case StepKind::variable_binary_literal_##name: return StepKind::variable_literal_unless_##name;                  \
    case StepKind::binary_##name: return StepKind::binary_unless_##name;
        R72_TEST_OPERATORS(R72_TEST_KIND_OF)
#undef R72_TEST_KIND_OF
    default: return std::nullopt;
    }
}

// The step a condition's last comparison with a literal and the logical
// operator after it become when a jump on zero follows, if they have one.
std::optional<decoded::StepKind> joined_test_kind(decoded::StepKind compare, decoded::StepKind logical)
{
    using decoded::StepKind;
    const bool is_or = logical == StepKind::binary_logical_or;
    if (!is_or && logical != StepKind::binary_logical_and)
        return std::nullopt;
    switch (compare) {
#define R72_JOINED_TEST_KIND_OF(name, op)                                                                            \
    case StepKind::variable_binary_literal_##name:                                                                   \
        return is_or ? StepKind::or_variable_literal_unless_##name : StepKind::and_variable_literal_unless_##name;
        R72_COMPARE_OPERATORS(R72_JOINED_TEST_KIND_OF)
#undef R72_JOINED_TEST_KIND_OF
    default: return std::nullopt;
    }
}

// True when `body` (a statement's steps before its close) pushes a
// variable first and ends writing it, with only reads between. The last
// step leaves the one entry the close takes, the bottom one, and a write
// there is a write to that variable: nothing else ever takes its place.
bool writes_its_first_variable(const std::vector<decoded::Step>& body)
{
    using decoded::StepKind;
    if (body.size() < 2 || body[0].kind != StepKind::variable)
        return false;
    const StepKind last = body.back().kind;
    if (last != StepKind::assign && last != StepKind::assign_literal && last != StepKind::increment &&
        last != StepKind::decrement)
        return false;
    for (size_t i = 1; i + 1 < body.size(); ++i) {
        const StepKind kind = decoded::generic_step_kind(body[i].kind);
        if (kind != StepKind::literal && kind != StepKind::variable && kind != StepKind::binary &&
            kind != StepKind::binary_literal && kind != StepKind::variable_binary_literal &&
            kind != StepKind::variable_binary_literals)
            return false;
    }
    return true;
}

// Lays out the run's chained steps.
void chain_steps(Run& run)
{
    using decoded::Step;
    using decoded::StepKind;
    run.chain.reset(new ExprProgram);
    run.chain->code = run.code;
    run.chain->epoch = run.epoch;
    std::vector<Step>& chain = run.chain->steps;
    const std::vector<RunStep>& steps = run.steps;
    const auto leave = [&](size_t statement) {
        Step step{StepKind::leave};
        step.value = int32_t(statement);
        chain.push_back(step);
    };
    leave(0);  // never run: no jump lands on the first step
    std::vector<int32_t> at(steps.size());
    // A step ending a statement, the jump statement after it, and whether
    // the step keeps its target in `value2` (else in `value`).
    struct Jump {
        size_t step;
        size_t jump;
        bool in_value2;
    };
    std::vector<Jump> jumps;
    for (size_t i = 0; i < steps.size(); ++i) {
        RunStep& statement = run.steps[i];
        at[i] = int32_t(chain.size());
        if (statement.kind == RunKind::variable_assign_call) {
            statement.chained = at[i];
            Step step{StepKind::assign_call};
            step.value = int32_t(run.chain->parts.size());
            step.value2 = int32_t(i);
            step.start = statement.start + 2;
            step.end = statement.end;
            run.chain->parts.push_back(statement.program.get());
            chain.push_back(step);
            continue;
        }
        if (!statement.program || statement.checked) {
            leave(i);
            continue;
        }
        statement.chained = at[i];
        std::vector<Step> body = statement.program->steps;
        for (Step& step : body)
            step.start = statement.start + 2;
        Step close = body.back();
        body.pop_back();
        const RunKind next = i + 1 < steps.size() ? steps[i + 1].kind : RunKind::exit;
        const bool jumps_after = next == RunKind::jump || next == RunKind::jump_if_zero || next == RunKind::jump_if_nonzero;
        bool fused = true;
        if (next != RunKind::jump_if_zero && next != RunKind::jump_if_nonzero && writes_its_first_variable(body)) {
            body.erase(body.begin());
            Step& last = body.back();
            last.kind = last.kind == StepKind::assign_literal ? StepKind::assign_literal_to_then
                        : last.kind == StepKind::assign       ? StepKind::assign_to_then
                                                              : StepKind::variable_step_then;
            if (last.kind == StepKind::variable_step_then)
                last.value = last.code == kIncrement ? 1 : -1;
            if (last.kind == StepKind::assign_to_then && last.code == kAssign)
                last.kind = StepKind::set_to_then;
            if (last.kind == StepKind::assign_to_then && last.code == kAssignAdd)
                last.kind = StepKind::add_to_then;
            if (last.kind == StepKind::assign_to_then && last.code == kAssignSubtract)
                last.kind = StepKind::subtract_to_then;
            if (last.kind == StepKind::assign_literal_to_then && last.code == kAssign)
                last.kind = StepKind::set_literal_then;
            if (last.kind == StepKind::assign_literal_to_then && (last.code == kAssignAdd || last.code == kAssignSubtract)) {
                last.kind = StepKind::add_literal_then;
                last.value = last.code == kAssignAdd ? last.value : int32_t(0u - uint32_t(last.value));
            }
        } else if (next == RunKind::jump_if_zero && body.size() >= 2 &&
                   joined_test_kind(body[body.size() - 2].kind, body.back().kind)) {
            Step& compare = body[body.size() - 2];
            compare.kind = *joined_test_kind(compare.kind, body.back().kind);
            compare.top = body.back().top;
            body.pop_back();
        } else if (next == RunKind::jump_if_zero && test_kind(body.back().kind)) {
            body.back().kind = *test_kind(body.back().kind);
        } else {
            fused = false;
        }
        chain.insert(chain.end(), body.begin(), body.end());
        if (fused) {
            if (jumps_after)
                jumps.push_back({chain.size() - 1, i + 1, true});
            else
                chain.back().value2 = int32_t(chain.size());
            continue;
        }
        if (jumps_after) {
            close.kind = next == RunKind::jump           ? StepKind::close_jump
                         : next == RunKind::jump_if_zero ? StepKind::close_jump_if_zero
                                                         : StepKind::close_jump_if_nonzero;
            jumps.push_back({chain.size(), i + 1, false});
        }
        chain.push_back(close);
    }
    // A jump out of the run goes to its own leave step: the statement loop
    // takes it.
    for (const Jump& jump : jumps) {
        const int32_t target = steps[jump.jump].next >= 0 ? at[size_t(steps[jump.jump].next)] : at[jump.jump];
        (jump.in_value2 ? chain[jump.step].value2 : chain[jump.step].value) = target;
    }
}

std::unique_ptr<Run> decode_run(const uint8_t* code, int32_t size, int32_t pos)
{
    auto run = std::make_unique<Run>();
    run->code = code;
    run->epoch = code_area_epoch;
    std::vector<RunStep>& steps = run->steps;
    const auto has = [&](int32_t at, int32_t n) { return at >= 0 && n <= size - at; };
    while (steps.size() < run_steps_max && has(pos, 2)) {
        const uint16_t statement = uint16_t(code[pos] << 8 | code[pos + 1]);
        RunStep step;
        step.start = pos;
        if (statement == kExpressionOpen) {
            step.kind = RunKind::expression;
            step.program = expr_program_decode(code, size, pos + 2);
            bool fixed = false;
            step.end = expr_program_end(*step.program, fixed);
            step.checked = !fixed;
            classify(step);
            steps.push_back(std::move(step));
            if (steps.back().end < 0)
                break;  // where it ends is known only when it has run
            pos = steps.back().end;
        } else if (statement >= code::jump_if_zero && statement <= code::jump && has(pos + 2, 4)) {
            step.kind = statement == code::jump_if_zero      ? RunKind::jump_if_zero
                        : statement == code::jump_if_nonzero ? RunKind::jump_if_nonzero
                                                             : RunKind::jump;
            step.end = decode_literal(code + pos + 2);
            steps.push_back(std::move(step));
            pos += 6;
        } else {
            break;
        }
    }
    RunStep exit;
    exit.start = pos;
    steps.push_back(std::move(exit));
    // Jump targets at a statement of the run stay in it; starts ascend.
    for (RunStep& step : steps) {
        if (step.kind != RunKind::jump_if_zero && step.kind != RunKind::jump_if_nonzero && step.kind != RunKind::jump)
            continue;
        const auto target = std::lower_bound(steps.begin(), steps.end(), step.end,
                                             [](const RunStep& s, int32_t at) { return s.start < at; });
        if (target != steps.end() && target->start == step.end)
            step.next = int32_t(target - steps.begin());
    }
    gather_vars(*run);
    chain_steps(*run);
    return run;
}

// After an expression that may call: true when the frame, its code area
// and its pc are where the bytes would have left them.
bool still_at(const Run& run, const ScriptFrame* frame, int32_t pc)
{
    return code_area_epoch == run.epoch && current_code.bytes == run.code && &current_frame() == frame &&
           frame->pc == pc;
}

}  // namespace

bool statement_run_eval(int32_t& last)
{
    const int decode = expr_programs_decode_run();
    if (decode == 0 || expr_depth_full())
        return false;
    ScriptFrame* frame = &current_frame();
    const int32_t start = frame->pc - 2;
    if (start < 0 || start >= current_code.size)
        return false;
    const uint8_t* at = current_code.bytes + start;
    RunSlot& slot = run_slot_for(at);
    if (slot.at != at || slot.epoch != code_area_epoch) {
        if (slot.run && slot.run->running > 0)
            return false;
        slot.at = at;
        slot.epoch = code_area_epoch;
        slot.runs = 0;
        slot.run.reset();
    }
    if (!slot.run) {
        if (++slot.runs < decode)
            return false;
        slot.run = decode_run(current_code.bytes, current_code.size, start);
    }
    Run& run = *slot.run;
    // The run's expressions count as one nesting level and keep the
    // expression flag, as each would under expr_eval; undone also when a
    // statement throws (an engine exit).
    struct Entered {
        Run& run;
        int32_t saved_expression = interp.expression;
        explicit Entered(Run& r) : run(r)
        {
            ++run.running;
            ++expression_depth;
            interp.expression = 1;
        }
        ~Entered()
        {
            interp.expression = saved_expression;
            --expression_depth;
            --run.running;
        }
    } entered(run);
    const ScriptServices& services = script_services();
    const int level = game_state.level;
    const RunStep* const steps = run.steps.data();
    const RunStep* step = steps;
    int32_t value = last;
    run.vars.validate(level);
    // What the statement loop checks before each statement (unwind, a
    // return waiting, text waiting, the step limit) changes only in
    // statements the run leaves to the loop and in calls: it is checked
    // before each statement only while steps are counted and after an
    // expression that may call (script_bench 424.5M -> 419.1M instructions,
    // callgrind). The first statement was checked by the loop.
    bool counting = interp.steps_left >= 0;
    bool watch = false;
    // After a statement that may call: false when the bytes go on from
    // where it left the pc, else what the loop checks is watched before
    // the next statement.
    const auto went_on = [&](const RunStep* statement) {
        if (statement->end < 0 || !still_at(run, frame, statement->end))
            return false;
        watch = true;
        counting = interp.steps_left >= 0;
        run.vars.validate(level);
        return true;
    };
    // One switch per statement, the run's exit and jumps among its cases
    // (script_bench 223.1M -> 210.6M instructions, callgrind); while steps
    // are not counted, the statements with chained steps run chained, up
    // to a statement they leave to this loop.
    decoded::Runner chain(*run.chain, *frame, level);
    for (;;) {
        if (watch && step->kind != RunKind::exit) [[unlikely]] {
            if (interp.unwind || interp.return_count || interp.steps_left == 0 || *services.moji_out_pending) {
                frame->pc = step->start;
                break;
            }
            if (interp.steps_left > 0)
                --interp.steps_left;
        }
        watch = counting;
        if (step->chained && !counting) {
            int32_t resume = 0;
            value = chain.run_chain(step->chained, value, resume, services);
            if (resume < 0) {
                step = steps + (-1 - resume);
                if (!went_on(step))
                    break;
                ++step;
                continue;
            }
            step = steps + resume;
        }
        switch (step->kind) {
        // Their literals never divide by 0 or -1 (such literals are not fused).
        case RunKind::variable_operator_literal:
            value = apply_operator<true>(step->op, decoded::var_set_get(*step->var, level), step->literal);
            frame->pc = step->end;
            ++step;
            continue;
        case RunKind::variable_step:
            frame->pc = step->start + 2;
            value = decoded::var_set_get(*step->var, level);
            decoded::var_set_set(*step->var, int32_t(uint32_t(value) + uint32_t(step->literal)), level);
            frame->pc = step->end;
            ++step;
            continue;
        case RunKind::variable_assign_literal:
            frame->pc = step->start + 2;
            value = apply_assignment<true>(step->op, decoded::var_set_get(*step->var, level), step->literal);
            decoded::var_set_set(*step->var, value, level);
            frame->pc = step->end;
            ++step;
            continue;
        case RunKind::expression:
        case RunKind::variable_assign_call: {
            frame->pc = step->start + 2;
            // The steps run inline here: no call, and the run's frame and
            // level stay in registers (script_bench 419.1M -> 400.7M instructions, callgrind).
            decoded::Runner runner(*step->program, *frame, level);
            if (!step->checked)
                value = runner.run_in_set();
            else
                value = step->kind == RunKind::expression ? runner.run() : runner.run_assign_call<true>();
            if (step->checked && !went_on(step)) [[unlikely]]
                goto done;
            ++step;
            continue;
        }
        case RunKind::jump_if_zero:
            if (value != 0) {
                ++step;
                continue;
            }
            break;
        case RunKind::jump_if_nonzero:
            if (value == 0) {
                ++step;
                continue;
            }
            break;
        case RunKind::jump: break;
        case RunKind::exit: frame->pc = step->start; goto done;
        }
        // A jump taken.
        if (step->next < 0) {
            frame->pc = step->end;
            break;
        }
        step = steps + step->next;
    }
done:
    last = value;
    return true;
}

void statement_runs_clear()
{
    for (RunSlot& slot : run_slots)
        if (!slot.run || slot.run->running == 0)
            slot = RunSlot{};
}

}  // namespace r72
