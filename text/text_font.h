// The font a caller asks for, and the one font the glyph renderer draws
// with. Every text user (the message window, the direct text drawing, the
// save screens) keeps its own TextFont and applies it before it draws; the
// renderer makes the face at that size only when it is next needed.
#pragma once

#include <cstdint>

namespace r72 {

struct TextFont {
    int32_t index = -1;        // row of the font table; -1 or 6 and above: the player's Font setting
    int32_t height = 16;       // character height in pixels
    int32_t width = 9;         // character width in pixels; 0: the face's own width
    int32_t line_height = 16;  // height of a text line in pixels
    int32_t advance = 8;       // pixels per byte (a double-byte character takes two)
    bool operator==(const TextFont&) const = default;
};

// The largest size in pixels the text users take for a height, line
// height or advance; larger values are cut to it.
constexpr int32_t max_text_size = 4096;

// One row of the font table: which of the two faces, and its weight.
struct FontRow {
    bool mincho = false;
    int32_t weight = 400;  // 700 is bold
};
constexpr int font_row_count = 6;
// Row `index` (0..5) of the table.
const FontRow& font_row(int index);

// Stores the font as it is and discards the face made for the previous
// one; the next draw makes the face anew.
void text_font_set(const TextFont& font);
// What callers use: a font index of -1 or of 6 and above becomes the
// player's Font setting; a width within 2 of height / 2 becomes 0 (the
// face's own); with anti-aliasing on, the sizes are taken four times (the
// glyphs are drawn large and filtered down); then text_font_set.
void text_font_apply(TextFont font);
// The font stored last (as text_font_set got it).
const TextFont& text_font_current();

// The two users that share the one font: before drawing, a user whose
// changed flag is set applies its font, clears its flag and sets the
// other's. text_font_use does exactly that.
enum class TextUser { message, direct };
void text_font_use(TextUser user, const TextFont& font);
// Marks both users' fonts changed (after a change of the anti-aliasing
// setting, a pen reset, a restore of saved settings...).
void text_fonts_mark_changed();

}  // namespace r72
