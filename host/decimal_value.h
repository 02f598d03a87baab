// Numbers written as text, as the settings and the environment file hold
// them.
#pragma once

#include <string_view>

namespace r72 {

// Optional leading blanks and sign, then the leading digits; 0 without
// digits. Saturates at the limits of a 32-bit number.
int decimal_value(std::string_view text);

}  // namespace r72
