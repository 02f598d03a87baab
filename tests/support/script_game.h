// Game folders built from script-language sources, for tests that run the
// real engine: each source is compiled with `r72tool compile` into the
// folder (optionally packed with `r72tool cpx pack`), next to an
// R72SYS.ENV, and `r72 --headless` runs the folder with the state dumped at
// exit. The result gives the exit code, the output (message-box log,
// trace) and readers of the dumped state block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"

namespace r72::test {

struct GameRun {
    int exit_code = -1;
    std::string output;  // standard output and standard error
    std::string state;   // the state block written by --dump-state (empty if none)

    // Lines of the headless message-box log, without the "r72: message box: "
    // prefix (a line end inside a text appears as \n).
    std::vector<std::string> boxes() const;
    // Lines of --trace, without the "r72: trace " prefix.
    std::vector<std::string> trace() const;
    // A global variable of the dumped state (0 when absent, as the engine reads it).
    int32_t global(std::string_view name) const;
    // The names in the dumped global table, in table order.
    std::vector<std::string> global_names() const;
    // A local variable of `level`.
    int32_t local(int level, std::string_view name) const;
    // The text of a string block given by its handle ("" for anything else).
    std::string text(int32_t handle) const;
    // The first 4 bytes of block `index` of the string and array area.
    std::string block_tag(int index) const;
    int32_t level() const;
};

class ScriptGame {
public:
    // A fresh game folder with an R72SYS.ENV holding `environment`.
    explicit ScriptGame(const std::string& name, const std::string& environment = "");

    // Compiles `source` (UTF-8 script language) to NAME.hgo; throws
    // std::runtime_error with the compiler's message when it fails.
    ScriptGame& script(const std::string& name, const std::string& source);
    // The same, stored in a "32bCPX" container.
    ScriptGame& packed_script(const std::string& name, const std::string& source);
    // Any other file of the folder.
    ScriptGame& file(const std::string& name, const std::string& bytes);
    // An init with an empty $main and $cb_init, and a start that waits for
    // ever: a game that only keeps its window open.
    ScriptGame& idle_scripts();

    // Runs the engine headless in the folder with `options` added
    // (--max-ms 5000 unless given).
    GameRun run(const std::string& options = "") const;

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
};

}  // namespace r72::test
