// Shift-JIS text conversion (code page 932, the superset the games use).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

// Bytes that cannot be converted become '?'; conversion never fails.
std::string sjis_to_utf8(std::string_view sjis);
std::string utf8_to_sjis(std::string_view utf8);

// The Unicode code point of one Shift-JIS character: a single byte
// (0x00..0xFF) or a lead byte and a trail byte as lead * 256 + trail.
// 0 for a code that names no character. Answered from a table that each
// code enters when first asked for, so a page of text costs lookups.
char32_t sjis_code_point(uint16_t code);

}  // namespace r72
