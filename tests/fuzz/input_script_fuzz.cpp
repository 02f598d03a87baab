#include <cstdint>
#include <string_view>

#include "host/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<r72::InputEvent> events;
    std::string error;
    r72::input_script_parse(std::string_view(reinterpret_cast<const char*>(data), size), events, error);
    return 0;
}
