// The script codes of the selection menus (IFMENU, 0x0480 to 0x0488) and
// the graphic menus (GRAMENU, 0x0490 to 0x049C), and the menus' hooks into
// the key path, the sprite buttons and the persistence layer.
#pragma once

namespace r72 {

void menu_codes_install();
// The per-game reset: no menu open, settings and remembered items cleared.
void menu_codes_reset();

}  // namespace r72
