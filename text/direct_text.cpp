/*
 * Draws text straight onto a video page using one file-local settings record: font, colours, page
 * and pen. The setters fill that record and direct_text_draw reads it. direct_text_draw_number
 * formats digits and then draws them the same way. Push and pop copy the whole record in and out
 * of a 16-slot ring that wraps, so a seventeenth push overwrites the oldest slot. Both font
 * setting and pop call text_fonts_mark_changed.
 */
#include "text/direct_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "text/message_script.h"
#include "text/text_draw.h"
#include "text/text_font.h"

namespace r72 {

namespace {

struct DirectText {
    TextFont font;
    int32_t colour = 0xFFFFFF;
    int32_t shadow = -1;
    int32_t page = 0;
    int32_t x = 0, y = 0;
};

DirectText current;
// ring_index is the next slot a push writes.
std::array<DirectText, 16> ring;
int ring_index = 0;

}  // namespace

void direct_text_font(int32_t size, int32_t width, int32_t index)
{
    size = std::clamp(size, 0, max_text_size);
    // A width of -1 means half the size: size 24 gives width 12.
    width = width == -1 ? size / 2 : std::clamp(width, 0, max_text_size);
    current.font = {index, size, width, size, width};
    text_fonts_mark_changed();
}

void direct_text_pos(int32_t page, int32_t x, int32_t y)
{
    current.page = page;
    current.x = x;
    current.y = y;
}

void direct_text_colours(int32_t colour, int32_t shadow)
{
    current.colour = colour;
    current.shadow = shadow;
}

void direct_text_draw(std::string_view text)
{
    // Text ends at its first NUL.
    text = text.substr(0, text.find('\0'));
    const VideoBuffer* buffer = page_find(current.page);
    // A missing page or empty text draws nothing and leaves the pen where it is.
    if (!buffer || text.empty())
        return;
    text_font_use(TextUser::direct, current.font);
    // Counts bytes, so a two-byte character takes two advances: with advance 12 it is 24 pixels
    // wide.
    const int32_t width = int32_t(text.size()) * current.font.advance;
    // A centred x on a 640-wide page with 200 pixels of text gives x = 220.
    const int32_t x = current.x == direct_text_centre ? (buffer->width - width) / 2 : current.x;
    const int32_t y = current.y == direct_text_centre ? (buffer->height - current.font.line_height) / 2 : current.y;
    text_draw_page(current.page, text, x, y, width, current.font.line_height, current.colour, current.shadow, -1);
    // The anti page gets the same text at the same place, with colour and shadow 0.
    if (const VIDPAGE* page = vidpage_find(current.page); page && page->anti_page != -1)
        text_draw_page(page->anti_page, text, x, y, width, current.font.line_height, 0, 0, -1);
    const int32_t line_height = current.font.line_height;
    // The refreshed area is widened. Line height 28 adds 28/9 + 2 = 5 to the width and makes the
    // height 28 + 2 = 30.
    message_script_links().page_changed(current.page, x, y, width + line_height / 9 + 2, line_height + line_height / 14);
    // A centred pen stays centred, so the next centred draw lands on the same spot.
    if (current.x != direct_text_centre)
        current.x += width;
}

void direct_text_draw_number(int32_t number, int32_t width, int32_t zero_fill)
{
    std::string digits = std::to_string(number);
    if (width > 0 && int32_t(digits.size()) < width) {
        const size_t fill = size_t(width) - digits.size();
        // Zeros go after the minus sign: -42 at width 5 gives "-0042".
        if (zero_fill && number < 0)
            digits.insert(1, fill, '0');
        else
            digits.insert(0, fill, zero_fill ? '0' : ' ');
    }
    direct_text_draw(digits);
}

void direct_text_push()
{
    ring[size_t(ring_index)] = current;
    ring_index = (ring_index + 1) % int(ring.size());
}

void direct_text_pop()
{
    // Adding the ring size before the modulo keeps the index from going negative at slot 0.
    ring_index = (ring_index + int(ring.size()) - 1) % int(ring.size());
    current = ring[size_t(ring_index)];
    text_fonts_mark_changed();
}

void direct_text_reset()
{
    current = DirectText{};
    ring = {};
    ring_index = 0;
}

}  // namespace r72
