// GRAMENU and its settings codes (0x0490 to 0x049C).
#pragma once

namespace r72 {

void graphic_menu_codes_install();
void graphic_menu_codes_reset();

}  // namespace r72
