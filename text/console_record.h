// The message console's part of the saved game state, byte for byte as a
// save file holds it: the text area, the backlog, the font, the colours,
// the page and the pen.
#pragma once

#include <cstddef>
#include <cstdint>

namespace r72 {

constexpr int32_t backlog_size = 20000;
// The position after the newest backlog entry.
constexpr int32_t backlog_end = backlog_size - 1;

#pragma pack(push, 1)
struct ConsoleRecord {
    int32_t x, y, w, h;
    uint8_t backlog[backlog_size];
    int32_t font_index, font_height, font_width, line_height, advance;
    int32_t colour, shadow;
    int32_t page;
    int32_t pen_x, pen_y;
};
#pragma pack(pop)
static_assert(sizeof(ConsoleRecord) == 16 + backlog_size + 40);
static_assert(offsetof(ConsoleRecord, backlog) == 16);
static_assert(offsetof(ConsoleRecord, font_index) == 20016);

// The record the message window works on: the one inside the game state
// once the engine binds it, else a record of its own (tests).
ConsoleRecord& console_record();
void console_record_bind(ConsoleRecord* record);

}  // namespace r72
