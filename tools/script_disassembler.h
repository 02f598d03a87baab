// The disassembler: a compiled script file back to the script language.
// For every file the compiler writes, compiling the text again gives the
// same bytes. Bytes that do not decode are kept as #bytes("...") lines.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/script_file.h"

namespace r72::script {

// The statement and value codes a disassembly met (for coverage checks).
struct CodeUse {
    std::set<uint16_t> statements;
    std::set<uint16_t> values;
};

std::string disassemble_script(const ScriptFile& file, CodeUse* use = nullptr);

// How the language writes a text (a quoted string) and a name (a plain
// identifier, or a `quoted` one when the bytes or a reserved word require
// it). Both take Shift-JIS bytes.
std::string quote_text(const std::string& sjis, char quote = '"');
std::string name_text(const std::string& sjis);

}  // namespace r72::script
