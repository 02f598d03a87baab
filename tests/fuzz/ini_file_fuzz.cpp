/*
 * Parses arbitrary text as an INI file and reads two known keys, then checks that a set value
 * survives a rewrite of the text.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    r72::IniFile file(text);
    std::string value;
    file.get("R72SYS_SEC", "UseDS", value);
    file.get("DEBUGMODE", "DEBUG", value);

    // A value written is read back unchanged from the rewritten text.
    const std::string written(text.substr(0, 64));
    file.set("R72SYS_SEC", "Fuzz", written);
    r72::IniFile again(file.text());
    // The value is at most the input's first 64 bytes, newlines included, and any mismatch aborts.
    if (again.get("R72SYS_SEC", "Fuzz", value) != r72::IniLookup::string || value != written)
        std::abort();
    return 0;
}
