// The standard archives registered at engine start, and the install level
// they reveal (how much of the game was copied into the save folder).
#pragma once

#include <string_view>

namespace r72 {

// Before the environment file is read: installs the start-up failure hook
// (the retry prompt that asks for the product CD-ROM) and registers
// R72PAT, R72FAST and R72SYS, each as a folder when a folder of that name
// exists, else as an archive when NAME.PAK opens.
void standard_archives_register_startup();

// After the environment file was read: clears the slots, installs the save
// folder override, and registers R72PAT, R72FAST, R72SYS, VOICE, VOICE2,
// VOICE3 and STREAM: the save folder's copy of the archive (raising the
// install level to the archive's level), else a folder of the base name,
// else the archive in the current folder.
void standard_archives_register();

// The install level found by standard_archives_register (0, 1 or 2); read
// by scripts through value code 0x1018.
int install_level();

// Work that the start-up failure hook does when the player cancels, before
// the engine stops (saving the player's settings, the configuration file
// and the already-read data). Actions run in registration order.
using StartupCancelAction = void (*)();
void standard_archives_add_cancel_action(StartupCancelAction action);

}  // namespace r72
