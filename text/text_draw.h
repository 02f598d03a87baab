// Drawing Shift-JIS text into video pages.
//
// Every byte advances the pen by exactly one advance of the current font
// (text_font.h): a double-byte character covers two cells, glyphs are
// placed in fixed cells and never kerned. With the player's anti-aliasing
// setting on, the renderer draws the text at four times its size and
// filters it down to a coverage mask, blended onto the page in the text
// colour (24-bit pages only).
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/rect.h"

namespace r72 {

// A Shift-JIS lead byte: the first of a double-byte character.
constexpr bool is_lead_byte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
// Bytes of the character starting at `at` (1 or 2; 1 for a lead byte at
// the end of the text or before a NUL).
inline size_t sjis_char_length(std::string_view text, size_t at)
{
    return is_lead_byte(uint8_t(text[at])) && at + 1 < text.size() && text[at + 1] != '\0' ? 2 : 1;
}

// The last character of a text (one or two bytes), found from its start
// since a trail byte may look like anything.
inline std::string_view sjis_last_character(std::string_view text)
{
    size_t at = 0, last = 0;
    while (at < text.size()) {
        last = at;
        at += sjis_char_length(text, at);
    }
    return text.substr(last);
}

// At start: the glyph renderer's state, default colours and font. Safe to
// call again (tests); the faces found are kept.
void text_init();
// Releases the faces and the glyph cache.
void text_shutdown();

// Draws `text` at (x, y) of the drawing target with the current font and
// its line height. Colours are colour operands; -1 means no shadow or no
// background. Returns the covered rectangle, which is also repainted.
Rect text_draw(std::string_view text, int32_t x, int32_t y, int32_t colour, int32_t shadow, int32_t background);
// Draws on page `page` (`width` is bytes × advance, `line_height` the
// caller's line height, not scaled for anti-aliasing). With anti-aliasing
// on, nothing is drawn on an 8-bit page and there is no background fill.
// Then the voice hook of message_links.h runs (voice_start_pending: the
// voice that waits for the first text of its message starts).
void text_draw_page(int32_t page, std::string_view text, int32_t x, int32_t y, int32_t width, int32_t line_height,
                    int32_t colour, int32_t shadow, int32_t background);

// How many times the supersampled text was rendered since start (the
// coverage is made once per distinct text).
int64_t text_antialias_renders();

}  // namespace r72
