// The SDL2 backend: the real window, input, sound device and controllers.
#pragma once

#include <memory>
#include <string>

#include "host/platform.h"

namespace r72 {

// Starts SDL's video and event subsystems and builds the platform. Without
// a display returns null with `error` saying so.
std::unique_ptr<Platform> sdl_platform_create(const Options& options, std::string& error);

}  // namespace r72
