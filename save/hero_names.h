// The hero name entry (value code 0x1004): the dialog, the checks of the
// names and the confirmation.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// 0 when the name can be used (an empty name passes); 1 after telling the
// player why not: longer than 8 bytes, or a byte of 0x20 or less or a
// backslash as a single-byte character or a lead byte.
int name_check(std::string_view name);
// 1 names registered, 0 cancelled.
int32_t name_entry();


}  // namespace r72
