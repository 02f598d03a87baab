// Calls of script functions from decoded expressions: the callee's first
// statements, the bindings of its parameters, are read once per call site,
// and a call within the current file runs them without the statement loop.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/expression_program.h"
#include "engine/game_state.h"
#include "engine/script_cache.h"
#include "engine/variables.h"

namespace r72 {

// A function of the current file as a call enters it: its entry offset,
// the parameter bindings at its start that bind distinct plain local
// names with valid argument slots (their names point into the code area),
// and the offset of the first statement after them.
struct CalleeEntry {
    char function[frame_function_name_size] = {};  // NUL-padded, as a frame holds it
    int32_t entry = -1;
    int32_t body = -1;
    std::vector<LocalBinding> bindings;
    // Their count, kept: no division of the vector's byte size per call
    // (with the arguments read by pointer, script_bench 176.2M -> 174.8M
    // instructions, callgrind).
    size_t binding_count = 0;
    uint64_t key = 0;  // names this set of bindings (locals_enter)
    // The decoded expression of a body that begins with an expression
    // statement (its items start at body + 2).
    ExprProgramPtr body_expression;
    // Where that expression leaves the pc when a return statement follows
    // it and nothing in it may leave the pc elsewhere (-1: not so): the
    // return is then known without reading its code.
    int32_t body_return = -1;
    bool body_is_expression = false;  // the body begins with an expression statement
    // The statements a step limit counts before the body's second
    // statement: the bindings and an expression the body begins with.
    int64_t counted_steps = 0;
    // A leaf callee: its body is one expression with nothing in it that
    // may leave the pc elsewhere (no call, no nested run, nothing handed
    // over), then a return, in a file whose cache entry has a settled
    // name. Such a call changes no file, level or run state but through
    // the read mark it leaves, and is entered from `leaf_frame`: the frame
    // the general way pushes, as it stands when the body starts (the file
    // named as `leaf_entry` names it, the function, the entry's resident
    // flag, the pc at the body's items, the rest zero).
    const ScriptCacheEntry* leaf_entry = nullptr;
    ScriptFrame leaf_frame{};
};

// Reads the bindings of `function` at `entry` of the current code area.
CalleeEntry callee_entry_read(std::string_view function, int32_t entry);

}  // namespace r72
