// File names as scripts write them: Shift-JIS, with `\` or `/` between
// folders. Splitting and case rules are multibyte-aware, because the
// second byte of a double-byte character may be a backslash or a letter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

// True for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
bool sjis_lead_byte(uint8_t byte);
// True when a double-byte character starts at `at` (a lead byte followed by
// a valid trail byte 0x40-0x7E or 0x80-0xFC).
bool sjis_double_at(std::string_view text, size_t at);

// The parts of a name: "C:", "data\", "abc", ".hgo". The extension starts
// at the last dot of the file name; the directory ends with its separator.
struct NameParts {
    std::string_view drive;
    std::string_view directory;
    std::string_view base;
    std::string_view extension;  // with its dot, or empty
};
NameParts split_name(std::string_view name);

// The file name without drive and directory.
std::string_view file_name_part(std::string_view name);

// Upper-cases (or lower-cases) the single-byte letters a-z of Shift-JIS
// text, leaving both bytes of double-byte characters alone.
std::string sjis_upper(std::string_view text);
std::string sjis_lower(std::string_view text);

// True when `text` is well-formed UTF-8 (plain ASCII included).
bool valid_utf8(std::string_view text);

}  // namespace r72
