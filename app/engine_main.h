// The engine's entry procedure.
#pragma once

namespace r72 {

// Runs the game in the current folder on the installed host platform.
// Never returns: the run ends through engine_exit.
[[noreturn]] void engine_main();

}  // namespace r72
