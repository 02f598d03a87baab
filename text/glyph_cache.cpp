// FreeType rendering of the two faces. The font table asks for the
// gothic and mincho faces of the original platform; the IPA fonts stand in
// for them unless the player's settings name a file of the game's own
// ("FontFile" for the gothic rows, "FontFileMincho" for the mincho rows).
// Bold rows use FreeType's emboldening, since the stand-in faces have no
// bold of their own.
#include "text/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/atomic_file.h"
#include "host/file_stamp.h"
#include "host/font_files.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "text/glyph_store.h"

namespace r72 {

struct SizedFace {
    FT_Face face = nullptr;  // null: draws nothing
    bool bold = false;
    int32_t ascent = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    // The glyphs by Shift-JIS code, filled as they are asked for: a page
    // of text costs two indexed loads per character. One table of 256 per
    // lead byte in use (a face touches a few), where one flat table of
    // every code cost 512 KiB (128 page faults) per face.
    std::array<std::unique_ptr<std::array<const Glyph*, 256>>, 256> by_code;
};

namespace {

constexpr int32_t max_glyph_size = 2048;

struct FaceFile {
    bool looked_up = false;
    FT_Face face = nullptr;
    FontFile file;  // the file `face` was opened from
    // The glyphs of earlier runs (read on first use) and whether this run
    // added any.
    bool store_read = false;
    bool store_changed = false;
    GlyphStore store;
};

struct Rasteriser {
    FT_Library library = nullptr;
    FaceFile files[2];  // gothic, mincho
    std::vector<std::pair<FaceRequest, std::unique_ptr<SizedFace>>> sized;
    Glyph empty;
    int64_t rasterised = 0;

    ~Rasteriser()
    {
        for (FaceFile& file : files)
            if (file.face)
                FT_Done_Face(file.face);
        if (library)
            FT_Done_FreeType(library);
    }
};

Rasteriser& rasteriser()
{
    static Rasteriser instance;
    if (!instance.library && FT_Init_FreeType(&instance.library) != 0)
        instance.library = nullptr;
    return instance;
}

FontFile opened_file;  // the file of the last face open_face opened
bool store_on = true;

FT_Face open_face(const FontFile& file)
{
    FT_Face face = nullptr;
    if (file.path.empty() || !rasteriser().library ||
        FT_New_Face(rasteriser().library, file.path.c_str(), file.index, &face) != 0)
        return nullptr;
    opened_file = file;
    return face;
}

// The face file of one style: the player's own file, the original face's
// name, the IPA stand-in, any Japanese face; a fallback says once which
// file it took.
FT_Face find_face(bool mincho)
{
    std::string own;
    settings_get_string(mincho ? "FontFileMincho" : "FontFile", "", own);
    if (!own.empty()) {
        if (FT_Face face = open_face({own, 0}))
            return face;
    }
    const char* const names[] = {mincho ? "ＭＳ 明朝" : "ＭＳ ゴシック", mincho ? "MS Mincho" : "MS Gothic",
                                 mincho ? "IPAMincho" : "IPAGothic"};
    if (own.empty()) {
        for (const char* name : names)
            if (FT_Face face = open_face(font_file_for_family(name)))
                return face;
    }
    const FontFile any = font_file_any_japanese(mincho);
    FT_Face face = open_face(any);
    if (!own.empty())
        std::fprintf(stderr, "r72: the font file %s cannot be read; using %s\n", own.c_str(),
                     face ? any.path.c_str() : "no font");
    else
        std::fprintf(stderr, "r72: no %s face found; using %s\n", mincho ? "mincho" : "gothic",
                     face ? any.path.c_str() : "no font");
    return face;
}

FT_Face face_file(bool mincho)
{
    FaceFile& file = rasteriser().files[mincho ? 1 : 0];
    if (!file.looked_up) {
        file.looked_up = true;
        file.face = find_face(mincho);
        if (file.face)
            file.file = opened_file;
    }
    return file.face;
}

// What the glyphs of `file` are made from: this rasteriser, FreeType's
// version, the font file and its stamp; a change to any of them makes
// other glyphs.
std::string glyph_source(const FaceFile& file)
{
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(rasteriser().library, &major, &minor, &patch);
    const std::optional<FileStamp> stamp = file_stamp(file.file.path);
    if (!stamp)
        return {};
    return std::string("r72 ") + R72_RASTERISER + "; freetype " + std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch) +
           "; mono; " + file.file.path + '#' + std::to_string(file.file.index) + "; " +
           std::to_string(stamp->device) + ' ' + std::to_string(stamp->inode) + ' ' + std::to_string(stamp->size) +
           ' ' + std::to_string(stamp->modified_ns) + ' ' + std::to_string(stamp->changed_ns);
}

GlyphStore& glyph_store(FaceFile& file)
{
    if (!file.store_read) {
        file.store_read = true;
        file.store = {};
        file.store.source = glyph_source(file);
        std::string bytes;
        const std::filesystem::path path = glyph_store_path(file.file.path, file.file.index);
        if (!file.store.source.empty() && !path.empty() && atomic_file_read(path, bytes)) {
            std::optional<GlyphStore> kept = glyph_store_parse(bytes);
            if (kept && kept->source == file.store.source)
                file.store = std::move(*kept);
        }
    }
    return file.store;
}

// Writes the glyphs this run added to the store file, and forgets the store.
void glyph_store_save(FaceFile& file)
{
    if (file.store_changed && !file.store.source.empty()) {
        const std::filesystem::path path = glyph_store_path(file.file.path, file.file.index);
        if (!path.empty()) {
            std::error_code error;
            std::filesystem::create_directories(path.parent_path(), error);
            atomic_file_write(path, glyph_store_format(file.store), false);
        }
    }
    file.store_read = file.store_changed = false;
    file.store = {};
}

// Selects the size of `sized` on its (shared) FreeType face.
void select_size(const SizedFace& sized, const FaceRequest& request)
{
    const FT_UInt height = FT_UInt(request.height > 0 ? request.height : 1);
    FT_Set_Pixel_Sizes(sized.face, request.width > 0 ? FT_UInt(request.width * 2) : height, height);
}

// The covered pixels of the rendered monochrome bitmap as runs, moved so
// that (0, 0) is the top-left of the cell.
Glyph runs_of(const FT_Bitmap& bitmap, int left, int top)
{
    Glyph glyph;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const uint8_t* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        int start = -1;
        for (unsigned column = 0; column <= bitmap.width; ++column) {
            const bool set = column < bitmap.width && (bits[column >> 3] & (0x80 >> (column & 7))) != 0;
            if (set && start < 0)
                start = int(column);
            if (!set && start >= 0) {
                glyph.runs.push_back({int16_t(top + int(row)), int16_t(left + start), int16_t(int(column) - start)});
                start = -1;
            }
        }
    }
    if (!glyph.runs.empty()) {
        glyph.left = glyph.top = INT16_MAX;
        glyph.right = glyph.bottom = INT16_MIN;
        for (const GlyphRun& run : glyph.runs) {
            glyph.left = std::min(glyph.left, run.x);
            glyph.right = std::max(glyph.right, int16_t(run.x + run.length));
            glyph.top = std::min(glyph.top, run.y);
            glyph.bottom = std::max(glyph.bottom, int16_t(run.y + 1));
        }
    }
    return glyph;
}

