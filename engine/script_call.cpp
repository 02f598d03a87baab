#include "engine/script_call.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/bytecode.h"
#include "engine/expression.h"
#include "engine/expression_steps.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/statement_run.h"
#include "host/platform.h"

namespace r72 {

namespace {

uint16_t code_at(int32_t pc) { return uint16_t(current_code.bytes[pc] << 8 | current_code.bytes[pc + 1]); }

bool code_is(int32_t pc, uint16_t code) { return pc >= 0 && pc <= current_code.size - 2 && code_at(pc) == code; }

// What expr_eval does with the body's first expression, run from the
// form decoded with the callee: no look-up of its decoded form by address
// and no flag saved and set again (script_bench 291.5M -> 278.0M
// instructions, callgrind).
[[gnu::always_inline]] inline int32_t run_body_expression(ExprProgram& program, ScriptFrame& frame, int level)
{
    struct Nested {
        Nested() { ++expression_depth; }
        ~Nested() { --expression_depth; }
    } nested;
    decoded::Runner runner(program, frame, level);
    return runner.run();
}

// What frame_push and then a copy of the function name do, the name copied
// whole with the file's and the fields after them zeroed, inline.
[[gnu::always_inline]] inline void frame_push_named(const char (&function)[frame_function_name_size])
{
    if (game_state.level + 1 >= frame_count) [[unlikely]] {
        frame_push();  // reports
        return;
    }
    ScriptFrame& below = current_frame();
    ScriptFrame& frame = game_state.frames[game_state.level + 1];
    std::memcpy(frame.file, below.file, sizeof frame.file);
    std::memcpy(frame.function, function, sizeof frame.function);
    std::memset(&frame.resident, 0, sizeof frame - offsetof(ScriptFrame, resident));
    frame.resident = below.resident;
    ++game_state.level;
}

// 16 bytes of a frame, loaded, compared and stored as one value.
using FrameBlock = uint64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline FrameBlock frame_block(const char* at)
{
    FrameBlock block;
    std::memcpy(&block, at, sizeof block);
    return block;
}

// What a check that `below` names the file of `image` and then a copy of
// `image` into `to` do, in one pass of 16-byte blocks, the image's file
// name loaded once for both (script_bench 156.7M -> 154.3M instructions,
// callgrind); false, with nothing written, when the names differ.
[[gnu::always_inline]] inline bool frame_copy_if_named(ScriptFrame& to, const ScriptFrame& below,
                                                       const ScriptFrame& image)
{
    static_assert(sizeof(ScriptFrame) == 113 && offsetof(ScriptFrame, file) == 0 && frame_file_name_size == 60);
    const char* from = reinterpret_cast<const char*>(&image);
    const char* name = below.file;
    const FrameBlock f0 = frame_block(from), f1 = frame_block(from + 16), f2 = frame_block(from + 32),
                     f3 = frame_block(from + 44);
    const FrameBlock differ = (f0 ^ frame_block(name)) | (f1 ^ frame_block(name + 16)) |
                              (f2 ^ frame_block(name + 32)) | (f3 ^ frame_block(name + 44));
    if ((differ[0] | differ[1]) != 0)
        return false;
    const FrameBlock r0 = frame_block(from + 60), r1 = frame_block(from + 76), r2 = frame_block(from + 92),
                     r3 = frame_block(from + 97);
    char* out = reinterpret_cast<char*>(&to);
    std::memcpy(out, &f0, 16);
    std::memcpy(out + 16, &f1, 16);
    std::memcpy(out + 32, &f2, 16);
    std::memcpy(out + 44, &f3, 16);
    std::memcpy(out + 60, &r0, 16);
    std::memcpy(out + 76, &r1, 16);
    std::memcpy(out + 92, &r2, 16);
    std::memcpy(out + 97, &r3, 16);
    return true;
}

}  // namespace

CalleeEntry callee_entry_read(std::string_view function, int32_t entry)
{
    CalleeEntry callee;
    std::memcpy(callee.function, function.data(), std::min(function.size(), sizeof callee.function - 1));
    callee.entry = entry;
    int32_t pc = entry;
    while (callee.bindings.size() < size_t(local_var_count) && pc >= 0 && pc <= current_code.size - 7 &&
           code_at(pc) == code::param_bind) {
        const int32_t argument = decode_literal(current_code.bytes + pc + 2);
        const char* at = reinterpret_cast<const char*>(current_code.bytes + pc + 6);
        const size_t room = size_t(current_code.size - (pc + 6));
        const size_t length = strnlen(at, room);
        const std::string_view text(at, length);
        if (length == room || text.starts_with(kStringVariablePrefix) || argument < 0 || argument >= kArgumentSlots)
            break;
        const VarName name = var_name(text);
        const auto same = [&](const LocalBinding& b) { return b.name.text == name.text; };
        if (name.text.empty() || name.text[0] != '_' || std::any_of(callee.bindings.begin(), callee.bindings.end(), same))
            break;
        LocalBinding binding{name, argument};
        std::memcpy(binding.padded, name.text.data(), name.text.size());
        callee.bindings.push_back(binding);
        pc += 6 + int32_t(length) + 1;
    }
    callee.binding_count = callee.bindings.size();
    callee.body = pc;
    callee.body_is_expression = code_is(pc, kExpressionOpen);
    callee.counted_steps = int64_t(callee.bindings.size()) + (callee.body_is_expression ? 1 : 0);
    if (code_is(pc, kExpressionOpen) && pc + 2 < current_code.size) {
        callee.body_expression = expr_program_decode(current_code.bytes, current_code.size, pc + 2);
        bool fixed = false;
        const int32_t end = expr_program_end(*callee.body_expression, fixed);
        if (fixed && code_is(end, code::return_))
            callee.body_return = end;
    }
    const ScriptCacheEntry* current = current_script_entry.entry;
    if (callee.body_return >= 0 && current && current->name_settled && current->file.code.data() == current_code.bytes) {
        callee.leaf_entry = current;
        ScriptFrame& frame = callee.leaf_frame;
        std::memcpy(frame.file, current->name, sizeof frame.file);
        std::memcpy(frame.function, callee.function, sizeof frame.function);
        frame.resident = uint8_t(current->resident);
        frame.pc = callee.body + 2;
    }
    static uint64_t keys = 0;
    callee.key = ++keys;
    return callee;
}

namespace {

// What script_call_nested_here(function, callee.entry) does, for a callee
// read by callee_entry_read from the current code area, which is still
// current: the frame pushed, the bindings stored, the rest run. Bindings
// stored at once, one name compare instead of two, and a body that is one
// returned expression run without a loop of its own (script_bench 503.7M
// -> 456.3M instructions, callgrind).
[[gnu::always_inline]] inline int32_t script_call_entered(std::string_view function, const CalleeEntry& callee,
                                                          ScriptServices& services)
{
    // The statement loop would do nothing between the bindings but read
    // them: no unwind or return waiting, no trace, no output to reveal, and
    // a step limit that cannot run out on the bindings and the body's
    // expression (each counts as a step). Otherwise the call takes the
    // general way.
    const int entry = script_current_for_frame();
    const int64_t counted = callee.counted_steps;
    if (entry < 0 || (interp.unwind | interp.return_count) != 0 ||
        uint64_t(interp.steps_left) < uint64_t(counted) /* -1, no limit, is never below */ ||
        *services.moji_out_pending ||
        (host_installed() && host().options.trace))
        return script_call_nested_here(function, callee.entry);
    if (interp.steps_left > 0)
        interp.steps_left -= counted;
    const uint32_t epoch = code_area_epoch;
    const uint32_t generation = game_state_generation;
    const ScriptReentry reentry = script_reentry(entry);

    frame_push_named(callee.function);
    const int level = game_state.level;
    ScriptFrame& frame = current_frame();
    locals_enter(level, std::span(callee.bindings.data(), callee.binding_count), interp.arguments, callee.key);
    // The pushed frame copied the file name just compared: no compare again.
    script_reenter_current(reentry, frame);
    const int32_t saved_expression = interp.expression;
    interp.expression = 1;

    // A body that is one returned expression runs without a statement
    // loop of its own; anything else goes on in one from where it is.
    int32_t last = 0;
    bool returned = false;
    frame.pc = callee.body;
    if (callee.body_is_expression) {
        frame.pc += 2;
        last = callee.body_expression && !expr_depth_full() && expr_programs_decode_run() != 0
                   ? run_body_expression(*callee.body_expression, frame, level)
                   : expr_eval();
        // The statement loop at its start: nothing to unwind or return, a
        // step left, no output to reveal, the callee's frame and file still
        // current.
        const auto loop_would_read_on = [&] {
            return (interp.unwind | interp.return_count) == 0 && interp.steps_left != 0 &&
                   game_state.level == level && !*services.moji_out_pending && frame.file_call == 0;
        };
        // Further expression statements (a callee's local set before its
        // return) run as the statement loop runs them, each counted as a
        // step, without a loop of its own (script_bench callee-local loop
        // 373.1M -> 361.5M instructions, callgrind).
        if (!(host_installed() && host().options.trace)) {
            while (loop_would_read_on() && code_is(frame.pc, kExpressionOpen)) {
                if (interp.steps_left > 0)
                    --interp.steps_left;
                frame.pc += 2;
                if (!statement_run_eval(last))
                    last = expr_eval();
            }
        }
        if (loop_would_read_on() && (frame.pc == callee.body_return || code_is(frame.pc, code::return_))) {
            if (interp.steps_left > 0)
                --interp.steps_left;  // the return statement's step
            frame.pc += 2;
            services.mark_read();
            returned = true;
        }
    }
    if (!returned)
        last = script_run_loop(last);
    interp.expression = saved_expression;
    // frame_pop(0): no clicks passed on, only the level lowered.
    if (game_state.level > 0)
        --game_state.level;

    // The caller's frame keeps the name compared above while its file
    // stays current and the state block is not replaced.
    if (game_state.level == level - 1 && script_cache_current() == entry && code_area_epoch == epoch &&
        game_state_generation == generation)
        script_reenter_current(reentry, game_state.frames[level - 1]);
    else if (!script_reload_current())
        script_load(current_frame().file, 0);
    return last;
}

// What script_call_entered does for a leaf callee (see CalleeEntry), when
// its checks at entry hold; false, changing nothing, when they do not.
// The body cannot change the file, the level, the run state, the output
// to reveal or the state block, and nothing it runs reads the expression
// depth or interp.expression (it reads and writes variables and may
// report a division or a full table); the read mark after the return
// sets read bits and the read-skip flag only. So no nesting is counted or
// flagged, nothing is checked again after the body, the return is not
// read, the frame is copied whole from the callee's image, and the
// caller's file, still current under the same entry, is entered again
// without a look. Every write the general way makes to the frames, the
// local tables, the step count and the cache's load stamps is made alike.
// (script_bench 174.9M -> 160.9M instructions, callgrind.)
[[gnu::always_inline]] inline bool script_call_leaf(const CalleeEntry& callee, ScriptServices& services,
                                                    int32_t& result)
{
    // The caller's decoded run is in the callee's file (the call site's
    // own file, under the same code area epoch): its entry is current.
    ScriptCacheEntry& entry = *current_script_entry.entry;
    const int level = game_state.level + 1;
    const int64_t counted = callee.counted_steps;
    // The step limit leaves room for the return's step too: -1, no limit,
    // is never below. A decoded run implies decoding is on.
    if (uint32_t(level) >= uint32_t(frame_count) || (interp.unwind | interp.return_count) != 0 ||
        uint64_t(interp.steps_left) <= uint64_t(counted) || *services.moji_out_pending || expr_depth_full() ||
        (host_installed() && host().options.trace))
        return false;
    // The frame above is written whole by every way in; when the caller's
    // frame names another file, the general way writes it again.
    ScriptFrame& frame = game_state.frames[level];
    if (!frame_copy_if_named(frame, game_state.frames[level - 1], callee.leaf_frame))
        return false;
    if (interp.steps_left > 0)
        interp.steps_left -= counted;
    game_state.level = level;
    locals_enter(level, std::span(callee.bindings.data(), callee.binding_count), interp.arguments, callee.key);

    decoded::Runner runner(*callee.body_expression, frame, level);
    result = runner.run();
    if (interp.steps_left > 0)
        --interp.steps_left;  // the return statement's step
    frame.pc += 2;
    services.mark_read();
    // frame_pop(0), and the caller's file entered again. The two entries of
    // the file (the callee's, whose resident flag is in the image, and the
    // caller's) raise the load count and the entry's stamp at once: nothing
    // in between reads them (script_bench 153.0M -> 152.2M instructions, callgrind).
    game_state.level = level - 1;
    script_load_count += 2;
    entry.stamp = script_load_count;
    game_state.frames[level - 1].resident = uint8_t(entry.resident);
    return true;
}

}  // namespace

// The call step of a decoded expression, the call entered inline.

// What read_arguments does, each argument's expression entered at its
// known position (no codes read around it); when an argument leaves the
// pc elsewhere, the list is read on from there as read_arguments would.
// The leading literals and cached variables are read inline, in a loop
// with no call in it; the rest, from the first argument that needs a
// nested run or a variable look-up, out of line (script_bench 147.8M ->
// 145.4M instructions, callgrind).
[[gnu::always_inline]] inline bool decoded::Runner::read_call_arguments(const ProgramCall& site, const Step& step)
{
    const int level = game_state.level;
    const ProgramArgument* at = site.arguments.data();
    const ProgramArgument* const last = at + site.arguments.size();
    // A literal or a variable changes nothing when read: no nested run
    // (about 100 instructions an argument, callgrind), and no reading flag
    // raised, as nothing can see it. A variable whose entry is not cached
    // is left to the loop out of line, with the rest.
    if (!expr_depth_full()) {
        int32_t* to = interp.arguments;
        for (; at != last; ++at, ++to) {
            if (at->kind == ProgramArgument::Kind::literal) {
                *to = at->value;
            } else if (const VarEntry* entry;
                       at->kind == ProgramArgument::Kind::variable && (entry = at->variable->cached(level))) {
                *to = entry->value;
            } else {
                break;
            }
        }
    }
    if (at != last && !read_call_arguments_from(site, size_t(at - site.arguments.data())))
        return false;
    frame_->pc = step.end;
    interp.reading_arguments = 0;
    return true;
}

bool decoded::Runner::read_call_arguments_from(const ProgramCall& site, size_t first)
{
    interp.reading_arguments = 1;
    const bool depth_full = expr_depth_full();
    const int level = game_state.level;
    for (size_t i = first; i < site.arguments.size(); ++i) {
        const ProgramArgument& argument = site.arguments[i];
        if (argument.kind != ProgramArgument::Kind::expression && !depth_full) {
            interp.arguments[i] = argument.kind == ProgramArgument::Kind::literal ? argument.value
                                                                                   : get(*argument.variable, level);
            continue;
        }
        frame_->pc = argument.start;
        interp.arguments[i] = expr_eval();
        if (!still_at(argument.end)) {
            read_arguments_from(int(i) + 1);
            return false;
        }
    }
    return true;
}

// What the item reader does for a named function call, with the lookup in
// the expression's own file done once. A leaf call with its arguments read
// in place tells the caller so: it skips its checks after the call
// (script_bench 120.7M -> 118.9M instructions, callgrind).
decoded::Runner::Called decoded::Runner::call(const Step& step)
{
    ProgramCall& site = program_.calls[size_t(step.var)];
    ScriptServices& services = script_services();
    const bool in_place = read_call_arguments(site, step);
    const bool own_file = code_area_epoch == program_.epoch && current_code.bytes == program_.code;
    int32_t result;
    bool settled = false;
    if (own_file && site.entry >= 0) {
        // What script_find_function answers for a function of the current file.
        if (site.callee.leaf_entry && script_call_leaf(site.callee, services, result))
            settled = in_place;
        else
            result = script_call_entered(site.name, site.callee, services);
    } else {
        ScriptFrame record;
        if (script_find_function(site.name, 1, record) != 0) {
            script_error_reportf("関数[%s]が見つかりませんでした。", site.name.c_str());
            return {0, false};
        }
        if (own_file && script_lookup(site.name) >= 0) {
            site.entry = record.pc;
            site.callee = callee_entry_read(site.name, record.pc);
        }
        result = script_call_nested(record);
    }
    services.mark_read();
    return {result, settled};
}

}  // namespace r72
