// The debug switches, kept under a fixed settings key of their own
// (MORVELJP.INI, section DEBUGMODE) whatever the game's environment file
// names: debug mode, which turns on script error reports and warnings, and
// the Shift/Ctrl swap of the skip key.
#pragma once

namespace r72 {

// Nonzero in debug mode: the value DEBUG of the debug key, or 1 with
// --debug. Read once and remembered.
int debug_mode();

// The value SWPCTRLSHIFT of the debug key (default 0): 1 swaps the roles
// of Shift and Ctrl as skip key.
int swap_ctrl_shift();

// Forgets the remembered debug mode (when a test installs a fresh host).
void debug_mode_forget();

}  // namespace r72
