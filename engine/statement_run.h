// Decoded statement runs: the statements from an expression statement on
// that are only expressions and jumps (conditions, loops, else branches,
// break and continue) are decoded once into a list and executed in one
// loop: the position kept as a list index, jump targets found once, each
// expression run from its decoded form.
//
// While steps are not counted, the steps of the run's expressions are
// laid out one after another in a chain (engine/expression_steps.h,
// Runner::run_chain), the jumps after them folded into their last steps,
// and run without going back to the list between statements.
//
// A run changes nothing a script or a save can see. The frame's pc is
// written before each expression that may call, wherever something may
// read it (a report) and wherever the run ends; the run ends,
// handing the byte reader the pc the bytes would have left, at any other
// statement, a jump that leaves it, an expression that leaves the frame or
// its pc elsewhere (a call that unwinds, loads a file, ...), and before any
// statement the loop must see first (unwind, a return waiting, the step
// limit, text waiting to be shown). Runs are kept per code area position
// and dropped when a code area is freed (code_area_epoch).
#pragma once

#include <cstdint>

namespace r72 {

// Runs the decoded run that starts at the expression statement whose
// 0x0101 the statement loop has just read, decoding it on the run set by
// expr_programs_set_decode_run; `last` takes the value of its last
// expression. False (nothing done) when no run is decoded there.
bool statement_run_eval(int32_t& last);
// Drops every decoded run.
void statement_runs_clear();

}  // namespace r72
