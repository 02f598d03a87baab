// Glyphs rasterised by earlier runs, kept in a file of the XDG cache folder
// for each font file, so that a run draws the text it showed before without
// FreeType's outline loading, hinting and rendering (about 100,000
// instructions a glyph).
//
// The file names what its glyphs were made from (FreeType's version, the
// font file with its stamp, the face index); glyphs made from anything else
// are not used.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "text/glyph_cache.h"

namespace r72 {

struct GlyphKey {
    bool bold = false;
    uint16_t height = 0;
    uint16_t width = 0;
    char32_t code_point = 0;
    auto operator<=>(const GlyphKey&) const = default;
};

struct GlyphStore {
    std::string source;  // what the glyphs were made from
    std::map<GlyphKey, Glyph> glyphs;
};

// The bytes of the store file.
std::string glyph_store_format(const GlyphStore& store);
// The store of a file's bytes; none when they are not what
// glyph_store_format writes.
std::optional<GlyphStore> glyph_store_parse(std::string_view bytes);

// $XDG_CACHE_HOME/r72/glyphs/NAME (else under ~/.cache), NAME made from
// the font file's path and face index; empty when no cache folder is known.
std::filesystem::path glyph_store_path(std::string_view font_path, int face_index);

}  // namespace r72
