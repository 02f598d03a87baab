// Laying message text out on the console of the message page with the
// Japanese line-breaking rules, drawing it piece by piece and reporting
// each drawn area to $cb_moji_out, which reveals it at the text speed.
// Everything is measured in bytes times the advance.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

void message_layout(std::string_view text, bool wait);
// Draws one piece at the pen (with the overflow rule) and adds it to the
// area to reveal.
void message_draw_piece(std::string_view piece, bool wait);
void message_new_line();
// Control 15.
void message_line_end();
// Reports the area drawn and not yet revealed to $cb_moji_out.
void moji_out_flush(bool wait);

// True while text shows without delay: the text speed is 0 and no
// $cb_moji_out call is running.
bool message_text_without_delay();
// Bytes of text shown plus 10 per new line since the last pen reset; the
// auto mode reads and resets it.
int32_t message_text_counter_take();
// True while the pen is where the current text entry began (a voice then
// waits for its text).
bool message_pen_at_start();

// Message macros (code 0x1029): an empty first name empties the table.
void message_macros_set(std::string_view text_callback, std::string_view after_callback,
                        const std::vector<std::string>& words);

// Character sets of the line breaking (Shift-JIS); a character belongs
// to a set when it is two bytes or more and its bytes occur in the set.
bool in_line_start_forbidden(std::string_view character);
bool in_opening_brackets(std::string_view character);
// The position of `needle` in `text` at a character boundary, or npos.
size_t sjis_find(std::string_view text, std::string_view needle);

}  // namespace r72
