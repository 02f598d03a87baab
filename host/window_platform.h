// The window platform: the SDL2 backend, built as the module r72-sdl.so
// and loaded only when a run opens a window, so that headless runs never
// load SDL and the display, sound and input libraries behind it.
#pragma once

#include <memory>
#include <string>

#include "host/platform.h"

namespace r72 {

struct WindowModule {
    // As sdl_platform_create (host/sdl/sdl_platform.h).
    std::unique_ptr<Platform> (*create)(const Options& options, std::string& error);
};

inline constexpr const char* window_module_name = "sdl";
inline constexpr const char* window_module_entry = "r72_window_module";

// Loads the module and builds the platform; null with `error` set when the
// module cannot be loaded or there is no display.
std::unique_ptr<Platform> window_platform_create(const Options& options, std::string& error);

}  // namespace r72
