// Stand-ins for the statement and value codes whose subsystem is not built
// yet. A stand-in reads the code's operands exactly as the code table
// describes them, so that execution goes on with the next code, and says
// through the script error report that the operation is not available yet.
// Each subsystem replaces them with statement_handler_set and
// value_function_set.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// Reads operands of the given shape (Operand characters of the code table)
// from the current frame's pc. List shapes stop at their marker or at the
// end of the code area.
void read_operands(std::string_view shape);

// The stand-ins themselves: read the operands of `code`, report
// "NAME : この機能はまだ使えません (0xCODE, OWNER)" naming the subsystem
// that provides the code; a value yields 0.
void statement_not_available(uint16_t code);
int32_t value_not_available(uint16_t code);

}  // namespace r72
