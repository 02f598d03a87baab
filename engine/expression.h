// The expression evaluator: postfix items read straight from the code
// stream, evaluated on a small operand stack per nesting level, to one
// signed 32-bit value.
#pragma once

#include <cstdint>

namespace r72 {

namespace expr_code {
constexpr uint16_t nested = 0x0101;
constexpr uint16_t end = 0x0102;
constexpr uint16_t literal = 0x0110;
constexpr uint16_t variable = 0x0120;
constexpr uint16_t call = 0x0130;
constexpr uint16_t operator_first = 0x01C0;
constexpr uint16_t operator_last = 0x01EF;
constexpr uint16_t assign_first = 0x0210;
constexpr uint16_t assign_last = 0x023F;
constexpr uint16_t increment = 0x0240;
constexpr uint16_t decrement = 0x0241;
constexpr uint16_t step_last = 0x024F;
}  // namespace expr_code

constexpr int expression_stack_size = 32;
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
