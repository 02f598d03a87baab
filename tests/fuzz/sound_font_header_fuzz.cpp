// Sound font files as an unheard run checks them: the header check reads
// the file the input is written to.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/sound_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("r72_sound_font_fuzz_" + std::to_string(getpid()) + ".sf2");
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string complaint;
    const bool ok = r72::sound_font_header_ok(path.string(), complaint);
    if (ok && !complaint.empty())
        __builtin_trap();  // a font taken is never complained of
    std::filesystem::remove(path);
    return 0;
}
