// The subsystems joined into one engine: their script codes, the services
// the interpreter and the main window ask of them, and their per-game
// reset.
#pragma once

namespace r72 {

// What the menu bar and its dialogs read of the environment and reach in
// the other subsystems; before the window opens (the bar is built with it).
void menubar_services_install();

// Installs every subsystem's script codes and services, and starts the
// input layer. Runs once, after the main window and the timer exist.
void subsystems_install();

}  // namespace r72
