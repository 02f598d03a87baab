// Optional parts of the engine built as shared modules beside the binary
// (r72-ffmpeg.so, r72-fluidsynth.so, r72-sdl.so), loaded on first use: a
// run that never plays a movie, hears MIDI music or opens a window never
// loads the large libraries behind them. Each module exports one entry
// function returning its interface.
#pragma once

#include <string>

namespace r72 {

// The entry function `entry` of module `name` ("ffmpeg" is r72-ffmpeg.so).
// The module is looked for in the binary's folder, then in its ../lib/r72
// folder, then in the build tree it was built in (for the test and
// benchmark programs in its subfolders). A module is loaded once and stays
// loaded. Null, with `error` saying what is missing, when the module or a
// library it needs cannot be loaded.
void* module_entry(const std::string& name, const char* entry, std::string& error);

// The same, cast to the entry function's type.
template <class Function>
Function* module_function(const std::string& name, const char* entry, std::string& error)
{
    return reinterpret_cast<Function*>(module_entry(name, entry, error));
}

}  // namespace r72

// Marks a module's entry function: the one symbol a module exports (the
// modules are built with hidden visibility).
#define R72_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
