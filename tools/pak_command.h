// r72tool pak: makes, lists and reads archives.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

extern const char pak_summary[];
extern const char pak_usage[];
int pak_command(const std::vector<std::string>& args);

}  // namespace r72::tool
