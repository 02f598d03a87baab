// The script compiler: source text of the script language to a compiled
// script file (function table and code area). The language is described
// in docs/script-language.md.
#pragma once

#include <string_view>

#include "engine/script_file.h"
#include "tools/script_lexer.h"

namespace r72::script {

// Throws CompileError (with line and column) on the first error.
ScriptFile compile_script(std::string_view source);

// Words the language reserves (never variable or function names unless
// written in backquotes).
bool is_keyword(std::string_view word);

}  // namespace r72::script
