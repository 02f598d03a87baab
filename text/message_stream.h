// The message stream: every message statement makes one entry, either a
// text or a control sequence (0x5C, a control code, then integers in the
// int4 text encoding and NUL-terminated strings at fixed offsets). An
// entry is appended to the backlog and processed at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace r72 {

namespace message_code {
constexpr uint8_t line_end = 15;
constexpr uint8_t new_line = 16;
constexpr uint8_t pause = 17;
constexpr uint8_t page_clear = 18;
constexpr uint8_t voice = 19;
constexpr uint8_t sound = 20;
constexpr uint8_t voice_wait = 21;
constexpr uint8_t voice_wait_click = 22;
constexpr uint8_t timed_wait = 23;
constexpr uint8_t face = 26;
constexpr uint8_t font = 27;
constexpr uint8_t colours = 28;
constexpr uint8_t no_wait = 29;
}  // namespace message_code

// The int4 text encoding: four bytes, none of them 0.
void int4_text_encode(int32_t value, char out[4]);
int32_t int4_text_decode(const char in[4]);

// Control sequences as entries.
std::string message_control_entry(uint8_t code);
std::string message_control_entry(uint8_t code, std::string_view text);
std::string message_control_entry(uint8_t code, std::initializer_list<int32_t> values, std::string_view text = {});

// Appends the entry to the backlog (unless a script callback or a
// redisplay runs) and processes it with the wait allowed.
void message_entry(std::string_view entry);
// Processes one entry: a control's action, or a text laid out.
void message_process(std::string_view entry, bool wait);

// The message statements.
void message_print(std::string_view text);       // 0x0301
void message_print_line(std::string_view text);  // 0x1215
void message_line_end_statement();               // 0x0302

}  // namespace r72
