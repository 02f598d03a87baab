#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/headless/input_script.h"

// Parses the input, and writes back what it read: that must parse again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<r72::InputEvent> events;
    std::string error;
    if (!r72::input_script_parse(std::string_view(reinterpret_cast<const char*>(data), size), events, error))
        return 0;
    std::string written;
    for (const r72::InputEvent& event : events)
        written += r72::input_event_format(event);
    std::vector<r72::InputEvent> again;
    if (!r72::input_script_parse(written, again, error) || again.size() < events.size())
        std::abort();
    return 0;
}
