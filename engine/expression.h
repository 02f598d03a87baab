// The expression evaluator: postfix items read straight from the code
// stream, evaluated on a small operand stack per nesting level, to one
// signed 32-bit value.
#pragma once

#include <cstdint>

namespace r72 {

// Deepest nesting of expressions (nested items, value operands of value
// functions, calls) before the evaluation is refused.
constexpr int expression_depth_max = 256;

// Evaluates items up to the closing 0x0102 (the opening 0x0101 was read).
int32_t expr_eval();

// The two-operand operators and the assignments' new values (exposed for
// tests). Division and remainder by zero give 0 (the caller reports).
int32_t apply_operator(uint16_t code, int32_t left, int32_t right);
int32_t apply_assignment(uint16_t code, int32_t left, int32_t right);

}  // namespace r72
