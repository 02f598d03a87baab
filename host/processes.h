// Starting other programs: a document with the program the desktop
// associates with it, or a program in a folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace r72 {

// A started process; 0 is none.
using ProcessId = int;

// Starts `program` with `arguments` in `folder` (empty: the current
// folder), with the engine's environment. 0 when it cannot be started.
ProcessId process_start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder);

// Opens `file` with its associated program (xdg-open). In a headless run
// nothing is opened: the request is written to standard error and counts
// as started. 0 when the opener cannot be started.
ProcessId shell_open(const std::filesystem::path& file);

// Waits at most `timeout_ms` for the process to end; true when it ended
// (it is then gone, with its exit status in `exit_code`: the code, or 128 +
// the signal that ended it).
bool process_wait(ProcessId process, int timeout_ms, int& exit_code);

// Lets the process run on its own; it is reaped when it ends.
void process_detach(ProcessId process);

}  // namespace r72
