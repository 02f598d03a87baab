#include <cstdint>
#include <string>
#include <string_view>

#include "resource/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static r72::EnvTable table;
    // Every other input overlays the previous table, as a patch file does.
    static bool overlay = false;
    if (!overlay)
        table.clear();
    overlay = !overlay;
    table.read(bytes);

    std::string value;
    for (std::string_view key : {"SCREEN_WIDTH", "TITLEBAR", "", "0"})
        table.find(key, value);
    // The first word of the input as a key.
    table.find(bytes.substr(0, bytes.find_first_of(" \t\r\n")), value);
    return 0;
}
