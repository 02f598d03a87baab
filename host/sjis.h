// Shift-JIS text conversion (code page 932, the superset the games use).
#pragma once

#include <string>
#include <string_view>

namespace r72 {

// Bytes that cannot be converted become '?'; conversion never fails.
std::string sjis_to_utf8(std::string_view sjis);
std::string utf8_to_sjis(std::string_view utf8);

}  // namespace r72
