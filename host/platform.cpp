#include "host/platform.h"

#include <cstdio>
#include <cstdlib>

namespace r72 {

namespace {
std::unique_ptr<Platform> installed;
}

Platform& host()
{
    if (!installed) {
        std::fputs("r72: internal error: no host platform installed\n", stderr);
        std::abort();
    }
    return *installed;
}

bool host_installed() { return installed != nullptr; }

void host_install(std::unique_ptr<Platform> platform) { installed = std::move(platform); }

}  // namespace r72
