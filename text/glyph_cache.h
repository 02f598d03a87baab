// The rasteriser behind the text renderer: FreeType faces for the gothic
// and mincho rows of the font table, and a cache of the glyphs made, per
// face, size and character, so that a page of text costs lookups.
//
// Glyphs are kept as horizontal runs of covered pixels (monochrome, as a
// fixed-pitch bitmap font draws), relative to the top-left of the cell.
#pragma once

#include <cstdint>
#include <vector>

namespace r72 {

struct GlyphRun {
    int16_t y = 0;   // row below the top of the cell
    int16_t x = 0;   // first pixel right of the cell's left edge (may be negative)
    int16_t length = 0;
};

struct Glyph {
    std::vector<GlyphRun> runs;
    // The box around the runs, relative to the cell: drawing skips the
    // clipping of each run when the box lies inside the page.
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// A face at one size: the glyphs drawn so far.
struct SizedFace;

struct FaceRequest {
    bool mincho = false;
    bool bold = false;
    int32_t height = 16;  // pixels from the top of the cell to its bottom
    int32_t width = 0;    // half-width character width; 0: the face's own
    bool operator==(const FaceRequest&) const = default;
};

// The face for a request, made on first use and kept until
// glyph_cache_clear. Never null: without any usable font file the face
// draws nothing.
SizedFace& glyph_face(const FaceRequest& request);
// The glyph of a Shift-JIS character code (a byte, or lead * 256 + trail).
const Glyph& glyph_get(SizedFace& face, uint16_t code);

// Forgets every face and glyph (the files found are kept). The glyphs
// rasterised since the last clear join the glyph store file of their font
// file (see glyph_store.h), which later runs draw from.
void glyph_cache_clear();
// Off, glyphs are neither drawn from the store file nor added to it (for
// measuring the rasteriser). On by default.
void glyph_store_use(bool on);

// How many glyphs were rasterised since start (missing from the cache and
// from the store file).
int64_t glyph_rasterised_count();

}  // namespace r72
