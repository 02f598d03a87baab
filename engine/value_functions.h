// The built-in value functions: selected by a 16-bit value code inside an
// expression, each reading its own operands from the code stream. The
// functions of subsystems that are not linked in yet answer through a
// placeholder that reads their operands and reports that they are not
// available; each subsystem installs its own with value_function_set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace r72 {

using ValueHandler = int32_t (*)(uint16_t code);

struct ValueFunctionInfo {
    uint16_t code;
    const char* name;      // the operation's name, or a short description
    const char* operands;  // "v" value, "s" string, "*" a list up to a terminator
};

// The 73 value codes in code order.
std::span<const ValueFunctionInfo> value_function_table();
const ValueFunctionInfo* value_function_info(uint16_t code);

// Runs the value function of `code`; a code in no row shows the error box
// "未定義の内部関数" and yields the code itself.
int32_t value_function(uint16_t code);

// Installs the handler of a subsystem (false for a code in no row).
bool value_function_set(uint16_t code, ValueHandler handler);
// True while `code` still answers through its placeholder.
bool value_function_is_placeholder(uint16_t code);

}  // namespace r72
