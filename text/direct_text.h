// Text drawn straight onto a video page, outside the message window
// (codes 0x120B to 0x1210 and 0x1218): its own font, colours, page and
// position, and a ring of 16 saved settings.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// The position value that centres the text on the page.
constexpr int32_t direct_text_centre = 60000;

void direct_text_font(int32_t size, int32_t width, int32_t index);
void direct_text_pos(int32_t page, int32_t x, int32_t y);
void direct_text_colours(int32_t colour, int32_t shadow);
// Draws at the position (and on the page's anti page), refreshes the
// sprites over it and moves x on by bytes × width (unless centred).
void direct_text_draw(std::string_view text);
void direct_text_draw_number(int32_t number, int32_t width, int32_t zero_fill);
void direct_text_push();
void direct_text_pop();
// Back to the start (tests).
void direct_text_reset();

}  // namespace r72
