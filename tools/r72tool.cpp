// r72tool: the script compiler and disassembler and the archive, container
// and picture tools, as subcommands of one program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/compile_command.h"
#include "tools/disasm_command.h"
#include "tools/cpx_command.h"
#include "tools/pak_command.h"
#include "tools/img_command.h"
#include "tools/movie_command.h"
#include "tools/midi_command.h"
#include "tools/sound_command.h"
#include "tools/tool_command.h"

namespace r72::tool {

// One row per subcommand. Subcommands are declared in their own headers.
const ToolCommand commands[] = {
    {"compile", kCompileSummary, kCompileUsage, compile_command},
    {"disasm", kDisasmSummary, kDisasmUsage, disasm_command},
    {"cpx", cpx_summary, cpx_usage, cpx_command},
    {"pak", pak_summary, pak_usage, pak_command},
    {"img", img_summary, img_usage, img_command},
    {"movie", movie_summary, movie_usage, movie_command},
    {"midi", midi_summary, midi_usage, midi_command},
    {"sound", sound_summary, sound_usage, sound_command},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace r72::tool

namespace {

// Lists each named row of the command table with its summary, padded to line up; the closing row
// with a null name is skipped.
void print_usage(FILE* out)
{
    std::fputs("usage: r72tool COMMAND [ARGUMENTS]\n"
               "       r72tool COMMAND --help\n\ncommands:\n",
               out);
    for (const auto& command : r72::tool::commands)
        if (command.name)
            std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
    std::fputs("\noptions:\n  --help     show this text\n  --version  show the version\n", out);
}

}  // namespace

int main(int argc, char** argv)
{
    // Running with no command at all is a usage error, so the text goes to standard error with
    // status 2.
    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("r72tool %s\n", R72_VERSION);
        return 0;
    }
    // Finds the row by exact name; the closing null row never matches.
    for (const auto& command : r72::tool::commands) {
        if (!command.name || name != command.name)
            continue;
        // The subcommand gets only the words after its name, so `r72tool pak list X.PAK` passes
        // {"list", "X.PAK"}.
        std::vector<std::string> args(argv + 2, argv + argc);
        // `--help` or `-h` is recognized only as the first word after the command; anywhere else
        // it is passed to the subcommand.
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::fputs(command.usage, stdout);
            return 0;
        }
        return command.run(args);
    }
    std::fprintf(stderr, "r72tool: unknown command '%s'\n\n", name.c_str());
    print_usage(stderr);
    return 2;
}
