#include "audio/sound_font.h"

#include <fstream>

namespace r72 {

std::vector<std::string> sound_font_candidates(const std::string& player_named)
{
    std::vector<std::string> candidates;
    if (!player_named.empty())
        candidates.push_back(player_named);
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/default-GM.sf2"})
        candidates.emplace_back(path);
    return candidates;
}

std::string sound_font_find(const std::string& player_named)
{
    for (const std::string& path : sound_font_candidates(player_named)) {
        std::ifstream file(path, std::ios::binary);
        if (file.good())
            return path;
    }
    return {};
}

}  // namespace r72
