// r72tool img: encodes PNG pictures as ED8 or EDT (and difference images
// and multiply companions) and decodes any picture kind to PNG.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

extern const char img_summary[];
extern const char img_usage[];
int img_command(const std::vector<std::string>& args);

}  // namespace r72::tool
