// Decoded expressions: an expression that runs again is decoded once into
// a list of steps (literals decoded, variable names hashed, the operand
// stack's shape checked, the calls' argument lists measured) and then run
// from that list instead of from the code bytes.
//
// The decoded form changes nothing a script or a save can see: it keeps
// the byte offset of every step, writes the frame's pc wherever something
// may read it (a call, a nested expression, a report), and hands the rest
// of the expression back to the item reader (expr_items_eval) with the
// operand stack it has built whenever it meets anything it does not decode
// (a value function, a malformed or truncated item, a stack that would
// overflow) or a call leaves the code area or the pc elsewhere than where
// the bytes would. Forms are kept per code area position and dropped when
// a code area is freed (code_area_epoch).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/game_state.h"

namespace r72 {

// Runs the expression at the current frame's pc (its 0x0101 already read)
// from its decoded form, decoding it on its second run; false when it is
// not decoded (then the caller reads the items). The caller holds the
// nesting level and the expression flag.
bool expr_program_eval(int32_t& result);

// The run of an expression that decodes it: 2 by default (code that runs
// once is not worth decoding); 1 decodes at once; 0 never decodes.
void expr_programs_set_decode_run(int run);
// Drops every decoded form (and every decoded statement run).
void expr_programs_clear();
// The run set by expr_programs_set_decode_run, read inline (each call
// and each decoded run asks for it).
extern int expr_decode_run;
inline int expr_programs_decode_run() { return expr_decode_run; }

// One decoded expression, for owners other than this file's own slots
// (engine/statement_run.h decodes runs of statements and runs their steps
// through engine/expression_steps.h).
struct ExprProgram;
struct ExprProgramDelete {
    void operator()(ExprProgram* program) const;
};
using ExprProgramPtr = std::unique_ptr<ExprProgram, ExprProgramDelete>;
// Decodes the expression whose items start at `start` of the code area
// (after its 0x0101).
ExprProgramPtr expr_program_decode(const uint8_t* code, int32_t size, int32_t start);
// Where the program leaves the pc when it runs to its close (-1: it hands
// an item to the reader, so only the run knows); `fixed` is false when a
// call or a nested expression may leave the pc elsewhere.
int32_t expr_program_end(const ExprProgram& program, bool& fixed);

}  // namespace r72
