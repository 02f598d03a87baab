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

namespace r72 {

// Runs the expression at the current frame's pc (its 0x0101 already read)
// from its decoded form, decoding it on its second run; false when it is
// not decoded (then the caller reads the items). The caller holds the
// nesting level and the expression flag.
bool expr_program_eval(int32_t& result);

// The run of an expression that decodes it: 2 by default (code that runs
// once is not worth decoding); 1 decodes at once; 0 never decodes.
void expr_programs_set_decode_run(int run);
// Drops every decoded form.
void expr_programs_clear();

}  // namespace r72
