// IFMENU and its settings codes (0x0480 to 0x0488).
#pragma once

namespace r72 {

void selection_menu_codes_install();
void selection_menu_codes_reset();

}  // namespace r72
