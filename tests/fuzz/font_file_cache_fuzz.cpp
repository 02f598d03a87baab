#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/font_file_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<r72::FontFileCache> cache = r72::font_cache_parse(text);
    if (!cache)
        return 0;
    // What was read is written back to a text that reads the same.
    const std::string written = r72::font_cache_format(*cache);
    const std::optional<r72::FontFileCache> again = r72::font_cache_parse(written);
    if (!again || r72::font_cache_format(*again) != written)
        std::abort();
    return 0;
}
