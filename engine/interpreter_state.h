// The interpreter's state outside the saved block: flags that steer
// unwinding, the pending file jumps and the argument slots of the next
// call.
#pragma once

#include <cstdint>
#include <string>

#include "engine/bytecode.h"

namespace r72 {

struct InterpreterState {
    int32_t unwind = 0;            // every loop returns until the run-file level
    int32_t return_count = 0;      // returns waiting to end a loop
    int32_t load_request = 0;      // a load wants the snapshot restored
    int32_t expression = 0;        // inside an expression or a callback
    int32_t conditional_jump = 0;  // the unwind came from a conditional file jump
    std::string next_file;         // file whose $main runs after an unwind
    std::string pending_file;      // file of a conditional jump waiting for a click
    int32_t run_depth = 0;
    int32_t callback_depth = 0;    // nesting of $cb_cg_mode
    int32_t reset_depth = 0;       // engine resets in progress
    int32_t arguments[kArgumentSlots] = {};
    int32_t reading_arguments = 0;
    // Statements left before every loop unwinds; -1: no limit (tools and
    // fuzzing bound a run with it).
    int64_t steps_left = -1;
};

extern InterpreterState interp;

}  // namespace r72
