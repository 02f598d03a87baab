// r72tool compile: script source to a compiled script file.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

// Short description and usage text of the compile command. compile_command prints the usage to
// standard error whenever the command line is wrong.
inline constexpr const char* kCompileSummary = "compile a script source to a .hgo file";
inline constexpr const char* kCompileUsage =
    "usage: r72tool compile SOURCE [-o OUTPUT.hgo] [--pack 32b|onepass]\n"
    "\n"
    "Compiles SOURCE (UTF-8 text of the script language, see docs/script-language.md)\n"
    "to OUTPUT (default: SOURCE with the extension .hgo). A SOURCE of - is read from\n"
    "standard input and written to standard output unless -o names a file:\n"
    "'r72tool disasm F.hgo | r72tool compile - > G.hgo' gives G.hgo the bytes of F.hgo.\n"
    "With --pack the file is written inside a compressed container of that kind, as\n"
    "shipped games keep their scripts (a One-Pass container holds at most 65,535\n"
    "bytes). Errors are printed as FILE:LINE:COLUMN: error: MESSAGE and leave no\n"
    "output file behind.\n";

// Takes the arguments after the command name and returns the exit status: 0 done, 1 failed, 2 bad
// command line.
int compile_command(const std::vector<std::string>& args);

}  // namespace r72::tool
