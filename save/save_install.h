// The persistence layer's start and per-game reset.
#pragma once

namespace r72 {

// Reads the environment keys of the persistence layer and settles the save
// folder, which the file layer then looks into. Runs once, before the
// standard archives are registered; save_install reads the keys again.
void save_folder_install();
// Reads its environment keys, the configuration file and the read data,
// installs its statement and value codes, the services the interpreter
// and the waits ask of it, the exit writes and the key hook.
void save_install();
// The per-game part of engine_reset: modes, forbids, announcements and
// the quick save and load permissions.
void save_reset();
// Writes the configuration file and the read data (exit paths).
void save_exit_writes();

}  // namespace r72
