/*
 * Converts a GlyphStore to bytes and back, and picks the file it is kept in. The bytes are the
 * magic line, then a 32-bit source length and the source text. After that comes one record per
 * glyph: bold, height, width, code point, four box edges, a run count, and each run's y, x and
 * length, all little-endian. glyph_store_parse accepts a file only if every record is complete,
 * bold is 0 or 1 and no key repeats; otherwise it rejects the whole file.
 */
#include "text/glyph_store.h"

#include <cstdio>
#include <cstdlib>

namespace r72 {

namespace {

constexpr std::string_view magic = "r72 glyphs 1\n";

void put16(std::string& out, uint16_t value)
{
    out += char(value & 0xff);
    out += char(value >> 8);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, uint16_t(value & 0xffff));
    put16(out, uint16_t(value >> 16));
}

// Reads little-endian fields from the front of the bytes; fails once they
// run out.
struct Reader {
    std::string_view bytes;
    bool ok = true;

    uint16_t u16()
    {
        // A failed read consumes nothing, so every later read fails too and returns 0. Callers
        // check ok once after a group of reads.
        if (bytes.size() < 2) {
            ok = false;
            return 0;
        }
        const uint16_t value = uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
        bytes.remove_prefix(2);
        return value;
    }
    uint32_t u32()
    {
        const uint32_t low = u16();
        // The low half is read in its own statement because the two operands of | are unsequenced.
        return low | uint32_t(u16()) << 16;
    }
    // Reads the bit pattern back as signed, undoing the uint16_t cast in glyph_store_format:
    // 0xFFFF comes back as -1.
    int16_t i16() { return int16_t(u16()); }
};

}  // namespace

std::string glyph_store_format(const GlyphStore& store)
{
    std::string out(magic);
    put32(out, uint32_t(store.source.size()));
    out += store.source;
    for (const auto& [key, glyph] : store.glyphs) {
        // A glyph whose run count would not fit in 16 bits is left out rather than written with a
        // wrapped count.
        if (glyph.runs.size() > UINT16_MAX)
            continue;
        put16(out, key.bold ? 1 : 0);
        put16(out, key.height);
        put16(out, key.width);
        put32(out, uint32_t(key.code_point));
        for (int16_t edge : {glyph.left, glyph.top, glyph.right, glyph.bottom})
            put16(out, uint16_t(edge));
        put16(out, uint16_t(glyph.runs.size()));
        for (const GlyphRun& run : glyph.runs) {
            put16(out, uint16_t(run.y));
            put16(out, uint16_t(run.x));
            put16(out, uint16_t(run.length));
        }
    }
    return out;
}

std::optional<GlyphStore> glyph_store_parse(std::string_view bytes)
{
    if (!bytes.starts_with(magic))
        return std::nullopt;
    Reader in{bytes.substr(magic.size())};
    GlyphStore store;
    const uint32_t source_size = in.u32();
    // The source length is checked against the bytes that remain before it is used.
    if (!in.ok || in.bytes.size() < source_size)
        return std::nullopt;
    store.source = in.bytes.substr(0, source_size);
    in.bytes.remove_prefix(source_size);
    while (!in.bytes.empty()) {
        GlyphKey key;
        const uint16_t bold = in.u16();
        key.height = in.u16();
        key.width = in.u16();
        key.code_point = in.u32();
        Glyph glyph;
        glyph.left = in.i16();
        glyph.top = in.i16();
        glyph.right = in.i16();
        glyph.bottom = in.i16();
        const uint16_t runs = in.u16();
        // One check covers all the fixed fields. It also confirms that runs × 6 bytes remain, so
        // the run reads below cannot fail.
        if (!in.ok || bold > 1 || in.bytes.size() < size_t(runs) * 6)
            return std::nullopt;
        key.bold = bold != 0;
        glyph.runs.resize(runs);
        for (GlyphRun& run : glyph.runs) {
            run.y = in.i16();
            run.x = in.i16();
            run.length = in.i16();
        }
        if (!store.glyphs.emplace(key, std::move(glyph)).second)
            return std::nullopt;  // written once each
    }
    return store;
}

std::filesystem::path glyph_store_path(std::string_view font_path, int face_index)
{
    // FNV-1a of the path and index: a short, stable file name.
    uint64_t hash = 14695981039346656037ull;
    // The index is part of the key, so two faces of one collection file get separate stores.
    const std::string key = std::string(font_path) + '#' + std::to_string(face_index);
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ull;
    char name[24];
    // Sixteen zero-padded hex digits, which fit in name with room for the NUL.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    // Only absolute directories are used. When neither variable gives one, the empty path returned
    // means no store, which glyph_cache.cpp skips when reading or saving.
    if (cache_home && *cache_home == '/')
        return std::filesystem::path(cache_home) / "r72" / "glyphs" / name;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "r72" / "glyphs" / name;
    return {};
}

}  // namespace r72
