// The script compiler: source text of the script language to a compiled
// script file (function table and code area). The language is described
// in docs/script-language.md.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/script_file.h"
#include "tools/script_lexer.h"

namespace r72::script {

// Throws CompileError (with line and column) on the first error.
ScriptFile compile_script(std::string_view source);

// Words the language reserves (never variable or function names unless
// written in backquotes).
bool is_keyword(std::string_view word);

// Statements after which control never runs on: return, jump, file_jump,
// exit and return_to_title. A function whose body ends with one of them
// (or with #bytes, which the author writes out whole) gets no implicit
// return, so that a disassembly compiles back to the same bytes.
bool ends_control(uint16_t code);

}  // namespace r72::script
