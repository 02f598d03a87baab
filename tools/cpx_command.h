// r72tool cpx: packs and unpacks compressed containers.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

extern const char cpx_summary[];
extern const char cpx_usage[];
int cpx_command(const std::vector<std::string>& args);

}  // namespace r72::tool
