// The script codes of the save slots, the hero's names and the gallery.
#pragma once

#include <string_view>

namespace r72 {

// Installs 0x1401 to 0x140F and value 0x1120 (save slots), 0x1005 and
// values 0x1004, 0x100C to 0x100E (names), 0x1120, 0x2026, 0x202A, 0x202D
// and values 0x202E, 0x202F (gallery).
void save_codes_install();

// Called by code 0x1408 with the text after it set the save title (the
// video capture starts from there).
void save_title_set_hook(void (*hook)(std::string_view title));

}  // namespace r72
