// r72tool movie: makes movies from pictures and a sound (the sample game's
// intro, test fixtures) and describes a movie as the engine decodes it.
#pragma once

#include <string>
#include <vector>

namespace r72::tool {

extern const char movie_summary[];
extern const char movie_usage[];
int movie_command(const std::vector<std::string>& args);

}  // namespace r72::tool
