#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/glyph_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<r72::GlyphStore> store = r72::glyph_store_parse(bytes);
    if (!store)
        return 0;
    // What was read is written back to bytes that read the same.
    const std::string written = r72::glyph_store_format(*store);
    const std::optional<r72::GlyphStore> again = r72::glyph_store_parse(written);
    if (!again || r72::glyph_store_format(*again) != written)
        std::abort();
    return 0;
}