const Glyph& glyph_make(SizedFace& face, uint16_t code);

const FaceRequest* request_of(const SizedFace& face)
{
    for (const auto& [request, sized] : rasteriser().sized)
        if (sized.get() == &face)
            return &request;
    return nullptr;
}

}  // namespace

SizedFace& glyph_face(const FaceRequest& asked)
{
    // Sizes beyond any screen are drawn at the largest that makes sense, so
    // that a wild font setting cannot ask for glyphs of gigabytes.
    FaceRequest request = asked;
    request.height = std::clamp(request.height, 1, max_glyph_size);
    request.width = std::clamp(request.width, 0, max_glyph_size);
    Rasteriser& r = rasteriser();
    for (auto& [known, sized] : r.sized)
        if (known == request)
            return *sized;
    auto sized = std::make_unique<SizedFace>();
    sized->face = face_file(request.mincho);
    sized->bold = request.bold;
    if (sized->face) {
        select_size(*sized, request);
        sized->ascent = int32_t(sized->face->size->metrics.ascender >> 6);
        // Faces whose ascent and descent overfill the cell keep their
        // baseline at the same share of the cell as of the em.
        const FT_Pos em_height = sized->face->size->metrics.ascender - sized->face->size->metrics.descender;
        if (em_height > 0)
            sized->ascent = int32_t((int64_t(sized->face->size->metrics.ascender) * request.height + em_height / 2) /
                                    em_height);
    }
    r.sized.emplace_back(request, std::move(sized));
    return *r.sized.back().second;
}

const Glyph& glyph_get(SizedFace& face, uint16_t code)
{
    auto& page = face.by_code[code >> 8];
    if (!page)
        page = std::make_unique<std::array<const Glyph*, 256>>();
    const Glyph*& known = (*page)[code & 0xff];
    if (!known)
        known = &glyph_make(face, code);
    return *known;
}

namespace {

const Glyph& glyph_make(SizedFace& face, uint16_t code)
{
    const char32_t code_point = sjis_code_point(code);
    if (code_point == 0 || !face.face)
        return rasteriser().empty;
    auto found = face.glyphs.find(code_point);
    if (found != face.glyphs.end())
        return found->second;

    Glyph& glyph = face.glyphs[code_point];
    const FaceRequest* request = request_of(face);
    GlyphStore* store = request && store_on ? &glyph_store(rasteriser().files[request->mincho ? 1 : 0]) : nullptr;
    const GlyphKey key{face.bold, uint16_t(request ? request->height : 0), uint16_t(request ? request->width : 0),
                       code_point};
    if (store) {
        const auto kept = store->glyphs.find(key);
        if (kept != store->glyphs.end())
            return glyph = kept->second;
    }
    ++rasteriser().rasterised;
    // The FreeType face is shared by every size of its style.
    if (request)
        select_size(face, *request);
    if (FT_Load_Char(face.face, code_point, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = face.face->glyph;
        if (face.bold)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            glyph = runs_of(slot->bitmap, slot->bitmap_left, face.ascent - slot->bitmap_top);
    }
    if (store) {
        store->glyphs.emplace(key, glyph);
        rasteriser().files[request->mincho ? 1 : 0].store_changed = true;
    }
    return glyph;
}

}  // namespace

void glyph_cache_clear()
{
    Rasteriser& r = rasteriser();
    r.sized.clear();
    for (FaceFile& file : r.files)
        glyph_store_save(file);
}

void glyph_store_use(bool on) { store_on = on; }

int64_t glyph_rasterised_count() { return rasteriser().rasterised; }

}  // namespace r72
