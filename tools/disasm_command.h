// r72tool disasm: a compiled script file back to the script language.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

inline constexpr const char* kDisasmSummary = "print a .hgo file as script source";
inline constexpr const char* kDisasmUsage =
    "usage: r72tool disasm FILE.hgo [-o OUTPUT]\n"
    "\n"
    "Prints the functions of FILE in the script language (to OUTPUT when given).\n"
    "A file inside a compressed container is unpacked first.\n"
    "Compiling that text gives the same bytes for every file the compiler writes.\n";

int disasm_command(const std::vector<std::string>& args);

}  // namespace r72::tool
