// The expression evaluator: postfix items read straight from the code
// stream, evaluated on a small operand stack per nesting level, to one
// signed 32-bit value.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/bytecode.h"

namespace r72 {

// Deepest nesting of expressions (nested items, value operands of value
// functions, calls) before the evaluation is refused.
constexpr int expression_depth_max = 256;

// Evaluates items up to the closing 0x0102 (the opening 0x0101 was read).
int32_t expr_eval();
// Expressions being evaluated, one inside another; a decoded statement
// run (engine/statement_run.h) counts itself once for all its expressions.
extern int expression_depth;
// True when expr_eval would refuse one more nested expression.
inline bool expr_depth_full() { return expression_depth >= expression_depth_max; }

// An entry already on the operand stack when the items are read on (a
// decoded expression handing over to the reader, engine/expression_program.h):
// its value, its kind (an item code; only kItemVariable entries can be
// assigned to) and, for a variable, its name.
struct ExprSeed {
    int32_t value = 0;
    uint16_t kind = kItemLiteral;
    std::string_view name;
};
// Reads and evaluates items at the current frame's pc up to the closing
// 0x0102, on a stack holding `seeds` first; the caller holds the nesting
// level and the expression flag, as expr_eval does.
int32_t expr_items_eval(std::span<const ExprSeed> seeds);

inline int32_t script_divide(int32_t left, int32_t right)
{
    if (right == 0)
        return 0;
    if (right == -1)
        return int32_t(0u - uint32_t(left));  // INT_MIN / -1 wraps
    return left / right;
}

inline int32_t script_remainder(int32_t left, int32_t right)
{
    if (right == 0 || right == -1)
        return 0;
    return left % right;
}

inline bool divides_by_zero(uint16_t code, int32_t right)
{
    return right == 0 && (code == kOpDivide || code == kOpRemainder || code == kAssignDivide || code == kAssignRemainder);
}

// True when `right`, the literal right operand of `code`, needs none of a
// division's two special cases (0, reported; -1, which may wrap): the
// decoded steps take such a literal with its operator and apply them with
// `plain_division`.
inline bool literal_fusable(uint16_t code, int32_t right)
{
    const bool divides = code == kOpDivide || code == kOpRemainder || code == kAssignDivide || code == kAssignRemainder;
    return !divides || (right != 0 && right != -1);
}

// The two-operand operators and the assignments' new values. Division and
// remainder by zero give 0 (the caller reports). Inline: both evaluators
// apply one for almost every operator item, and with a constant `code` the
// switch folds away (the decoded steps' operator kinds). With
// `plain_division`, for a right operand literal_fusable takes, division
// and remainder skip their special cases (script_bench 129.6M -> 128.1M
// instructions, callgrind).
template <bool plain_division = false>
[[gnu::always_inline]] inline int32_t apply_operator(uint16_t code, int32_t left, int32_t right)
{
    const uint32_t l = uint32_t(left), r = uint32_t(right);
    switch (code) {
    case kOpMultiply: return int32_t(l * r);
    case kOpDivide: return plain_division ? left / right : script_divide(left, right);
    case kOpRemainder: return plain_division ? left % right : script_remainder(left, right);
    case kOpAdd: return int32_t(l + r);
    case kOpSubtract: return int32_t(l - r);
    case kOpShiftRight: return left >> (r % 32);
    case kOpShiftLeft: return int32_t(l << (r % 32));
    case kOpLess: return left < right;
    case kOpLessEqual: return left <= right;
    case kOpEqual: return left == right;
    case kOpNotEqual: return left != right;
    case kOpGreaterEqual: return left >= right;
    case kOpGreater: return left > right;
    case kOpLogicalAnd: return left != 0 && right != 0;
    case kOpLogicalOr: return left != 0 || right != 0;
    case kOpBitAnd: return int32_t(l & r);
    case kOpBitOr: return int32_t(l | r);
    default: return left;
    }
}

template <bool plain_division = false>
inline int32_t apply_assignment(uint16_t code, int32_t left, int32_t right)
{
    const uint32_t l = uint32_t(left), r = uint32_t(right);
    switch (code) {
    case kAssign: return right;
    case kAssignAdd: return int32_t(l + r);
    case kAssignSubtract: return int32_t(l - r);
    case kAssignDivide: return plain_division ? left / right : script_divide(left, right);
    case kAssignMultiply: return int32_t(l * r);
    case kAssignRemainder: return plain_division ? left % right : script_remainder(left, right);
    case kAssignBitAnd: return int32_t(l & r);
    case kAssignBitOr: return int32_t(l | r);
    default: return left;
    }
}

}  // namespace r72
