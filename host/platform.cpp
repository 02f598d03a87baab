/*
 * Holds the one installed Platform: host_install takes ownership, and the raw pointer beside it
 * lets the inline host() read it cheaply.
 */
#include "host/platform.h"

#include <cstdio>
#include <cstdlib>

namespace r72 {

namespace {
std::unique_ptr<Platform> installed;
}

Platform* detail::installed_platform = nullptr;

void detail::host_missing()
{
    std::fputs("r72: internal error: no host platform installed\n", stderr);
    std::abort();
}

void host_install(std::unique_ptr<Platform> platform)
{
    installed = std::move(platform);
    detail::installed_platform = installed.get();
}

}  // namespace r72
