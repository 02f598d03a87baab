/*
 * Finds the General MIDI sound font and checks its opening bytes. The candidate list puts the
 * player's path before three fixed system paths. sound_font_find returns the first candidate an
 * input stream opens. sound_font_header_ok reads up to twelve bytes to tell a font from another
 * file, wording its complaints as the synthesiser would.
 */
#include "audio/sound_font.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace r72 {

std::vector<std::string> sound_font_candidates(const std::string& player_named)
{
    std::vector<std::string> candidates;
    // An empty name adds nothing, so the system paths are tried first.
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
        // Opening is the only test here; the content is judged by sound_font_header_ok.
        std::ifstream file(path, std::ios::binary);
        if (file.good())
            return path;
    }
    return {};
}

bool sound_font_header_ok(const std::string& path, std::string& complaint)
{
    namespace fs = std::filesystem;
    const std::string who = "fluid_is_soundfont(): ";
    // The error_code overloads keep the filesystem checks from throwing; a failed check reads as
    // false.
    std::error_code error;
    std::ifstream file;
    if (!fs::exists(path, error))
        complaint = who + "fopen() failed: 'File does not exist.'";
    else if (!fs::is_regular_file(path, error))
        complaint = who + "fopen() failed: 'File is not regular, refusing to open it.'";
    else if (file.open(path, std::ios::binary); !file)
        complaint = who + "fopen() failed: 'File does not exists or insufficient permissions to open it.'";
    // The caller must pass an empty complaint, since any text already in it counts as a failure
    // here.
    if (!complaint.empty())
        return false;
    std::array<char, 12> head{};
    file.read(head.data(), 4);
    if (file.gcount() != 4) {
        complaint = who + "failed to read RIFF chunk id.";
        return false;
    }
    const std::string riff(head.data(), 4);
    if (riff != "RIFF") {
        // The chunk id as a little-endian number, as FluidSynth shows it.
        uint32_t got = 0;
        // Bytes fold from the fourth down to the first, so the first byte ends lowest.
        for (int i = 3; i >= 0; --i)
            got = got << 8 | static_cast<uint8_t>(head[static_cast<size_t>(i)]);
        std::array<char, 16> hex{};
        // %04X pads to at least four hex digits; a full 32-bit id prints all eight.
        std::snprintf(hex.data(), hex.size(), "0x%04X", got);
        complaint = who + "expected RIFF chunk id '0x46464952' but got '" + hex.data() + "'.";
        return false;
    }
    file.read(head.data() + 4, 8);
    if (file.gcount() != 8) {
        complaint = who + "failed to read SFBK chunk id.";
        return false;
    }
    const std::string form(head.data() + 8, 4);
    // The size in bytes 4..7 is read but not checked. An unknown form returns false with complaint
    // left empty.
    return form == "sfbk" || form == "DLS ";
}

}  // namespace r72
