// The built-in value functions: selected by a 16-bit value code inside an
// expression (the rows of value_codes() in engine/code_table.h), each
// reading its own operands from the code stream. The functions of
// subsystems that are not built yet answer through a stand-in that reads
// their operands and reports that they are not available
// (engine/placeholders.h); each subsystem installs its own with
// value_function_set.
#pragma once

#include <cstdint>

namespace r72 {

using ValueHandler = int32_t (*)(uint16_t code);

// Runs the value function of `code`; a code in no row shows the error box
// "未定義の内部関数" and yields the code itself.
int32_t value_function(uint16_t code);

// Installs the handler of a subsystem (false for a code in no row); null
// restores the stand-in.
bool value_function_set(uint16_t code, ValueHandler handler);
// True while `code` still answers through its placeholder.
bool value_function_is_placeholder(uint16_t code);

}  // namespace r72
