// Optional parts of the engine built as shared modules beside the binary
// (r72-ffmpeg.so, r72-fluidsynth.so, r72-sdl.so), loaded on first use: a
// run that never plays a movie, hears MIDI music or opens a window never
// loads the large libraries behind them. Each module exports one entry
// function returning its interface.
#pragma once

#include <string>

namespace r72 {

// How a module's references are bound when it is loaded.
enum class ModuleBinding {
    // As they are first called: for a module linked against every library
    // it uses, so nothing can be missing but whole libraries (r72-ffmpeg.so
    // loads in 30.0 instead of 31.6 ms, medians of 10).
    lazy,
    // All at once: for a module calling functions of the engine binary, so
    // that one the binary does not export fails the load, by name.
    now,
};

// The entry function `entry` of module `name` ("ffmpeg" is r72-ffmpeg.so).
// The module is looked for in the binary's folder, then in its ../lib/r72
// folder, then in the build tree it was built in (for the test and
// benchmark programs in its subfolders). A module is loaded once and stays
// loaded. Null, with `error` saying what is missing, when the module or a
// library it needs cannot be loaded.
// The binding is the first call's for the whole run.
void* module_entry(const std::string& name, const char* entry, std::string& error,
                   ModuleBinding binding = ModuleBinding::lazy);

// Whether module `name` is where module_entry looks, without loading it;
// false with `error` as module_entry would say when it is missing.
bool module_present(const std::string& name, std::string& error);

// The same as module_entry, cast to the entry function's type.
template <class Function>
Function* module_function(const std::string& name, const char* entry, std::string& error,
                          ModuleBinding binding = ModuleBinding::lazy)
{
    return reinterpret_cast<Function*>(module_entry(name, entry, error, binding));
}

}  // namespace r72

// Marks a module's entry function: the one symbol a module exports (the
// modules are built with hidden visibility).
#define R72_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
