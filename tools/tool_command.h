// A subcommand of r72tool.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

// Runs with the arguments after the subcommand's name; returns the exit
// code (0 success, 1 failure with a message on standard error, 2 a bad
// command line).
using CommandMain = int (*)(const std::vector<std::string>& args);

struct ToolCommand {
    const char* name;
    const char* summary;  // one line for r72tool --help
    const char* usage;    // shown by r72tool NAME --help and on a bad command line
    CommandMain run;
};

}  // namespace r72::tool
