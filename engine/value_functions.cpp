/*
 * Implements the value functions built into the engine and routes each value code to its handler.
 * value_codes() gives the table's rows, and handlers holds one entry per row, filled from
 * kOwnFunctions. Rows left null answer through value_not_available until a subsystem calls
 * value_function_set. Each handler reads its operands from the code stream in order, so the order
 * of the scr_get_* calls is the operand order of the script.
 */
#include "engine/value_functions.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/bytecode.h"
#include "engine/code_table.h"
#include "engine/interpreter.h"
#include "engine/placeholders.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/string_area.h"
#include "host/calendar.h"
#include "host/boxes.h"
#include "host/sjis.h"

namespace r72 {

namespace {


// Script strings are read into 128-byte buffers.
std::string get_text()
{
    // Longer strings are cut to 127 bytes, leaving room for a NUL in a 128-byte buffer.
    std::string text = scr_get_string();
    if (text.size() > 127)
        text.resize(127);
    return text;
}

int32_t skip_state(uint16_t)
{
    ScriptServices& services = script_services();
    // The first matching state wins: skip mode gives 1 and undelayed text gives 2. Only otherwise
    // is the read-skip state checked and the point marked as read, with the hit taken before
    // marking.
    if (services.skip_mode_on())
        return 1;
    if (services.text_without_delay())
        return 2;
    const int hit = services.read_skip_hit();
    services.mark_read();
    return hit ? 3 : 0;
}

int32_t string_length(uint16_t)
{
    return int32_t(string_text(scr_get_value()).size());
}

int32_t rand_value(uint16_t)
{
    const int32_t n = scr_get_value();
    // The random value is drawn before n is checked, so the sequence advances even when n is 0.
    // The result's sign follows r's, because C++ % truncates toward zero.
    const int32_t r = engine_random();
    if (n == 0) {
        script_error_report(utf8_to_sjis("rand : ０は指定できません"));
        return 0;
    }
    return r % n;
}

int32_t max_value(uint16_t)
{
    // The first operand goes into its own variable because the evaluation order of function
    // arguments is unspecified; the same holds in min_value, string_concat, string_compare and
    // array_get_value.
    const int32_t a = scr_get_value();
    return std::max(a, scr_get_value());
}

int32_t min_value(uint16_t)
{
    const int32_t a = scr_get_value();
    return std::min(a, scr_get_value());
}

int32_t string_literal(uint16_t) { return string_new(get_text()); }

int32_t str_tbl(uint16_t)
{
    const int32_t index = scr_get_value();
    std::vector<std::string> table;
    for (;;) {
        // At the end of the stream, the end code is consumed and the list closes without a
        // list-end marker.
        if (scr_at_end()) {
            scr_get_code();
            break;
        }
        std::string text = get_text();
        if (text == kStringListEnd)
            break;
        table.push_back(std::move(text));
    }
    if (index < 0 || index >= int32_t(table.size())) {
        script_error_report(utf8_to_sjis("str_tbl : テーブル範囲外！"));
        // An out-of-range index yields the handle of block 0, not a new text.
        return string_handle_base;
    }
    return string_new(table[size_t(index)]);
}

int32_t string_from_int(uint16_t) { return string_new(std::to_string(scr_get_value())); }

// Full-width digits "０".."９" with a leading "－" for negatives.
std::string wide_number(int32_t n)
{
    // The magnitude is taken in int64_t so INT32_MIN negates without overflow.
    const std::string digits = std::to_string(int64_t(n) < 0 ? -int64_t(n) : int64_t(n));
    std::string text = n < 0 ? utf8_to_sjis("－") : std::string();
    static const std::string zero = utf8_to_sjis("０");
    for (char d : digits) {
        std::string wide = zero;
        // Adds the digit to the trail byte of the full-width zero, which relies on the full-width
        // digits following it in order. For example, -12 gives "－" followed by "１" and "２".
        wide[1] = char(uint8_t(wide[1]) + (d - '0'));
        text += wide;
    }
    return text;
}

int32_t string_from_int_wide(uint16_t) { return string_new(wide_number(scr_get_value())); }

int32_t string_concat(uint16_t)
{
    const std::string a = get_text();
    return string_new(a + get_text());
}

int32_t int_tbl(uint16_t)
{
    const int32_t index = scr_get_value();
    std::vector<int32_t> table;
    for (;;) {
        if (scr_at_end()) {
            scr_get_code();
            break;
        }
        const int32_t value = scr_get_value();
        if (value == kValueListEnd)
            break;
        table.push_back(value);
    }
    if (index < 0 || index >= int32_t(table.size())) {
        script_error_report(utf8_to_sjis("int_tbl : テーブル範囲外！"));
        return 0;
    }
    return table[size_t(index)];
}

int32_t string_to_int(uint16_t)
{
    const std::string text = get_text();
    size_t i = 0;
    // Leading spaces and tabs are skipped and one sign is allowed. Parsing stops at the first
    // non-digit, so " -42x" gives -42 and text with no digits gives 0.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Accumulating in uint32_t makes too many digits wrap modulo 2^32 instead of overflowing a
    // signed value.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + uint32_t(text[i] - '0');
    return int32_t(negative ? 0u - value : value);
}

int32_t abs_value(uint16_t)
{
    const int32_t n = scr_get_value();
    // Negating in unsigned arithmetic maps INT32_MIN to itself instead of overflowing.
    return n < 0 ? int32_t(0u - uint32_t(n)) : n;
}

bool lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Skips `start` characters and keeps at most `count`; a lead byte and its
// trail byte are one character.
std::string sjis_mid(std::string_view text, int32_t start, int32_t count)
{
    size_t i = 0;
    // A lead byte in the last position has no trail byte, so it counts as a one-byte character.
    auto step = [&] { i += (lead_byte(uint8_t(text[i])) && i + 1 < text.size()) ? 2 : 1; };
    for (int32_t n = 0; n < start && i < text.size(); ++n)
        step();
    const size_t first = i;
    for (int32_t n = 0; n < count && i < text.size(); ++n)
        step();
    return std::string(text.substr(first, i - first));
}

int32_t string_mid(uint16_t)
{
    const std::string text = get_text();
    const int32_t start = scr_get_value();
    const int32_t count = scr_get_value();
    return string_new(sjis_mid(text, start, count));
}

int32_t string_compare(uint16_t)
{
    const std::string a = get_text();
    const std::string b = get_text();
    const int c = std::strcmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int32_t string_compare_nocase(uint16_t)
{
    const std::string a = get_text();
    const std::string b = get_text();
    // Bytes past either string read as 0. The result is the difference of the first pair of
    // lowercased bytes that differ, or 0 when both end together.
    for (size_t i = 0;; ++i) {
        const int x = std::tolower(uint8_t(i < a.size() ? a[i] : 0));
        const int y = std::tolower(uint8_t(i < b.size() ? b[i] : 0));
        if (x != y || x == 0)
            return x - y;
    }
}

int32_t array_new15(uint16_t) { return array_new(15); }

int32_t array_get_value(uint16_t)
{
    const int32_t handle = scr_get_value();
    return array_get(handle, scr_get_value());
}

int32_t array_new_value(uint16_t) { return array_new(scr_get_value()); }

constexpr double tenth_degree = 0.0017453292519444444;

// The operand is scaled by tenth_degree, and the sine or cosine is multiplied by 10000 and
// truncated toward zero, so results lie in -10000..10000.
int32_t sin_value(uint16_t) { return int32_t(std::sin(scr_get_value() * tenth_degree) * 10000); }
int32_t cos_value(uint16_t) { return int32_t(std::cos(scr_get_value() * tenth_degree) * 10000); }

int32_t rgb(uint16_t)
{
    const int32_t r = scr_get_value();
    const int32_t g = scr_get_value();
    const int32_t b = scr_get_value();
    // Red goes in the low byte and blue in the third byte; for example, rgb(1, 2, 3) gives
    // 0x030201.
    return (b & 0xFF) * 65536 + (g & 0xFF) * 256 + (r & 0xFF);
}

// Setting bit 24 sets the value apart from any rgb result, whose top byte is always 0.
int32_t palette_index(uint16_t) { return scr_get_value() | 0x1000000; }

int32_t date_hour(uint16_t)
{
    const CalendarTime utc = calendar_utc_now();
    // Packs the UTC time as the decimal digits YYMMDDHH, with the year cut to two digits.
    return (((utc.year % 100) * 100 + utc.month) * 100 + utc.day) * 100 + utc.hour;
}

// The value functions of the script engine itself; the others answer
// through their stand-ins until their subsystem installs them.
constexpr std::pair<uint16_t, ValueHandler> kOwnFunctions[] = {
    {0x100F, skip_state},
    {0x1010, string_length},
    {0x1011, rand_value},
    {0x1012, max_value},
    {0x1013, min_value},
    {0x1014, string_literal},
    {0x1015, str_tbl},
    {0x1016, string_from_int},
    {0x1017, string_from_int_wide},
    {0x1019, string_concat},
    {0x101A, int_tbl},
    {0x101B, string_to_int},
    {0x101C, abs_value},
    {0x101D, string_mid},
    {0x101E, string_compare},
    {0x1020, array_new15},
    {0x1021, array_get_value},
    {0x1024, string_compare_nocase},
    {0x1025, sin_value},
    {0x1026, cos_value},
    {0x1028, array_new_value},
    {0x110A, skip_state},
    {0x2001, rgb},
    {0x2029, palette_index},
    {0x2105, date_hour},
};

// One handler per row of the value table (null: the stand-in).
std::vector<ValueHandler> handlers = [] {
    std::vector<ValueHandler> result(value_codes().size());
    for (const auto& [code, handler] : kOwnFunctions)
        result[size_t(value_index(code))] = handler;
    return result;
}();

}  // namespace

int32_t value_function(uint16_t code)
{
    const int index = value_index(code);
    // An unknown code shows the error box and returns the code itself as its value.
    if (index < 0) {
        error_box(utf8_to_sjis("未定義の内部関数"));
        return code;
    }
    const ValueHandler handler = handlers[size_t(index)];
    // A null handler means no subsystem has installed one, so value_not_available reads the
    // operands and reports.
    return handler ? handler(code) : value_not_available(code);
}

bool value_function_set(uint16_t code, ValueHandler handler)
{
    const int index = value_index(code);
    if (index < 0)
        return false;
    handlers[size_t(index)] = handler;
    return true;
}

bool value_function_is_placeholder(uint16_t code)
{
    const int index = value_index(code);
    return index >= 0 && !handlers[size_t(index)];
}

}  // namespace r72
