#include "engine/value_functions.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/interpreter.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/string_area.h"
#include "host/boxes.h"
#include "host/sjis.h"

namespace r72 {

namespace {

constexpr int32_t table_terminator = -999999;
constexpr std::string_view string_table_terminator = "SYSTEMOFDOWN";

// Script strings are read into 128-byte buffers.
std::string get_text()
{
    std::string text = scr_get_string();
    if (text.size() > 127)
        text.resize(127);
    return text;
}

int32_t skip_state(uint16_t)
{
    ScriptServices& services = script_services();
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
    const int32_t r = engine_random();
    if (n == 0) {
        script_error_report(utf8_to_sjis("rand : ０は指定できません"));
        return 0;
    }
    return r % n;
}

int32_t max_value(uint16_t)
{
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
        if (scr_at_end()) {
            scr_get_code();
            break;
        }
        std::string text = get_text();
        if (text == string_table_terminator)
            break;
        table.push_back(std::move(text));
    }
    if (index < 0 || index >= int32_t(table.size())) {
        script_error_report(utf8_to_sjis("str_tbl : テーブル範囲外！"));
        return string_handle_base;
    }
    return string_new(table[size_t(index)]);
}

int32_t string_from_int(uint16_t) { return string_new(std::to_string(scr_get_value())); }

// Full-width digits "０".."９" with a leading "－" for negatives.
std::string wide_number(int32_t n)
{
    const std::string digits = std::to_string(int64_t(n) < 0 ? -int64_t(n) : int64_t(n));
    std::string text = n < 0 ? utf8_to_sjis("－") : std::string();
    static const std::string zero = utf8_to_sjis("０");
    for (char d : digits) {
        std::string wide = zero;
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
        if (value == table_terminator)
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
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + uint32_t(text[i] - '0');
    return int32_t(negative ? 0u - value : value);
}

int32_t abs_value(uint16_t)
{
    const int32_t n = scr_get_value();
    return n < 0 ? int32_t(0u - uint32_t(n)) : n;
}

bool lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Skips `start` characters and keeps at most `count`; a lead byte and its
// trail byte are one character.
std::string sjis_mid(std::string_view text, int32_t start, int32_t count)
{
    size_t i = 0;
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

int32_t sin_value(uint16_t) { return int32_t(std::sin(scr_get_value() * tenth_degree) * 10000); }
int32_t cos_value(uint16_t) { return int32_t(std::cos(scr_get_value() * tenth_degree) * 10000); }

int32_t rgb(uint16_t)
{
    const int32_t r = scr_get_value();
    const int32_t g = scr_get_value();
    const int32_t b = scr_get_value();
    return (b & 0xFF) * 65536 + (g & 0xFF) * 256 + (r & 0xFF);
}

int32_t palette_index(uint16_t) { return scr_get_value() | 0x1000000; }

int32_t date_hour(uint16_t)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    return (((utc.tm_year % 100) * 100 + utc.tm_mon + 1) * 100 + utc.tm_mday) * 100 + utc.tm_hour;
}

struct Row {
    ValueFunctionInfo info;
    ValueHandler handler;  // null: placeholder until the owner installs one
};

// clang-format off
Row rows[] = {
    {{0x1004, "name_entry", ""}, nullptr},
    {{0x1008, "sound output setting", ""}, nullptr},
    {{0x1009, "sound output state", ""}, nullptr},
    {{0x100A, "music device type", ""}, nullptr},
    {{0x100B, "screen output flag", ""}, nullptr},
    {{0x100C, "names_changed", ""}, nullptr},
    {{0x100D, "family_name_changed", ""}, nullptr},
    {{0x100E, "given_name_changed", ""}, nullptr},
    {{0x100F, "skip_state", ""}, skip_state},
    {{0x1010, "string_length", "v"}, string_length},
    {{0x1011, "rand", "v"}, rand_value},
    {{0x1012, "max", "vv"}, max_value},
    {{0x1013, "min", "vv"}, min_value},
    {{0x1014, "string_literal", "s"}, string_literal},
    {{0x1015, "str_tbl", "v*"}, str_tbl},
    {{0x1016, "string_from_int", "v"}, string_from_int},
    {{0x1017, "string_from_int_wide", "v"}, string_from_int_wide},
    {{0x1018, "install level", ""}, nullptr},
    {{0x1019, "string_concat", "ss"}, string_concat},
    {{0x101A, "int_tbl", "v*"}, int_tbl},
    {{0x101B, "string_to_int", "s"}, string_to_int},
    {{0x101C, "abs", "v"}, abs_value},
    {{0x101D, "string_mid", "svv"}, string_mid},
    {{0x101E, "string_compare", "ss"}, string_compare},
    {{0x101F, "picture_exists", "s"}, nullptr},
    {{0x1020, "array_new15", ""}, array_new15},
    {{0x1021, "array_get", "vv"}, array_get_value},
    {{0x1024, "string_compare_nocase", "ss"}, string_compare_nocase},
    {{0x1025, "sin", "v"}, sin_value},
    {{0x1026, "cos", "v"}, cos_value},
    {{0x1027, "wait_second_press", ""}, nullptr},
    {{0x1028, "array_new", "v"}, array_new_value},
    {{0x110A, "skip_state", ""}, skip_state},
    {{0x1120, "save_unlocked", ""}, nullptr},
    {{0x1211, "message window state", ""}, nullptr},
    {{0x1213, "message window query", "v"}, nullptr},
    {{0x1214, "message window query", "v"}, nullptr},
    {{0x1219, "settings query", ""}, nullptr},
    {{0x130F, "voice_heard (2)", ""}, nullptr},
    {{0x1310, "voice_heard (1)", ""}, nullptr},
    {{0x1314, "exec_program", "s"}, nullptr},
    {{0x1315, "exec_program_cd", "s"}, nullptr},
    {{0x1316, "exec_program_in", "ss"}, nullptr},
    {{0x1317, "exec_program_cd_in", "ss"}, nullptr},
    {{0x1318, "exec_program_save", "s"}, nullptr},
    {{0x1319, "exec_program_save_in", "ss"}, nullptr},
    {{0x131B, "timer query", ""}, nullptr},
    {{0x131F, "exec_program_wait", "s"}, nullptr},
    {{0x1320, "exec_program_cd_wait", "s"}, nullptr},
    {{0x1324, "exec_program_save_wait", "s"}, nullptr},
    {{0x1325, "exec_program_in_wait", "ss"}, nullptr},
    {{0x1326, "exec_program_cd_in_wait", "ss"}, nullptr},
    {{0x1327, "exec_program_save_in_wait", "ss"}, nullptr},
    {{0x132D, "voice_heard (0)", ""}, nullptr},
    {{0x1506, "page_len_x", "v"}, nullptr},
    {{0x1507, "page_len_y", "v"}, nullptr},
    {{0x1508, "free page number", ""}, nullptr},
    {{0x150A, "page_type", "v"}, nullptr},
    {{0x1605, "sprite_get_free_number", ""}, nullptr},
    {{0x160F, "sprite_get_pos (x)", "v"}, nullptr},
    {{0x1610, "sprite_get_pos (y)", "v"}, nullptr},
    {{0x1613, "sprite_state", "v"}, nullptr},
    {{0x2001, "rgb", "vvv"}, rgb},
    {{0x2006, "grp_point_get", "vvv"}, nullptr},
    {{0x2010, "picture query", "s"}, nullptr},
    {{0x2011, "picture query", "s"}, nullptr},
    {{0x2012, "picture query", "s"}, nullptr},
    {{0x2013, "picture query", "s"}, nullptr},
    {{0x2029, "palette_index", "v"}, palette_index},
    {{0x202E, "cg_count", "s"}, nullptr},
    {{0x202F, "cg_name", "sv"}, nullptr},
    {{0x2101, "timer query", ""}, nullptr},
    {{0x2105, "date_hour", ""}, date_hour},
};
// clang-format on

std::array<ValueFunctionInfo, std::size(rows)> infos = [] {
    std::array<ValueFunctionInfo, std::size(rows)> result{};
    for (size_t i = 0; i < std::size(rows); ++i)
        result[i] = rows[i].info;
    return result;
}();

Row* find_row(uint16_t code)
{
    for (Row& row : rows)
        if (row.info.code == code)
            return &row;
    return nullptr;
}

// Reads the operands of a function whose subsystem is not linked in yet and
// says so; the result is 0.
int32_t not_available(const ValueFunctionInfo& info)
{
    for (const char* kind = info.operands; *kind; ++kind) {
        if (*kind == 'v')
            scr_get_value();
        else if (*kind == 's')
            scr_get_string();
    }
    script_error_reportf("%s : この機能はまだ使えません", info.name);
    return 0;
}

}  // namespace

std::span<const ValueFunctionInfo> value_function_table() { return infos; }

const ValueFunctionInfo* value_function_info(uint16_t code)
{
    Row* row = find_row(code);
    return row ? &row->info : nullptr;
}

int32_t value_function(uint16_t code)
{
    Row* row = find_row(code);
    if (!row) {
        error_box(utf8_to_sjis("未定義の内部関数"));
        return code;
    }
    return row->handler ? row->handler(code) : not_available(row->info);
}

bool value_function_set(uint16_t code, ValueHandler handler)
{
    Row* row = find_row(code);
    if (!row)
        return false;
    row->handler = handler;
    return true;
}

bool value_function_is_placeholder(uint16_t code)
{
    Row* row = find_row(code);
    return row && !row->handler;
}

}  // namespace r72
