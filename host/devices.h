// The run-time checks of the optional output devices. The full-screen
// device is usable when the video subsystem started (always in headless
// runs); the sound device when an audio device can be opened (in headless
// runs, the one on the virtual clock). A device that cannot be used is reported once per run and
// the engine goes on without it.
#pragma once

namespace r72 {

// Each computed once per run.
bool dd_available();
bool ds_available();

// Start the device for the engine's use: 0 when it started (its release is
// registered as an end handler), 1 when it is present but cannot start, -1
// when it is missing (with its message, once per run).
int dd_create();
int ds_create();
void dd_release();
void ds_release();

bool dd_in_use();
bool ds_in_use();

// Forgets the checks and the messages shown (a fresh run in tests).
void devices_forget();

}  // namespace r72
